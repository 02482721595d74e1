// Texts of the document on the clipboard: the source, path, name, value or
// namespace URI of the selection, and XHTML renderings of the document or of
// the selected node.
#include "view/frmView.h"

#include "view/ViewWindowServices.h"

#include "browser/xhtml/ParamXhtmlSourceCopy.h"
#include "browser/xhtml/XhtmlSourceCopy.h"
#include "core/HelperLibraryError.h"
#include "core/ManagerUtil.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"

namespace {

// Copy codes 3, 4 and 5 to the node part they copy.
int PartOfCode(qint32 code)
{
    switch (code) {
    case 3:
        return 1; // name
    case 4:
        return 0; // value
    default:
        return 2; // namespace URI
    }
}

} // namespace

bool frmView::CopyToClipboard(qint32 code)
{
    if (!m_document)
        return false;
    const DomNode selected = m_selectedNode;
    switch (code) {
    case 1:
        return ManagerUtil::SetClipboardText(selected.isNull() ? m_document->DomDocument().xml() : selected.xml());
    case 2:
        return ManagerUtil::SetClipboardText(selected.isNull() ? QStringLiteral("/")
                                                               : DocumentGlobals::Tools().GetLocationPath(selected, 0));
    case 3:
    case 4:
    case 5: {
        const int part = PartOfCode(code);
        if (selected.isNull() || !XmlTools::NodeTypeHasPart(int(selected.nodeType()), part))
            return false;
        return ManagerUtil::SetClipboardText(XmlTools::GetNodePart(selected, part));
    }
    case 10: {
        ParamXhtmlSourceCopy param;
        ViewWindowServices* window = ViewWindowServices::gFrmMain;
        if (!window || !window->AskXhtmlSourceCopy(param))
            return false;
        return CopyXhtmlSource(param);
    }
    default:
        if (code >= 128 && code <= 2047)
            return CopyXhtmlSource(ParamXhtmlSourceCopy::FromCopyCode(code));
        return false;
    }
}

bool frmView::CopyXhtmlSource(const ParamXhtmlSourceCopy& param)
{
    if (!m_document)
        return false;
    QString text;
    if (!XhtmlSourceCopy::Serialize(param, m_document->DomDocument(), m_selectedNode, text))
        return false;
    if (!param.HtmlFormat())
        return ManagerUtil::SetClipboardText(text);
    try {
        return ManagerUtil::CopyHtmlToClipboard(text);
    } catch (const HelperLibraryError&) {
        // The helper library is the only way to the HTML clipboard format.
        return false;
    }
}
