/*
 * Holds one shared XhtmlTools, made by the first call that finds none; after Reset, references
 * from Tools are dangling.
 */
#include "browser/xhtml/XhtmlGlobals.h"

#include "browser/xhtml/XhtmlTools.h"

std::unique_ptr<XhtmlTools> XhtmlGlobals::gXhtmlTools;

XhtmlTools& XhtmlGlobals::Tools()
{
    if (!gXhtmlTools)
        gXhtmlTools = std::make_unique<XhtmlTools>();
    return *gXhtmlTools;
}

void XhtmlGlobals::Reset()
{
    gXhtmlTools.reset();
}
