// The HTML-compatible save of htm and html documents.
#include "browser/xhtml/XhtmlTools.h"

#include "browser/xhtml/XmlSerializerCompact.h"
#include "document/XmlTools.h"
#include "platform/fs/Fso.h"

bool XhtmlTools::SaveHtmlCompatible(const DomDocument& dom, const QString& path)
{
    if (dom.isNull())
        return false;
    XmlTools& tools = Tools();
    const QString encoding = tools.GetDeclaredEncoding(dom);
    XmlSerializerCompact serializer;
    // Stays 1, matching SetFileKind(1), when no encoding is declared, so such a document is
    // written as UTF-8.
    qint32 kind = 1;
    if (encoding.isEmpty())
        serializer.SetFileKind(1);
    else
        kind = serializer.SetFileKindByEncoding(encoding);

    // Kind 0 has to be handled here, since SerializeToFile refuses kinds outside 1 to 3. A
    // declared "windows-1252", for example, takes this path.
    if (kind == 0) {
        // An encoding the serializer does not write: the ordinary save.
        DomDocument document = dom;
        if (tools.SaveDocument(document, path)) {
            ResetSaveStatus();
            return true;
        }
        m_saveStatus = tools.LastSucceeded();
        m_saveErrorNumber = tools.LastErrorNumber();
        m_saveErrorDescription = tools.LastErrorDescription();
        return false;
    }

    // The document's children are walked one by one. Including the document node would write it
    // whole through its own xml(), bypassing the end tag and line end rules.
    serializer.SetIncludeNode(false);
    serializer.SetPreserveSpace(true);
    serializer.SetPlainText(false);
    serializer.SetBBCode(false);
    // Kind 3 is iso-8859-1 or US-ASCII, where characters beyond the encoding must become
    // references.
    serializer.SetCharacterRef(kind == 3);
    serializer.SetAddLineEnd(true);
    serializer.SetXhtmlEntityRef(false);
    serializer.SetFilePath(path);
    serializer.SetNode(dom);
    // True only once the file has been closed and committed, so a failure at that last step also
    // lands in the error fields below.
    const bool written = serializer.SerializeToFile();
    if (written) {
        serializer.Release();
        ResetSaveStatus();
        return true;
    }
    m_saveStatus = serializer.IsOk();
    m_saveErrorNumber = serializer.ErrNumber();
    m_saveErrorDescription = serializer.ErrDescription();
    serializer.Release();
    return false;
}

// Case is ignored: "page.HTM" matches, "page.xhtml" does not.
bool XhtmlTools::IsHtmlFileName(const QString& path)
{
    const QString ext = Fso::GetExtensionName(path);
    return ext.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0
           || ext.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
}

void XhtmlTools::ResetSaveStatus()
{
    m_saveStatus = true;
    m_saveErrorDescription.clear();
}
