#pragma once

#include "tools/XhtmlOutputHelpers.h"

// The transform's XHTML helpers until the XHTML library offers its own: a
// plain html/body wrapper, the meta removal, and the HTML-compatible writer
// the document layer has installed (plain XML without one).
class BuiltInXhtmlOutput : public XhtmlOutputHelpers
{
public:
    bool WrapInHtmlBody(const qrx::xml::DomNode& node, qrx::xml::DomElement& html) override;
    void RemoveCharsetMeta(const qrx::xml::DomDocument& document) override;
    bool WriteHtmlFile(const qrx::xml::DomDocument& document, const QString& path, QString& reason) override;
};
