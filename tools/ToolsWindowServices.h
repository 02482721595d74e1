#pragma once

#include "document/RelativeStep.h"
#include "platform/xml/DomDocument.h"
#include "tools/BrowserWindowChoice.h"

#include <QString>

#include <functional>
#include <memory>

class Document;

// What the search engine, the procedures and the transform ask of the main
// window. The main window implements it and the composition root installs it
// (ManagerTools::SetWindowServices); tests attach a recording fake. Without
// one there is no active document, no browser window and nothing to show.
// Selecting a node in a document goes through ManagerEdits::SelectNodeInDocument.
class ToolsWindowServices
{
public:
    virtual ~ToolsWindowServices() = default;

    // The document of the active child window when it is a loaded document
    // view; null otherwise.
    virtual std::shared_ptr<Document> GetActiveDocument() = 0;
    // A node of the active loaded document view by XPath: with `absolute` the
    // path starts at the document (empty: the document itself), otherwise at
    // the selected node (empty: the selected node). Relative position 1 to 5
    // steps to the next or previous sibling, the parent, the first or last
    // child. Null without a loaded view or when nothing is selected.
    virtual qrx::xml::DomNode GetViewNode(const QString& xpath, bool absolute, RelativeStep relativePosition) = 0;
    // Shows the address in a browser window. The name of the window used; ""
    // when none.
    virtual QString OpenUrlInBrowser(const QString& url, BrowserWindowChoice mode, bool bringToFront,
                                     const QString& windowName) = 0;
    // Wraps the DOM in a new, modified document and opens it in a new view;
    // an empty title gives the next untitled name.
    virtual void OpenDomInNewWindow(const qrx::xml::DomDocument& dom, const QString& title) = 0;
    // Makes the palette item the task pane's current item.
    virtual void ShowPaletteItem(const QString& id) = 0;
    // The modeless please-wait window; hiding it when none shows does nothing.
    virtual void ShowPleaseWait() = 0;
    virtual void HidePleaseWait() = 0;
    // Gives the showing please-wait window a Cancel that calls `onCancel`
    // (an empty function takes it away). Work that sets one lets window
    // events run between its steps.
    virtual void SetPleaseWaitCancel(std::function<void()> /*onCancel*/) { }
};
