/*
 * Builds random documents full of prefixes, runs random commands on them and checks the text
 * against what was recorded on the way. A generator with a fixed seed supplies both the document
 * and the choices, so a failing seed can be run again. After an edit that changed something, the
 * test stores the text under the undo depth, reads it back to compare namespaces, and now and then
 * undoes a few steps to cut the history. At the end it undoes to depth zero and redoes to the last
 * depth, comparing wherever a text was stored.
 */
#include "DocumentTestSupport.h"
#include "NamespaceTestSupport.h"

#include "document/CmdFilter.h"
#include "document/CmdRemoveAttribute.h"
#include "document/CmdRemoveNode.h"
#include "document/CmdReplaceAttribute.h"
#include "document/CmdSetAttribute.h"
#include "document/CmdSetElementTypeName.h"
#include "document/CmdSetNodeValue.h"
#include "document/ManagerEdits.h"
#include "document/XhtmlFilter.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include <random>

using namespace doctest;

namespace {

// Drops comments and marks every element of the subtree.
class MarkingFilter : public XhtmlFilter
{
public:
    // The level goes down unchanged, so the whole subtree gets the same f value, and a second run
    // overwrites it.
    void FilterXhtml(const DomNode& node, qint32 level) override
    {
        if (node.nodeType() == DomNodeType::Element)
            node.toElement().setAttribute("f", QString::number(level));
        for (DomNode c = node.firstChild(); c;) {
            // Taken before the removal, because a node that has left its parent has no next
            // sibling any more.
            const DomNode next = c.nextSibling();
            if (c.nodeType() == DomNodeType::Comment)
                DomNode(node).removeChild(c);
            else
                FilterXhtml(c, level);
            c = next;
        }
    }
};

// Random documents full of prefixes and declarations, and random namespace
// edits on them, from a fixed seed.
class Generator
{
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    { }

    // Gives 0 to n - 1. For n below 2 it answers 0 without drawing, so the distribution never gets
    // an empty range.
    int Below(int n) { return n < 2 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // Numbers are not reused within a generator, so names built with them cannot collide on one
    // element.
    int Next() { return m_next++; }
    // The list must not be empty, as Below(0) gives 0 and that would index past its end.
    QString Pick(const QStringList& list) { return list[Below(int(list.size()))]; }
    // There are just four URIs, so that declarations often repeat one another.
    QString Uri() { return QStringLiteral("urn:u%1").arg(Below(4)); }

    QString Document()
    {
        // The root declares p and q, the prefixes that Element() puts on names, so a generated
        // name is bound wherever it lands.
        return QStringLiteral("<?xml version=\"1.0\"?><!--top--><r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\">") + Content(0)
               + Content(0) + QStringLiteral("</r>");
    }

    QString Content(int depth)
    {
        QString out;
        const int n = 1 + Below(3);
        for (int i = 0; i < n; ++i) {
            // Beyond depth 3 the draw is limited to the three leaf kinds, which ends the
            // recursion: Content(3) may still make an element, but its Content(4) holds leaves
            // alone. Up to there 3 and 4 both mean an element, two draws in five.
            switch (Below(depth > 3 ? 3 : 5)) {
            case 0:
                out += QStringLiteral("t%1").arg(Next());
                break;
            case 1:
                out += QStringLiteral("<!--c%1-->").arg(Next());
                break;
            case 2:
                out += QStringLiteral("<?pi%1 d?>").arg(Next());
                break;
            default:
                out += Element(depth + 1);
            }
        }
        return out;
    }

    QString Element(int depth)
    {
        const QString name = Pick({"", "p:", "q:"}) + QStringLiteral("e%1").arg(Next());
        QString attributes;
        // The declaration may be for the prefix of the element's own name, which then moves to
        // another namespace.
        if (Below(3) == 0)
            attributes += QStringLiteral(" %1=\"%2\"").arg(Pick({"xmlns:p", "xmlns:q", "xmlns:s"}), Uri());
        if (Below(2) == 0)
            attributes += QStringLiteral(" %1a%2=\"v\"").arg(Pick({"", "p:", "q:"})).arg(Next());
        // The sort in RandomEdit selects elements by this attribute and orders them by its value.
        if (Below(2) == 0)
            attributes += QStringLiteral(" k=\"k%1\"").arg(Below(50));
        return QLatin1Char('<') + name + attributes + QLatin1Char('>') + (Below(2) ? Content(depth) : QString())
               + QStringLiteral("</") + name + QLatin1Char('>');
    }

private:
    std::mt19937 m_random;
    int m_next = 0;
};

void Elements(const DomNode& node, std::vector<DomElement>& out)
{
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element) {
            out.push_back(c.toElement());
            Elements(c, out);
        }
    }
}

// Declarations are in the map too, so an edit can pick xmlns:p as readily as an ordinary
// attribute.
QList<DomAttribute> Attributes(const DomElement& element)
{
    QList<DomAttribute> out;
    const DomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.length(); ++i)
        out << map.item(i).toAttribute();
    return out;
}

// A new attribute: a declaration, a prefixed one in the namespace its prefix
// has at the element, or a plain one.
DomAttribute NewAttribute(Generator& g, Document& doc, const DomElement& element)
{
    DomDocument dom = doc.DomDocument();
    switch (g.Below(3)) {
    case 0: {
        DomAttribute a = dom.createAttribute(g.Pick({"xmlns:p", "xmlns:q", "xmlns:s"}));
        a.setValue(g.Uri());
        return a;
    }
    case 1: {
        const QString prefix = g.Pick({"p", "q"});
        QString uri;
        // createNode takes the URI along, so the attribute is bound to its namespace from the
        // start. When the prefix has no URI here, the case falls through to a plain name.
        if (XmlTools::LookupNamespaceUri(element, prefix, uri) && !uri.isEmpty()) {
            DomAttribute a = dom.createNode(DomNodeType::Attribute, prefix + QStringLiteral(":n%1").arg(g.Next()), uri)
                                 .toAttribute();
            a.setValue("v");
            return a;
        }
        [[fallthrough]];
    }
    default: {
        DomAttribute a = dom.createAttribute(QStringLiteral("n%1").arg(g.Next()));
        a.setValue("v");
        return a;
    }
    }
}

// Runs one random edit; true when it changed the document (one or more undo
// steps).
bool RandomEdit(Generator& g, Document& doc)
{
    std::vector<DomElement> elements;
    Elements(doc.DomDocument(), elements);
    if (elements.empty())
        return false;
    DomElement element = elements[size_t(g.Below(int(elements.size())))];
    const QList<DomAttribute> attributes = Attributes(element);
    std::shared_ptr<CommandInterface> cmd;
    switch (g.Below(10)) {
    case 0: {
        auto set = std::make_shared<CmdSetAttribute>();
        set->ElementNode = element;
        set->NewAttribute = NewAttribute(g, doc, element);
        cmd = set;
        break;
    }
    case 1: {
        if (attributes.isEmpty())
            return false;
        auto remove = std::make_shared<CmdRemoveAttribute>();
        remove->ElementNode = element;
        remove->OldAttribute = attributes[g.Below(int(attributes.size()))];
        cmd = remove;
        break;
    }
    case 2: {
        if (attributes.isEmpty())
            return false;
        auto replace = std::make_shared<CmdReplaceAttribute>();
        replace->ElementNode = element;
        replace->OldAttribute = attributes[g.Below(int(attributes.size()))];
        // Half the replacements keep the name and change the value. They use a clone, because a
        // clone has no owner element; a declaration gets another URI and other attributes get w.
        if (g.Below(2)) {
            replace->NewAttribute = replace->OldAttribute.cloneNode(false).toAttribute();
            replace->NewAttribute.setValue(replace->OldAttribute.prefix() == "xmlns" ? g.Uri() : QStringLiteral("w"));
        } else {
            replace->NewAttribute = NewAttribute(g, doc, element);
        }
        cmd = replace;
        break;
    }
    case 3: {
        auto rename = std::make_shared<CmdSetElementTypeName>();
        rename->ElementNode = element;
        // No generated document declares z, and s is declared in some places at most, so some
        // renames meet a prefix without a namespace.
        rename->XMLDOMNodeName = g.Pick({"", "p:", "q:", "s:", "z:"}) + QStringLiteral("m%1").arg(g.Next());
        cmd = rename;
        break;
    }
    case 4: {
        auto filter = std::make_shared<CmdFilter>();
        filter->SetTargetNode(element);
        filter->SetLevel(1 + g.Below(2));
        filter->SetSubtreeMode(g.Below(2));
        filter->SetCloneWhole(g.Below(2));
        cmd = filter;
        break;
    }
    case 5: {
        const int before = doc.UndoDepth();
        QString qname = g.Pick({"p:", "q:", "", "xmlns:"}) + g.Pick({"a", "k", "s"});
        // For p:a this gives p and a; for a plain k the prefix is empty and the local name is k.
        QString prefix = qname.section(':', 0, -2);
        QString local = qname.section(':', -1);
        QString uri = g.Pick({"urn:p", "urn:q", "urn:u1"});
        ManagerEdits::SetAttributeWithUndo(&doc, element, g.Below(3), qname, prefix, local, uri, g.Uri());
        return doc.UndoDepth() != before;
    }
    case 6: {
        // The change in depth tells whether anything was moved, and it can be more than one step.
        const int before = doc.UndoDepth();
        ManagerEdits::SortNodes(&doc, "//*[@k]", "@k", g.Below(2) ? SortKey::Number : SortKey::Text, g.Below(2));
        return doc.UndoDepth() != before;
    }
    case 7: {
        DomNode declaration;
        return ManagerEdits::SetXmlDeclarationWithUndo("1.0", g.Pick({"", "UTF-8"}), g.Pick({"", "yes"}),
                                                       doc.DomDocument(), &doc, declaration);
    }
    case 8: {
        // Without a document element the text could not be read back by loadXML.
        if (element == doc.DomDocument().documentElement())
            return false;
        auto remove = std::make_shared<CmdRemoveNode>();
        remove->SetTargetNode(element);
        remove->SetMode(g.Below(2));
        cmd = remove;
        break;
    }
    default: {
        const DomNode text = element.firstChild();
        if (text.isNull() || !text.hasNodeValue())
            return false;
        auto value = std::make_shared<CmdSetNodeValue>();
        value->XmlNode = text;
        value->XmlNodeValue = QStringLiteral("x%1").arg(g.Next());
        cmd = value;
    }
    }
    // A throw becomes false, so the test holds it to the same rule as a refusal: the text must not
    // have changed.
    try {
        return doc.ExecuteCommand(cmd);
    } catch (const DomError&) {
        return false; // the command routine catches what a command leaves unguarded
    }
}

} // namespace

// Long random sequences of namespace edits mixed with the other commands:
// undoing them all gives back the first text, redoing them all the last, every
// state on the way is the same text again, every text parses back with the
// namespaces the tree has, and a view that renders only from the updates it
// gets stays in step.
TEST_F(DocumentFixture, RandomNamespaceEditSequencesUndoAndRedoWhole)
{
    // The factory is static, so one call serves all the seeds.
    XhtmlFilter::SetFactory([] { return std::make_unique<MarkingFilter>(); });
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Generator g(seed);
        auto doc = NewDocument(g.Document());
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&mirror);
        const QString first = Xml(doc);
        // The text at each undo depth that an edit ended on.
        QMap<int, QString> states{{0, first}};
        int edits = 0;
        for (int i = 0; i < 150; ++i) {
            const QString before = Xml(doc);
            const bool changed = RandomEdit(g, *doc);
            ASSERT_TRUE(mirror.InStep()) << "after edit " << i;
            if (!changed) {
                // A refused edit leaves no trace (a sort may have moved some
                // nodes before one move failed; each move is its own step).
                if (!states.contains(doc->UndoDepth()))
                    states[doc->UndoDepth()] = Xml(doc);
                ASSERT_EQ(Xml(doc), states.value(doc->UndoDepth(), before)) << "refused edit " << i;
                continue;
            }
            ++edits;
            // Entries above the depth were dropped with the redo list.
            states.removeIf([&](auto it) { return it.key() >= doc->UndoDepth(); });
            // An edit may add several steps, say from depth 4 to 6. Depth 5 then has no entry,
            // which is why the later checks ask contains() first.
            states[doc->UndoDepth()] = Xml(doc);
            DomDocument reread = DomDocument::create();
            ASSERT_TRUE(reread.loadXML(Xml(doc))) << Xml(doc).toStdString();
            // Every state reads back with the namespaces it has in memory.
            ASSERT_EQ(nstest::Namespaces(reread), nstest::Namespaces(doc->DomDocument()))
                << "edit " << i << "\n"
                << before.toStdString() << "\n"
                << Xml(doc).toStdString();
            if (g.Below(10) == 0) {
                // Undoes one to three steps without redoing them, so that the next edit meets a
                // redo list it has to drop.
                const int back = 1 + g.Below(3);
                for (int u = 0; u < back && doc->CanUndo(); ++u)
                    ASSERT_TRUE(doc->Undo());
                if (states.contains(doc->UndoDepth())) {
                    ASSERT_EQ(Xml(doc), states[doc->UndoDepth()]);
                }
                states.removeIf([&](auto it) { return it.key() > doc->UndoDepth(); });
                states[doc->UndoDepth()] = Xml(doc);
            }
        }
        // Keeps the test from passing because nearly all edits were refused.
        EXPECT_GT(edits, 50);
        const QString last = Xml(doc);
        const int depth = doc->UndoDepth();
        while (doc->CanUndo()) {
            ASSERT_TRUE(doc->Undo());
            if (states.contains(doc->UndoDepth())) {
                ASSERT_EQ(Xml(doc), states[doc->UndoDepth()]) << "undo down to " << doc->UndoDepth();
            }
        }
        EXPECT_EQ(Xml(doc), first);
        EXPECT_TRUE(mirror.InStep());
        // Stops at the recorded depth and not at the end of the redo list. If the last turn undid
        // two steps, from 80 to 78, those two can still be redone and lie beyond the text in last.
        while (doc->UndoDepth() < depth) {
            ASSERT_TRUE(doc->Redo());
            if (states.contains(doc->UndoDepth())) {
                ASSERT_EQ(Xml(doc), states[doc->UndoDepth()]) << "redo up to " << doc->UndoDepth();
            }
        }
        EXPECT_EQ(doc->UndoDepth(), depth);
        EXPECT_EQ(Xml(doc), last);
        EXPECT_TRUE(mirror.InStep());
    }
    // Cleared so that tests running later do not get MarkingFilter.
    XhtmlFilter::SetFactory({});
}
