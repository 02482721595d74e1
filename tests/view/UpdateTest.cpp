/*
 * Checks that a view updated in place after a document change agrees with a fresh render of the
 * changed document. Small factories turn XPath strings and markup into actions, which look up
 * their nodes and build their command only when they run on a document. A case table pairs such
 * actions with a document and the nodes to reveal first, and the table test does, undoes and
 * redoes each one. Random command sequences check the same over long histories. The remaining
 * tests pin down what the comparison alone would not tell: the selection, the identity of a DIV,
 * the number of links and which nodes come back hidden.
 */
#include "ViewTestSupport.h"

#include "document/CmdInsertNode.h"
#include "document/CmdMoveNode.h"
#include "document/CmdRemoveAttribute.h"
#include "document/CmdRemoveNode.h"
#include "document/CmdReplaceAttribute.h"
#include "document/CmdReplaceNode.h"
#include "document/CmdSetAttribute.h"
#include "document/CmdSetElementTypeName.h"
#include "document/CmdSetNodeValue.h"
#include "document/ManagerEdits.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include "../document/RandomCommands.h"

#include <functional>

using namespace viewtest;

namespace {

// One command run through the document, as a command routine runs it.
using Action = std::function<bool(Document&)>;
using Make = std::function<std::shared_ptr<CommandInterface>(Document&)>;

// A path that matches nothing is reported as a failure with its text, but the null node is still
// returned and the caller runs on.
DomNode At(Document& doc, const char* xpath)
{
    const DomNode n = doc.DomDocument().selectSingleNode(QString::fromUtf8(xpath));
    EXPECT_FALSE(n.isNull()) << xpath;
    return n;
}

// As a fragment the result holds all parsed nodes, or none for empty markup, which is how a case
// replaces a node by nothing. Otherwise just the first node is returned, and further nodes in the
// markup are ignored.
DomNode Parsed(const char* markup, bool asFragment)
{
    DomNode fragment;
    EXPECT_TRUE(DocumentGlobals::Tools().ParseFragment(QString::fromUtf8(markup), fragment, false));
    return asFragment ? fragment : fragment.firstChild();
}

// Puts off building the command until the action runs. The case table is filled before any test
// has opened its document, so no node can be looked up at that point.
Action Run(Make make)
{
    return [make](Document& doc) { return doc.ExecuteCommand(make(doc)); };
}

Action SetValue(const char* xpath, const char* value)
{
    // The closure copies the pointers, not the text. That holds because the callers pass string
    // literals, which live as long as the program.
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdSetNodeValue>();
        cmd->XmlNode = At(doc, xpath);
        cmd->XmlNodeValue = QString::fromUtf8(value);
        return cmd;
    });
}

// The path has to lead to an element, since the command takes the node converted by toElement.
Action Rename(const char* xpath, const char* name)
{
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdSetElementTypeName>();
        cmd->ElementNode = At(doc, xpath).toElement();
        cmd->XMLDOMNodeName = QString::fromUtf8(name);
        return cmd;
    });
}

// As the attribute commands of the editor set one: a new attribute, the value
// of an existing one, or a namespace declaration that rebuilds the element.
Action SetAttribute(const char* element, const char* name, const char* value)
{
    // This goes without Run because ManagerEdits chooses and executes the command itself; its
    // result becomes the result of the action.
    return [=](Document& doc) {
        qrx::xml::DomElement e = At(doc, element).toElement();
        QString qname = QString::fromUtf8(name);
        QString prefix, local, uri;
        return ManagerEdits::SetAttributeWithUndo(&doc, e, 0, qname, prefix, local, uri, QString::fromUtf8(value));
    };
}

// An attribute set over one of the same name, which leaves the element.
Action DisplaceAttribute(const char* element, const char* name, const char* value)
{
    // Here a new attribute node takes the place of the old one, whereas SetAttribute on an
    // existing name is there to change its value. The view has to drop the link of the node that
    // left and show the new one.
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdSetAttribute>();
        cmd->ElementNode = At(doc, element).toElement();
        cmd->NewAttribute = doc.DomDocument().createAttribute(QString::fromUtf8(name));
        cmd->NewAttribute.setNodeValue(QString::fromUtf8(value));
        return cmd;
    });
}

Action RemoveAttribute(const char* element, const char* name)
{
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdRemoveAttribute>();
        cmd->ElementNode = At(doc, element).toElement();
        // The attribute is fetched from the element itself, so the command gets the very node that
        // stands in the tree and not a copy of the same name.
        cmd->OldAttribute = cmd->ElementNode.getAttributeNode(QString::fromUtf8(name));
        return cmd;
    });
}

Action ReplaceAttribute(const char* element, const char* oldName, const char* newName, const char* value)
{
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdReplaceAttribute>();
        cmd->ElementNode = At(doc, element).toElement();
        cmd->OldAttribute = cmd->ElementNode.getAttributeNode(QString::fromUtf8(oldName));
        // The new name may differ from the old one in case alone, as with a and A in the table:
        // XML names are case-sensitive, so these are two attributes.
        cmd->NewAttribute = doc.DomDocument().createAttribute(QString::fromUtf8(newName));
        cmd->NewAttribute.setNodeValue(QString::fromUtf8(value));
        return cmd;
    });
}

// With asFragment the node can give way to several nodes or to none; without it, to exactly the
// first node of the markup.
Action Replace(const char* xpath, const char* markup, bool asFragment)
{
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdReplaceNode>();
        cmd->SetOldNode(At(doc, xpath));
        cmd->SetNewNode(Parsed(markup, asFragment));
        return cmd;
    });
}

// The new nodes go before the reference, or to the end of the parent when reference is null. To
// insert after z, the table therefore names w, the sibling that follows it.
Action Insert(const char* parent, const char* reference, const char* markup, bool asFragment)
{
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdInsertNode>();
        cmd->SetParentNode(At(doc, parent));
        if (reference)
            cmd->SetReferenceNode(At(doc, reference));
        cmd->SetNewNode(Parsed(markup, asFragment));
        return cmd;
    });
}

// A node that stands in another document (a converted page's element), moved
// in by the command; undo gives it back to that document, which no view shows.
DomNode FromOtherDocument(const char* markup)
{
    // The element is returned without being cloned or detached, so taking it out of its own
    // document is left to the command.
    qrx::xml::DomDocument other = qrx::xml::DomDocument::create();
    EXPECT_TRUE(other.loadXML(QString::fromUtf8(markup)));
    return other.documentElement();
}

Action InsertFromOtherDocument(const char* parent, const char* markup)
{
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdInsertNode>();
        cmd->SetParentNode(At(doc, parent));
        cmd->SetNewNode(FromOtherDocument(markup));
        return cmd;
    });
}

// Like Replace, but the new node comes with a document of its own instead of being parsed as a
// fragment.
Action ReplaceFromOtherDocument(const char* xpath, const char* markup)
{
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdReplaceNode>();
        cmd->SetOldNode(At(doc, xpath));
        cmd->SetNewNode(FromOtherDocument(markup));
        return cmd;
    });
}

// Mode 0 removes the node with its content, 1 takes out an element but keeps its children in its
// place, 2 removes the node with its following siblings and 3 with its preceding ones.
Action Remove(const char* xpath, int mode)
{
    return Run([=](Document& doc) {
        auto cmd = std::make_shared<CmdRemoveNode>();
        cmd->SetTargetNode(At(doc, xpath));
        cmd->SetMode(mode);
        return cmd;
    });
}

Action MoveTo(const char* xpath, int direction)
{
    return Run([=](Document& doc) {
        DomNode parent, reference, first, stop;
        auto cmd = std::make_shared<CmdMoveNode>();
        // When the direction leads nowhere from this node, the command is handed over without its
        // targets. ExecuteCommand then decides the outcome, which is why the cases built from this
        // may be refused.
        if (DocumentGlobals::Tools().GetMoveTarget(At(doc, xpath), MoveCode(direction), parent, reference, first,
                                                   stop)) {
            cmd->SetNewParent(parent);
            cmd->SetReferenceNode(reference);
            cmd->SetFirstNode(first);
            cmd->SetStopNode(stop);
        }
        return cmd;
    });
}

Action CopyTo(const char* xpath, int direction)
{
    return Run([=](Document& doc) {
        const DomNode node = At(doc, xpath);
        DomNode parent, reference;
        auto cmd = std::make_shared<CmdInsertNode>();
        if (DocumentGlobals::Tools().GetCopyTarget(node, MoveCode(direction), parent, reference)) {
            cmd->SetParentNode(parent);
            cmd->SetReferenceNode(reference);
            // A deep clone is inserted, so the original stays where it is along with its DIV and
            // link.
            cmd->SetNewNode(node.cloneNode(true));
        }
        return cmd;
    });
}

// Covers two cases with one call: a document that has a declaration, like kMixed, gets it
// replaced, and one without, like kMany, gets one inserted.
Action Declaration(const char* version, const char* encoding, const char* standalone)
{
    return [=](Document& doc) {
        DomNode declaration;
        return ManagerEdits::SetXmlDeclarationWithUndo(QString::fromUtf8(version), QString::fromUtf8(encoding),
                                                       QString::fromUtf8(standalone), doc.DomDocument(), &doc,
                                                       declaration);
    };
}

// Holds nodes of many kinds, with a comment before the root and an instruction after it, so that
// changes at the document level have neighbours too. Several elements have exactly one child or
// one attribute, for the cases that remove the last of them.
const char* const kMixed = "<?xml version='1.0'?><!--top--><r a='1' b='2'><x>t1<y/>t2<y2/></x><z/>"
                           "<w k='v'>text</w><!--c--><?pi d?><v><v1/><v2 m='1'/><v3/></v></r><?end x?>";
// Twelve plain siblings leave long hidden runs. Showing c6 gives c1, a placeholder for c2 to c5,
// c6, and a placeholder for c7 to c12, so a change at c6 has a hidden run on either side.
const char* const kMany = "<r><c1/><c2/><c3/><c4/><c5/><c6/><c7/><c8/><c9/><c10/><c11/><c12/></r>";
const char* const kNs = "<r xmlns:p='urn:p'><p:a p:b='1' c='2'><p:k/><p:k2/></p:a><d/></r>";
// The reference to e stands between a and b as a node of its own, and its replacement text holds
// an element, not just characters.
const char* const kEntity = "<!DOCTYPE r [<!ENTITY e '<i>x</i>'>]><r><a/>&e;<b/><c/></r>";

struct UpdateCase
{
    // A std::string, since the names of the move and copy cases are put together in loops.
    std::string name;
    const char* xml;
    std::vector<const char*> reveal; // shown before the command
    Action action;
    bool mayRefuse = false; // a move or copy the place does not allow
};

void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

// The entity reference of kEntity, which XPath does not reach.
DomNode Reference(Document& doc)
{
    // Works only as long as the reference directly follows the first a, as it does in kEntity.
    return At(doc, "/r/a").nextSibling();
}

// A function instead of a constant array, because the move and copy cases are appended in loops
// after the fixed ones.
std::vector<UpdateCase> Cases()
{
    std::vector<UpdateCase> cases = {
        {"value of a shown text", kMixed, {"/r/x/text()[1]"}, SetValue("/r/x/text()[1]", "new \t text")},
        {"value of a hidden text", kMixed, {}, SetValue("/r/x/text()[2]", "v")},
        {"value of an attribute", kMixed, {}, SetValue("/r/@b", "3")},
        {"value of a hidden comment", kMixed, {}, SetValue("/r/comment()", "cc")},
        {"value of a shown instruction",
         kMixed,
         {"/r/processing-instruction()"},
         SetValue("/r/processing-instruction()", "e f")},
        {"rename a shown element with shown children", kMixed, {"/r/x/y2"}, Rename("/r/x", "xx")},
        {"rename a hidden element", kMixed, {}, Rename("/r/v", "vv")},
        {"rename the root", kMixed, {"/r/z"}, Rename("/r", "q")},
        {"rename between hidden runs", kMany, {"/r/c6"}, Rename("/r/c6", "n")},
        {"rename a prefixed element", kNs, {"/r/d"}, Rename("/r/*[1]", "p:aa")},
        {"new attribute on a shown element", kMixed, {}, SetAttribute("/r/x", "n", "1")},
        {"new attribute on a hidden element", kMixed, {}, SetAttribute("/r/v/v2", "n", "1")},
        {"first attribute of an element", kMixed, {"/r/z"}, SetAttribute("/r/z", "f", "1")},
        {"value of an existing attribute", kMixed, {}, SetAttribute("/r", "a", "9")},
        {"namespace declaration rebuilds a shown element",
         kMixed,
         {"/r/x/y2"},
         SetAttribute("/r/x", "xmlns:q", "urn:q")},
        {"namespace declaration on a prefixed element",
         kNs,
         {"/r/*[1]/*[2]"},
         SetAttribute("/r/*[1]", "xmlns:p", "urn:other")},
        {"attribute set over one of the same name", kMixed, {}, DisplaceAttribute("/r", "b", "new")},
        {"remove one of two attributes", kMixed, {}, RemoveAttribute("/r", "a")},
        {"remove the only attribute of a shown element", kMixed, {"/r/w"}, RemoveAttribute("/r/w", "k")},
        {"remove the only attribute of a hidden element", kMixed, {}, RemoveAttribute("/r/v/v2", "m")},
        {"remove a prefixed attribute", kNs, {}, RemoveAttribute("/r/*[1]", "p:b")},
        {"replace an attribute", kMixed, {}, ReplaceAttribute("/r", "a", "A", "x")},
        {"replace a shown node by one node", kMixed, {"/r/x/y"}, Replace("/r/x/y", "<n>1<m/></n>", false)},
        {"replace a shown node by several", kMixed, {"/r/z"}, Replace("/r/z", "<n1/>t<n2/>", true)},
        {"replace a shown node between hidden runs by several", kMany, {"/r/c6"}, Replace("/r/c6", "<n1/><n2/>", true)},
        {"replace a shown node between hidden runs by nothing", kMany, {"/r/c6"}, Replace("/r/c6", "", true)},
        {"replace a hidden node by several", kMixed, {}, Replace("/r/v", "<n1/><n2/>", true)},
        {"replace a hidden node by one", kMany, {}, Replace("/r/c7", "<n/>", false)},
        {"replace the only child by nothing", kMixed, {"/r/w"}, Replace("/r/w/text()", "", true)},
        {"insert after a shown node", kMixed, {"/r/z"}, Insert("/r", "/r/w", "<n/>", false)},
        {"insert several at the end", kMixed, {}, Insert("/r", nullptr, "<n1/>t<!--c2-->", true)},
        {"insert into a hidden element", kMixed, {}, Insert("/r/v/v2", nullptr, "<n/>", false)},
        {"insert into an element without children", kMixed, {"/r/z"}, Insert("/r/z", nullptr, "<n/>x", true)},
        {"insert in the middle of a hidden run", kMany, {}, Insert("/r", "/r/c7", "<n/>", false)},
        {"insert at the document level", kMixed, {}, Insert("/", "/r", "<!--pre-->", false)},
        {"insert the element of another document",
         kMixed,
         {"/r/z"},
         InsertFromOtherDocument("/r", "<html><body><p>t</p></body></html>")},
        {"insert the element of another document into a shown element",
         kMixed,
         {"/r/v/v3"},
         InsertFromOtherDocument("/r/v", "<html><body/></html>")},
        {"replace a shown node by the element of another document",
         kMixed,
         {"/r/z"},
         ReplaceFromOtherDocument("/r/z", "<html><body/></html>")},
        {"remove a shown node", kMixed, {"/r/z"}, Remove("/r/x", 0)},
        {"remove a shown node between hidden runs", kMany, {"/r/c6"}, Remove("/r/c6", 0)},
        {"remove the only hidden node between shown ones", kMany, {"/r/c5", "/r/c7"}, Remove("/r/c6", 0)},
        {"remove the last hidden node of a run", kMany, {"/r/c11"}, Remove("/r/c12", 0)},
        {"remove a hidden node of a longer run", kMany, {"/r/c5"}, Remove("/r/c8", 0)},
        {"remove the only child", kMixed, {"/r/w"}, Remove("/r/w/text()", 0)},
        {"remove the only hidden child", kMixed, {"/r/v/v2"}, Remove("/r/v/v2", 0)},
        {"remove the document element", kMixed, {}, Remove("/r", 0)},
        {"take out an element, keeping its children", kMixed, {"/r/x/y2"}, Remove("/r/x", 1)},
        {"take out a hidden element", kMixed, {}, Remove("/r/v", 1)},
        {"remove with the following siblings", kMany, {"/r/c3", "/r/c8"}, Remove("/r/c5", 2)},
        {"remove with the preceding siblings", kMany, {"/r/c3", "/r/c8"}, Remove("/r/c5", 3)},
        {"remove a hidden node with its following siblings", kMany, {"/r/c3"}, Remove("/r/c6", 2)},
        {"declaration replaced", kMixed, {}, Declaration("1.0", "UTF-8", "yes")},
        {"declaration inserted", kMany, {}, Declaration("", "", "")},
        {"remove an entity reference", kEntity, {"/r/b"}, Run([](Document& doc) {
             // Built by hand, since Remove takes a path and no path leads to the reference.
             auto cmd = std::make_shared<CmdRemoveNode>();
             cmd->SetTargetNode(Reference(doc));
             return cmd;
         })},
        {"replace an entity reference", kEntity, {"/r/c"}, Run([](Document& doc) {
             // The reference gives way to two nodes at once, an element and a text, while a before
             // it and b after it stay.
             auto cmd = std::make_shared<CmdReplaceNode>();
             cmd->SetOldNode(Reference(doc));
             cmd->SetNewNode(Parsed("<n/>t", true));
             return cmd;
         })},
        {"insert beside an entity reference", kEntity, {"/r/b"}, Insert("/r", "/r/b", "<n/>", false)},
        {"rename beside an entity reference", kEntity, {"/r/b"}, Rename("/r/b", "bb")},
        {"sort the children",
         "<r><b k='2'/><c k='3'/><a k='1'/><d/></r>",
         {"/r/c"},
         [](Document& doc) {
             // Sorting moves shown and hidden children alike: c has been revealed, others have
             // not. The child d has no k, so the sort also meets a node without a key.
             return ManagerEdits::SortNodes(&doc, QStringLiteral("/r/*"), QStringLiteral("@k"), SortKey::Text, true);
         }},
    };
    // Each direction code from 1 to 12 is tried from three starting points: a shown child of the
    // root, a shown grandchild and a hidden node. Not every direction has a target from each of
    // them, so all these cases may be refused.
    for (int direction = 1; direction <= 12; ++direction) {
        cases.push_back(
            {"move direction " + std::to_string(direction), kMixed, {"/r/z"}, MoveTo("/r/z", direction), true});
        cases.push_back({"move a grandchild, direction " + std::to_string(direction),
                         kMixed,
                         {"/r/x/y2"},
                         MoveTo("/r/x/y2", direction),
                         true});
        cases.push_back({"move a hidden node, direction " + std::to_string(direction),
                         kMixed,
                         {},
                         MoveTo("/r/v/v2", direction),
                         true});
    }
    // Copies use the codes 1 to 10 only, two fewer than moves.
    for (int direction = 1; direction <= 10; ++direction)
        cases.push_back(
            {"copy direction " + std::to_string(direction), kMixed, {"/r/x/y2"}, CopyTo("/r/x/y2", direction), true});
    return cases;
}

class UpdateTable : public StatusFixture, public ::testing::WithParamInterface<UpdateCase>
{
};

// Every command kind of the document, done, undone and redone: the view
// updated in place agrees with a fresh render of the changed document.
TEST_P(UpdateTable, TheUpdatedViewEqualsAFreshRender)
{
    const UpdateCase& c = GetParam();
    Open(QString::fromUtf8(c.xml));
    // The reveals decide which nodes are shown and which stay in hidden runs when the command
    // comes, and with that which way the update has to go.
    for (const char* xpath : c.reveal)
        ASSERT_TRUE(view->EnsureNodeRendered(Select(QString::fromUtf8(xpath)))) << xpath;
    const bool done = c.action(*document);
    // A refused move or copy must leave the view in step as well. There is nothing to undo then,
    // so the case ends here; any other case that fails is an error.
    if (!done && c.mayRefuse) {
        ExpectInStep("refused");
        return;
    }
    ASSERT_TRUE(done) << manager().StatusMessage().toStdString();
    ExpectInStep("done");
    // Undo and redo work on the page as the step before left it, so a stale DIV or link from one
    // step can still surface in the next comparison.
    ASSERT_TRUE(document->Undo());
    ExpectInStep("undone");
    ASSERT_TRUE(document->Redo());
    ExpectInStep("redone");
}

INSTANTIATE_TEST_SUITE_P(Commands, UpdateTable, ::testing::ValuesIn(Cases()), [](const auto& instance) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in a test name, so "move direction
    // 1" becomes "move_direction_1". Names must stay distinct after this, and the cast is needed
    // because isalnum is undefined for negative char values.
    for (char ch : instance.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// Long random sequences of every command kind with undo and redo: the view
// stays consistent after each update and agrees with a fresh render.
TEST_F(StatusFixture, RandomCommandSequencesKeepTheViewInStep)
{
    using randomcommands::Generator;
    // A failure inside a helper such as ExpectInStep does not leave this function, so the loops
    // ask HasFailure to stop at the first broken step instead of piling up follow-up errors.
    for (unsigned seed = 1; seed <= 8 && !HasFailure(); ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Generator g(seed);
        Open(g.Document());
        std::mt19937 pick(seed);
        int done = 0;
        for (int i = 0; i < 80 && !HasFailure(); ++i) {
            // Now and then show a node, as the user's clicks and searches do.
            if (pick() % 3 == 0) {
                // The nodes are listed afresh because earlier commands and undos have changed the
                // tree. About one round in three gets here.
                const std::vector<DomNode> nodes = AllNodes(document->DomDocument());
                view->EnsureNodeRendered(nodes[pick() % nodes.size()]);
            }
            auto cmd = randomcommands::RandomCommand(g, *document);
            // Stays false when the command throws, so a refused command is not counted as done.
            bool ok = false;
            try {
                ok = document->ExecuteCommand(cmd);
            } catch (const qrx::xml::DomError&) {
                // Random commands may be refused; the view's invariants are checked either way.
            }
            done += ok ? 1 : 0;
            // The invariants are checked after every command, which pins a problem to the command
            // that caused it and lets the message name it.
            const QStringList problems = CheckInvariants(*view);
            ASSERT_TRUE(problems.isEmpty())
                << "after command " << i << " " << cmd->GetDescription().toStdString() << "\n"
                << problems.join(QLatin1Char('\n')).toStdString();
            // The comparison with a fresh render runs at every eighth command only, at i = 0, 8,
            // up to 72, which makes ten times in 80 rounds.
            if (i % 8 == 0)
                ExpectInStep("after command " + std::to_string(i));
            if (pick() % 10 == 0) {
                // Takes back one to three steps, fewer when the history runs out. The following
                // commands then start from a state that undo has produced.
                for (int u = 1 + int(pick() % 3); u > 0 && document->CanUndo(); --u)
                    ASSERT_TRUE(document->Undo());
                ExpectInStep("after undoing at " + std::to_string(i));
            }
        }
        // More than 20 of the 80 commands must have succeeded; otherwise the sequence would have
        // tested little beyond refusals.
        EXPECT_GT(done, 20);
        // Unwinds the whole history down to the opened document, with the invariants checked at
        // each step and the full comparison made once at the end.
        while (document->CanUndo() && !HasFailure()) {
            ASSERT_TRUE(document->Undo());
            ASSERT_TRUE(CheckInvariants(*view).isEmpty()) << "while undoing";
        }
        ExpectInStep("all undone");
        // Replays the history in the other direction, starting from the page that the undo steps
        // have left.
        while (document->CanRedo() && !HasFailure()) {
            ASSERT_TRUE(document->Redo());
            ASSERT_TRUE(CheckInvariants(*view).isEmpty()) << "while redoing";
        }
        ExpectInStep("all redone");
    }
}

// Inserted nodes clear the selection; removals and value changes keep it.
TEST_F(StatusFixture, InsertionsClearTheSelectionAndOtherUpdatesKeepIt)
{
    Open(QString::fromUtf8(kMixed));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/x"))));
    // The change happens inside the selected element, which keeps its selection even so.
    ASSERT_TRUE(SetValue("/r/x/text()[1]", "changed")(*document));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/x")));
    // The node removed is a sibling of the selected one, so the selection has no reason to go.
    ASSERT_TRUE(Remove("/r/z", 0)(*document));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/x")));
    // The new node goes to the end of the root, away from x, and still clears the selection,
    // together with the status path and the marked DIV.
    ASSERT_TRUE(Insert("/r", nullptr, "<n/>", false)(*document));
    EXPECT_TRUE(view->SelectedNode().isNull());
    EXPECT_EQ(frmViewTestAccess::ViewStatusText(*view), QString());
    EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr);

    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/x"))));
    // A new attribute counts as an insertion too, even on an element other than the selected one.
    ASSERT_TRUE(SetAttribute("/r/w", "n", "1")(*document));
    EXPECT_TRUE(view->SelectedNode().isNull());
}

// A value change rebuilds only the content of the node's DIV, which keeps its
// place and link; white space runs show as single blanks.
TEST_F(StatusFixture, AValueChangeRebuildsTheContentInPlace)
{
    Open(QString::fromUtf8(kMixed));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/x/text()[1]"))));
    // The pointer is kept from before the change so that the comparison below proves it is the
    // same DIV, not a new one with equal content.
    HtmlElement* div = DivOf(QStringLiteral("/r/x/text()[1]"));
    ASSERT_NE(div, nullptr);
    ASSERT_TRUE(SetValue("/r/x/text()[1]", "a  b\n\tc")(*document));
    EXPECT_EQ(DivOf(QStringLiteral("/r/x/text()[1]")), div);
    // The two blanks become one, and the newline with its tab becomes one as well.
    EXPECT_EQ(view->ContentSpanOf(div)->innerText(), QStringLiteral("a b c"));
}

// Updates whose nodes the view does not show change no HTML (no reveal) and
// walk nothing of what those nodes hold.
TEST_F(StatusFixture, UpdatesOfHiddenNodesChangeNothingShown)
{
    // Only a is shown at first: big with its 2000 children and c share one placeholder behind it.
    QString xml = QStringLiteral("<r><a/><big>");
    for (int i = 0; i < 2000; ++i)
        xml += QStringLiteral("<i>%1</i>").arg(i);
    xml += QStringLiteral("</big><c/></r>");
    Open(xml);
    const QString before = Compact(*view);
    // The number of links shows whether an update has rendered something or left a link behind,
    // which the compact text might not reveal.
    const int links = view->Renderer().Links().XmlToHtml().Count();
    ASSERT_TRUE(SetValue("/r/big/i[1500]/text()", "x")(*document));
    // Two nodes take the place of one, but they stay in the same hidden run, so its single
    // placeholder stands for them without any change.
    ASSERT_TRUE(Replace("/r/big", "<n1/><n2/>", true)(*document));
    EXPECT_EQ(Compact(*view), before);
    EXPECT_EQ(view->Renderer().Links().XmlToHtml().Count(), links);
    // n1 and n2 are still hidden after c has gone, so the placeholder has to remain.
    ASSERT_TRUE(Remove("/r/c", 0)(*document));
    EXPECT_EQ(Compact(*view), before);
    ExpectInStep();
}

// Before the first render the view ignores every change; the render shows
// the changed document.
TEST_F(StatusFixture, ChangesBeforeTheFirstRenderAreShownByIt)
{
    document = MakeDocument(QString::fromUtf8(kMixed));
    // View and document are put together by hand, without Open, so that the commands can run while
    // nothing has been rendered.
    view = std::make_unique<frmView>();
    view->AttachDocument(document);
    // Makes sure the render is still to come. In a view that is ready the two commands would only
    // test ordinary updates.
    ASSERT_FALSE(view->IsViewReady());
    ASSERT_TRUE(Remove("/r/x", 0)(*document));
    ASSERT_TRUE(Insert("/r", nullptr, "<n/>", false)(*document));
    // WaitFor lets the event loop turn, and the first render comes during it.
    ASSERT_TRUE(WaitFor([&] { return view->IsViewReady(); }));
    ExpectInStep();
}

} // namespace

// An undone removal of many hidden siblings brings them back hidden behind
// one placeholder; a sibling that was shown when it left is shown again.
TEST_F(StatusFixture, AnUndoneRemovalBringsHiddenSiblingsBackHidden)
{
    struct Case
    {
        std::vector<const char*> reveal;
        const char* removeFrom;
        int mode;
        const char* shownAfterUndo;
    };
    // In the first case c3 to c12 leave and return behind one placeholder. In the second c6 was
    // shown when it left, so it returns shown and splits the run in two. The third removes towards
    // the front, and c1 comes back shown before the hidden c2 to c10. The last empties the root,
    // and again only c1 returns shown.
    const Case cases[] = {
        {{"/r/c2"}, "/r/c3", 2, "E:r[p1: E:c1 | E:c2 | …]"},
        {{"/r/c2", "/r/c6"}, "/r/c3", 2, "E:r[p1: E:c1 | E:c2 | … | E:c6 | …]"},
        {{"/r/c11", "/r/c12"}, "/r/c10", 3, "E:r[p1: E:c1 | … | E:c11 | E:c12]"},
        {{}, "/r/c1", 2, "E:r[p1: E:c1 | …]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removeFrom);
        // The document is opened anew for each case, so reveals and history of the case before do
        // not carry over.
        Open(QString::fromUtf8(kMany));
        for (const char* xpath : c.reveal)
            ASSERT_TRUE(view->EnsureNodeRendered(Select(QString::fromUtf8(xpath))));
        // Counted before the removal. An equal number after undo means that no hidden sibling was
        // rendered on its return and that none of the shown ones lost its link.
        const int links = view->Renderer().Links().XmlToHtml().Count();
        ASSERT_TRUE(Remove(c.removeFrom, c.mode)(*document));
        ASSERT_TRUE(document->Undo());
        EXPECT_EQ(Compact(*view), QString::fromUtf8(c.shownAfterUndo));
        EXPECT_EQ(view->Renderer().Links().XmlToHtml().Count(), links);
        ExpectInStep("undone");
        // The redo takes the siblings out a second time, now from a page that undo has rebuilt.
        ASSERT_TRUE(document->Redo());
        ExpectInStep("redone");
    }
}
