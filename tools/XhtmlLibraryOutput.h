#pragma once

#include "tools/XhtmlOutputHelpers.h"

// The transform's XHTML helpers: the shared XHTML tools wrap and clean the
// page, and the compact serializer writes it.
class XhtmlLibraryOutput : public XhtmlOutputHelpers
{
public:
    bool WrapInHtmlBody(const qrx::xml::DomNode& node, qrx::xml::DomElement& html) override;
    void RemoveCharsetMeta(const qrx::xml::DomDocument& document) override;
    bool WriteHtmlFile(const qrx::xml::DomDocument& document, const QString& path, QString& reason) override;
};
