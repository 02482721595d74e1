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

// The node part a copy of a name, value or namespace copies.
int PartOfCode(ClipboardCopyFlag code)
{
    switch (code) {
    case ClipboardCopyFlag::NodeName:
        return 1;
    case ClipboardCopyFlag::NodeValue:
        return 0;
    default:
        return 2; // namespace URI
    }
}

} // namespace

bool frmView::CopyToClipboard(ClipboardCopyCode code)
{
    using Flag = ClipboardCopyFlag;
    if (!m_document)
        return false;
    const DomNode selected = m_selectedNode;
    // Below 128 a code is one text taken whole; from 128 up every code is an
    // XHTML copy whose bits are its options.
    const int number = code.toInt();
    switch (Flag(number)) {
    case Flag::XmlSource:
        return ManagerUtil::SetClipboardText(selected.isNull() ? m_document->DomDocument().xml() : selected.xml());
    case Flag::XPath:
        return ManagerUtil::SetClipboardText(
            selected.isNull() ? QStringLiteral("/")
                              : DocumentGlobals::Tools().GetLocationPath(selected, LocationPathMode::Full));
    case Flag::NodeName:
    case Flag::NodeValue:
    case Flag::NodeNamespace: {
        const int part = PartOfCode(Flag(number));
        if (selected.isNull() || !XmlTools::NodeTypeHasPart(selected.nodeType(), part))
            return false;
        return ManagerUtil::SetClipboardText(XmlTools::GetNodePart(selected, part));
    }
    case Flag::XhtmlDialog: {
        ParamXhtmlSourceCopy param;
        ViewWindowServices* window = ViewWindowServices::gFrmMain;
        if (!window || !window->AskXhtmlSourceCopy(param))
            return false;
        return CopyXhtmlSource(param);
    }
    default:
        if (number >= 128 && number <= 2047)
            return CopyXhtmlSource(ParamXhtmlSourceCopy::FromCopyCode(number));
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
