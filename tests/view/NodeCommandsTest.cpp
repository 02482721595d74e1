// The view's commands on the selection: delete, move, copy and inserts, on
// node kinds, first, last and only children, the document element and
// attributes.
#include "CommandTable.h"

using namespace viewtest;

namespace {

// Most rows start from this document because one small tree offers each position a command has to
// tell apart. Under r, x is the first child, z lies in the middle and w is last and empty. Inside
// x, a text, a comment, an element and a text follow each other. z holds an only child, and a
// comment stands beside the document element. Changing it shifts the expected documents and XPaths
// of the rows: /r/x/text()[2], for example, is t2 only while t1 is the one text before it.
const char* const kTree = "<!--top--><r a=\"1\" b=\"2\" c=\"3\">"
                          "<x>t1<!--c1--><y/>t2</x><z>only</z><w/></r>";

using Op = ViewOp;
using Case = CommandCase;

// The cases give modes and codes as the menus and scripts do, as numbers;
// a number without a meaning is refused where it becomes a code.
Op Delete(int number)
{
    // The number is captured by value because the operation is stored in a table row and runs long
    // after this helper has returned.
    return [=](frmView& v) {
        // An unknown mode gives an empty optional, and the && then returns false before the view
        // is called. The caller sees the same false as for a command that the view itself refuses.
        const std::optional<DeleteMode> mode = DeleteModeOf(number);
        return mode && v.DeleteSelectedNode(*mode);
    };
}
// In the rows that succeed, codes 3 and 4, which move among the siblings, leave the moved node
// selected. The other codes select the node that stood next to it: the following sibling, or the
// preceding one when it was last. Moving y out of x therefore selects t2, and moving w to the
// front selects z.
Op Move(int number)
{
    return [=](frmView& v) {
        // The flag is false for moves and true for copies, so one number can be accepted for one
        // command and refused for the other. Keep it in step with the view method called below.
        const std::optional<MoveCode> code = MoveCodeOf(number, false);
        return code && v.MoveSelectedNode(*code);
    };
}
// A copy leaves the selection on the original, so the expected XPath depends on where the copy
// lands. Copied to the front, w is found again as /r/w[2], while x copied behind itself stays
// /r/x[1].
Op Copy(int number)
{
    return [=](frmView& v) {
        const std::optional<MoveCode> code = MoveCodeOf(number, true);
        return code && v.CopySelectedNode(*code);
    };
}
// Type numbers follow the DOM: 3 is text, 4 CDATA, 7 a processing instruction and 8 a comment. As
// the rows use them, position 1 puts the node before the selection, 2 at the end of its parent and
// 3 at the end of the selected node's own children.
Op Value(int type, const char* text, int position)
{
    // Only the pointer to the text is copied into the operation, so the characters must outlive
    // the table. The string literals in the rows do; a temporary buffer would not.
    return [=](frmView& v) {
        const std::optional<DomNodeType> nodeType = qrx::xml::DomNodeTypeOf(type);
        // Only the type can stop the call here. The position is converted without an optional to
        // test, so a row cannot expect an unknown position to be refused at this point.
        return nodeType && v.InsertValueNode(*nodeType, QString::fromUtf8(text), InsertPositionOf(position));
    };
}
// Positions mean the same as for Value. Only the view judges the name, so rows can pass one that
// XML does not allow, such as 1n, and expect false.
Op Element(const char* name, int position)
{
    return [=](frmView& v) { return v.InsertElementNode(QString::fromUtf8(name), InsertPositionOf(position)); };
}
// There is no position to give, since the selection decides which element gets the attribute: the
// selected element itself, the parent of a selected text, or the element that owns a selected
// attribute.
Op Attribute(const char* name, const char* value)
{
    return [=](frmView& v) { return v.InsertAttributeNode(QString::fromUtf8(name), QString::fromUtf8(value)); };
}

// Each row gives its name, the starting document, the XPath of the node selected first (empty for
// none), the operation, whether it succeeds, the document and the selection afterwards, and the
// message expected, if any. A null document means that nothing changes: every refused row has it
// and keeps its selection, and so does the move of the last child to next, which succeeds without
// moving. An empty string is different: it is the document left after its only node is deleted.
// After a delete the selection goes to the next sibling, else the previous one, else the parent.
const Case kCases[] = {
    // delete
    {"delete the last child selects its previous sibling", kTree, "/r/w", Delete(0), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z>only</z></r>", "/r/z", std::nullopt},
    {"delete an only child selects the parent", kTree, "/r/z/text()", Delete(0), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z/><w/></r>", "/r/z", std::nullopt},
    {"delete a first child selects the next sibling", kTree, "/r/x", Delete(0), true,
     "<!--top--><r a='1' b='2' c='3'><z>only</z><w/></r>", "/r/z", std::nullopt},
    {"delete the only node of the document leaves no selection", "<r/>", "/r", Delete(0), true, "", "", std::nullopt},
    {"delete the document element beside a comment selects the comment", kTree, "/r", Delete(0), true, "<!--top-->",
     "/comment()", std::nullopt},
    {"delete until the last sibling selects the parent", kTree, "/r/x/comment()", Delete(2), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1</x><z>only</z><w/></r>", "/r/x", std::nullopt},
    {"delete from the first sibling selects the parent", kTree, "/r/x/y", Delete(3), true,
     "<!--top--><r a='1' b='2' c='3'><x>t2</x><z>only</z><w/></r>", "/r/x", std::nullopt},
    {"delete only the element leaves its children in place", kTree, "/r/x", Delete(1), true,
     "<!--top--><r a='1' b='2' c='3'>t1<!--c1--><y/>t2<z>only</z><w/></r>", "/r/z", std::nullopt},
    {"delete the middle attribute selects the next one", kTree, "/r/@b", Delete(0), true,
     "<!--top--><r a='1' c='3'><x>t1<!--c1--><y/>t2</x><z>only</z><w/></r>", "/r/@c", std::nullopt},
    {"delete the last attribute selects the previous one", kTree, "/r/@c", Delete(3), true,
     "<!--top--><r a='1' b='2'><x>t1<!--c1--><y/>t2</x><z>only</z><w/></r>", "/r/@b", std::nullopt},
    {"delete the only attribute selects the element", "<r><e k='v'/></r>", "/r/e/@k", Delete(0), true, "<r><e/></r>",
     "/r/e", std::nullopt},
    {"delete a namespace declaration selects the rebuilt element's neighbour",
     "<r a='1' xmlns:p='urn:p' b='2'><e/></r>", "/r/@xmlns:p", Delete(0), true, "<r a='1' b='2'><e/></r>", "/r/@b",
     std::nullopt},
    {"delete with nothing selected", kTree, "", Delete(0), false, nullptr, "", std::nullopt},
    {"delete with a mode the command does not know", kTree, "/r/z", Delete(7), false, nullptr, "/r/z", std::nullopt},

    // move
    {"move a first child to previous goes to the end", kTree, "/r/x", Move(3), true,
     "<!--top--><r a='1' b='2' c='3'><z>only</z><w/><x>t1<!--c1--><y/>t2</x></r>", "/r/x", std::nullopt},
    {"move a last child to next stays and succeeds", kTree, "/r/w", Move(4), true, nullptr, "/r/w", std::nullopt},
    {"move to next", kTree, "/r/x", Move(4), true,
     "<!--top--><r a='1' b='2' c='3'><z>only</z><x>t1<!--c1--><y/>t2</x><w/></r>", "/r/x", std::nullopt},
    {"move to previous element's last child takes the comments between along", "<r><a><k/></a><!--m--><b/></r>", "/r/b",
     Move(1), true, "<r><a><k/><!--m--><b/></a></r>", "/r/a/comment()", std::nullopt},
    {"move to previous element's first child", "<r><a><k/></a>t<b/></r>", "/r/b", Move(2), true,
     "<r><a>t<b/><k/></a></r>", "/r/a/text()", std::nullopt},
    {"move to first", kTree, "/r/w", Move(5), true,
     "<!--top--><r a='1' b='2' c='3'><w/><x>t1<!--c1--><y/>t2</x><z>only</z></r>", "/r/z", std::nullopt},
    {"move to parent's next", kTree, "/r/x/y", Move(8), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1-->t2</x><y/><z>only</z><w/></r>", "/r/x/text()[2]", std::nullopt},
    {"move to parent's next element's first child", kTree, "/r/x/y", Move(12), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1-->t2</x><z><y/>only</z><w/></r>", "/r/x/text()[2]", std::nullopt},
    {"move to next element's last child", kTree, "/r/x", Move(9), true,
     "<!--top--><r a='1' b='2' c='3'><z>only<x>t1<!--c1--><y/>t2</x></z><w/></r>", "/r/z", std::nullopt},
    {"move the document element to parent's previous is refused", kTree, "/r", Move(7), false, nullptr, "/r",
     std::nullopt},
    {"move a comment beside the document element to parent's next is refused", kTree, "/comment()", Move(8), false,
     nullptr, "/comment()", std::nullopt},
    {"move to parent's previous element's last child under the document is refused", kTree, "/r", Move(11), false,
     nullptr, "/r", std::nullopt},
    {"move to previous element with none there is refused", kTree, "/r/x", Move(1), false, nullptr, "/r/x",
     std::nullopt},
    {"move code 13 is refused", kTree, "/r/z", Move(13), false, nullptr, "/r/z", std::nullopt},
    {"move code 0 is refused", kTree, "/r/z", Move(0), false, nullptr, "/r/z", std::nullopt},
    {"move an attribute is refused", kTree, "/r/@a", Move(4), false, nullptr, "/r/@a", std::nullopt},

    // copy
    {"copy to next puts an identical subtree after the node", kTree, "/r/x", Copy(4), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><x>t1<!--c1--><y/>t2</x><z>only</z><w/></r>", "/r/x[1]",
     std::nullopt},
    {"copy to previous element's last child", kTree, "/r/z", Copy(1), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2<z>only</z></x><z>only</z><w/></r>", "/r/z", std::nullopt},
    {"copy to first", kTree, "/r/w", Copy(5), true,
     "<!--top--><r a='1' b='2' c='3'><w/><x>t1<!--c1--><y/>t2</x><z>only</z><w/></r>", "/r/w[2]", std::nullopt},
    {"copy to parent's next", kTree, "/r/x/y", Copy(8), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><y/><z>only</z><w/></r>", "/r/x/y", std::nullopt},
    {"copy the document element beside itself is refused", kTree, "/r", Copy(4), false, nullptr, "/r", std::nullopt},
    {"copy the top comment to last", kTree, "/comment()", Copy(6), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z>only</z><w/></r><!--top-->", "/comment()[1]",
     std::nullopt},
    {"copy code 11 is refused", kTree, "/r/z", Copy(11), false, nullptr, "/r/z", std::nullopt},
    {"copy an attribute is refused", kTree, "/r/@a", Copy(4), false, nullptr, "/r/@a", std::nullopt},

    // value nodes
    {"text as last child", kTree, "/r/w", Value(3, "hi", 3), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z>only</z><w>hi</w></r>", "/r/w", std::nullopt},
    {"comment before the selection", kTree, "/r/x/y", Value(8, " n ", 1), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><!-- n --><y/>t2</x><z>only</z><w/></r>", "/r/x/y", std::nullopt},
    {"CDATA appended to the parent", kTree, "/r/z/text()", Value(4, "<&>", 2), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z>only<![CDATA[<&>]]></z><w/></r>", "/r/z/text()",
     std::nullopt},
    {"comment at document level", kTree, "/r", Value(8, "end", 2), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z>only</z><w/></r><!--end-->", "/r", std::nullopt},
    {"text at document level is refused with its message", kTree, "/r", Value(3, "t", 1), false, nullptr, "/r",
     UiTextId::TextNodeCanBeInsertedOr},
    {"CDATA holding its own end is refused", kTree, "/r/w", Value(4, "a]]>b", 3), false, nullptr, "/r/w",
     UiTextId::TextContainsSomeForbiddenCharacters},
    {"comment holding two dashes is refused", kTree, "/r/w", Value(8, "a--b", 3), false, nullptr, "/r/w",
     UiTextId::TextContainsSomeForbiddenCharacters},
    {"comment ending in a dash is refused", kTree, "/r/w", Value(8, "a-", 3), false, nullptr, "/r/w",
     UiTextId::TextContainsSomeForbiddenCharacters},
    {"text under an attribute's place is refused", kTree, "/r/@a", Value(3, "t", 3), false, nullptr, "/r/@a",
     UiTextId::TextNodeCanBeInsertedOr},
    {"a processing instruction is not a value node", kTree, "/r/w", Value(7, "t", 3), false, nullptr, "/r/w",
     std::nullopt},
    {"a value node with nothing selected", kTree, "", Value(3, "t", 3), false, nullptr, "", std::nullopt},

    // elements
    {"element as last child", kTree, "/r/w", Element("n", 3), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z>only</z><w><n/></w></r>", "/r/w", std::nullopt},
    {"element before the selection", kTree, "/r/z", Element("n", 1), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><n/><z>only</z><w/></r>", "/r/z", std::nullopt},
    {"element beside the document element is refused", kTree, "/r", Element("n", 2), false, nullptr, "/r",
     UiTextId::ElementIsNotAllowedToInsert},
    {"element with a prefix declared in scope", "<r xmlns:p='urn:p'><e/></r>", "/r/e", Element("p:n", 3), true,
     "<r xmlns:p='urn:p'><e><p:n/></e></r>", "/r/e", std::nullopt},
    {"element with a name XML does not allow", kTree, "/r/w", Element("1n", 3), false, nullptr, "/r/w", std::nullopt},

    // attributes
    {"attribute on the selected element", kTree, "/r/x", Attribute("n", "v"), true,
     "<!--top--><r a='1' b='2' c='3'><x n='v'>t1<!--c1--><y/>t2</x><z>only</z><w/></r>", "/r/x", std::nullopt},
    {"attribute on the parent of a selected text", kTree, "/r/z/text()", Attribute("n", "v"), true,
     "<!--top--><r a='1' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z n='v'>only</z><w/></r>", "/r/z/text()", std::nullopt},
    {"attribute beside a selected attribute", kTree, "/r/@b", Attribute("d", "4"), true,
     "<!--top--><r a='1' b='2' c='3' d='4'><x>t1<!--c1--><y/>t2</x><z>only</z><w/></r>", "/r/@b", std::nullopt},
    {"an existing attribute gets the value", kTree, "/r", Attribute("a", "9"), true,
     "<!--top--><r a='9' b='2' c='3'><x>t1<!--c1--><y/>t2</x><z>only</z><w/></r>", "/r", std::nullopt},
    {"a declaration rebuilds the element and keeps it selected", "<r><e a='1'><f/></e></r>", "/r/e/@a",
     Attribute("xmlns:p", "urn:p"), true, "=<r><e a=\"1\" xmlns:p=\"urn:p\"><f/></e></r>", "/r/e/@a", std::nullopt},
    {"attribute with a forbidden name reports the name", kTree, "/r/x", Attribute("1n", "v"), false, nullptr, "/r/x",
     UiTextId::NameContainsSomeForbiddenCharacters},
    {"attribute with an undeclared prefix reports it", kTree, "/r/x", Attribute("q:n", "v"), false, nullptr, "/r/x",
     UiTextId::DuplicateAttributeNameOrUndefinedNamespace},
    {"attribute with a comment at document level selected", kTree, "/comment()", Attribute("n", "v"), false, nullptr,
     "/comment()", std::nullopt},
};

// A fixture type of its own gives this table its own suite name, so the rows below are run only by
// the tests declared for NodeCommands.
struct NodeCommands : CommandTable
{
};

TEST_P(NodeCommands, RunUndoRedo)
{
    Check(GetParam());
}

// GoogleTest makes one separate test per row, so a failing command does not stop the rows after
// it. The suite name here must match the one in TEST_P, or the rows would have no test to run
// them.
INSTANTIATE_TEST_SUITE_P(Table, NodeCommands, ::testing::ValuesIn(kCases), CommandCaseName);

// The question is about a new sibling, so the parent of the given node decides. Beside r the
// parent is the document, which takes comments and processing instructions but no text and no
// second element. Beside x the parent is r, which takes both text and elements.
TEST_F(StatusFixture, InsertAllowedBesideFollowsTheParentAndAttributes)
{
    Open(QString::fromUtf8(kTree));
    struct Row
    {
        const char* node;
        // The DOM number of the type to insert, not the type of the node above. The row with /r/@a
        // and 2 asks for an attribute beside an attribute, which is allowed; 1 in the same place,
        // or 2 beside an element, is not.
        int type;
        bool allowed;
    };
    const Row rows[] = {
        {"/r", 1, false},  {"/r", 8, true},     {"/r", 7, true},    {"/r", 3, false},    {"/r/x", 3, true},
        {"/r/x", 1, true}, {"/r/x/y", 4, true}, {"/r/@a", 2, true}, {"/r/@a", 1, false}, {"/r/x", 2, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(view->IsInsertAllowedBeside(Select(QString::fromUtf8(r.node)), NodeTypeOf(r.type)), r.allowed)
            << r.node << " type " << r.type;
    // A null node has no parent to ask and must give false. It stands outside the table because
    // the rows name their nodes by XPath.
    EXPECT_FALSE(view->IsInsertAllowedBeside(DomNode(), DomNodeType::Element));
}

// A second view of the document follows every command in place.
TEST_F(StatusFixture, ASecondViewFollowsMovesAndCopies)
{
    Open(QString::fromUtf8(kTree));
    frmView other;
    other.AttachDocument(document);
    // The second view must finish its first render before the commands run. Otherwise that render
    // could already contain the changes, and the test would pass without the view having followed
    // anything.
    ASSERT_TRUE(WaitFor([&] { return other.IsViewReady(); }));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/x/y"))));
    // This takes y out of x and makes it the first child of z, so one command changes two parents
    // that the second view shows.
    ASSERT_TRUE(view->MoveSelectedNode(MoveCode::ParentNextElementFirstChild));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/z"))));
    // z already holds the moved y, so the copy carries a subtree that the second view has itself
    // just had to update.
    ASSERT_TRUE(view->CopySelectedNode(MoveCode::AfterNext));
    // The original z is still selected after the copy, so it is the one removed, and its children
    // y and the text go up into r in its place.
    ASSERT_TRUE(view->DeleteSelectedNode(DeleteMode::KeepChildren));
    const QStringList problems = CheckInvariants(other);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // An empty string means no difference. This compares the view updated step by step with one
    // rendered anew, so it also catches content that is well formed but out of date.
    EXPECT_EQ(DifferenceFromFreshRender(other), QString());
}

} // namespace
