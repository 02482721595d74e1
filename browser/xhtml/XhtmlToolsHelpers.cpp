// The helpers other parts of the editor use on XHTML documents.
#include "browser/xhtml/XhtmlTools.h"

#include "document/XmlTools.h"

#include <QSet>

using namespace qrx::xml;

namespace {

// The first child element whose local name is the one asked for, in any namespace.
DomElement ChildByLocalName(const DomNode& parent, QLatin1StringView localName)
{
    // A null parent gives a null element, so callers can nest these calls: a missing html makes
    // the head lookup, and then the title lookup, come back null without a check at each level.
    if (parent.isNull())
        return DomElement();
    // Only direct children are looked at, in document order, so a match deeper in the tree is not
    // found and the first of several wins.
    for (DomNode c = parent.firstChild(); c; c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element && c.baseName() == localName)
            return c.toElement();
    }
    return DomElement();
}

} // namespace

XhtmlTools::DomElement XhtmlTools::CreateXhtmlElement(const QString& name)
{
    return Tools().CreateElementNs(name, XhtmlNamespace(), false);
}

// Callers use this only after finding documentElement() null, because a document can hold just one
// root element. A null result means the root could not be created or appended.
XhtmlTools::DomElement XhtmlTools::NewHtmlRoot(DomDocument document)
{
    const DomElement html = Tools().CreateElementNs(QStringLiteral("html"), XhtmlNamespace(), true);
    if (html.isNull() || Tools().AppendChild(document, html).isNull())
        return DomElement();
    return document.documentElement();
}

// With create false this is a pure lookup below html. With create true it may add up to three
// elements: a missing root, a missing body and the head itself.
XhtmlTools::DomElement XhtmlTools::GetHead(DomDocument document, bool create)
{
    if (document.isNull())
        return DomElement();
    const DomElement head =
        ChildByLocalName(ChildByLocalName(document, QLatin1StringView("html")), QLatin1StringView("head"));
    if (head || !create)
        return head;
    DomElement root = document.documentElement();
    if (root.isNull())
        root = NewHtmlRoot(document);
    // The body is fetched after the root is in place, so that GetBody attaches to that root
    // instead of building its own. It serves as the reference node for inserting the head, which
    // has to come before the body.
    const DomElement body = GetBody(document, true);
    const DomElement newHead = CreateXhtmlElement(QStringLiteral("head"));
    if (root.isNull() || newHead.isNull())
        return DomElement();
    return Tools().InsertNode(root, newHead, body).toElement();
}

XhtmlTools::DomElement XhtmlTools::GetBody(DomDocument document, bool create)
{
    if (document.isNull())
        return DomElement();
    const DomElement body =
        ChildByLocalName(ChildByLocalName(document, QLatin1StringView("html")), QLatin1StringView("body"));
    if (body || !create)
        return body;
    DomElement root = document.documentElement();
    if (root.isNull())
        root = NewHtmlRoot(document);
    const DomElement newBody = CreateXhtmlElement(QStringLiteral("body"));
    if (root.isNull() || newBody.isNull())
        return DomElement();
    return Tools().AppendChild(root, newBody).toElement();
}

QString XhtmlTools::GetTitle(const DomDocument& document)
{
    const DomElement html = ChildByLocalName(document, QLatin1StringView("html"));
    const DomElement title =
        ChildByLocalName(ChildByLocalName(html, QLatin1StringView("head")), QLatin1StringView("title"));
    return title.isNull() ? QString() : title.text();
}

// Decides how an element without children is written: "br" gives false and becomes <br />, while
// "div" gives true and becomes <div></div>. The lookup is case-sensitive and takes the name as
// passed, so "BR" or a prefixed name counts as needing an end tag.
bool XhtmlTools::NeedsEndTag(const QString& name)
{
    // A set: the serializer asks for every element without children.
    static const QSet<QString> kEmpty = {
        QStringLiteral("br"),      QStringLiteral("hr"),   QStringLiteral("img"),   QStringLiteral("input"),
        QStringLiteral("link"),    QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("area"),
        QStringLiteral("base"),    QStringLiteral("col"),  QStringLiteral("frame"), QStringLiteral("basefont"),
        QStringLiteral("isindex"),
    };
    return !kEmpty.contains(name);
}

// Empty text counts as blank. Only the six ASCII white-space characters qualify, so a no-break
// space makes the text non-blank.
bool XhtmlTools::IsBlankText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u != ' ' && u != '\t' && u != '\n' && u != '\v' && u != '\f' && u != '\r')
            return false;
    }
    return true;
}

bool XhtmlTools::WrapInHtmlBody(const DomNode& node, HtmlWrapMode mode, DomElement& element, DomNode& fragment)
{
    if (node.isNull())
        return false;
    // These two flags steer the rest: wrap falls when the content already has its html, needsBody
    // when it brings its own body and lacks only the html around it.
    bool wrap = true;
    bool needsBody = true;
    const DomNodeType type = node.nodeType();
    auto byName = [&](const QString& name) {
        if (name == QLatin1String("html"))
            wrap = false;
        else if (name == QLatin1String("body"))
            needsBody = false;
    };
    if (type == DomNodeType::Element) {
        byName(node.nodeName());
    } else if (type == DomNodeType::Document) {
        const DomElement root = node.toDocument().documentElement();
        if (root)
            byName(root.nodeName());
    } else if (type == DomNodeType::DocumentFragment) {
        // Loose text outside the elements rules out both shortcuts. A fragment of blank text and
        // one html is kept as it is; two html elements, or "abc" next to a body, are wrapped in a
        // new html and body.
        bool textual = false;
        int htmlCount = 0;
        DomNode html;
        bool hasBody = false;
        for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
            if (c.nodeType() == DomNodeType::Text && !IsBlankText(c.nodeValue())) {
                textual = true;
            } else if (c.nodeType() == DomNodeType::Element) {
                if (c.baseName() == QLatin1String("html")) {
                    ++htmlCount;
                    html = c;
                } else if (c.baseName() == QLatin1String("body")) {
                    hasBody = true;
                }
            }
        }
        if (!textual && htmlCount == 1) {
            wrap = false;
            Tools().RemoveElementChildrenExcept(node, html);
        } else if (!textual && hasBody) {
            needsBody = false;
        }
    }

    // Content that already has its html is handed back only if its node type matches the mode. An
    // html element asked for as a Fragment returns false and leaves both output parameters
    // untouched.
    if (!wrap) {
        if (mode == HtmlWrapMode::Element && type == DomNodeType::Element) {
            element = node.toElement();
            return true;
        }
        if (mode == HtmlWrapMode::Fragment && type == DomNodeType::DocumentFragment) {
            fragment = node;
            return true;
        }
        return false;
    }

    const DomElement html = Tools().CreateElementNs(QStringLiteral("html"), XhtmlNamespace(), true);
    if (html.isNull())
        return false;
    DomNode container = html;
    if (needsBody) {
        const DomElement body = CreateXhtmlElement(QStringLiteral("body"));
        if (body.isNull() || Tools().AppendChild(html, body).isNull())
            return false;
        container = body;
    }
    // An attribute cannot be a child node, so it is set on the container, which is the new body
    // here. A clone is used because an attribute belongs to one element at a time.
    if (type == DomNodeType::Attribute) {
        DomElement target = container.toElement();
        DomElement rebuilt;
        bool inPlace = false;
        Tools().SetAttributeNs(target, node.cloneNode(false).toAttribute(), rebuilt, inPlace);
    } else if (type == DomNodeType::Document) {
        // A document cannot stand inside an element, so its children are added in its place.
        Tools().AppendChildren(node, container, false);
    } else {
        Tools().AppendChild(container, node);
    }
    if (mode == HtmlWrapMode::Element) {
        element = html;
        return true;
    }
    if (mode == HtmlWrapMode::Fragment) {
        fragment = Tools().CreateDocumentFragment();
        Tools().AppendChild(fragment, html);
        return true;
    }
    return false;
}
