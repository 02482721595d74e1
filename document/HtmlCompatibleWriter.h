#pragma once

#include "platform/xml/DomDocument.h"

#include <QString>

// Writes a document as HTML-compatible XHTML (htm and html files when the
// option asks for it). The web browser layer implements it; without one, such
// files are written as plain XML. The outcome of the last call stays readable.
class HtmlCompatibleWriter
{
public:
    virtual ~HtmlCompatibleWriter() = default;

    virtual bool SaveHtmlCompatible(const qrx::xml::DomDocument& dom, const QString& path) = 0;
    virtual bool SaveStatus() const = 0;
    virtual qint32 SaveErrorNumber() const = 0;
    virtual QString SaveErrorDescription() const = 0;
};
