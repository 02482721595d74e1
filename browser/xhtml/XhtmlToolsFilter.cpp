// The filter that strips a converted page down to its content.
#include "browser/xhtml/XhtmlTools.h"

#include "browser/xhtml/WalkDescendants.h"
#include "document/XmlTools.h"

using namespace qrx::xml;

namespace {

// Names compare exactly, case included: "table" matches, "TABLE" does not.
bool OneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// Elements whose local name is one of these, among the node's children.
QList<DomElement> ChildrenNamed(const DomNode& node, std::initializer_list<const char*> names)
{
    // Matches the local name, so a prefixed tbody counts as well, while the two passes compare the
    // qualified nodeName. The list is complete before the caller uses it.
    QList<DomElement> found;
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element && OneOf(c.baseName(), names))
            found.append(c.toElement());
    }
    return found;
}

// Whether the node holds content, other than the children named, that
// turning its table into divs would leave behind: elements or text that is
// not blank. Comments and processing instructions do not count.
bool HoldsOtherContent(const DomNode& node, std::initializer_list<const char*> names)
{
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        const DomNodeType type = c.nodeType();
        if (type == DomNodeType::Element && !OneOf(c.baseName(), names))
            return true;
        if ((type == DomNodeType::Text || type == DomNodeType::CDataSection) && !XhtmlTools::IsBlankText(c.nodeValue()))
            return true;
        // What the reference stands for is not looked at, so it counts as content and keeps the
        // table.
        if (type == DomNodeType::EntityReference)
            return true;
    }
    return false;
}

// An anchor with no content that is no link target either: neither a name nor
// an id, or an empty one (the name when it has one, else the id).
bool IsEmptyAnchor(const DomElement& anchor)
{
    // Any child keeps the anchor here, even blank text. At level 2 the first pass drops that text
    // after it has seen the anchor, so the second pass catches such an anchor.
    if (anchor.hasChildNodes())
        return false;
    bool hasName = false;
    bool hasId = false;
    const QString name = anchor.getAttribute(QStringLiteral("name"), &hasName);
    const QString id = anchor.getAttribute(QStringLiteral("id"), &hasId);
    return (!hasName && !hasId) || (hasName ? name : id).isEmpty();
}

} // namespace

namespace {

// The namespace the prefix ("" for the default) has at the element, from the
// declarations on it and its ancestors; found false when none declares it.
QString DeclaredAt(DomNode node, const QString& prefix, bool& found)
{
    const QString declaration = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
    // The nearest declaration wins, as XML scoping has it: an inner one hides an outer one for the
    // same prefix. The climb ends at the first node that is no element, such as the document or a
    // fragment.
    for (; node && node.nodeType() == DomNodeType::Element; node = node.parentNode()) {
        const QString value = node.toElement().getAttribute(declaration, &found);
        if (found)
            return value;
    }
    found = false;
    return QString();
}

// Whether the element's own name can rely on its parent: the same prefix
// bound to the same namespace there.
bool SameNameScopeAsParent(const DomNode& element)
{
    // Both parts must agree. A parent with the same prefix but another namespace gives no usable
    // binding, and one with the same namespace under another prefix does not declare this prefix.
    const DomNode parent = element.parentNode();
    return parent && parent.nodeType() == DomNodeType::Element && parent.prefix() == element.prefix()
           && parent.namespaceURI() == element.namespaceURI();
}

} // namespace

// The level is stored first because the passes read it from the member. Namespaces come last,
// since both passes can take away elements that carried declarations and can add new div and span
// elements.
void XhtmlTools::FilterXhtml(const DomNode& node, qint32 level)
{
    m_filterLevel = level;
    if (node.isNull())
        return;
    FilterFirstPass(node);
    if (level == 2)
        RepeatSecondPass(node);
    DeclareNamespaces(node);
}

void XhtmlTools::DeclareNamespaces(const DomNode& root)
{
    // Filtering removes and unwraps elements that carried declarations; every
    // name left must still be bound where it stands, or the saved page would
    // not load again.
    auto declare = [&](DomElement element, const QString& prefix, const QString& uri) {
        // Binding a prefix to an empty namespace name is not allowed in Namespaces in XML 1.0
        // either.
        if (uri.isEmpty())
            return; // a name in no namespace needs no declaration
        bool found = false;
        // A prefix bound to another namespace further up also fails this test, and then gets its
        // own declaration on this element.
        if (DeclaredAt(element, prefix, found) == uri && found)
            return;
        Tools().SetAttribute(element, prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                             uri);
    };
    WalkDescendants(root, [&](const DomNode& node, DomNode&) {
        if (node.nodeType() != DomNodeType::Element)
            return WalkStep::Skip;
        DomElement element = node.toElement();
        // The comparison with the parent spares the climb through the ancestors for the usual case
        // of a child in its parent's namespace.
        if (!element.namespaceURI().isEmpty() && !SameNameScopeAsParent(element))
            declare(element, element.prefix(), element.namespaceURI());
        const DomNamedNodeMap attributes = element.attributes();
        // The needs are collected before anything is declared, because declaring adds attributes
        // to the very map the loop walks by index.
        QList<QPair<QString, QString>> needed;
        for (int k = 0; k < attributes.length(); ++k) {
            const DomNode attribute = attributes.item(k);
            const QString prefix = attribute.prefix();
            // The xml prefix is bound by definition, and xmlns attributes are declarations
            // themselves. An attribute without a prefix is in no namespace, whatever the default
            // is.
            if (!prefix.isEmpty() && prefix != QLatin1String("xml") && prefix != QLatin1String("xmlns"))
                needed.append({prefix, attribute.namespaceURI()});
        }
        for (const auto& [prefix, uri] : needed)
            declare(element, prefix, uri);
        return WalkStep::Descend;
    });
}

// --- first pass -------------------------------------------------------------------------

void XhtmlTools::FilterFirstPass(const DomNode& root)
{
    WalkDescendants(root, [&](const DomNode& node, DomNode& next) {
        const DomNodeType type = node.nodeType();
        if (type == DomNodeType::Element) {
            DomElement element = node.toElement();
            if (!FirstPassElement(element, next))
                return WalkStep::Skip;
            // Attributes are filtered after the element step, because ReplaceTable reads width,
            // align and bgcolor, which level 2 drops here.
            FilterAttributes(element);
            return WalkStep::Descend;
        }
        // At level 2 nothing but text that is not blank survives among the non-elements, so
        // comments, processing instructions and CDATA sections go. An element emptied this way has
        // already been visited and is left to the second pass.
        if (m_filterLevel == 2 && (type != DomNodeType::Text || IsBlankText(node.nodeValue())))
            Tools().RemoveChild(node.parentNode(), node);
        return WalkStep::Skip;
    });
}

// True means the element stays and its children are walked; false means it is gone or replaced.
// Hence the negated results: when the DOM refuses a change, the element is treated as kept.
bool XhtmlTools::FirstPassElement(DomElement element, DomNode& next)
{
    const QString name = element.nodeName();
    const bool more = m_filterLevel == 2;
    if (name == QLatin1String("table"))
        return ReplaceTable(element, next);
    // These go with all they contain, unlike font, center and form at level 2, which are unwrapped
    // so that their content stays.
    if (OneOf(name, {"script", "iframe", "object", "embed"})
        || (more && OneOf(name, {"map", "applet", "select", "noscript", "noframes", "textarea"})))
        return !Remove(element);
    if (!more && name == QLatin1String("font")) {
        QList<Move> moves;
        // At the lower level a font with a color attribute becomes a span. If none can be made,
        // the code below unwraps the font instead.
        if (const DomNode span = FontToSpan(element, moves))
            return !ReplaceByFragment(element, span, moves, next);
        // Without a colour the font says nothing worth keeping.
        DomNode unwrapped = element;
        return !Tools().UnwrapElement(unwrapped, next);
    }
    if (more && OneOf(name, {"font", "center", "form"})) {
        DomNode unwrapped = element;
        return !Tools().UnwrapElement(unwrapped, next);
    }
    // Looks at the directly preceding node, so the first of a run stays. For two br with a blank
    // between them, level 2 has already removed the blank and drops the second br; the lower level
    // keeps both.
    if (name == QLatin1String("br") || (more && name == QLatin1String("hr"))) {
        const DomNode previous = element.previousSibling();
        if (previous && previous.nodeName() == name)
            return !Remove(element);
        return true;
    }
    if (!more)
        return true;
    if (name == QLatin1String("a")) {
        return !IsEmptyAnchor(element) || !Remove(element);
    }
    // These are kept without children because their attributes, or their mere presence, carry the
    // meaning. The test must come before the general removal of childless elements below.
    if (OneOf(name, {"base", "col", "meta", "rdf:RDF"}))
        return true;
    // At level 2 any other childless element goes, img included.
    if (!element.hasChildNodes())
        return !Remove(element);
    return true;
}

void XhtmlTools::FilterAttributes(DomElement element)
{
    static const QStringList kKept = {
        QStringLiteral("href"),        QStringLiteral("id"),          QStringLiteral("name"),
        QStringLiteral("src"),         QStringLiteral("border"),      QStringLiteral("summary"),
        QStringLiteral("cellspacing"), QStringLiteral("cellpadding"), QStringLiteral("colspan"),
        QStringLiteral("rowspan"),     QStringLiteral("type"),        QStringLiteral("http-equiv"),
        QStringLiteral("content"),
    };
    // Level 2 keeps just the listed names; the other level drops just the names starting with
    // "on", the event handlers. Namespace declarations are not listed, so level 2 drops them too,
    // and DeclareNamespaces puts back those still needed.
    const bool more = m_filterLevel == 2;
    // Names are gathered first, because removing an attribute during the loop would shift the
    // later ones and make the index skip one.
    QStringList removed;
    const DomNamedNodeMap attributes = element.attributes();
    for (int k = 0; k < attributes.length(); ++k) {
        const QString name = attributes.item(k).nodeName();
        if (more ? !kKept.contains(name) : name.startsWith(QLatin1String("on")))
            removed.append(name);
    }
    for (const QString& name : removed) {
        // This call goes straight to the DOM, which throws on refusal. Catching inside the loop
        // records the reason and still lets the remaining attributes be removed.
        try {
            element.removeAttribute(name);
        } catch (const DomError& e) {
            Tools().RecordDomError(e);
        }
    }
    if (more && element.nodeName() == QLatin1String("table"))
        MarkDataTableBorder(element);
}

bool XhtmlTools::Remove(const DomNode& node)
{
    // A node the DOM will not give up stays, and is handled as kept.
    if (Tools().RemoveChild(node.parentNode(), node).isNull())
        return false;
    // Tells RepeatSecondPass that another round is needed, since the parent may now be empty.
    m_passUnchanged = false;
    return true;
}

bool XhtmlTools::ReplaceTable(DomElement table, DomNode& next)
{
    QList<Move> moves;
    // A fragment without children still counts as a result: a table whose rows have no cells is
    // replaced by nothing.
    if (const DomNode divs = TableToDivs(table, moves))
        return !ReplaceByFragment(table, divs, moves, next);
    if (!table.hasChildNodes())
        return !Remove(table);
    return true;
}

bool XhtmlTools::ReplaceByFragment(DomElement element, const DomNode& fragment, const QList<Move>& moves, DomNode& next)
{
    // The first node and the insertion point are noted now, because inserting moves nodes out of
    // the fragment and removing the element cuts its sibling link.
    const DomNode first = fragment.firstChild();
    const DomNode after = element.nextSibling();
    DomNode parent = element.parentNode();
    // The new nodes go in one by one, still empty, and the content then moves
    // over from its old place nearby: neither step walks up a deep tree, and
    // nothing is copied (copies of copies would make nested fonts and tables
    // cost the square of their depth).
    for (DomNode node = first; node;) {
        // Must be read before the insertion; afterwards the node's next sibling is one in the
        // page, not in the fragment.
        const DomNode following = node.nextSibling();
        if (Tools().InsertNode(parent, node, after).isNull()) {
            // What went in comes out again.
            for (DomNode in = first; in && in != node;) {
                const DomNode nextIn = in.nextSibling();
                Tools().RemoveChild(parent, in);
                in = nextIn;
            }
            return false;
        }
        node = following;
    }
    // Content moves after every new node stands, so a refused insertion finds it still in the old
    // element. The old element must be removed after this, or the content would go with it.
    for (const Move& move : moves)
        Tools().AppendChildren(move.from, move.into, false);
    Tools().RemoveChild(parent, element);
    m_passUnchanged = false;
    // The walk goes on at the first new node, so content moved into it, such as a nested table, is
    // filtered as well.
    next = first ? first : after;
    return true;
}

XhtmlTools::DomNode XhtmlTools::TableToDivs(const DomElement& table, QList<Move>& moves)
{
    const QList<DomElement> groups = ChildrenNamed(table, {"tbody", "thead", "tfoot"});
    // Only a table that is a single column through and through becomes divs,
    // and only when nothing else it holds (a caption, rows outside a row
    // group, content between rows) would be lost with it.
    if (HoldsOtherContent(table, {"tbody", "thead", "tfoot", "col", "colgroup"}))
        return DomNode();
    bool anyRow = false;
    for (const DomElement& group : groups) {
        if (HoldsOtherContent(group, {"tr"}))
            return DomNode();
        for (const DomElement& row : ChildrenNamed(group, {"tr"})) {
            anyRow = true;
            // A row may have one cell or none. Colspan is not looked at, so it has no say in what
            // counts as a single column.
            if (HoldsOtherContent(row, {"td", "th"}) || ChildrenNamed(row, {"td", "th"}).size() > 1)
                return DomNode();
        }
    }
    if (!anyRow)
        return DomNode();

    auto attribute = [&](const DomElement& element, const char* name) {
        // The empty default makes a missing attribute and an empty one the same for all the tests
        // below.
        return Tools().GetAttrString(element, QLatin1String(name), QString(), false);
    };
    const QString bgcolor = attribute(table, "bgcolor");
    const QString border = attribute(table, "border");
    const QString bordercolor = attribute(table, "bordercolor");
    const QString width = attribute(table, "width");
    const QString align = attribute(table, "align");
    const QString cellpadding = attribute(table, "cellpadding");

    QString borderPart;
    // For example, border="2" without bordercolor gives
    // "border-style:solid;border-width:2;border-color:black;".
    if (!border.isEmpty() && border != QLatin1String("0")) {
        borderPart = QStringLiteral("border-style:solid;border-width:") + border + QStringLiteral(";border-color:")
                     + (bordercolor.isEmpty() ? QStringLiteral("black") : bordercolor) + QLatin1Char(';');
    }
    QString widthPart;
    QString floatPart;
    bool wrapper = false;
    // width="60%" with align="right" gives a wrapper styled "width:60%;float:right;". Without
    // align, "60%" goes on each row as it is, while "300" becomes 99%. An align without a width
    // has no effect.
    if (!width.isEmpty()) {
        widthPart = QStringLiteral("width:") + width + QLatin1Char(';');
        if (!align.isEmpty()) {
            floatPart = QStringLiteral("float:") + align + QLatin1Char(';');
            wrapper = true;
        } else if (!width.endsWith(QLatin1Char('%'))) {
            widthPart = QStringLiteral("width:99%;");
        }
    }
    const QString paddingPart =
        cellpadding.isEmpty() ? QString() : QStringLiteral("padding:") + cellpadding + QLatin1Char(';');
    // With a wrapper the rows carry no width of their own; a percentage would otherwise apply
    // twice, 60% of 60% being 36%.
    const QString rowStyle = borderPart + paddingPart + (wrapper ? QString() : widthPart);

    const DomNode fragment = Tools().CreateDocumentFragment();
    DomNode container = fragment;
    if (wrapper) {
        DomElement div = CreateXhtmlElement(QStringLiteral("div"));
        if (div.isNull())
            return DomNode();
        Tools().SetAttribute(div, QStringLiteral("style"), widthPart + floatPart);
        container = Tools().AppendChild(fragment, div);
    }
    for (const DomElement& group : groups) {
        for (const DomElement& row : ChildrenNamed(group, {"tr"})) {
            const QList<DomElement> cells = ChildrenNamed(row, {"td", "th"});
            // Rows with several cells were ruled out above, so this skips rows without a cell.
            if (cells.size() != 1)
                continue;
            const DomElement cell = cells.first();
            DomElement div = CreateXhtmlElement(QStringLiteral("div"));
            if (div.isNull())
                return DomNode();
            // The innermost colour wins: cell, then row, then table.
            QString colour = attribute(cell, "bgcolor");
            if (colour.isEmpty())
                colour = attribute(row, "bgcolor");
            if (colour.isEmpty())
                colour = bgcolor;
            const QString style =
                (colour.isEmpty() ? QString() : QStringLiteral("background-color:") + colour + QLatin1Char(';'))
                + rowStyle;
            if (!style.isEmpty())
                Tools().SetAttribute(div, QStringLiteral("style"), style);
            // The move is only noted here. Until ReplaceByFragment carries it out the table is
            // untouched, so giving up halfway through costs the page nothing.
            moves.append({cell, div});
            Tools().AppendChild(container, div);
        }
    }
    return fragment;
}

XhtmlTools::DomNode XhtmlTools::FontToSpan(const DomElement& font, QList<Move>& moves)
{
    bool hasColour = false;
    const QString colour = font.getAttribute(QStringLiteral("color"), &hasColour);
    // The presence of the attribute decides, not its value. Other attributes of the font, such as
    // size and face, are not carried over.
    if (!hasColour)
        return DomNode();
    DomElement span = CreateXhtmlElement(QStringLiteral("span"));
    if (span.isNull())
        return DomNode();
    Tools().SetAttribute(span, QStringLiteral("style"), QStringLiteral("color:") + colour + QLatin1Char(';'));
    moves.append({font, span});
    const DomNode fragment = Tools().CreateDocumentFragment();
    Tools().AppendChild(fragment, span);
    return fragment;
}

bool XhtmlTools::HasNoBorder(const DomElement& element)
{
    const QString border = element.getAttribute(QStringLiteral("border"));
    return border.isEmpty() || border == QLatin1String("0");
}

void XhtmlTools::MarkDataTableBorder(DomElement table)
{
    // A border the page asked for is left alone.
    if (!HasNoBorder(table))
        return;
    const QList<DomElement> bodies = ChildrenNamed(table, {"tbody"});
    if (bodies.isEmpty())
        return;
    // Counts the element children of the first tbody alone, before the walk has filtered them;
    // rows in a thead or in later bodies do not add to it.
    int rows = 0;
    for (DomNode c = bodies.first().firstChild(); c; c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element)
            ++rows;
    }
    // Six rows get a border, five do not.
    if (rows > 5)
        Tools().SetAttribute(table, QStringLiteral("border"), QStringLiteral("1"));
}

// --- second pass ------------------------------------------------------------------------

void XhtmlTools::RepeatSecondPass(const DomNode& node)
{
    // Elements are seen before their children, so emptiness travels up one level a round. For a p
    // holding a b that the first pass emptied, round one removes b, round two removes p, and round
    // three changes nothing and ends the loop.
    do {
        m_passUnchanged = true;
        FilterSecondPass(node);
    } while (!m_passUnchanged);
}

void XhtmlTools::FilterSecondPass(const DomNode& root)
{
    WalkDescendants(root, [&](const DomNode& node, DomNode& next) {
        if (node.nodeType() != DomNodeType::Element)
            return WalkStep::Skip;
        return SecondPassElement(node.toElement(), next) ? WalkStep::Descend : WalkStep::Skip;
    });
}

bool XhtmlTools::SecondPassElement(DomElement element, DomNode& next)
{
    const QString name = element.nodeName();
    // Tables are tried again because earlier removals can leave a single column: a row with an
    // empty cell and a filled one has just the filled one now.
    if (name == QLatin1String("table"))
        return ReplaceTable(element, next);
    if (name == QLatin1String("br") || name == QLatin1String("hr")) {
        const DomNode previous = element.previousSibling();
        // Unlike the first pass, this also drops a break that opens its parent, where it separates
        // nothing.
        if (previous.isNull() || previous.nodeName() == name)
            return !Remove(element);
        return true;
    }
    if (name == QLatin1String("div") || name == QLatin1String("span")) {
        if (!element.hasChildNodes())
            return !Remove(element);
        // The parent is fetched before the unwrapping, which takes the element out of the tree; it
        // is needed afterwards to receive the attributes.
        const DomNode parent = element.parentNode();
        // A div that is the sole child of a div, or a span of a span, adds no structure, so the
        // two merge. Text or any other sibling next to it prevents this.
        if (element.previousSibling().isNull() && element.nextSibling().isNull() && parent.nodeName() == name) {
            DomNode unwrapped = element;
            if (Tools().UnwrapElement(unwrapped, next)) {
                DomElement target = parent.toElement();
                Tools().CopyAttributes(element, target, false, false, true);
                m_passUnchanged = false;
                return false;
            }
        }
        return true;
    }
    // This list differs from the first pass: base and col are not on it, so they go here when
    // childless.
    if (OneOf(name, {"meta", "rdf:RDF", "rdf:Description"}))
        return true;
    if (name == QLatin1String("a")) {
        return !IsEmptyAnchor(element) || !Remove(element);
    }
    // Catches elements that lost their last child in the first pass or in an earlier round.
    if (!element.hasChildNodes())
        return !Remove(element);
    return true;
}
