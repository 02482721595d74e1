/*
 * Adapts the shared XHTML tools and the compact serializer to what the transform asks; each call
 * stands alone and keeps no state.
 */
#include "tools/XhtmlLibraryOutput.h"

#include "browser/xhtml/XhtmlGlobals.h"
#include "browser/xhtml/XhtmlTools.h"
#include "browser/xhtml/XmlSerializerCompact.h"

using namespace qrx::xml;

bool XhtmlLibraryOutput::WrapInHtmlBody(const DomNode& node, DomElement& html)
{
    DomNode fragment;
    // The fragment is not passed on, and success also needs an element, so a true result never
    // comes with a null `html`.
    return XhtmlGlobals::Tools().WrapInHtmlBody(node, HtmlWrapMode::Element, html, fragment) && !html.isNull();
}

void XhtmlLibraryOutput::RemoveCharsetMeta(const DomDocument& document)
{
    XhtmlGlobals::Tools().RemoveCharsetMeta(document);
}

bool XhtmlLibraryOutput::WriteHtmlFile(const DomDocument& document, const QString& path, QString& reason)
{
    // White space as it stands, no added line ends, no named entities, UTF-16.
    XmlSerializerCompact serializer;
    serializer.SetPreserveSpace(true);
    serializer.SetAddLineEnd(false);
    serializer.SetXhtmlEntityRef(false);
    serializer.SetFileKind(2);
    serializer.SetFilePath(path);
    serializer.SetNode(document);
    const bool written = serializer.SerializeToFile();
    // Read before Release; on success `reason` stays as the caller had it.
    if (!written)
        reason = serializer.ErrDescription();
    serializer.Release();
    return written;
}
