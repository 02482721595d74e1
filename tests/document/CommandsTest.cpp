/*
 * Runs the document-editing commands on small XML trees and checks the tree, the updates sent to
 * views and the undo state after each step. Most tests are tables: a row gives source XML, a
 * factory that builds the command once the document is parsed, and the expected results. Execution
 * through the document notifies the views and records the command for Undo and Redo, while calling
 * Execute on the command itself does neither, and the later tests use that difference. A recording
 * view keeps the updates as text to compare, and a mirror view applies them and must end up equal
 * to the real tree. Views have to be attached before the command runs, or they would miss its
 * updates.
 */
#include "CommandMakers.h"

using namespace doctest;

namespace {

// One table row, which Run takes through execute, undo, redo and undo. Node names in the logs are
// abbreviated: 't' is a text node, !c a comment, ?p a processing instruction, @x an attribute, and
// - stands for no neighbour.
struct Case
{
    const char* name;
    const char* xml;
    // A factory and not a finished command, because a command refers to nodes of one particular
    // tree and each run parses a new one.
    Maker make;
    // Compared with the root element alone, so a change beside the root does not show here. The
    // row that inserts a comment before the root expects <r/> both before and after, and only its
    // logs and the mirror reveal the comment.
    const char* after;
    // Expected after the first execution and again after redo, so a redo has to send the same
    // updates in the same order.
    QStringList executeLog;
    // Compared after the first undo only; the second undo is checked by text and mirror.
    QStringList undoLog;
};

class CommandsTest : public DocumentFixture
{
protected:
    // Do, undo, redo and undo again: each compared as serialised text, as the
    // updates the views were sent, and with a view that renders from those
    // updates alone.
    void Run(const Case& c)
    {
        // All rows fail on the same assertion lines, so the trace is what tells which row it was.
        SCOPED_TRACE(c.name);
        auto doc = NewDocument(QString::fromUtf8(c.xml));
        RecordingView log;
        // Built while the tree is still unedited. Built any later, it would already contain the
        // change and agree without having applied an update.
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&log);
        doc->AddView(&mirror);
        const QString before = Xml(doc);
        auto cmd = c.make(*doc);

        // A fatal failure here leaves Run but not the calling loop, so the remaining rows are
        // still tried.
        ASSERT_TRUE(doc->ExecuteCommand(cmd));
        EXPECT_EQ(doc->DomDocument().documentElement().xml(), QString::fromUtf8(c.after));
        EXPECT_EQ(log.log, c.executeLog);
        EXPECT_TRUE(mirror.InStep()) << mirror.Rendered().toStdString();
        // Taken from the real result so that redo is compared over the same extent as the undo
        // snapshot, not just the root element that the row's text covers.
        const QString after = Xml(doc);

        // Emptied before each step, so the next comparison sees the updates of that step alone.
        log.log.clear();
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Xml(doc), before);
        EXPECT_EQ(log.log, c.undoLog);
        EXPECT_TRUE(mirror.InStep()) << mirror.Rendered().toStdString();

        log.log.clear();
        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(Xml(doc), after);
        EXPECT_EQ(log.log, c.executeLog);
        EXPECT_TRUE(mirror.InStep()) << mirror.Rendered().toStdString();

        // A second undo shows that redo left the command with everything it needs to be reversed
        // again.
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Xml(doc), before);
        EXPECT_TRUE(mirror.InStep());
    }
};

TEST_F(CommandsTest, ValueAndReplace)
{
    // One node replaced by one node is logged without neighbours, even where a sibling follows, as
    // b does in the first such row. A fragment is logged with the siblings around the gap, such as
    // p,q. Undoing a fragment is not a replacement: its nodes are removed one by one and the old
    // node is inserted before the following sibling. An empty fragment counts as a plain removal
    // of the old node.
    const Case cases[] = {
        {"comment value",
         "<r><!--a--></r>",
         SetValue("/r/comment()", "b"),
         "<r><!--b--></r>",
         {"value !b"},
         {"value !a"}},
        {"attribute value", "<r x=\"1\"/>", SetValue("/r/@x", "2"), "<r x=\"2\"/>", {"value @x"}, {"value @x"}},
        {"text value", "<r>a</r>", SetValue("/r/text()", "b&c"), "<r>b&amp;c</r>", {"value 'b&c'"}, {"value 'a'"}},
        {"PI value",
         "<r><?p a?></r>",
         SetValue("/r/processing-instruction()", "b"),
         "<r><?p b?></r>",
         {"value ?p"},
         {"value ?p"}},
        {"element by element",
         "<r><a/><b/></r>",
         Replace("/r/a", "<c/>", false),
         "<r><c/><b/></r>",
         {"replaced a by c in r between -,-"},
         {"replaced c by a in r between -,-"}},
        {"element by fragment",
         "<r><p/><a/><q/></r>",
         Replace("/r/a", "t<x/><!--c-->", true),
         "<r><p/>t<x/><!--c--><q/></r>",
         {"replaced a by #frag in r between p,q"},
         {"removed 't' from r", "removed x from r", "removed !c from r", "inserted a in r before q"}},
        {"first child by fragment",
         "<r><a/><q/></r>",
         Replace("/r/a", "<x/><y/>", true),
         "<r><x/><y/><q/></r>",
         {"replaced a by #frag in r between -,q"},
         {"removed x from r", "removed y from r", "inserted a in r before q"}},
        {"last child by fragment",
         "<r><p/><a/></r>",
         Replace("/r/a", "<x/>", true),
         "<r><p/><x/></r>",
         {"replaced a by #frag in r between p,-"},
         {"removed x from r", "inserted a in r before -"}},
        {"by an empty fragment",
         "<r><p/><a/><q/></r>",
         Replace("/r/a", "", true),
         "<r><p/><q/></r>",
         {"removed a from r"},
         {"inserted a in r before q"}},
        {"declaration by a declaration",
         "<?xml version=\"1.0\"?><r/>",
         [](Document& doc) {
             // The new declaration adds an encoding, which the expected root text cannot show. The
             // logs, the mirror and the snapshots are what check this row.
             auto cmd = std::make_shared<CmdReplaceNode>();
             cmd->SetOldNode(doc.DomDocument().firstChild());
             DomNode decl;
             EXPECT_TRUE(DocumentGlobals::Tools().CreateXmlDeclaration("1.0", "UTF-8", "", decl));
             cmd->SetNewNode(decl);
             return cmd;
         },
         "<r/>",
         {"replaced ?xml by ?xml in #doc between -,-"},
         {"replaced ?xml by ?xml in #doc between -,-"}},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(CommandsTest, Remove)
{
    // Mode 0 removes the node, mode 1 puts its children in its place, mode 2 also removes all
    // following siblings and mode 3 all preceding ones. With a,b,c,d, mode 2 on b leaves a, and
    // mode 3 on c leaves d. Undo of modes 2 and 3 reinserts in document order before one fixed
    // sibling: a, b and c each go before d, which restores a,b,c,d. Unwrapping the root is undone
    // in another order: the children leave the document first, since it can hold only one root
    // element, and r then comes back with them already inside, so no insertions into r are logged.
    const Case cases[] = {
        {"mode 0, last child",
         "<r><a/><b/></r>",
         Remove("/r/b", 0),
         "<r><a/></r>",
         {"removed b from r"},
         {"inserted b in r before -"}},
        {"mode 0, middle child",
         "<r><a/><b/><c/></r>",
         Remove("/r/b", 0),
         "<r><a/><c/></r>",
         {"removed b from r"},
         {"inserted b in r before c"}},
        {"mode 1, unwrap",
         "<r><e>t<!--c--><x/></e><z/></r>",
         Remove("/r/e", 1),
         "<r>t<!--c--><x/><z/></r>",
         {"removed 't' from e", "removed !c from e", "removed x from e", "removed e from r",
          "inserted 't' in r before z", "inserted !c in r before z", "inserted x in r before z"},
         {"inserted e in r before z", "removed 't' from r", "inserted 't' in e before -", "removed !c from r",
          "inserted !c in e before -", "removed x from r", "inserted x in e before -"}},
        {"mode 1, empty element",
         "<r><e/></r>",
         Remove("/r/e", 1),
         "<r/>",
         {"removed e from r"},
         {"inserted e in r before -"}},
        {"mode 1, root with one element child",
         "<r><!--c--><x/></r>",
         Remove("/r", 1),
         "<x/>",
         {"removed !c from r", "removed x from r", "removed r from #doc", "inserted !c in #doc before -",
          "inserted x in #doc before -"},
         {"removed !c from #doc", "removed x from #doc", "inserted r in #doc before -"}},
        {"mode 2, second of four",
         "<r><a/><b/><c/><d/></r>",
         Remove("/r/b", 2),
         "<r><a/></r>",
         {"removed b from r", "removed c from r", "removed d from r", "placeholders r"},
         {"inserted b in r before -", "inserted c in r before -", "inserted d in r before -"}},
        {"mode 3, third of four",
         "<r><a/><b/><c/><d/></r>",
         Remove("/r/c", 3),
         "<r><d/></r>",
         {"removed a from r", "removed b from r", "removed c from r", "placeholders r"},
         {"inserted a in r before d", "inserted b in r before d", "inserted c in r before d"}},
        {"mode 3, last child",
         "<r><a/>t<c/></r>",
         Remove("/r/c", 3),
         "<r/>",
         {"removed a from r", "removed 't' from r", "removed c from r", "placeholders r"},
         {"inserted a in r before -", "inserted 't' in r before -", "inserted c in r before -"}},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(CommandsTest, InsertAndCopy)
{
    // A fragment is logged as one insertion per top-level node, all before the same reference,
    // which keeps their order: t, x and the comment each go before b. A copied subtree is a single
    // update, so the copy of a with its child k logs only a. For the copies, 4 places the copy
    // after the node, 5 first under the parent and 6 last.
    const Case cases[] = {
        {"fragment before the second child",
         "<r><a/><b/></r>",
         Insert("/r", "/r/b", "t<x/><!--c-->", true),
         "<r><a/>t<x/><!--c--><b/></r>",
         {"inserted 't' in r before b", "inserted x in r before b", "inserted !c in r before b"},
         {"removed 't' from r", "removed x from r", "removed !c from r"}},
        {"single node appended",
         "<r><a/></r>",
         Insert("/r", nullptr, "<x/>", false),
         "<r><a/><x/></r>",
         {"inserted x in r before -"},
         {"removed x from r"}},
        {"comment at document level",
         "<r/>",
         Insert("/", "/r", "<!--c-->", false),
         "<r/>",
         {"inserted !c in #doc before r"},
         {"removed !c from #doc"}},
        {"copy first under the parent",
         "<r><a/><b/></r>",
         CopyTo("/r/b", 5),
         "<r><b/><a/><b/></r>",
         {"inserted b in r before a"},
         {"removed b from r"}},
        {"copy after the node",
         "<r><a/><b/></r>",
         CopyTo("/r/a", 4),
         "<r><a/><a/><b/></r>",
         {"inserted a in r before b"},
         {"removed a from r"}},
        {"copy last under the parent",
         "<r><a><k/></a><b/></r>",
         CopyTo("/r/a", 6),
         "<r><a><k/></a><b/><a><k/></a></r>",
         {"inserted a in r before -"},
         {"removed a from r"}},
        // A node that already stands in the tree is moved; undo must put it
        // back where it stood, not drop it from the document.
        {"node taken from its place in the tree",
         "<r><a><k/></a><b/></r>",
         [](Document& doc) {
             // No reference node is set, so k is appended to b. Views must hear of the removal
             // from a first, or they would show k twice.
             auto cmd = std::make_shared<CmdInsertNode>();
             cmd->SetParentNode(Find(doc, "/r/b"));
             cmd->SetNewNode(Find(doc, "/r/a/k"));
             return cmd;
         },
         "<r><a/><b><k/></b></r>",
         {"removed k from a", "inserted k in b before -"},
         {"removed k from b", "inserted k in a before -"}},
        {"child moved to the end of its own parent",
         "<r><a/><b/><c/></r>",
         [](Document& doc) {
             // The old next sibling has to be noted before the move. From a,b,c the tree becomes
             // b,c,a, and undo can restore the order only by inserting a before b.
             auto cmd = std::make_shared<CmdInsertNode>();
             cmd->SetParentNode(Find(doc, "/r"));
             cmd->SetNewNode(Find(doc, "/r/a"));
             return cmd;
         },
         "<r><b/><c/><a/></r>",
         {"removed a from r", "inserted a in r before -"},
         {"removed a from r", "inserted a in r before b"}},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(CommandsTest, Move)
{
    // The arguments are the first node, the stop node, the new parent and the reference node. The
    // stop node itself does not move: from a up to e moves a and b. Without a stop node the run
    // extends to the last sibling, and without a reference the nodes are appended. Undo goes
    // through the run in the same forward order, inserting each node before the stop node, so a
    // then b before e gives a,b,e again.
    const Case cases[] = {
        {"second of three to the end",
         "<r><a/><b/><c/></r>",
         Move("/r/b", "/r/c", "/r", nullptr),
         "<r><a/><c/><b/></r>",
         {"removed b from r", "inserted b in r before -"},
         {"removed b from r", "inserted b in r before c"}},
        {"a run into the following sibling, first",
         "<r><a/><b/><e><x/></e></r>",
         Move("/r/a", "/r/e", "/r/e", "/r/e/x"),
         "<r><e><a/><b/><x/></e></r>",
         {"removed a from r", "inserted a in e before x", "removed b from r", "inserted b in e before x"},
         {"removed a from e", "inserted a in r before e", "removed b from e", "inserted b in r before e"}},
        {"no stop node moves every following sibling",
         "<r><a/><b/><c/><e/></r>",
         Move("/r/b", nullptr, "/r/a", nullptr),
         "<r><a><b/><c/><e/></a></r>",
         {"removed b from r", "inserted b in a before -", "removed c from r", "inserted c in a before -",
          "removed e from r", "inserted e in a before -"},
         {"removed b from a", "inserted b in r before -", "removed c from a", "inserted c in r before -",
          "removed e from a", "inserted e in r before -"}},
    };
    for (const Case& c : cases)
        Run(c);
}

// The twelve directions of the Move Node menu on one tree.
TEST_F(CommandsTest, MoveDirections)
{
    // Text stands between the elements so that a step past the adjacent node (b past t2) differs
    // from a step into the nearest element (b into i). The paragraph has a neighbour on each side
    // for the directions that leave it.
    const char* tree = "<d><a><k/></a><p>t1<b><u/></b>t2<i><v/></i>t3</p><z><w/></z></d>";
    const struct
    {
        const char* node;
        // 1 and 2 move into the preceding element, at its end or start; 10 and 9 into the
        // following element, at its start or end. Text in between goes along: i with 1 turns b
        // into u,t2,i. 3 and 4 step over one adjacent sibling, and 3 on the first child wraps
        // round to the end. 5 and 6 go first and last in the parent, 7 and 8 before and after the
        // parent. 11 goes to the end of the parent's preceding sibling, 12 to the start of its
        // following one.
        int direction;
        const char* after;
    } cases[] = {
        {"//i", 1, "<d><a><k/></a><p>t1<b><u/>t2<i><v/></i></b>t3</p><z><w/></z></d>"},
        {"//i", 2, "<d><a><k/></a><p>t1<b>t2<i><v/></i><u/></b>t3</p><z><w/></z></d>"},
        {"//b", 3, "<d><a><k/></a><p><b><u/></b>t1t2<i><v/></i>t3</p><z><w/></z></d>"},
        {"//p/text()[1]", 3, "<d><a><k/></a><p><b><u/></b>t2<i><v/></i>t3t1</p><z><w/></z></d>"},
        {"//b", 4, "<d><a><k/></a><p>t1t2<b><u/></b><i><v/></i>t3</p><z><w/></z></d>"},
        {"//i", 4, "<d><a><k/></a><p>t1<b><u/></b>t2t3<i><v/></i></p><z><w/></z></d>"},
        {"//i", 5, "<d><a><k/></a><p><i><v/></i>t1<b><u/></b>t2t3</p><z><w/></z></d>"},
        {"//b", 6, "<d><a><k/></a><p>t1t2<i><v/></i>t3<b><u/></b></p><z><w/></z></d>"},
        {"//b", 7, "<d><a><k/></a><b><u/></b><p>t1t2<i><v/></i>t3</p><z><w/></z></d>"},
        {"//b", 8, "<d><a><k/></a><p>t1t2<i><v/></i>t3</p><b><u/></b><z><w/></z></d>"},
        {"//b", 9, "<d><a><k/></a><p>t1<i><v/><b><u/></b>t2</i>t3</p><z><w/></z></d>"},
        {"//b", 10, "<d><a><k/></a><p>t1<i><b><u/></b>t2<v/></i>t3</p><z><w/></z></d>"},
        {"//b", 11, "<d><a><k/><b><u/></b></a><p>t1t2<i><v/></i>t3</p><z><w/></z></d>"},
        {"//b", 12, "<d><a><k/></a><p>t1t2<i><v/></i>t3</p><z><b><u/></b><w/></z></d>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.node << " direction " << c.direction);
        auto doc = NewDocument(tree);
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&mirror);
        const QString before = Xml(doc);
        // This loop is in the test body itself, so a fatal failure ends the whole test and the
        // later directions are not tried.
        ASSERT_TRUE(doc->ExecuteCommand(MoveTo(c.node, c.direction)(*doc)));
        EXPECT_EQ(doc->DomDocument().documentElement().xml(), c.after);
        EXPECT_TRUE(mirror.InStep());
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Xml(doc), before);
        EXPECT_TRUE(mirror.InStep());
        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(doc->DomDocument().documentElement().xml(), c.after);
        EXPECT_TRUE(mirror.InStep());
    }
}

// Inputs a command cannot apply: false, nothing changed, not recorded, the
// views in step; nothing sent unless the command had got part of the way.
TEST_F(CommandsTest, RefusedInputsChangeNothing)
{
    // Several rows rest on XML's own rules: a comment may not contain two hyphens in a row, and a
    // document takes one root element and no text beside it. Unwrapping <r>t<x/></r> would leave t
    // at document level, and unwrapping a root that holds x and y would leave two roots.
    const struct
    {
        const char* name;
        const char* xml;
        Maker make;
        // False only for the last row, where a run of two nodes is moved into b, the second of
        // them. Moving a succeeds and b cannot enter itself, so a has to be put back, and the
        // views have by then received updates.
        bool silent = true;
    } cases[] = {
        {"value of an element", "<r><a/></r>", SetValue("/r/a", "x")},
        {"value the DOM refuses", "<r><!--a--></r>", SetValue("/r/comment()", "a--b")},
        {"value of a detached node", "<r/>",
         [](Document&) {
             // The text node ends up with no parent. Its new value would be legal, so it is the
             // detached state that has to cause the refusal.
             auto cmd = std::make_shared<CmdSetNodeValue>();
             cmd->XmlNode = DocumentGlobals::Tools().CreateDocumentFragment();
             DomNode text;
             DocumentGlobals::Tools().CreateTextNode("t", text);
             cmd->XmlNode = text;
             cmd->XmlNodeValue = "u";
             return cmd;
         }},
        {"replace of the document node", "<r/>",
         [](Document& doc) {
             // The document node has no parent in which something else could take its place.
             auto cmd = std::make_shared<CmdReplaceNode>();
             cmd->SetOldNode(doc.DomDocument());
             cmd->SetNewNode(Fragment(doc, "<x/>"));
             return cmd;
         }},
        {"fragment with an element under a document with a root", "<!--c--><r/>", Replace("/comment()", "<x/>", true)},
        {"remove mode 4", "<r><a/></r>", Remove("/r/a", 4)},
        {"remove of the document", "<r/>",
         [](Document& doc) {
             auto cmd = std::make_shared<CmdRemoveNode>();
             cmd->SetTargetNode(doc.DomDocument());
             return cmd;
         }},
        {"unwrap of a root with text", "<r>t<x/></r>", Remove("/r", 1)},
        {"unwrap of a root with two elements", "<r><x/><!--c--><y/></r>", Remove("/r", 1)},
        {"fragment with an element under the document", "<r/>", Insert("/", nullptr, "<!--c--><x/>", true)},
        {"single element under the document", "<r/>", Insert("/", nullptr, "<x/>", false)},
        {"text under the document", "<r/>", Insert("/", nullptr, "t", false)},
        {"CDATA under the document", "<r/>", Insert("/", nullptr, "<![CDATA[c]]>", false)},
        {"element under a comment", "<r><!--c--></r>", Insert("/r/comment()", nullptr, "<x/>", false)},
        {"attribute under an element", "<r/>",
         [](Document& doc) {
             // The attribute is created by the same document, so its owner is no obstacle. It is
             // refused because an attribute is not a child node and cannot be inserted among an
             // element's children.
             auto cmd = std::make_shared<CmdInsertNode>();
             cmd->SetParentNode(Find(doc, "/r"));
             cmd->SetNewNode(doc.DomDocument().createAttribute("a"));
             return cmd;
         }},
        {"move without a new parent", "<r><a/></r>",
         [](Document& doc) {
             // Only the first node is set, which leaves the command without a destination.
             auto cmd = std::make_shared<CmdMoveNode>();
             cmd->SetFirstNode(Find(doc, "/r/a"));
             return cmd;
         }},
        // A node under no parent has no place to go back to on undo.
        {"move of a detached node", "<r><a/></r>",
         [](Document& doc) {
             auto cmd = std::make_shared<CmdMoveNode>();
             cmd->SetFirstNode(doc.DomDocument().createElement("x"));
             cmd->SetNewParent(Find(doc, "/r"));
             return cmd;
         }},
        {"move of an element into itself", "<r><a/><b/></r>", Move("/r/a", nullptr, "/r/b", nullptr), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = NewDocument(QString::fromUtf8(c.xml));
        RecordingView log;
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&log);
        doc->AddView(&mirror);
        const QString before = Xml(doc);
        auto cmd = c.make(*doc);
        EXPECT_FALSE(doc->ExecuteCommand(cmd));
        EXPECT_EQ(Xml(doc), before);
        // Matters most for the row that gets part of the way: the updates that put the node back
        // must reach the views too, or the mirror would still show a inside b.
        EXPECT_TRUE(mirror.InStep());
        if (c.silent) {
            EXPECT_TRUE(log.log.isEmpty()) << log.log.join("; ").toStdString();
        }
        // A refused command must not enter the undo list, where a later Undo would try to reverse
        // something that never happened, and must not mark the document as modified.
        EXPECT_FALSE(doc->CanUndo());
        EXPECT_TRUE(doc->Unchanged());
    }
}

// The done flag: a second Execute without Undo, or an Undo before Execute,
// is refused.
TEST_F(CommandsTest, DoneFlagRefusesRepeats)
{
    // The commands are called directly, since going through the document would never call them out
    // of turn. The value and move commands are not in this table.
    const struct
    {
        const char* name;
        Maker make;
    } cases[] = {
        {"replace", Replace("/r/a", "<x/>", false)},
        {"remove", Remove("/r/a", 0)},
        {"insert", Insert("/r", nullptr, "<x/>", false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = NewDocument("<r><a/></r>");
        auto cmd = c.make(*doc);
        EXPECT_FALSE(cmd->Undo());
        ASSERT_TRUE(cmd->Execute());
        const QString after = Xml(doc);
        EXPECT_FALSE(cmd->Execute());
        // The return value alone is not enough: a repeated insert that reported false could still
        // have added a second x.
        EXPECT_EQ(Xml(doc), after);
        ASSERT_TRUE(cmd->Undo());
        EXPECT_FALSE(cmd->Undo());
    }
}

// Undo and redo move the very same node objects, and callers read the node
// now in the tree back from the command.
TEST_F(CommandsTest, RedoReusesTheSameNodes)
{
    auto doc = NewDocument("<r><a/><b/></r>");
    auto insert = std::make_shared<CmdInsertNode>();
    DomNode fragment = Fragment(*doc, "t<x/><!--c-->");
    // Collected before the command runs, because inserting a fragment takes its children out of
    // it.
    std::vector<DomNode> nodes;
    for (DomNode c = fragment.firstChild(); c; c = c.nextSibling())
        nodes.push_back(c);
    insert->SetNewNode(fragment);
    insert->SetParentNode(At(doc, "/r"));
    insert->SetReferenceNode(At(doc, "/r/b"));
    ASSERT_TRUE(doc->ExecuteCommand(insert));
    // The command still reports the fragment it was given, now empty, and not the nodes that were
    // inserted from it.
    EXPECT_EQ(insert->NewNode(), fragment);
    EXPECT_FALSE(fragment.hasChildNodes());
    ASSERT_TRUE(doc->Undo());
    std::vector<DomNode> back;
    for (DomNode c = fragment.firstChild(); c; c = c.nextSibling())
        back.push_back(c);
    // Undo returns the children to the fragment in their old order, which is what lets redo insert
    // them again. The comparison is by node, so equal-looking copies would fail.
    EXPECT_EQ(back, nodes);
    ASSERT_TRUE(doc->Redo());
    // Index 1 is x, as the collected nodes are the text t, the element x and the comment.
    EXPECT_EQ(At(doc, "/r/x"), nodes[1]);

    auto single = std::make_shared<CmdInsertNode>();
    DomNode x;
    // The comment is made without reference to this document, unlike nodes created through its
    // DOM.
    ASSERT_TRUE(DocumentGlobals::Tools().CreateCommentNode("k", x));
    single->SetNewNode(x);
    single->SetParentNode(At(doc, "/r"));
    ASSERT_TRUE(doc->ExecuteCommand(single));
    // The fragment's comment is back in the tree after the redo and comes first, so the one
    // appended now is the second.
    EXPECT_EQ(single->NewNode(), At(doc, "/r/comment()[2]"));
    // Although the node was made elsewhere, the one the command reports afterwards must belong to
    // this document.
    EXPECT_EQ(single->NewNode().ownerDocument(), doc->DomDocument());
}

// The two setters keep the reference node a child of the new parent.
TEST_F(CommandsTest, MoveSettersKeepTheReferenceUnderTheNewParent)
{
    auto doc = NewDocument("<r><a/><b><k/></b><c/></r>");
    CmdMoveNode move;
    // Parent first, then reference: c is a child of r and not of b, so it is ignored and the
    // reference stays null, while k, a child of b, is accepted.
    move.SetNewParent(At(doc, "/r/b"));
    move.SetReferenceNode(At(doc, "/r/c"));
    EXPECT_TRUE(move.ReferenceNode().isNull());
    move.SetReferenceNode(At(doc, "/r/b/k"));
    EXPECT_EQ(move.ReferenceNode(), At(doc, "/r/b/k"));

    CmdMoveNode other;
    // The opposite order. With no parent set yet the reference is taken as it is, and it is then
    // the parent that must fit: r is ignored because k is not its direct child, and b is accepted.
    other.SetReferenceNode(At(doc, "/r/b/k"));
    other.SetNewParent(At(doc, "/r"));
    EXPECT_TRUE(other.NewParent().isNull());
    other.SetNewParent(At(doc, "/r/b"));
    EXPECT_EQ(other.NewParent(), At(doc, "/r/b"));
}

TEST_F(CommandsTest, DescriptionsAndStartFlag)
{
    // Held through the base class, so the descriptions and the start flag are read by way of the
    // common interface.
    const std::pair<std::shared_ptr<CommandInterface>, const char*> commands[] = {
        {std::make_shared<CmdSetNodeValue>(), "Set Node Value"}, {std::make_shared<CmdReplaceNode>(), "Replace Node"},
        {std::make_shared<CmdRemoveNode>(), "Remove Node"},      {std::make_shared<CmdInsertNode>(), "Insert Node"},
        {std::make_shared<CmdMoveNode>(), "Move Node"},
    };
    for (const auto& [cmd, text] : commands) {
        EXPECT_EQ(cmd->GetDescription(), text);
        // The flag starts out false on a new command and changes only when set.
        EXPECT_FALSE(cmd->GetThisIsStart());
        cmd->SetThisIsStart(true);
        EXPECT_TRUE(cmd->GetThisIsStart());
    }
    // The base class can be created on its own and answers with a placeholder text, which is what
    // a command without a description of its own would show.
    EXPECT_EQ(CommandInterface().GetDescription(), "?");
}

// Without a document a command changes the tree and tells nobody.
TEST_F(CommandsTest, DirectExecutionNotifiesNobody)
{
    auto doc = NewDocument("<r><a/></r>");
    RecordingView log;
    doc->AddView(&log);
    // The factory only builds the command; nothing changes until Execute is called on the next
    // line.
    auto cmd = Remove("/r/a", 0)(*doc);
    ASSERT_TRUE(cmd->Execute());
    EXPECT_EQ(doc->DomDocument().documentElement().xml(), "<r/>");
    EXPECT_TRUE(log.log.isEmpty());
    // The removal did happen, but the document did not run it and so has nothing to undo. Only the
    // command object itself can reverse it.
    EXPECT_FALSE(doc->CanUndo());
}

} // namespace
