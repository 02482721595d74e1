#pragma once

#include "platform/xml/DomNode.h"

#include <memory>

class Document;
class QObject;

// Marks a document as in the hands of work that lets window events run (a search, an XPath
// selection, a transform, a sort, a load, a save): while a hold lives, what comes in through
// those events must not change the document or close its windows. This class alone answers
// whether that is so; the work takes a hold for its whole length, wherever it lets events run.
// Holds nest and may be taken on every document at once (work over several, or over whatever
// documents may open meanwhile). A window whose work has no open document (a browser window
// running its page's scripts) is held as a document is.
class DocumentHold
{
public:
    struct EveryDocument
    {
    };
    // A window held for its own work; the key only, never used as a window.
    struct Window
    {
        const QObject* window = nullptr;
    };

    explicit DocumentHold(EveryDocument);
    // Holds the document, and keeps it alive until the hold ends; a null one holds nothing.
    explicit DocumentHold(std::shared_ptr<Document> document);
    // The open document whose tree holds the node; nothing for a node of no open document.
    explicit DocumentHold(const qrx::xml::DomNode& node);
    explicit DocumentHold(Window window);
    ~DocumentHold();
    DocumentHold(const DocumentHold&) = delete;
    DocumentHold& operator=(const DocumentHold&) = delete;

    // Whether work holds the document (or every document).
    static bool Held(const Document* document);
    // Whether work holds the window itself, or every document.
    static bool WindowHeld(const QObject* window);
    // Whether work holds any document or window.
    static bool Any();

private:
    std::shared_ptr<Document> m_document;
    const void* m_key = nullptr;
    bool m_every = false;
    bool m_counted = false;
};
