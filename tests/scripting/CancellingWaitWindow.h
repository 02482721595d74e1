#pragma once

#include "document/DocumentGlobals.h"
#include "document/DocumentWindowServices.h"
#include "document/SelectionWatch.h"

#include <QStringList>

// The main window as the documents see it, whose please-wait window's Cancel is pressed as
// soon as it has one: an XPath under the watch ends at its first question. Installed for
// its lifetime, with selections showing the window at once.
class CancellingWaitWindow : public DocumentWindowServices
{
public:
    CancellingWaitWindow()
    {
        DocumentGlobals::gFrmMain = this;
        SelectionWatch::SetShowAfter(0);
    }
    ~CancellingWaitWindow() override
    {
        SelectionWatch::SetShowAfter(400);
        DocumentGlobals::gFrmMain = nullptr;
    }
    CancellingWaitWindow(const CancellingWaitWindow&) = delete;
    CancellingWaitWindow& operator=(const CancellingWaitWindow&) = delete;

    QStringList waits;
    QString NextViewId() override { return QStringLiteral("v1"); }
    void UpdateUndoRedoState() override { }
    void RefreshTransformPane() override { }
    void ShowPleaseWait() override { waits << QStringLiteral("show"); }
    void HidePleaseWait() override { waits << QStringLiteral("hide"); }
    void SetPleaseWaitCancel(std::function<void()> onCancel) override
    {
        if (!onCancel)
            return;
        waits << QStringLiteral("cancel");
        onCancel();
    }
};
