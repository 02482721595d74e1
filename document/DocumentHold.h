#pragma once

#include "platform/xml/DomNode.h"

#include <memory>

class Document;

// Marks a document as in the hands of work that lets window events run (a search, an XPath
// selection, a transform, a sort, a load, a save): while a hold lives, what comes in through
// those events must not change the document or close its windows. This class alone answers
// whether that is so; the work takes a hold for its whole length, wherever it lets events run.
// Holds nest and may be taken on every document at once (work over several, or over whatever
// documents may open meanwhile).
class DocumentHold
{
public:
    struct EveryDocument
    {
    };

    explicit DocumentHold(EveryDocument);
    // Holds the document, and keeps it alive until the hold ends; a null one holds nothing.
    explicit DocumentHold(std::shared_ptr<Document> document);
    // The open document whose tree holds the node; nothing for a node of no open document.
    explicit DocumentHold(const qrx::xml::DomNode& node);
    ~DocumentHold();
    DocumentHold(const DocumentHold&) = delete;
    DocumentHold& operator=(const DocumentHold&) = delete;

    // Whether work holds the document (or every document).
    static bool Held(const Document* document);
    // Whether work holds any document: members that change documents or close windows wait.
    static bool Any();

private:
    std::shared_ptr<Document> m_document;
    bool m_every = false;
    bool m_counted = false;
};
