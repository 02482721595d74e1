/*
 * Tests the editing helpers that change a document on behalf of its callers: setting the XML
 * declaration, setting attributes by name, sorting nodes, and appending a node to a document found
 * by its path. Most tests make an edit, compare the serialised text and the notices sent to views,
 * then undo and expect the original text. Refused and cancelled edits must leave both the text and
 * the undo depth alone. Two static hooks, for opening a file and for selecting a node, and the
 * delay of the please-wait window are shared state, so whoever sets them has to put them back.
 */
#include "DocumentTestSupport.h"
#include "NamespaceTestSupport.h"

#include "document/ManagerEdits.h"
#include "document/SelectionWatch.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomError.h"
#include "platform/xml/DomElement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace doctest;

namespace {

class ManagerEditsTest : public DocumentFixture
{
protected:
    // The hooks are static and a test may install a lambda that refers to its own local variables,
    // so they must not outlive the test.
    void TearDown() override
    {
        ManagerEdits::OpenFile = nullptr;
        ManagerEdits::SelectNodeInDocument = nullptr;
        DocumentFixture::TearDown();
    }

    // A document opened from a file and registered in the document list.
    std::shared_ptr<Document> OpenRegistered(const QString& text)
    {
        // The counter gives every document of a test its own file: doc1.xml, doc2.xml and so on.
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("doc%1.xml").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        auto doc = std::make_shared<Document>();
        EXPECT_TRUE(doc->OpenFile(path));
        // Registration matters because AppendNodeToDocument is given a path, not a document.
        DocumentGlobals::DocumentList().Add(doc);
        return doc;
    }

    // Removes the folder and its files when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

// Lists the children in order, each by its k attribute or, without one, by its node name: an x
// element followed by an n with k='b7' gives "x,b7". This makes the order after a sort easy to
// compare.
QString Names(const DomNode& parent)
{
    QStringList out;
    for (DomNode c = parent.firstChild(); c; c = c.nextSibling())
        out << (c.nodeType() == DomNodeType::Element && c.toElement().getAttributeNode("k")
                    ? c.toElement().getAttribute("k")
                    : c.nodeName());
    return out.join(',');
}

} // namespace

TEST_F(ManagerEditsTest, XmlDeclarationSetTwiceAndUndoneTwice)
{
    auto doc = NewDocument("<!--c--><r/>");
    RecordingView log;
    doc->AddView(&log);
    DomNode declaration;
    // An empty version is written as 1.0, and the empty standalone value is left out.
    ASSERT_TRUE(ManagerEdits::SetXmlDeclarationWithUndo("", "UTF-8", "", doc->DomDocument(), doc.get(), declaration));
    EXPECT_EQ(Xml(doc), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--c-->\r\n<r/>\r\n");
    // The node handed back through the last argument is the one in the tree, at the very front,
    // ahead of the comment.
    EXPECT_TRUE(doc->DomDocument().firstChild() == declaration);
    // The second call replaces the declaration instead of merging with it: the encoding is now
    // empty, so UTF-8 disappears.
    ASSERT_TRUE(ManagerEdits::SetXmlDeclarationWithUndo("1.0", "", "yes", doc->DomDocument(), doc.get(), declaration));
    EXPECT_EQ(Xml(doc), "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<!--c-->\r\n<r/>\r\n");
    // One notice to the views for each call, the replacement included.
    EXPECT_EQ(log.log.size(), 2);
    // Takes back only the second call, so the first declaration returns with its encoding.
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Xml(doc), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--c-->\r\n<r/>\r\n");
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Xml(doc), "<!--c-->\r\n<r/>\r\n");

    // Without a document: made at once, not recorded, no view told.
    log.log.clear();
    // The same recording view is attached here, so its empty log afterwards shows that the edit
    // went past the views.
    auto other = NewDocument("<r/>");
    other->AddView(&log);
    ASSERT_TRUE(ManagerEdits::SetXmlDeclarationWithUndo("1.0", "", "", other->DomDocument(), nullptr, declaration));
    EXPECT_EQ(Xml(other), "<?xml version=\"1.0\"?>\r\n<r/>\r\n");
    EXPECT_FALSE(other->CanUndo());
    EXPECT_TRUE(log.log.isEmpty());

    // An empty document gets the declaration as its only child; a bad
    // version changes nothing.
    auto empty = std::make_shared<Document>();
    ASSERT_TRUE(ManagerEdits::SetXmlDeclarationWithUndo("", "", "", empty->DomDocument(), empty.get(), declaration));
    EXPECT_EQ(Xml(empty), "<?xml version=\"1.0\"?>\r\n");
    // The third argument is the standalone value; one that holds a quote is refused, and the text
    // stays as the two undos left it.
    EXPECT_FALSE(
        ManagerEdits::SetXmlDeclarationWithUndo("1.0", "", "maybe\"", doc->DomDocument(), doc.get(), declaration));
    EXPECT_EQ(Xml(doc), "<!--c-->\r\n<r/>\r\n");
}

// The mode says which names count: 0 takes the qualified name, 1 the prefix and local name, 2 the
// namespace URI and local name. The name arguments are both input and output, so each row also
// states what they hold after the call.
TEST_F(ManagerEditsTest, AttributesByNameInTheThreeModes)
{
    const struct
    {
        const char* name;
        int mode;
        // In mode 2 the given prefix gives way to the one in scope for the URI: p2 with urn:u
        // comes back as q. With an empty prefix the URI is dropped and a plain attribute results.
        QString qname, prefix, local, uri;
        bool ok;
        // Filled for failing rows too: the undeclared z:d is still split into z and d, while the
        // URI stays empty.
        QString qnameOut, prefixOut, localOut, uriOut;
        // Left empty for failing rows, which are compared with the text from before the call
        // instead.
        const char* element; // the element afterwards, attributes in name order
    } cases[] = {
        {"existing attribute gets the value", 0, "a", "", "", "", true, "a", "", "a", "",
         "<e a=\"9\" p:b=\"2\" xmlns:p=\"urn:p\" xmlns:s=\"urn:p\"></e>"},
        {"new plain attribute", 0, "c", "", "", "", true, "c", "", "c", "",
         "<e a=\"1\" c=\"9\" p:b=\"2\" xmlns:p=\"urn:p\" xmlns:s=\"urn:p\"></e>"},
        {"new prefixed attribute", 0, "p:d", "", "", "", true, "p:d", "p", "d", "urn:p",
         "<e a=\"1\" p:b=\"2\" p:d=\"9\" xmlns:p=\"urn:p\" xmlns:s=\"urn:p\"></e>"},
        {"the same attribute under another prefix", 0, "s:b", "", "", "", true, "s:b", "s", "b", "urn:p",
         "<e a=\"1\" p:b=\"9\" xmlns:p=\"urn:p\" xmlns:s=\"urn:p\"></e>"},
        {"undeclared prefix", 0, "z:d", "", "", "", false, "z:d", "z", "d", "", ""},
        {"a declaration is replaced", 0, "xmlns:s", "", "", "", true, "xmlns:s", "xmlns", "s", "",
         "<e a=\"1\" p:b=\"2\" xmlns:p=\"urn:p\" xmlns:s=\"9\"></e>"},
        {"prefix and local name", 1, "q:x", "q", "x", "", true, "q:x", "q", "x", "urn:u",
         "<e a=\"1\" p:b=\"2\" q:x=\"9\" xmlns:p=\"urn:p\" xmlns:s=\"urn:p\"></e>"},
        {"prefix and local name, undeclared", 1, "z:x", "z", "x", "", false, "z:x", "z", "x", "", ""},
        {"the prefix bound to the URI is used", 2, "", "p2", "x", "urn:u", true, "q:x", "q", "x", "urn:u",
         "<e a=\"1\" p:b=\"2\" q:x=\"9\" xmlns:p=\"urn:p\" xmlns:s=\"urn:p\"></e>"},
        {"a URI bound to no prefix", 2, "", "p2", "x", "urn:none", false, "", "p2", "x", "urn:none", ""},
        {"no prefix: no namespace", 2, "", "", "x", "urn:u", true, "x", "", "x", "",
         "<e a=\"1\" p:b=\"2\" x=\"9\" xmlns:p=\"urn:p\" xmlns:s=\"urn:p\"></e>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prefix q is declared on the parent, so finding it takes a search up the tree. Both p
        // and s stand for urn:p, which makes s:b and p:b the same attribute: setting s:b changes
        // p:b to 9 and adds nothing.
        auto doc = NewDocument("<r xmlns:q='urn:u'><e xmlns:p='urn:p' xmlns:s='urn:p' a='1' p:b='2'/></r>");
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&mirror);
        const QString before = Xml(doc);
        DomElement element = At(doc, "/r/e").toElement();
        // Copies, because the call writes its results into these variables and the rows are
        // constant.
        QString qname = c.qname, prefix = c.prefix, local = c.local, uri = c.uri;
        EXPECT_EQ(ManagerEdits::SetAttributeWithUndo(doc.get(), element, c.mode, qname, prefix, local, uri, "9"), c.ok);
        EXPECT_EQ(qname, c.qnameOut);
        EXPECT_EQ(prefix, c.prefixOut);
        EXPECT_EQ(local, c.localOut);
        EXPECT_EQ(uri, c.uriOut);
        EXPECT_TRUE(mirror.InStep());
        if (!c.ok) {
            EXPECT_EQ(Xml(doc), before);
            // A refused edit must not leave an empty step in the undo list.
            EXPECT_FALSE(doc->CanUndo());
            continue;
        }
        // The element handed back is the one in the tree.
        EXPECT_TRUE(element == At(doc, "/r/*"));
        // Compares a form with the attributes in name order, so the row does not depend on where
        // the edit put the attribute.
        EXPECT_EQ(nstest::Canonical(element), c.element);
        nstest::ExpectSerialisedFaithfully(doc->DomDocument());
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Xml(doc), before);
        EXPECT_TRUE(mirror.InStep());
    }
}

TEST_F(ManagerEditsTest, SortByNumberOrText)
{
    const struct
    {
        // The number is taken from within the key, so b7 counts as 7 and a10 as 10, after 7 and
        // not before it as in text order. A key without a number comes first in both directions.
        // The x element is not selected by the expression and ends up ahead of the sorted nodes.
        const char* name;
        const char* xml;
        SortKey key;
        bool ascending;
        // An empty order makes the test compare the whole text instead, as the nodes there have
        // two different parents. Each group is sorted within itself: 2,1 and 9,3 become 1,2 and
        // 3,9, and no node changes its parent.
        const char* order;
    } cases[] = {
        {"numbers ascending", "<r><n k='b7'/><x/><n k='a10'/><n k='none'/><n k='c2'/></r>", SortKey::Number, true,
         "x,none,c2,b7,a10"},
        {"numbers descending", "<r><n k='b7'/><x/><n k='a10'/><n k='none'/><n k='c2'/></r>", SortKey::Number, false,
         "x,none,a10,b7,c2"},
        {"text, case ignored", "<r><n k='b'/><n k='C'/><n k='a'/></r>", SortKey::Text, true, "a,b,C"},
        {"per parent", "<r><g><n k='2'/><n k='1'/></g><g><n k='9'/><n k='3'/></g></r>", SortKey::Number, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = NewDocument(c.xml);
        const QString before = Xml(doc);
        ASSERT_TRUE(ManagerEdits::SortNodes(doc.get(), "//n", "@k", c.key, c.ascending));
        // Looks at the first character: an empty string means that no flat order is given for this
        // row.
        if (*c.order)
            EXPECT_EQ(Names(doc->DomDocument().documentElement()), c.order);
        else
            EXPECT_EQ(Xml(doc), "<r><g><n k=\"1\"/><n k=\"2\"/></g><g><n k=\"3\"/><n k=\"9\"/></g></r>\r\n");
        while (doc->CanUndo())
            ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Xml(doc), before);
    }

    // One undo step for the whole sort.
    auto doc = NewDocument("<r><n k='3'/><n k='1'/><n k='2'/></r>");
    ASSERT_TRUE(ManagerEdits::SortNodes(doc.get(), "/r/n", "@k", SortKey::Number, true));
    // Three nodes were sorted, yet there is a single step to undo.
    EXPECT_EQ(doc->UndoDepth(), 1);
    // An element as the key: its text.
    auto texts = NewDocument("<r><n><k>b</k></n><n><k>a</k></n></r>");
    // The key expression is evaluated from each sorted node, so "k" means the child element of
    // that n.
    ASSERT_TRUE(ManagerEdits::SortNodes(texts.get(), "/r/n", "k", SortKey::Text, true));
    EXPECT_EQ(Xml(texts), "<r><n><k>a</k></n><n><k>b</k></n></r>\r\n");

    // Past a few hundred moves the views are drawn again once instead of
    // following each move; either way one Undo takes the sort back.
    for (const int count : {256, 257}) {
        SCOPED_TRACE(count);
        QString xml = "<r>";
        // Counts down, so the nodes start in exactly the reverse of the order wanted.
        for (int i = count; i > 0; --i)
            xml += QStringLiteral("<n k='%1'/>").arg(i);
        auto many = NewDocument(xml + "</r>");
        const QString before = Xml(many);
        RecordingView view;
        many->AddView(&view);
        ASSERT_TRUE(ManagerEdits::SortNodes(many.get(), "/r/n", "@k", SortKey::Number, true));
        EXPECT_EQ(At(many, "/r/n[1]").toElement().getAttribute("k"), "1");
        EXPECT_EQ(view.log.count("whole"), count > 256 ? 1 : 0);
        // Each move is told as a removal and an insertion: 256 nodes give 512 entries, while 257
        // give the single "whole".
        EXPECT_EQ(view.log.size(), count > 256 ? 1 : 2 * count);
        ASSERT_TRUE(many->Undo());
        EXPECT_EQ(Xml(many), before);
        many->RemoveView(&view);
    }

    // Refused in turn: an expression that finds no node, a key that no node has, and a missing
    // document.
    EXPECT_FALSE(ManagerEdits::SortNodes(doc.get(), "/r/none", "@k", SortKey::Number, true));
    EXPECT_FALSE(ManagerEdits::SortNodes(doc.get(), "/r/n", "@missing", SortKey::Number, true));
    EXPECT_FALSE(ManagerEdits::SortNodes(nullptr, "/r/n", "@k", SortKey::Number, true));
}

// Both expressions of a sort run under the please-wait watch: a Cancel pressed as its window
// shows ends the sort with nothing moved and the cancel as the toolkit's error.
TEST_F(ManagerEditsTest, ACancelledSortMovesNothing)
{
    QString xml = "<r>";
    for (int i = 3000; i > 0; --i)
        xml += QStringLiteral("<n k='%1'/>").arg(i);
    xml += "</r>";
    // With no delay the window appears as soon as the watch looks, so the test does not depend on
    // how fast the expressions run.
    SelectionWatch::SetShowAfter(0);
    // Presses Cancel from within the call that hands the window its cancel action, the earliest
    // moment at which it can be pressed.
    window.onCancelSet = [this] { window.pleaseWaitCancel(); };
    // Both predicates hold for every node, so without the cancel the sort would find all its nodes
    // and keys. Their counting over 3000 elements is there to give the watch work to interrupt.
    const struct
    {
        const char* name;
        const char* nodes;
        const char* key;
    } rows[] = {
        {"in the nodes' expression", "//n[count(preceding::n) >= 0]", "@k"},
        {"in the key's expression", "/r/n", "@k[count(//n) + count(//n) > 0]"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The window is shared by both rows, so the record of the first must not run into the
        // second.
        window.waits.clear();
        auto doc = NewDocument(xml);
        const QString before = Xml(doc);
        EXPECT_FALSE(ManagerEdits::SortNodes(doc.get(), r.nodes, r.key, SortKey::Number, true));
        EXPECT_EQ(Xml(doc), before);
        EXPECT_EQ(doc->UndoDepth(), 0);
        EXPECT_EQ(tools().LastErrorNumber(), qrx::xml::hr::E_ABORT);
        // The cancel action is taken away before the window is hidden, so it cannot be called once
        // the expression has ended.
        EXPECT_EQ(window.waits, QStringList({"show", "cancel", "cancel none", "hide"}));
    }
    window.onCancelSet = nullptr;
    // The delay is static as well; 400 is put back for the tests that follow.
    SelectionWatch::SetShowAfter(400);
}

// The expression of AppendNodeToDocument runs under the please-wait watch too: a Cancel
// pressed as its window shows appends nothing.
TEST_F(ManagerEditsTest, ACancelledAppendAppendsNothing)
{
    QString xml = "<r>";
    for (int i = 0; i < 3000; ++i)
        xml += "<n/>";
    // Registered under its path, because the append looks the document up by path.
    auto doc = OpenRegistered(xml + "</r>");
    const QString before = Xml(doc);
    SelectionWatch::SetShowAfter(0);
    window.onCancelSet = [this] { window.pleaseWaitCancel(); };
    // Only the last of the 3000 elements has 2999 others before it, so the search has a valid
    // target and nothing but the cancel prevents the append.
    EXPECT_FALSE(ManagerEdits::AppendNodeToDocument(doc->FilePath(), "//n[count(preceding::n) = 2999]",
                                                    RelativeStep::Hit, doc->DomDocument().createElement("x"),
                                                    InsertPosition::LastChild, false));
    // Cleared along with the delay before the checks, so that neither affects a later test.
    window.onCancelSet = nullptr;
    SelectionWatch::SetShowAfter(400);
    EXPECT_EQ(window.waits, QStringList({"show", "cancel", "cancel none", "hide"}));
    EXPECT_EQ(Xml(doc), before);
    EXPECT_EQ(doc->UndoDepth(), 0);
}

TEST_F(ManagerEditsTest, AppendAtThreePositions)
{
    auto doc = OpenRegistered("<r><a/><b><c/></b></r>");
    const QString path = doc->FilePath();
    QStringList selected;
    // Stands in for the user interface and records each path it is asked to select. It refers to
    // local variables, which is why TearDown clears the hook.
    ManagerEdits::SelectNodeInDocument = [&](const std::shared_ptr<Document>& d, const QString& xpath) {
        EXPECT_TRUE(d == doc);
        selected << xpath;
        return true;
    };
    auto element = [&](const char* name) { return doc->DomDocument().createElement(name); };

    // The last argument asks for the new node to be selected afterwards; the hook then receives
    // the node's own path, not the path that was searched for.
    ASSERT_TRUE(ManagerEdits::AppendNodeToDocument(path, "/r/b", RelativeStep::Hit, element("x1"),
                                                   InsertPosition::Before, true));
    EXPECT_EQ(Xml(doc), "<r><a/><x1/><b><c/></b></r>\r\n");
    EXPECT_EQ(selected, QStringList{"/r/x1[1]"});
    // Append puts the node at the end of the children of the target's parent, not directly after
    // the target: x2 lands behind b although the target is a.
    ASSERT_TRUE(ManagerEdits::AppendNodeToDocument(path, "/r/a", RelativeStep::Hit, element("x2"),
                                                   InsertPosition::Append, false));
    EXPECT_EQ(Xml(doc), "<r><a/><x1/><b><c/></b><x2/></r>\r\n");
    // LastChild goes inside the target, so x3 becomes a child of b and not its sibling.
    ASSERT_TRUE(ManagerEdits::AppendNodeToDocument(path, "/r/b", RelativeStep::Hit, element("x3"),
                                                   InsertPosition::LastChild, false));
    EXPECT_EQ(Xml(doc), "<r><a/><x1/><b><c/><x3/></b><x2/></r>\r\n");
    // The step: the first child of /r/b.
    ASSERT_TRUE(ManagerEdits::AppendNodeToDocument(path, "/r/b", RelativeStep::FirstChild, element("x4"),
                                                   InsertPosition::Before, false));
    EXPECT_EQ(Xml(doc), "<r><a/><x1/><b><x4/><c/><x3/></b><x2/></r>\r\n");
    // The appends made with false as the last argument have not called the hook.
    EXPECT_EQ(selected.size(), 1);

    // An attribute goes onto the element found, through the attribute edit.
    DomAttribute attribute = doc->DomDocument().createAttribute("k");
    attribute.setValue("v");
    ASSERT_TRUE(
        ManagerEdits::AppendNodeToDocument(path, "/r/a", RelativeStep::Hit, attribute, InsertPosition::None, false));
    EXPECT_EQ(At(doc, "/r/a").toElement().getAttribute("k"), "v");
    // The target here is an attribute and not an element, so there is nothing to put the attribute
    // on.
    EXPECT_FALSE(
        ManagerEdits::AppendNodeToDocument(path, "/r/a/@k", RelativeStep::Hit, attribute, InsertPosition::None, false));

    // Taken after the successful appends, so that the refusals below are measured against a
    // document that has steps to undo.
    const QString before = Xml(doc);
    const qint32 depth = doc->UndoDepth();
    // A second document element is refused.
    EXPECT_FALSE(
        ManagerEdits::AppendNodeToDocument(path, "/r", RelativeStep::Hit, element("y"), InsertPosition::Before, false));
    // Refused because the expression finds nothing; the next call is refused because its node is
    // null.
    EXPECT_FALSE(ManagerEdits::AppendNodeToDocument(path, "/r/none", RelativeStep::Hit, element("y"),
                                                    InsertPosition::Before, false));
    EXPECT_FALSE(
        ManagerEdits::AppendNodeToDocument(path, "/r", RelativeStep::Hit, DomNode(), InsertPosition::LastChild, false));
    // The path belongs to no registered document, and no hook is set that could open it.
    EXPECT_FALSE(ManagerEdits::AppendNodeToDocument(path + ".other", "/r", RelativeStep::Hit, element("y"),
                                                    InsertPosition::LastChild, false));
    // The hook is consulted even for a document already in the list: the same path worked while no
    // hook was set, and a hook that returns false stops the append.
    ManagerEdits::OpenFile = [](const QString&) { return false; };
    EXPECT_FALSE(ManagerEdits::AppendNodeToDocument(path, "/r", RelativeStep::Hit, element("y"),
                                                    InsertPosition::LastChild, false));
    EXPECT_EQ(Xml(doc), before);
    EXPECT_EQ(doc->UndoDepth(), depth);

    // Every append is one undo step.
    while (doc->CanUndo())
        ASSERT_TRUE(doc->Undo());
    // Back to the text that was read from the file, with the attribute and all four elements gone.
    EXPECT_EQ(Xml(doc), "<r><a/><b><c/></b></r>\r\n");
}
