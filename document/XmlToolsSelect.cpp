/*
 * Evaluates XPath selections and style sheet transformations on DOM nodes, and builds XPath
 * location paths that lead back to a given node. Selections and transformations run inside
 * Capture, and their outcome is left in m_succeeded, which the caller reads after the call. Path
 * building works in the other direction: LocationPath climbs from the node to the document,
 * SelectionStep picks the step form by node type, and ElementStep, AttributeStep and IdStep write
 * the details. Positions in the steps come from walking the preceding siblings, or from a
 * SiblingPositions object when the caller supplies one.
 */
#include "document/XmlTools.h"

#include "document/SiblingPositions.h"
#include "platform/xml/xpath/engine.h"

#include <vector>

using namespace qrx::xml;

namespace {

// Visual Basic's run-time error for a call on a missing object.
constexpr XmlTools::HResult kObjectNotSet = 91;
const QString kObjectNotSetText = QStringLiteral("Object variable not set.");

bool IsTextLike(DomNodeType t)
{
    return t == DomNodeType::Text || t == DomNodeType::CDataSection;
}

// True for the XML declaration, which the DOM shows as a processing instruction named xml directly
// under the document. XPath has no node for it, so counting it would shift the position of each
// real processing instruction after it.
bool IsDeclaration(const DomNode& node)
{
    return node.nodeType() == DomNodeType::ProcessingInstruction && node.nodeName() == QLatin1String("xml")
           && node.parentNode() && node.parentNode().nodeType() == DomNodeType::Document;
}

} // namespace

// --- selection ------------------------------------------------------------------

XmlTools::DomNode XmlTools::SelectSingleNode(const DomNode& context, const QString& expression)
{
    // A null context is reported as an error, unlike an expression that matches nothing: that
    // returns a null node with m_succeeded true. Callers must look at both to tell the cases
    // apart.
    if (context.isNull()) {
        CaptureError(kObjectNotSet, kObjectNotSetText);
        return DomNode();
    }
    DomNode hit;
    if (!Capture([&] { hit = context.selectSingleNode(expression); }))
        return DomNode();
    m_succeeded = true;
    return hit;
}

// An empty optional means a null context or a failed call. An expression that runs but matches
// nothing still returns the list selectNodes gave, with m_succeeded true.
std::optional<XmlTools::DomNodeList> XmlTools::SelectNodes(const DomNode& context, const QString& expression)
{
    if (context.isNull()) {
        CaptureError(kObjectNotSet, kObjectNotSetText);
        return std::nullopt;
    }
    std::optional<DomNodeList> hits;
    if (!Capture([&] { hits = context.selectNodes(expression); }))
        return std::nullopt;
    m_succeeded = true;
    return hits;
}

// Selects first, then moves one step from the hit. m_succeeded describes the selection alone: a
// hit without a next sibling returns a null node while m_succeeded stays true.
XmlTools::DomNode XmlTools::SelectRelativeNode(const DomNode& context, const QString& expression, RelativeStep step)
{
    const DomNode hit = SelectSingleNode(context, expression);
    if (hit.isNull())
        return DomNode();
    switch (step) {
    case RelativeStep::NextSibling:
        return hit.nextSibling();
    case RelativeStep::PreviousSibling:
        return hit.previousSibling();
    case RelativeStep::Parent:
        return hit.parentNode();
    case RelativeStep::FirstChild:
        return hit.firstChild();
    case RelativeStep::LastChild:
        return hit.lastChild();
    case RelativeStep::Hit:
        break;
    }
    return hit;
}

// Removes the entity references below top, in place, along with whatever they contain. Only
// elements with children are queued, so each pass of the outer loop cleans the direct children of
// one node.
void XmlTools::RemoveEntityReferences(DomNode top)
{
    // A work list instead of recursion: documents may nest deeper than the
    // stack allows.
    std::vector<DomNode> work{top};
    while (!work.empty()) {
        DomNode node = work.back();
        work.pop_back();
        DomNode child = node.firstChild();
        while (child) {
            // Fetched before the removal, because a removed child no longer has a sibling to
            // continue from.
            const DomNode next = child.nextSibling();
            if (child.nodeType() == DomNodeType::EntityReference)
                node.removeChild(child);
            else if (child.nodeType() == DomNodeType::Element && child.hasChildNodes())
                work.push_back(child);
            child = next;
        }
    }
}

XmlTools::DomNode XmlTools::SelectSingleNodeSkippingEntityRefs(const DomNode& context, const QString& expression)
{
    // Here a null context only clears m_succeeded; no error is captured, unlike in
    // SelectSingleNode.
    if (context.isNull()) {
        m_succeeded = false;
        return DomNode();
    }
    // The answer of a copy of the context without its entity references,
    // found in the real tree: copying the document for a path to one node
    // would cost what the document weighs.
    DomNode hit;
    if (!Capture([&] {
            const QList<DomNode> hits = qrx::xml::xpath::selectInSubtreeWithoutReferences(context, expression, true);
            if (!hits.isEmpty())
                hit = hits.first();
        }))
        return DomNode();
    // Finding nothing counts as failure here, whereas SelectSingleNode reports success for the
    // same outcome.
    m_succeeded = !hit.isNull();
    return hit;
}

bool XmlTools::TransformNode(const DomNode& node, const DomNode& styleSheet, QString& output)
{
    if (node.isNull()) {
        CaptureError(kObjectNotSet, kObjectNotSetText);
        return false;
    }
    // The result goes to a local first, so the caller's output keeps its old text when the
    // transformation fails.
    QString text;
    if (!Capture([&] { text = node.transformNode(styleSheet); }))
        return false;
    output = text;
    m_succeeded = true;
    return true;
}

bool XmlTools::TransformNodeToObject(const DomNode& node, const DomNode& styleSheet, const DomDocument& output)
{
    if (node.isNull()) {
        CaptureError(kObjectNotSet, kObjectNotSetText);
        return false;
    }
    // The transformation writes straight into the caller's document, so there is no local copy to
    // shield it as in TransformNode.
    if (!Capture([&] { node.transformNodeToObject(styleSheet, output); }))
        return false;
    m_succeeded = true;
    return true;
}

// --- location paths ------------------------------------------------------------

QString XmlTools::XPathLiteral(const QString& text)
{
    // XPath 1.0 literals have no escape character, so the delimiter must be a quote that the text
    // doesn't contain. Double quotes are preferred, single quotes come next.
    if (!text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    if (!text.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    // Both quotes: concat() of the runs between double quotes, each double
    // quote given as '"'.
    QString out = QStringLiteral("concat(");
    // For the text a"b'c the parts are a and b'c, giving concat("a", '"', "b'c"). A double quote
    // is known to be present here, so there are at least two parts and concat() gets the two or
    // more arguments it requires. A quote at either end yields an empty part, written as "".
    const QStringList parts = text.split(QLatin1Char('"'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", '\"', ");
        out += QLatin1Char('"') + parts.at(i) + QLatin1Char('"');
    }
    return out + QLatin1Char(')');
}

XmlTools::DomElement XmlTools::GetParentElement(const DomNode& node)
{
    if (node.isNull())
        return DomElement();
    // In the DOM an attribute has no parent node, so attributes skip this shortcut and reach their
    // element through the XPath parent step below.
    if (node.nodeType() != DomNodeType::Attribute) {
        const DomNode parent = node.parentNode();
        if (parent && parent.nodeType() == DomNodeType::Element)
            return parent.toElement();
    }
    // This selection runs outside Capture: a DomError is swallowed here and the last result stays
    // as it was.
    try {
        const DomNode hit = node.selectSingleNode(QStringLiteral(".."));
        if (hit && hit.nodeType() == DomNodeType::Element)
            return hit.toElement();
    } catch (const DomError&) {
        // No parent element reachable: the null element result says so.
    }
    return DomElement();
}

XmlTools::DomElement XmlTools::GetOwnerElement(const DomNode& node, const DomElement& knownOwner)
{
    if (node.isNull())
        return DomElement();
    switch (node.nodeType()) {
    case DomNodeType::Element:
        return node.toElement();
    case DomNodeType::Attribute:
        // The caller's known owner is taken as given, which saves the XPath lookup in
        // GetParentElement.
        return knownOwner ? knownOwner : GetParentElement(node);
    default: {
        const DomNode parent = node.parentNode();
        return parent && parent.nodeType() == DomNodeType::Element ? parent.toElement() : DomElement();
    }
    }
}

XmlTools::DomElement XmlTools::GetFirstChildElement(const DomNode& node)
{
    if (node.isNull())
        return DomElement();
    // Text, comments and other nodes ahead of the first element are passed over.
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element)
            return c.toElement();
    }
    return DomElement();
}

QString XmlTools::GetLocationPath(const DomNode& node, LocationPathMode mode)
{
    return LocationPath(node, mode, nullptr);
}

QString XmlTools::GetLocationPath(const DomNode& node, LocationPathMode mode, SiblingPositions& positions)
{
    return LocationPath(node, mode, &positions);
}

QString XmlTools::LocationPath(const DomNode& node, LocationPathMode mode, SiblingPositions* positions)
{
    // The document itself has no step, so its path is the empty string, the same as for a null
    // node.
    if (node.isNull() || node.nodeType() == DomNodeType::Document)
        return QString();
    // This mode writes a single step after //, without climbing through the ancestors.
    if (mode == LocationPathMode::ThroughId)
        return QStringLiteral("//") + SelectionStep(node, LocationPathMode::ThroughId);
    // Steps are found from the node up and joined once: putting each in front
    // of the path copied the whole path per level, quadratic in the depth.
    QStringList steps;
    DomNode current = node;
    // The climb stops at the document, or at a null parent when the node is in a detached tree. An
    // attribute must go on through GetParentElement, since its parentNode() would end the path
    // after one step.
    while (current && current.nodeType() != DomNodeType::Document) {
        steps.append(SelectionStep(current, mode, positions));
        current =
            current.nodeType() == DomNodeType::Attribute ? DomNode(GetParentElement(current)) : current.parentNode();
    }
    QString path;
    // Steps were gathered from the node upwards, so they are read backwards: text(), b[2], a
    // becomes /a/b[2]/text().
    for (auto it = steps.crbegin(); it != steps.crend(); ++it)
        path += QLatin1Char('/') + *it;
    return path;
}

QString XmlTools::SelectionStep(const DomNode& node, LocationPathMode mode, SiblingPositions* positions)
{
    const DomNodeType type = node.nodeType();
    QString test;
    switch (type) {
    case DomNodeType::Element:
        return ElementStep(node.toElement(), mode, positions);
    case DomNodeType::Attribute:
        return AttributeStep(node.toAttribute(), mode);
    case DomNodeType::Text:
    case DomNodeType::CDataSection: {
        // XPath sees CDATA sections as text: both are counted together.
        int preceding = 0;
        // Position counts from 1, hence the subtraction. With a positions object the sibling loop
        // below starts from a null node and does nothing, which spares a walk over the siblings
        // for each node.
        if (positions)
            preceding = positions->Position(node) - 1;
        for (DomNode p = positions ? DomNode() : node.previousSibling(); p; p = p.previousSibling()) {
            if (IsTextLike(p.nodeType()))
                ++preceding;
        }
        // text() without a position selects all text children, and the first of them is this node
        // when nothing precedes it. Later ones need the number: two text nodes before it give
        // text()[3].
        if ((mode == LocationPathMode::Short || mode == LocationPathMode::ThroughId) && preceding == 0)
            return QStringLiteral("text()");
        return QStringLiteral("text()[%1]").arg(preceding + 1);
    }
    case DomNodeType::ProcessingInstruction:
    case DomNodeType::Comment: {
        int preceding = 0;
        if (positions)
            preceding = positions->Position(node) - 1;
        for (DomNode p = positions ? DomNode() : node.previousSibling(); p; p = p.previousSibling()) {
            // Processing instructions are counted whatever their target, because the step written
            // below names no target either. Both sides must keep to the same rule or the number
            // would point to another node.
            if (p.nodeType() == type && !IsDeclaration(p))
                ++preceding;
        }
        test = type == DomNodeType::Comment ? QStringLiteral("comment()") : QStringLiteral("processing-instruction()");
        if ((mode == LocationPathMode::Short || mode == LocationPathMode::ThroughId) && preceding == 0)
            return test;
        return test + QStringLiteral("[%1]").arg(preceding + 1);
    }
    case DomNodeType::EntityReference:
    case DomNodeType::Notation:
        return node.nodeName();
    default:
        return QString();
    }
}

QString XmlTools::ElementStep(const DomElement& element, LocationPathMode mode, SiblingPositions* positions)
{
    // In this mode an element is numbered among all its element siblings, whatever their names, to
    // match the * test: an element after two others becomes *[3].
    if (mode == LocationPathMode::ElementPositions) {
        int position = positions ? positions->Position(element, true) : 1;
        for (DomNode p = positions ? DomNode() : element.previousSibling(); p; p = p.previousSibling()) {
            if (p.nodeType() == DomNodeType::Element)
                ++position;
        }
        return QStringLiteral("*[%1]").arg(position);
    }
    if (mode == LocationPathMode::ThroughId) {
        const QString idStep = IdStep(element);
        if (!idStep.isEmpty())
            return idStep;
        // Without a usable id the element is described as in Full mode, with its position among
        // matching siblings.
        mode = LocationPathMode::Full;
    }

    const QString uri = element.namespaceURI();
    const QString local = element.baseName();
    const QString qname = element.nodeName();
    // Decides which siblings share the position count. With a namespace, local name and URI are
    // compared and the prefix is ignored, so a:item and b:item bound to one URI count together.
    const auto matches = [&](const DomNode& other) {
        if (other.nodeType() != DomNodeType::Element)
            return false;
        if (!uri.isEmpty())
            return other.baseName() == local && other.namespaceURI() == uri;
        // A name test without a prefix selects elements in no namespace only.
        return other.nodeName() == qname && other.namespaceURI().isEmpty();
    };
    int position = positions ? positions->Position(element) : 1;
    for (DomNode p = positions ? DomNode() : element.previousSibling(); p; p = p.previousSibling()) {
        if (matches(p))
            ++position;
    }
    const DomNode parent = element.parentNode();
    bool needPosition = true;
    // A document has just one element child, so its step needs no position.
    if (parent && parent.nodeType() == DomNodeType::Document) {
        needPosition = false;
    } else if (mode == LocationPathMode::Short) {
        // Short mode drops the position only for a sole match. The second item is item[2] at once;
        // for the first, the following siblings are searched until another match makes it item[1],
        // and if none turns up it stays item.
        needPosition = position != 1;
        for (DomNode f = element.nextSibling(); f && !needPosition; f = f.nextSibling())
            needPosition = matches(f);
    }
    // Full mode spells out local name and URI in predicates, so the path can be evaluated without
    // any prefix being bound. The other case writes the name as it stands in the document.
    QString step = mode == LocationPathMode::Full && !uri.isEmpty()
                       ? QStringLiteral("node()[local-name()=") + XPathLiteral(local)
                             + QStringLiteral(" and namespace-uri()=") + XPathLiteral(uri) + QLatin1Char(']')
                       : qname;
    if (needPosition)
        step += QStringLiteral("[%1]").arg(position);
    return step;
}

// Builds an element step that is pinned by its id attribute, or returns an empty string when there
// is none to use, which sends ElementStep to its positional form. The three common spellings are
// tried first, in order.
QString XmlTools::IdStep(const DomElement& element)
{
    DomAttribute id;
    for (const char* name : {"id", "Id", "ID"}) {
        id = element.getAttributeNode(QLatin1String(name));
        if (id)
            break;
    }
    // An attribute that is not specified comes from a DTD default and isn't written in the
    // document, so it can't tell this element from its siblings.
    if (id && !id.specified())
        return QString();
    if (!id) {
        const DomNamedNodeMap attributes = element.attributes();
        const int count = attributes.length();
        for (int i = 0; i < count; ++i) {
            const DomNode attr = attributes.item(i);
            // Comparing base names without regard to case also finds iD and prefixed forms such as
            // xml:id.
            if (attr.specified() && attr.baseName().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
                id = attr.toAttribute();
                break;
            }
        }
    }
    if (!id)
        return QString();
    // The attribute step carries the value and serves as a predicate: an item whose id is 7
    // becomes item[@id[.="7"]].
    const QString attrStep = AttributeStep(id, LocationPathMode::ThroughId);
    const QString uri = element.namespaceURI();
    if (!uri.isEmpty())
        return QStringLiteral("node()[local-name()=") + XPathLiteral(element.baseName())
               + QStringLiteral(" and namespace-uri()=") + XPathLiteral(uri) + QStringLiteral(" and ") + attrStep
               + QLatin1Char(']');
    return element.nodeName() + QLatin1Char('[') + attrStep + QLatin1Char(']');
}

QString XmlTools::AttributeStep(const DomAttribute& attribute, LocationPathMode mode)
{
    const QString qname = attribute.nodeName();
    // A name without a prefix means the attribute is in no namespace, so @name is enough in each
    // mode. ThroughId adds the value as a further condition.
    if (!qname.contains(QLatin1Char(':'))) {
        if (mode == LocationPathMode::ThroughId)
            return QLatin1Char('@') + qname + QStringLiteral("[.=") + XPathLiteral(attribute.nodeValue())
                   + QLatin1Char(']');
        return QLatin1Char('@') + qname;
    }
    // A prefixed name is matched by local-name() so that the expression needs no prefix binding.
    // Only Full mode adds the namespace URI, and only ThroughId adds the value.
    const QString local = attribute.baseName();
    const QString uri = attribute.namespaceURI();
    if (mode == LocationPathMode::Full && !uri.isEmpty())
        return QStringLiteral("@*[local-name()=") + XPathLiteral(local) + QStringLiteral(" and namespace-uri()=")
               + XPathLiteral(uri) + QLatin1Char(']');
    if (mode == LocationPathMode::ThroughId)
        return QStringLiteral("@*[local-name()=") + XPathLiteral(local) + QStringLiteral(" and .=")
               + XPathLiteral(attribute.nodeValue()) + QLatin1Char(']');
    return QStringLiteral("@*[local-name()=") + XPathLiteral(local) + QLatin1Char(']');
}
