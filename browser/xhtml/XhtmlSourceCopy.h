#pragma once

#include "browser/xhtml/ParamXhtmlSourceCopy.h"
#include "platform/xml/DomDocument.h"

#include <QString>

// The text an XHTML copy puts on the clipboard: the serializer set up from a
// copy record. The caller puts it on the clipboard, in the HTML clipboard
// format when the record's HtmlFormat says so.
class XhtmlSourceCopy
{
public:
    // The selected node, or the document (its children) for the whole
    // document or when nothing is selected. False when there is nothing to write.
    static bool Serialize(const ParamXhtmlSourceCopy& param, const qrx::xml::DomDocument& document,
                          const qrx::xml::DomNode& selected, QString& result);
};
