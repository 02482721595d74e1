/*
 * Hands out references to the shared toolkit and document list, which no longer hold after Reset;
 * a later call builds a fresh object.
 */
#include "document/DocumentGlobals.h"

#include "document/Documents.h"
#include "document/XmlTools.h"

std::unique_ptr<XmlTools> DocumentGlobals::gXmlTools;
std::unique_ptr<Documents> DocumentGlobals::gDocuments;

XmlTools& DocumentGlobals::Tools()
{
    if (!gXmlTools)
        gXmlTools = std::make_unique<XmlTools>();
    return *gXmlTools;
}

Documents& DocumentGlobals::DocumentList()
{
    if (!gDocuments)
        gDocuments = std::make_unique<Documents>();
    return *gDocuments;
}

void DocumentGlobals::Reset()
{
    // The list goes first, so the toolkit still exists while documents are destroyed.
    gDocuments.reset();
    gXmlTools.reset();
    gFrmMain = nullptr;
    gHtmlWriter = nullptr;
}
