#include "tools/TransformWatch.h"

#include <QCoreApplication>

namespace {

constexpr qint64 kEventsEveryMs = 15;

} // namespace

TransformWatch::TransformWatch(ShowCancellable show, std::function<void()> hide)
    : m_show(std::move(show))
    , m_hide(std::move(hide))
{
    ++s_live;
    m_running.start();
    m_sinceEvents.start();
    m_previous = qrx::xml::xslt::exchangeStepHook([this] { return Step(); });
}

TransformWatch::~TransformWatch()
{
    qrx::xml::xslt::exchangeStepHook(std::move(m_previous));
    --s_live;
    if (m_shown && m_hide)
        m_hide();
}

bool TransformWatch::Step()
{
    if (m_cancelled)
        return false;
    if (!m_shown) {
        if (m_running.elapsed() < s_showAfterMs)
            return true;
        m_shown = true;
        if (m_show)
            m_show([this] { Cancel(); });
        m_sinceEvents.start();
    } else if (m_sinceEvents.elapsed() >= kEventsEveryMs && QCoreApplication::instance()) {
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
    return !m_cancelled;
}
