#include "document/WaitWatch.h"

#include <QCoreApplication>

namespace {

constexpr qint64 kEventsEveryMs = 15;

} // namespace

WaitWatch::WaitWatch(ShowCancellable show, std::function<void()> hide)
    : m_show(std::move(show))
    , m_hide(std::move(hide))
{
    m_running.start();
    m_sinceEvents.start();
}

WaitWatch::~WaitWatch()
{
    if (m_shown && m_hide)
        m_hide();
}

bool WaitWatch::Step(qint64 showAfterMs)
{
    if (m_cancelled) {
        // Work that cannot end at once (a transform inside one long library call) goes on
        // asking until it has returned: the windows keep answering meanwhile.
        if (m_shown)
            RunEventsWhenDue();
        return false;
    }
    if (!m_shown) {
        if (m_running.elapsed() < showAfterMs)
            return true;
        m_shown = true;
        if (m_show)
            m_show([this] { Cancel(); });
        m_sinceEvents.start();
    } else {
        RunEventsWhenDue();
    }
    return !m_cancelled;
}

void WaitWatch::RunEventsWhenDue()
{
    if (m_sinceEvents.elapsed() >= kEventsEveryMs && QCoreApplication::instance()) {
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
}
