// The HTML of one node, and the full render of a view.

#include "view/frmView.h"

#include "core/GlobalModule.h"
#include "core/NodeTypeTables.h"
#include "document/Document.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlHost.h"
#include "platform/ui/KeysStayPut.h"
#include "platform/xml/DomDocument.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <optional>

using qrx::html::HtmlRef;
using qrx::xml::DomNodeType;

QString frmView::FoldWhiteSpace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\f':
        case '\v':
            if (!inRun)
                out += QLatin1Char(' ');
            inRun = true;
            break;
        default:
            out += c;
            inRun = false;
        }
    }
    return out;
}

namespace {

QString RowText(const QString& text)
{
    if (text.size() <= frmView::kRowTextLimit)
        return text;
    qsizetype n = frmView::kRowTextLimit;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n) + QChar(0x2026);
}

} // namespace

QString frmView::NodeContentText(const DomNode& node)
{
    // A value far longer than a row shows is cut: the page would take it
    // whole (hundreds of megabytes end its renderer). The edit form holds
    // the whole value.
    switch (node.nodeType()) {
    case DomNodeType::Element:
    case DomNodeType::EntityReference:
    case DomNodeType::Entity:
    case DomNodeType::Notation:
        return node.nodeName();
    case DomNodeType::Attribute:
        return RowText(node.nodeName() + QLatin1Char('=') + RowText(node.nodeValue()));
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        return FoldWhiteSpace(RowText(node.nodeValue()));
    case DomNodeType::ProcessingInstruction:
        return RowText(node.nodeName() + QLatin1Char(' ') + RowText(node.nodeValue()));
    case DomNodeType::DocumentType: {
        // What stands after "<!DOCTYPE ", the name and one more character,
        // up to the closing ">".
        const QString name = node.nodeName();
        const QString s = node.xml();
        const qsizetype from = name.size() + 11;
        const qsizetype length = s.size() - 1 - from;
        return RowText(name + QLatin1Char(' ') + (length > 0 ? s.mid(from, length) : QString()));
    }
    default:
        return QString();
    }
}

namespace {

// A detached node DIV of a type code: the icon SPAN and an empty content
// SPAN, returned through content. A row's icon SPAN stays empty: the page's
// style draws its label (frmView::NodeLabelCss), which spares the page one
// text node a row; a placeholder's keeps its label text.
qrx::html::HtmlRef<qrx::html::HtmlElement> NodeDivShell(qrx::html::HtmlDocument* doc, int code,
                                                        qrx::html::HtmlElement*& content)
{
    auto div = doc->createElement(QStringLiteral("DIV"));
    div->setClassName(GlobalModule::gNodeDivClass[code]);
    auto icon = doc->createElement(QStringLiteral("SPAN"));
    icon->setClassName(GlobalModule::gNodeLabelClass[code]);
    if (code == NodeTypeTables::Placeholder)
        icon->appendChild(doc->createTextNode(GlobalModule::gNodeTypeLabel[code]));
    div->appendChild(icon);
    content = static_cast<qrx::html::HtmlElement*>(div->appendChild(doc->createElement(QStringLiteral("SPAN"))));
    return div;
}

} // namespace

QString frmView::NodeLabelCss()
{
    // Only an empty icon SPAN takes the label from the style: edit forms and
    // placeholders carry theirs as text. Keyed on the row's class, so a
    // selected row's icon (class "iconSel") keeps its label.
    QString css;
    for (int t = 1; t < NodeTypeTables::Placeholder; ++t) {
        QString label = GlobalModule::gNodeTypeLabel[t];
        label.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        css += QLatin1Char('.') + GlobalModule::gNodeDivClass[t]
               + QLatin1String(">span:first-child:empty::before{content:\"") + label + QLatin1String("\"}");
    }
    return css;
}

frmView::ElementRef frmView::BuildNodeHtml(const DomNode& node)
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    if (!doc || node.isNull())
        return nullptr;
    const DomNodeType type = node.nodeType();
    if (type == DomNodeType::Document || type == DomNodeType::DocumentFragment)
        return nullptr;
    HtmlElement* content = nullptr;
    ElementRef div = NodeDivShell(doc, int(type), content);
    const QString text = NodeContentText(node);
    switch (type) {
    case DomNodeType::Attribute:
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        content->setInnerText(text);
        break;
    default:
        content->appendChild(doc->createTextNode(text));
    }
    return div;
}

frmView::ElementRef frmView::BuildPlaceholderHtml()
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    if (!doc)
        return nullptr;
    HtmlElement* content = nullptr;
    ElementRef div = NodeDivShell(doc, NodeTypeTables::Placeholder, content);
    content->appendChild(doc->createTextNode(QStringLiteral("Node(s)")));
    return div;
}

void frmView::RebuildNodeContent(const DomNode& node, HtmlElement* nodeDiv)
{
    if (!nodeDiv)
        return;
    const ElementRef fresh = BuildNodeHtml(node);
    if (!fresh)
        return;
    while (HtmlNode* child = nodeDiv->firstChild())
        nodeDiv->removeChild(child);
    for (HtmlNode* child = fresh->firstChild(); child; child = child->nextSibling()) {
        if (child->nodeType() == HtmlNode::ElementNode)
            nodeDiv->appendChild(child->cloneNode(true));
    }
}

QString frmView::ChildrenContainerClass(const DomNode& node)
{
    // The container of an element's children is one step further in the
    // cycle than the container that holds the element itself; reading it off
    // the page keeps this constant-time at any depth.
    if (HtmlElement* div = m_lazy->Links().HtmlNodeOf(node)) {
        const HtmlElement* wrapper = div->parentElement();
        const HtmlElement* holder = wrapper ? wrapper->parentElement() : nullptr;
        if (holder && holder == HtmlBody())
            return QStringLiteral("p1");
        if (holder) {
            const QString cls = holder->className();
            if (cls.size() == 2 && cls[0] == QLatin1Char('p') && cls[1] >= QLatin1Char('1')
                && cls[1] <= QLatin1Char('4'))
                return QStringLiteral("p") + QString::number(cls[1].digitValue() % 4 + 1);
        }
    }
    qint64 d = 0;
    for (DomNode n = node; !n.isNull() && n.nodeType() != DomNodeType::Document; n = n.parentNode())
        ++d;
    return QStringLiteral("p") + QString::number((d - 1) % 4 + 1);
}

frmView::ElementRef frmView::CreateChildrenContainer(const DomNode& node)
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    if (!doc)
        return nullptr;
    ElementRef div = doc->createElement(QStringLiteral("DIV"));
    div->setClassName(ChildrenContainerClass(node));
    return div;
}

frmView::ElementRef frmView::CreateAttributeContainer()
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    if (!doc)
        return nullptr;
    ElementRef div = doc->createElement(QStringLiteral("DIV"));
    div->setClassName(QStringLiteral("att"));
    return div;
}

void frmView::RenderDocument()
{
    ForgetSelection();
    // A commit under way finishes on the new page with its node and place;
    // any other edit ends here (UpdateWholeDocument opens its form again).
    if (CommitUnderWay())
        m_edit->ForgetPage();
    else
        ResetEditState();
    m_tabPressed = false;
    SetViewStatusText(QString());
    const bool takeKeys = m_takeKeysOnRender;
    if (GlobalModule::Options().Long(QStringLiteral("DocumentWindowMax"), 0) != 0) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            // Shown again maximised, the child takes the keys and becomes the active window: a
            // window drawn again behind the user's (another view of the document, redrawn by a
            // command from elsewhere) must not take their keys and hide the window they work in.
            std::optional<KeysStayPut> stay;
            if (!takeKeys)
                stay.emplace();
            QMdiArea* area = sub->mdiArea();
            QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
            sub->showMaximized();
            if (active && active != sub && area->subWindowList().contains(active))
                area->setActiveSubWindow(active);
        }
    }
    qrx::html::HtmlDocument* doc = HtmlDocument();
    if (!doc)
        return;
    mHtmlBody.bind(doc->body());
    mHtmlWindow.bind(doc->parentWindow());
    HookPageEvents();
    HtmlElement* body = doc->body();
    if (!body)
        return;
    m_takeKeysOnRender = true;
    if (takeKeys)
        body->focus();
    if (!m_document)
        return;
    m_lazy->Reset();
    body->setInnerText(QString());
    const qrx::xml::DomDocument dom = m_document->DomDocument();
    if (!dom.isNull())
        m_lazy->RenderChildren(dom, body);
    m_ready = true;
    if (m_pendingXPathSet) {
        m_pendingXPathSet = false;
        SelectNodeByXPath(m_pendingXPath);
        m_pendingXPath.clear();
    }
    RunViewScript();
    emit Rendered();
}
