#include "document/SelectionWatch.h"

SelectionWatch::SelectionWatch(ShowCancellable show, std::function<void()> hide)
    : m_wait(std::move(show), std::move(hide))
{
    m_previous = qrx::xml::xpath::exchangeContinueHook([this] { return m_wait.Step(s_showAfterMs); });
}

SelectionWatch::~SelectionWatch()
{
    qrx::xml::xpath::exchangeContinueHook(std::move(m_previous));
}
