#pragma once

#include "platform/xml/DomDocument.h"

#include <QString>

// What the transform needs of the XHTML library: wrapping a node into an
// XHTML page, dropping a page's character-set meta element, and writing a
// page as HTML-compatible XHTML. Tests attach a recording fake.
class XhtmlOutputHelpers
{
public:
    virtual ~XhtmlOutputHelpers() = default;

    // The XHTML `html` element whose `body` holds the node; an `html` or
    // `body` element comes back as it is. False when none can be made.
    virtual bool WrapInHtmlBody(const qrx::xml::DomNode& node, qrx::xml::DomElement& html) = 0;
    // Removes the first `meta` element whose http-equiv names Content-Type.
    virtual void RemoveCharsetMeta(const qrx::xml::DomDocument& document) = 0;
    // Writes the document to the file as HTML-compatible XHTML in UTF-16,
    // white space kept, no line ends added, no named entity references.
    // False with the reason.
    virtual bool WriteHtmlFile(const qrx::xml::DomDocument& document, const QString& path, QString& reason) = 0;
};
