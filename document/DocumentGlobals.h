#pragma once

#include <memory>

class XmlTools;
class Documents;
class DocumentWindowServices;
class HtmlCompatibleWriter;

// The document layer's objects made once at start-up and reachable from every
// part of the editor: the one XML toolkit, the list of open documents, and the
// services the main window and the web browser layer offer to documents. The
// composition root fills them; the toolkit and the list are made on first use
// when it has not, so that the model also works headless.
class DocumentGlobals
{
public:
    static std::unique_ptr<XmlTools> gXmlTools;
    static std::unique_ptr<Documents> gDocuments;
    // Not owned; null while there is no main window.
    static inline DocumentWindowServices* gFrmMain = nullptr;
    // Not owned; null while the web browser layer has not installed it.
    static inline HtmlCompatibleWriter* gHtmlWriter = nullptr;

    // The shared toolkit and document list (made when missing).
    static XmlTools& Tools();
    static Documents& DocumentList();

    // Drops everything (tests and the end of the process).
    static void Reset();
};
