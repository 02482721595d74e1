/*
 * Ties a WaitWatch to the XPath engine's continue hook for as long as the object lives. The
 * constructor swaps in a hook that asks the watch's Step, and the destructor puts the former hook
 * back, so nested watches have to end in reverse order.
 */
#include "document/SelectionWatch.h"

#include "document/DocumentGlobals.h"
#include "document/DocumentWindowServices.h"

SelectionWatch::SelectionWatch(ShowCancellable show, std::function<void()> hide, const qrx::xml::DomNode& context)
    : m_hold(context)
    , m_wait(std::move(show), std::move(hide))
{
    m_previous = qrx::xml::xpath::exchangeContinueHook([this] { return m_wait.Step(s_showAfterMs); });
}

SelectionWatch::SelectionWatch(const qrx::xml::DomNode& context)
    : SelectionWatch(
        [](std::function<void()> onCancel) {
            if (DocumentWindowServices* window = DocumentGlobals::gFrmMain) {
                window->ShowPleaseWait();
                window->SetPleaseWaitCancel(std::move(onCancel));
            }
        },
        [] {
            if (DocumentWindowServices* window = DocumentGlobals::gFrmMain) {
                window->SetPleaseWaitCancel({});
                window->HidePleaseWait();
            }
        },
        context)
{ }

SelectionWatch::~SelectionWatch()
{
    // Runs before the members are destroyed, so the engine no longer holds a hook that reaches
    // m_wait once m_wait is gone.
    qrx::xml::xpath::exchangeContinueHook(std::move(m_previous));
}
