#include "document/XmlTools.h"

#include "core/SettingsXml.h"

#include <QList>
#include <QPair>

using namespace qrx::xml;

// Palette items nest as deep as the nodes they store, so none of these walks
// recurses per level: a work list carries the nodes still to visit.

namespace {

const QString kNode = QStringLiteral("node");
const QString kType = QStringLiteral("type");
const QString kPrefix = QStringLiteral("prefix");
const QString kName = QStringLiteral("name");
const QString kVal = QStringLiteral("val");
const QString kNs = QStringLiteral("ns");
const QString kXmlns = QStringLiteral("xmlns");

int TypeNumber(const DomNode& node)
{
    const int t = static_cast<int>(node.nodeType());
    return t == static_cast<int>(DomNodeType::Document) ? static_cast<int>(DomNodeType::DocumentFragment) : t;
}

bool IsXmlTarget(const QString& target)
{
    return target.left(3).compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

// The node on its own, without looking below it.
bool NeedsFormatItself(const DomNode& n)
{
    if (!n.prefix().isEmpty())
        return true;
    switch (n.nodeType()) {
    case DomNodeType::Element: {
        const DomNamedNodeMap attributes = n.attributes();
        const int count = attributes.length();
        for (int i = 0; i < count; ++i) {
            if (!attributes.item(i).prefix().isEmpty())
                return true;
        }
        return false;
    }
    case DomNodeType::ProcessingInstruction:
        return IsXmlTarget(n.nodeName());
    case DomNodeType::Document:
    case DomNodeType::DocumentFragment:
        return true;
    default:
        return false;
    }
}

DomElement FirstChildElement(const DomNode& node)
{
    if (node.isNull())
        return {};
    for (DomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element)
            return c.toElement();
    }
    return {};
}

DomElement NextSiblingElement(const DomNode& node)
{
    if (node.isNull())
        return {};
    for (DomNode c = node.nextSibling(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element)
            return c.toElement();
    }
    return {};
}

int DescriptionType(const DomElement& d)
{
    const std::optional<qint32> t = SettingsXml::ParseLong(d.getAttribute(kType));
    return t ? *t : 0;
}

bool IsDeclarationDescription(const DomElement& d)
{
    const QString prefix = d.getAttribute(kPrefix);
    return prefix == kXmlns || (prefix.isEmpty() && d.getAttribute(kName) == kXmlns);
}

} // namespace

// ---- describing

XmlTools::DomElement XmlTools::DescribePaletteNode(const DomNode& node)
{
    if (node.isNull())
        return {};
    // One description without its children: the node's parts and, for an
    // element, its attributes.
    auto describe = [this](const DomNode& n) {
        DomElement desc = m_scratch.createElement(kNode);
        desc.setAttribute(kType, QString::number(TypeNumber(n)));
        switch (n.nodeType()) {
        case DomNodeType::Element: {
            desc.setAttribute(kPrefix, n.prefix());
            desc.setAttribute(kName, n.baseName());
            desc.setAttribute(kVal, QString());
            desc.setAttribute(kNs, n.namespaceURI());
            const DomNamedNodeMap attributes = n.attributes();
            const int count = attributes.length();
            DomElement list;
            for (int i = 0; i < count; ++i) {
                if (list.isNull()) {
                    list = m_scratch.createElement(QStringLiteral("attributes"));
                    desc.appendChild(list);
                }
                const DomNode a = attributes.item(i);
                const QString prefix = a.prefix();
                QString ns = a.namespaceURI();
                if (ns.isEmpty() && !prefix.isEmpty() && prefix != kXmlns)
                    LookupNamespaceUri(n, prefix, ns);
                DomElement ad = m_scratch.createElement(kNode);
                ad.setAttribute(kType, QStringLiteral("2"));
                ad.setAttribute(kPrefix, prefix);
                ad.setAttribute(kName, a.baseName());
                ad.setAttribute(kVal, a.nodeValue());
                ad.setAttribute(kNs, ns);
                list.appendChild(ad);
            }
            break;
        }
        case DomNodeType::Attribute:
            desc.setAttribute(kPrefix, n.prefix());
            desc.setAttribute(kName, n.baseName());
            desc.setAttribute(kVal, n.nodeValue());
            desc.setAttribute(kNs, n.namespaceURI());
            break;
        case DomNodeType::Text:
        case DomNodeType::CDataSection:
        case DomNodeType::Comment:
            desc.setAttribute(kPrefix, QString());
            desc.setAttribute(kName, QString());
            desc.setAttribute(kVal, n.nodeValue());
            desc.setAttribute(kNs, QString());
            break;
        case DomNodeType::EntityReference:
            desc.setAttribute(kPrefix, QString());
            desc.setAttribute(kName, n.nodeName());
            desc.setAttribute(kVal, QString());
            desc.setAttribute(kNs, n.namespaceURI());
            break;
        case DomNodeType::Document:
        case DomNodeType::DocumentFragment:
            break;
        default: // processing instructions and the rest
            desc.setAttribute(kPrefix, n.prefix());
            desc.setAttribute(kName, n.baseName());
            desc.setAttribute(kVal, n.nodeValue());
            desc.setAttribute(kNs, n.namespaceURI());
            break;
        }
        return desc;
    };
    // Only these hold child descriptions; an entity reference's content
    // stays with its entity.
    auto firstDescribedChild = [](const DomNode& n) {
        const DomNodeType t = n.nodeType();
        const bool hasChildren =
            t == DomNodeType::Element || t == DomNodeType::Document || t == DomNodeType::DocumentFragment;
        return hasChildren ? n.firstChild() : DomNode();
    };

    // Children are described before they are put under their parent's
    // description, while that one is still free: the DOM checks a new child
    // against every ancestor of its parent, so filling a deep description
    // from the top down would take time by the square of its depth.
    struct Frame
    {
        DomNode next;    // the next child of the node to describe
        DomElement desc; // the node's description
        DomElement children;
    };
    try {
        QList<Frame> stack{{firstDescribedChild(node), describe(node), DomElement()}};
        while (true) {
            Frame& top = stack.last();
            if (!top.next.isNull()) {
                const DomNode child = top.next;
                top.next = child.nextSibling();
                stack.append({firstDescribedChild(child), describe(child), DomElement()});
                continue;
            }
            const DomElement done = top.desc;
            stack.removeLast();
            if (stack.isEmpty())
                return done;
            Frame& parent = stack.last();
            if (parent.children.isNull()) {
                parent.children = m_scratch.createElement(QStringLiteral("children"));
                parent.desc.appendChild(parent.children);
            }
            parent.children.appendChild(done);
        }
    } catch (const DomError& e) {
        CaptureError(e.hresult(), e.description());
    }
    return {};
}

bool XmlTools::NeedsPaletteNodeFormat(const DomNode& node)
{
    if (node.isNull())
        return false;
    try {
        if (NeedsFormatItself(node))
            return true;
        if (node.nodeType() != DomNodeType::Element)
            return false;
        // Every descendant in document order, without a stack.
        DomNode n = node.firstChild();
        while (!n.isNull()) {
            if (NeedsFormatItself(n))
                return true;
            DomNode next = n.nodeType() == DomNodeType::Element ? n.firstChild() : DomNode();
            while (next.isNull() && n != node) {
                next = n.nextSibling();
                if (next.isNull()) {
                    n = n.parentNode();
                    if (n == node)
                        break;
                }
            }
            n = next;
        }
    } catch (const DomError&) {
        // A refused read means nothing was found; the false result says so.
    }
    return false;
}

// ---- rebuilding

XmlTools::DomNode XmlTools::RebuildPaletteNode(const DomElement& description, qsizetype budget)
{
    if (description.isNull())
        return {};
    // With a budget, no more nodes are made once the characters they write at
    // least (an element's "<" and name, a value) reach it: the text of what was
    // made then starts as the whole node's does, for at least that many characters.
    qsizetype written = 0;
    const auto count = [&](const DomNode& made) {
        if (budget < 0 || made.isNull())
            return;
        written += made.nodeType() == DomNodeType::Element ? made.nodeName().size() + 1 : made.nodeValue().size();
    };
    // Each node is made with its attributes at once and put under its parent
    // in order; its child descriptions wait in the work list.
    auto shallow = [this](const DomElement& d, DomElement& childList) -> DomNode {
        childList = DomElement();
        const int type = DescriptionType(d);
        if (type == 9 || type == 11) {
            childList = FirstChildElement(d);
            return CreateDocumentFragment();
        }
        if (type == 0)
            return {};
        const QString prefix = d.getAttribute(kPrefix);
        const QString name = d.getAttribute(kName);
        const QString val = d.getAttribute(kVal);
        const QString ns = d.getAttribute(kNs);
        DomNode made;
        switch (type) {
        case 1: {
            DomElement element = CreateElementFromParts(prefix, name, ns);
            if (element.isNull())
                return {};
            const DomElement first = FirstChildElement(d);
            DomElement attributes;
            if (!first.isNull() && first.nodeName() == QLatin1String("attributes")) {
                attributes = first;
                childList = NextSiblingElement(first);
            } else if (!first.isNull() && first.nodeName() == QLatin1String("children")) {
                childList = first;
            }
            // Declarations first, so that the other attributes find their prefixes.
            for (const bool declarations : {true, false}) {
                for (DomElement a = FirstChildElement(attributes); !a.isNull(); a = NextSiblingElement(a)) {
                    if (IsDeclarationDescription(a) != declarations)
                        continue;
                    const DomNode attribute = RebuildPaletteNode(a);
                    if (!attribute.isNull() && attribute.nodeType() == DomNodeType::Attribute)
                        SetAttributeNode(element, attribute.toAttribute());
                }
            }
            return element;
        }
        case 2: {
            DomAttribute attribute = CreateAttributeFromParts(prefix, name, ns);
            if (attribute.isNull() || !Capture([&] { attribute.setValue(val); }))
                return {};
            return attribute;
        }
        case 3:
            CreateTextNode(val, made);
            return made;
        case 4:
            CreateCDataSection(val, made);
            return made;
        case 5:
            CreateEntityReference(name, made);
            return made;
        case 7:
            CreateProcessingInstruction(name, val, made);
            return made;
        case 8:
            CreateCommentNode(val, made);
            return made;
        default: {
            bool both = false;
            const QString qualified = JoinQualifiedName(prefix, name, both);
            Capture([&] { made = m_scratch.createNode(type, qualified, ns); });
            return made;
        }
        }
    };

    // As when describing, each node goes under its parent only once its own
    // children are in, while the parent is still free.
    struct Frame
    {
        DomElement next; // the next child description
        DomNode made;
    };
    QList<Frame> stack;
    {
        DomElement childList;
        DomNode root;
        try {
            root = shallow(description, childList);
        } catch (const DomError& e) {
            CaptureError(e.hresult(), e.description());
        }
        if (root.isNull())
            return {};
        count(root);
        stack.append({FirstChildElement(childList), root});
    }
    while (true) {
        Frame& top = stack.last();
        if (budget >= 0 && written >= budget)
            top.next = DomElement();
        if (!top.next.isNull()) {
            const DomElement c = top.next;
            top.next = NextSiblingElement(c);
            const int type = DescriptionType(c);
            DomElement grandChildren;
            DomNode made;
            try {
                // A fragment among children is built whole; its nodes then
                // take its place. The program never writes one there.
                made = (type == 9 || type == 11) ? RebuildPaletteNode(c, budget < 0 ? -1 : budget - written)
                                                 : shallow(c, grandChildren);
            } catch (const DomError& e) {
                CaptureError(e.hresult(), e.description());
            }
            count(made);
            if (!made.isNull())
                stack.append({FirstChildElement(grandChildren), made});
            continue;
        }
        const DomNode done = top.made;
        stack.removeLast();
        if (stack.isEmpty())
            return done;
        AppendChild(stack.last().made, done);
    }
}

XmlTools::DomNode XmlTools::RebuildPaletteFragment(const DomElement& item)
{
    DomNode fragment = CreateDocumentFragment();
    if (item.isNull())
        return fragment;
    for (DomElement d = FirstChildElement(item); !d.isNull(); d = NextSiblingElement(d)) {
        const DomNode made = RebuildPaletteNode(d);
        if (!made.isNull())
            AppendChild(fragment, made);
    }
    return fragment;
}

void XmlTools::RemoveRedundantXmlns(const DomNode& nodes, const DomNode& parent)
{
    if (nodes.isNull())
        return;
    QList<DomNode> top;
    if (nodes.nodeType() == DomNodeType::Element) {
        top << nodes;
    } else {
        for (DomNode c = nodes.firstChild(); !c.isNull(); c = c.nextSibling())
            top << c;
    }
    for (const DomNode& n : top) {
        if (n.nodeType() != DomNodeType::Element)
            continue;
        const QString uri = n.namespaceURI();
        if (uri.isEmpty())
            continue;
        QString declaration;
        bool isDefault = false;
        GetXmlnsAttributeName(n.prefix(), declaration, isDefault);
        DomElement element = n.toElement();
        DomAttribute own;
        if (!Capture([&] { own = element.getAttributeNode(declaration); }) || own.isNull())
            continue;
        QString inherited;
        if (GetInheritedAttribute(parent, declaration, inherited) && inherited == uri)
            RemoveAttributeNode(element, own);
    }
}
