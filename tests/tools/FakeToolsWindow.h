#pragma once

#include "document/Document.h"
#include "document/DocumentWindowServices.h"
#include "tools/ToolsWindowServices.h"

#include <QStringList>

#include <functional>

// The main window as the tools see it: an active document set by the test,
// a view node answered from it, and every request written down.
// It stands for the main window as the documents see it too (a procedure's selections
// show its please-wait window).
class FakeToolsWindow : public ToolsWindowServices, public DocumentWindowServices
{
public:
    QString NextViewId() override { return QStringLiteral("v1"); }
    void UpdateUndoRedoState() override { }
    void RefreshTransformPane() override { }

    std::shared_ptr<Document> activeDocument;
    qrx::xml::DomNode selectedNode;
    QStringList calls;
    QList<qrx::xml::DomDocument> openedDoms;
    QStringList browserUrls;
    int pleaseWaitShown = 0;
    std::function<void()> onPleaseWait;

    std::shared_ptr<Document> GetActiveDocument() override { return activeDocument; }

    qrx::xml::DomNode GetViewNode(const QString& xpath, bool absolute, RelativeStep relativePosition) override
    {
        calls << QStringLiteral("GetViewNode %1 %2 %3").arg(xpath).arg(absolute).arg(int(relativePosition));
        if (!activeDocument)
            return {};
        const qrx::xml::DomNode context = absolute ? qrx::xml::DomNode(activeDocument->DomDocument()) : selectedNode;
        if (xpath.isEmpty() || context.isNull())
            return context;
        return context.selectSingleNode(xpath);
    }

    QString OpenUrlInBrowser(const QString& url, BrowserWindowChoice mode, bool bringToFront,
                             const QString& windowName) override
    {
        browserUrls << url;
        calls << QStringLiteral("OpenUrlInBrowser %1 %2 %3").arg(int(mode)).arg(bringToFront).arg(windowName);
        return windowName.isEmpty() ? QStringLiteral("b1") : windowName;
    }

    void OpenDomInNewWindow(const qrx::xml::DomDocument& dom, const QString& title) override
    {
        openedDoms << dom;
        calls << QStringLiteral("OpenDomInNewWindow ") + title;
    }

    void ShowPaletteItem(const QString& id) override { calls << QStringLiteral("ShowPaletteItem ") + id; }

    void ShowPleaseWait() override
    {
        ++pleaseWaitShown;
        calls << QStringLiteral("ShowPleaseWait");
        if (onPleaseWait)
            onPleaseWait();
    }
    void HidePleaseWait() override { calls << QStringLiteral("HidePleaseWait"); }
    // The cancel the please-wait window would call; `onCancelSet` runs when one is given.
    std::function<void()> pleaseWaitCancel;
    std::function<void()> onCancelSet;
    void SetPleaseWaitCancel(std::function<void()> onCancel) override
    {
        calls << (onCancel ? QStringLiteral("SetPleaseWaitCancel") : QStringLiteral("SetPleaseWaitCancel none"));
        pleaseWaitCancel = std::move(onCancel);
        if (pleaseWaitCancel && onCancelSet)
            onCancelSet();
    }
};
