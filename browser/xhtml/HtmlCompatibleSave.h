#pragma once

#include "document/HtmlCompatibleWriter.h"

#include <QString>

// Saves htm and html documents as XHTML that HTML software reads: explicit end
// tags, " />" for the empty elements, a line end after block elements, in the
// encoding the XML declaration names (UTF-8 without one). UTF-8 and UTF-16
// are written as such; ISO-8859-1 and US-ASCII in that encoding with every
// other character of text and attribute values as a character reference. Any
// other encoding is saved as plain XML. The outcome of the last save stays
// readable.
class HtmlCompatibleSave : public HtmlCompatibleWriter
{
public:
    // True when the file was written; sets the three save fields.
    bool SaveHtmlCompatible(const qrx::xml::DomDocument& dom, const QString& path) override;
    // The extension is htm or html, in any case.
    static bool IsHtmlFileName(const QString& path);

    bool SaveStatus() const override { return m_saveStatus; }
    qint32 SaveErrorNumber() const override { return m_saveErrorNumber; }
    QString SaveErrorDescription() const override { return m_saveErrorDescription; }

private:
    // Success; the error number keeps its last value.
    void ResetSaveStatus();

    bool m_saveStatus = false;
    qint32 m_saveErrorNumber = 0;
    QString m_saveErrorDescription;
};
