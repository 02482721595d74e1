/*
 * Puts this watch's wait into the transform's step hook and restores the earlier hook at the end,
 * so watches must nest.
 */
#include "tools/TransformWatch.h"

TransformWatch::TransformWatch(ShowCancellable show, std::function<void()> hide)
    : m_wait(std::move(show), std::move(hide))
{
    m_previous = qrx::xml::xslt::exchangeStepHook([this] { return m_wait.Step(s_showAfterMs); });
}

TransformWatch::~TransformWatch()
{
    qrx::xml::xslt::exchangeStepHook(std::move(m_previous));
}
