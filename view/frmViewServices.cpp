// Small services of a view that the main window's commands call: focus,
// the view script, printing, undo and redo that keep the selection, a node's
// value set by XPath, the XML declaration and a fresh render.
#include "view/frmView.h"

#include "view/ViewWindowServices.h"

#include "document/CmdSetNodeValue.h"
#include "document/Document.h"
#include "document/ManagerEdits.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlHost.h"

#include <utility>

using qrx::xml::DomNodeType;

bool frmView::FocusView()
{
    if (!m_ready)
        return true;
    m_web->setFocus();
    qrx::html::HtmlDocument* page = HtmlDocument();
    HtmlElement* body = HtmlBody();
    if (!page || !body)
        return true;
    if (!m_edit->IsOpen()) {
        body->focus();
        return true;
    }
    // With a form open the caret goes back to the field it was in.
    HtmlElement* active = page->activeElement();
    if (!active)
        body->focus();
    else if (active->is("TEXTAREA") || active->is("INPUT") || active->is("BUTTON"))
        active->focus();
    return true;
}

bool frmView::FocusBody()
{
    HtmlElement* body = HtmlBody();
    if (!body)
        return false;
    body->focus();
    return true;
}

void frmView::SetViewScript(bool pending, const QString& moduleName, const QString& procedureName,
                            ViewScriptFrame frame)
{
    m_viewScriptPending = pending;
    // A later request replaces an earlier one, with whoever waited for it.
    m_viewScriptFrame = pending ? std::move(frame) : ViewScriptFrame();
    if (!pending)
        return;
    m_viewScriptModule = moduleName;
    m_viewScriptProcedure = procedureName;
    if (m_ready)
        RunViewScript();
}

void frmView::RunViewScript()
{
    if (!m_viewScriptPending)
        return;
    // Cleared first: the script runs once, even when it renders the view again.
    m_viewScriptPending = false;
    const ViewScriptFrame frame = std::exchange(m_viewScriptFrame, {});
    ViewWindowServices* window = ViewWindowServices::gFrmMain;
    if (!window)
        return;
    const auto run = [window, module = m_viewScriptModule, procedure = m_viewScriptProcedure] {
        window->RunScriptProcedure(module, procedure);
    };
    if (frame)
        frame(run);
    else
        run();
}

void frmView::PrintView()
{
    // What a reveal still has to show is printed too.
    FinishReveal();
    m_web->execWB(qrx::html::BrowserCommand::Print, qrx::html::BrowserCommandOption::DoDefault);
}

void frmView::PrintPreviewView()
{
    FinishReveal();
    m_web->execWB(qrx::html::BrowserCommand::PrintPreview, qrx::html::BrowserCommandOption::DoDefault);
}

bool frmView::RefreshView()
{
    // The render would drop what an open form holds: it goes in first, as
    // when the focus leaves the form; text the form refuses keeps it open
    // with its reason, and nothing is rendered.
    if (!CommitPendingEdit())
        return false;
    RenderDocument();
    return true;
}

bool frmView::ReselectIfShown(const DomNode& node)
{
    HtmlElement* div = nullptr;
    if (node.isNull() || !m_lazy->Links().TryGetHtmlNode(node, div))
        return false;
    SelectRenderedNode(div, node);
    return true;
}

bool frmView::Undo()
{
    return UndoOrRedo(true);
}

bool frmView::Redo()
{
    return UndoOrRedo(false);
}

bool frmView::UndoOrRedo(bool undo)
{
    if (!m_document)
        return false;
    const DomNode selected = m_selectedNode;
    ClearSelection();
    const bool ok = undo ? m_document->Undo() : m_document->Redo();
    ReselectIfShown(selected);
    return ok;
}

bool frmView::SetNodeValueWithUndo(const DomNode& node, const QString& value)
{
    if (node.isNull() || !m_document)
        return false;
    switch (node.nodeType()) {
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        break;
    case DomNodeType::Attribute:
        // A namespace declaration changes the meaning of names: it is edited
        // as a declaration, never as a plain value.
        if (node.prefix() == QLatin1String("xmlns") || node.nodeName() == QLatin1String("xmlns"))
            return false;
        break;
    default:
        return false;
    }
    const DomNode selected = m_selectedNode;
    auto command = std::make_shared<CmdSetNodeValue>();
    command->XmlNode = node;
    command->XmlNodeValue = value;
    const bool ok = m_document->ExecuteCommand(command);
    if (!selected.isNull()) {
        ClearSelection();
        ReselectIfShown(selected);
    }
    return ok;
}

bool frmView::SetNodeValueByXPath(const QString& xpath, bool fromDocument, RelativeStep position, const QString& value)
{
    return SetNodeValueWithUndo(GetXmlNodeByXPath(xpath, fromDocument, position), value);
}

bool frmView::SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone)
{
    if (!m_document)
        return false;
    const DomNode selected = m_selectedNode;
    DomNode declaration;
    if (!ManagerEdits::SetXmlDeclarationWithUndo(version, encoding, standalone, m_document->DomDocument(),
                                                 m_document.get(), declaration))
        return false;
    ClearSelection();
    ReselectIfShown(selected);
    return true;
}
