/*
 * Reads a rendered view back into text that tests can compare. CompactHtml turns the page's DIVs
 * into one line and marks a wrong shape with "?" instead of stopping. CheckInvariants goes over
 * the link maps, the page and then the DOM, and collects each mismatch as a string.
 * DifferenceFromFreshRender uses AllNodes to bring a second view of the same document to the same
 * set of shown nodes, then compares the two compact lines. It can reveal nodes in the view it is
 * given, so a check of the view as it stands has to run first, as ExpectInStep does.
 */
#include "ViewTestSupport.h"

#include <QSet>

namespace viewtest {

namespace {

// Cuts the "nd" prefix off a class, so "ndE" gives "E". Any other class, and a bare "nd", gives an
// empty string, which callers take as "not a node DIV".
QString CodeOfDivClass(const QString& cls)
{
    return cls.startsWith(QLatin1String("nd")) ? cls.mid(2) : QString();
}

// "label:text" of a node DIV, checking its two SPANs.
QString NodeDivText(const HtmlElement* div)
{
    const QString code = CodeOfDivClass(div->className());
    if (!div->is("DIV") || code.isEmpty())
        return QStringLiteral("?not a node DIV(") + div->className() + QLatin1Char(')');
    const QList<HtmlElement*> spans = ElementChildren(div);
    if (spans.size() != 2 || !spans[0]->is("SPAN") || !spans[1]->is("SPAN"))
        return QStringLiteral("?node DIV without two SPANs");
    // The icon class follows the DIV's class, "ntE" for "ndE", unless the icon is selected and
    // carries "iconSel" instead.
    if (spans[0]->className() != QStringLiteral("nt") + code && spans[0]->className() != QLatin1String("iconSel"))
        return QStringLiteral("?icon class ") + spans[0]->className();
    if (!spans[1]->className().isEmpty() && spans[1]->className() != QLatin1String("sel"))
        return QStringLiteral("?content class ") + spans[1]->className();
    // Finds the row of the type tables whose class equals this DIV's. Row 13 is the placeholder's
    // and is treated apart below.
    int code13 = 0;
    for (int t = 1; t <= 13; ++t)
        if (GlobalModule::gNodeDivClass[t] == div->className())
            code13 = t;
    // A row's label is drawn by the page's style from the row's class; only
    // a placeholder carries its label as text.
    const QString label = code13 == 13 ? GlobalModule::gNodeTypeLabel[code13] : QString();
    if (spans[0]->innerText() != label)
        return QStringLiteral("?label ") + spans[0]->innerText();
    if (code13 == 13)
        return spans[1]->innerText() == QLatin1String("Node(s)") ? QStringLiteral("…")
                                                                 : QStringLiteral("?placeholder text");
    return GlobalModule::gNodeTypeLabel[code13] + QLatin1Char(':') + spans[1]->innerText();
}

} // namespace

QString CompactHtml(const HtmlElement* container)
{
    QStringList items;
    for (HtmlElement* e : ElementChildren(container)) {
        // Wrappers have no class of their own, so a DIV with a class here must be a node DIV
        // standing directly in the container.
        if (!e->className().isEmpty()) {
            items << NodeDivText(e);
            continue;
        }
        // An element wrapper: node DIV, attribute container, children container.
        const QList<HtmlElement*> parts = ElementChildren(e);
        if (parts.isEmpty() || CodeOfDivClass(parts[0]->className()) != QLatin1String("E")) {
            items << QStringLiteral("?wrapper without an element's node DIV");
            continue;
        }
        QString s = NodeDivText(parts[0]);
        // i counts the wrapper's parts read so far. Both containers are optional but their order
        // is fixed, so an "att" placed after the children is left over and reported below.
        int i = 1;
        if (i < parts.size() && parts[i]->className() == QLatin1String("att")) {
            QStringList attrs;
            for (HtmlElement* a : ElementChildren(parts[i]))
                attrs << NodeDivText(a);
            s += QLatin1Char('{') + attrs.join(QLatin1Char(' ')) + QLatin1Char('}');
            ++i;
        }
        // Recurses into the children container. For <r><a/><b/></r> the inner call returns "E:a |
        // E:b" and this wrapper becomes "E:r[p1: E:a | E:b]".
        if (i < parts.size() && parts[i]->className().startsWith(QLatin1Char('p'))) {
            s += QLatin1Char('[') + parts[i]->className() + QStringLiteral(": ") + CompactHtml(parts[i])
                 + QLatin1Char(']');
            ++i;
        }
        if (i != parts.size())
            s += QStringLiteral("?extra part in wrapper");
        items << s;
    }
    return items.join(QStringLiteral(" | "));
}

std::vector<DomNode> AllNodes(const DomNode& root)
{
    std::vector<DomNode> out;
    // An explicit stack instead of recursion, so the depth of a document does not use up the call
    // stack.
    std::vector<DomNode> stack{root};
    while (!stack.empty()) {
        const DomNode n = stack.back();
        stack.pop_back();
        out.push_back(n);
        // Attributes go straight to the output, right after their element and before its children.
        // They are not pushed, as nothing below them is wanted.
        if (n.nodeType() == DomNodeType::Element) {
            const auto attrs = n.attributes();
            for (int i = 0; i < attrs.length(); ++i)
                out.push_back(attrs.item(i));
        }
        std::vector<DomNode> children;
        for (DomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
            children.push_back(c);
        // Pushed last to first, so that the first child is popped next. For <r x="1"><a/><b/></r>,
        // starting at r, the result is r, x, a, b.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

QStringList CheckInvariants(const frmView& view)
{
    QStringList problems;
    const NodeLinksOfXmlHtml& links = view.Renderer().Links();
    HtmlElement* body = view.HtmlBody();
    if (!body)
        return {QStringLiteral("no body")};

    // Both maps agree, one to one, and every linked DIV is on the page.
    if (links.XmlToHtml().Count() != links.HtmlToXml().Count())
        problems << QStringLiteral("map sizes differ: %1 and %2")
                        .arg(links.XmlToHtml().Count())
                        .arg(links.HtmlToXml().Count());
    // Each link is followed from the DIV to its node and back. With equal map sizes this catches
    // two DIVs that claim the same node, since only one of them can be the way back.
    for (HtmlElement* h : links.XmlToHtml().NewEnum()) {
        const DomNode x = links.XmlNodeOf(h);
        if (x.isNull() || links.HtmlNodeOf(x) != h)
            problems << QStringLiteral("link of a DIV does not lead back");
        if (!h->isConnected())
            problems << QStringLiteral("linked DIV not on the page: ") + h->outerHTML().left(80);
    }

    // Every node DIV on the page is linked; no container is empty.
    {
        std::vector<HtmlElement*> stack{body};
        while (!stack.empty()) {
            HtmlElement* e = stack.back();
            stack.pop_back();
            const QString cls = e->className();
            // A DIV of class "ndCl" stands for hidden nodes and not for one node, so it may lack a
            // link.
            if (cls.startsWith(QLatin1String("nd")) && cls != QLatin1String("ndCl") && links.XmlNodeOf(e).isNull())
                problems << QStringLiteral("node DIV without link: ") + e->outerHTML().left(80);
            if ((cls == QLatin1String("att") || (cls.size() == 2 && cls[0] == QLatin1Char('p'))) && !e->hasChildNodes())
                problems << QStringLiteral("empty container ") + cls;
            // The walk stops at node DIVs, which hold only their two SPANs, and goes on through
            // wrappers and containers.
            if (!cls.startsWith(QLatin1String("nd")))
                for (HtmlElement* c : ElementChildren(e))
                    stack.push_back(c);
        }
    }

    // Each shown parent's container against its children in the DOM.
    const qrx::xml::DomDocument dom = view.Document() ? view.Document()->DomDocument() : qrx::xml::DomDocument();
    // Without a DOM there is nothing to compare the page with, so only the problems found so far
    // are returned.
    if (dom.isNull())
        return problems;
    struct Item
    {
        DomNode node;
        int depth; // parent steps from the document
    };
    // Starts at the document with depth 0, which makes the root element depth 1. Apart from the
    // document, only elements that have a DIV are added later, so the DIV lookup below does not
    // give null.
    std::vector<Item> work{{dom, 0}};
    while (!work.empty()) {
        const Item item = work.back();
        work.pop_back();
        const DomNode parent = item.node;
        const QString where = parent.nodeName();
        HtmlElement* container = nullptr;
        if (parent.nodeType() == DomNodeType::Document) {
            container = body;
        } else {
            HtmlElement* div = links.HtmlNodeOf(parent);
            HtmlElement* wrapper = div->parentElement();
            if (!wrapper || !wrapper->className().isEmpty() || ElementChildren(wrapper).value(0) != div) {
                problems << QStringLiteral("element DIV not first in a wrapper: ") + where;
                continue;
            }
            // Reads the wrapper's parts in the same fixed order as CompactHtml. att and container
            // stay null when their part is absent.
            QList<HtmlElement*> parts = ElementChildren(wrapper);
            int i = 1;
            HtmlElement* att = nullptr;
            if (i < parts.size() && parts[i]->className() == QLatin1String("att"))
                att = parts[i++];
            if (i < parts.size() && parts[i]->className().startsWith(QLatin1Char('p')))
                container = parts[i++];
            if (i != parts.size())
                problems << QStringLiteral("wrapper with extra parts: ") + where;
            // The view's own lookups must give the same containers as the page, including null
            // where there is none.
            if (view.ChildContainerOf(div) != container || view.AttributeContainerOf(div) != att)
                problems << QStringLiteral("container lookups disagree: ") + where;

            // Attributes: exactly the specified ones, in name order.
            const int specified = XmlTools::CountSpecifiedInMap(parent.attributes());
            if ((specified > 0) != (att != nullptr))
                problems << QStringLiteral("attribute container presence wrong: ") + where;
            if (att) {
                // Holds identities, so the count compared at the end is of distinct attributes,
                // and a repeated DIV cannot stand in for a missing one.
                QSet<quint64> shown;
                QString previous;
                for (HtmlElement* a : ElementChildren(att)) {
                    const DomNode x = links.XmlNodeOf(a);
                    if (x.isNull() || x.nodeType() != DomNodeType::Attribute || !x.specified()) {
                        problems << QStringLiteral("attribute container holds something else: ") + where;
                        continue;
                    }
                    if (parent.attributes().getNamedItem(x.nodeName()) != x)
                        problems << QStringLiteral("attribute of another element shown: ") + where;
                    shown.insert(x.identity());
                    // The sort settings are globals, so they are set here before comparing and an
                    // earlier sort's choice does not carry over. They are not put back, and keep
                    // these values after the check.
                    GlobalModule::gSortMode = 0;
                    GlobalModule::gSortDirection = 1;
                    SortXmlNode p, q;
                    p.SetKeyText(previous);
                    q.SetKeyText(x.nodeName());
                    // previous is empty for the first attribute, which has nothing to be compared
                    // with.
                    if (!previous.isEmpty() && p.CompareTo(q) > 0)
                        problems << QStringLiteral("attributes out of order: ") + previous + QLatin1Char(' ')
                                        + x.nodeName();
                    previous = x.nodeName();
                }
                if (shown.size() != specified)
                    problems << QStringLiteral("attributes shown %1 of %2: ").arg(shown.size()).arg(specified) + where;
            }
            // An element without children must have no container at all. There is then nothing
            // left to match, so the walk goes on with the next item.
            if (!parent.hasChildNodes()) {
                if (container)
                    problems << QStringLiteral("container of an element without children: ") + where;
                continue;
            }
            if (!container) {
                problems << QStringLiteral("shown element with children has no container: ") + where;
                continue;
            }
            // The classes repeat every four levels: depth 1 gives p1, depth 4 gives p4, and depth
            // 5 gives (5 - 1) % 4 + 1 = 1, so p1 again.
            const QString expectedClass = QStringLiteral("p") + QString::number((item.depth - 1) % 4 + 1);
            if (container->className() != expectedClass)
                problems
                    << QStringLiteral("container class %1, expected %2: ").arg(container->className(), expectedClass)
                           + where;
        }

        // Rendered children in DOM order, one placeholder per hidden run.
        const QList<HtmlElement*> shownParts = ElementChildren(container);
        // pos is the part expected next. With children a, b, c, d where b and c are hidden, the
        // parts are a, one placeholder and d, so pos ends at 3.
        int pos = 0;
        bool inHiddenRun = false;
        for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling()) {
            HtmlElement* div = links.HtmlNodeOf(c);
            if (!div) {
                if (!inHiddenRun) {
                    if (pos >= shownParts.size() || !frmView::IsPlaceholder(shownParts[pos]))
                        problems << QStringLiteral("hidden run without its placeholder under ") + where
                                        + QStringLiteral(" before ") + c.nodeName();
                    else
                        ++pos;
                }
                // Set even when the placeholder was missing, so that a run of hidden nodes is
                // reported once and not for each of its nodes.
                inHiddenRun = true;
                continue;
            }
            inHiddenRun = false;
            // The part that stands in the container: the wrapper for an element, the node DIV
            // itself for other types, as the check further down requires.
            HtmlElement* outer = view.OuterHtmlOf(div, c.nodeType());
            if (pos >= shownParts.size() || shownParts[pos] != outer) {
                problems << QStringLiteral("shown node out of place under ") + where + QStringLiteral(": ")
                                + c.nodeName();
                // pos stays where it is, so the same part is tried against the next child. An
                // element out of place is not added to the work list, so its subtree is not
                // walked.
                continue;
            }
            ++pos;
            if (c.nodeType() == DomNodeType::Element)
                work.push_back({c, item.depth + 1});
            else if (outer != div)
                problems << QStringLiteral("non-element with a wrapper: ") + c.nodeName();
        }
        // Parts left over after the last child, such as a stray placeholder, show up only here.
        if (pos != shownParts.size())
            problems << QStringLiteral("container of %1 has %2 parts, expected %3")
                            .arg(where)
                            .arg(shownParts.size())
                            .arg(pos);
    }
    return problems;
}

QString DifferenceFromFreshRender(frmView& view)
{
    const std::shared_ptr<Document> doc = view.Document();
    if (!doc)
        return QStringLiteral("no document");
    // The second view joins the same document, so nodes can be looked up in both views' links by
    // the same DomNode.
    frmView fresh;
    fresh.AttachDocument(doc);
    if (!WaitFor([&] { return fresh.IsViewReady(); }))
        return QStringLiteral("the fresh view never rendered");
    const DomNode root = doc->DomDocument();
    // Revealing a node in one view may show further nodes there that the other still hides, so the
    // exchange repeats until a round changes nothing. The limit of 20 ends it in any case, and a
    // difference that remains then shows in the comparison.
    for (int round = 0; round < 20; ++round) {
        bool changed = false;
        for (const DomNode& n : AllNodes(root)) {
            // The document node has no DIV of its own, as the body is its container.
            if (n.nodeType() == DomNodeType::Document)
                continue;
            const bool mine = view.Renderer().Links().HtmlNodeOf(n) != nullptr;
            const bool theirs = fresh.Renderer().Links().HtmlNodeOf(n) != nullptr;
            // The call stands on the right of |=, so it runs even when changed is already true.
            // With changed || it would be skipped after the first success.
            if (mine && !theirs)
                changed |= fresh.EnsureNodeRendered(n);
            else if (theirs && !mine)
                changed |= view.EnsureNodeRendered(n);
        }
        if (!changed)
            break;
    }
    // Both texts are taken before the fresh view is unloaded, since they are read from its page.
    const QString mine = Compact(view);
    const QString theirs = Compact(fresh);
    fresh.Unload();
    if (mine == theirs)
        return QString();
    return QStringLiteral("updated: ") + mine + QStringLiteral("\nfresh:   ") + theirs;
}

} // namespace viewtest
