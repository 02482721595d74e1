/*
 * Runs the commands that rename an element or set, remove or replace an attribute, and checks how
 * they treat namespaces, undo and redo. A table pairs small documents with functions that build
 * the command and with the namespaces expected afterwards. Tests walk that table through a
 * document, through injected DOM failures, and straight on the command without a document; the
 * others cover view notices, flags, overwriting and refusals with commands made by hand. A command
 * is built against the document it will run on, because it holds nodes of that tree.
 */
#include "DocumentTestSupport.h"
#include "NamespaceTestSupport.h"

#include "document/CmdRemoveAttribute.h"
#include "document/CmdReplaceAttribute.h"
#include "document/CmdSetAttribute.h"
#include "document/CmdSetElementTypeName.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomFaultInjection.h"

using namespace doctest;
using nstest::Namespaces;

namespace {

// A command for the element that the path finds, and the element that stands
// in the tree for it after the command ran.
struct Made
{
    std::shared_ptr<CommandInterface> command;
    // Asked after the run, because a command that rebuilds the element then gives another answer.
    // The lambdas share ownership of the command, so it lives as long as this function does.
    std::function<DomElement()> elementInTree;
    // Copied before the run, since an attribute command that rebuilds points its own ElementNode
    // at the new element.
    DomElement element; // the element the command was made for
};
using Maker = std::function<Made(Document&)>;

DomElement Elem(Document& doc, const QString& xpath)
{
    DomNode n = doc.DomDocument().selectSingleNode(xpath);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_FALSE(n.isNull()) << xpath.toStdString();
    return n.toElement();
}

DomAttribute NewAttr(Document& doc, const QString& name, const QString& value)
{
    DomAttribute a = doc.DomDocument().createAttribute(name);
    a.setValue(value);
    return a;
}

Maker Rename(const QString& xpath, const QString& name)
{
    // Captured by value, because the maker sits in a static table and runs long after this
    // function returned. A call builds a new command, so one case can serve many documents.
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdSetElementTypeName>();
        cmd->ElementNode = Elem(doc, xpath);
        cmd->XMLDOMNodeName = name;
        return Made{cmd, [cmd] { return cmd->NewElement(); }, cmd->ElementNode};
    };
}

Maker SetAttr(const QString& xpath, const QString& name, const QString& value)
{
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdSetAttribute>();
        cmd->ElementNode = Elem(doc, xpath);
        cmd->NewAttribute = NewAttr(doc, name, value);
        return Made{cmd, [cmd] { return cmd->ElementNode; }, cmd->ElementNode};
    };
}

Maker RemoveAttr(const QString& xpath, const QString& name)
{
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdRemoveAttribute>();
        cmd->ElementNode = Elem(doc, xpath);
        cmd->OldAttribute = cmd->ElementNode.getAttributeNode(name);
        return Made{cmd, [cmd] { return cmd->ElementNode; }, cmd->ElementNode};
    };
}

Maker ReplaceAttr(const QString& xpath, const QString& oldName, const QString& name, const QString& value)
{
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdReplaceAttribute>();
        cmd->ElementNode = Elem(doc, xpath);
        cmd->OldAttribute = cmd->ElementNode.getAttributeNode(oldName);
        cmd->NewAttribute = NewAttr(doc, name, value);
        return Made{cmd, [cmd] { return cmd->ElementNode; }, cmd->ElementNode};
    };
}

// The descendants of an element that are not elements, in order, as text.
QString Leaves(const DomNode& node)
{
    // Elements add nothing of their own, so a rename or rebuild must leave the result equal, while
    // a lost, doubled or reordered leaf changes it. For kTree it holds the text, the comment c,
    // the instruction pi and t2, in that order.
    QString out;
    for (DomNode c = node.firstChild(); c; c = c.nextSibling())
        out += c.nodeType() == DomNodeType::Element ? Leaves(c) : c.xml();
    return out;
}

const char* kTree = "<r xmlns:q='urn:q'>"
                    "<p:a xmlns:p='urn:p' p:x='1' q:y='2'>text<!--c--><?pi d?>"
                    "<p:c p:z='3'><p:g>t2</p:g></p:c><d/></p:a></r>";

struct Case
{
    const char* name;
    const char* xml;
    Maker make;
    // Elements stand in document order without prefixes, attributes follow their element with an
    // @, and declarations are left out.
    const char* after; // Namespaces() of the document afterwards
    // True for renames and for edits of a declaration, even one that repeats the URI in scope.
    bool rebuilt;      // the element in the tree is a new one
};

// The edited element's own prefixed attributes do not follow a changed declaration: with xmlns:p
// set to urn:b on p:a, the names a, c, z and g move to urn:b while x stays in urn:p. A new prefix
// without a declaration keeps the old namespace, so z:b for p:a gives b{urn:p}. Removing xmlns:p
// keeps urn:p when no ancestor declares p, but moves the names to urn:out when the root does.
const Case kCases[] = {
    {"rename into an ancestor's prefix", kTree, Rename("/*/*", "q:b"),
     "r{} b{urn:q} @x{urn:p} @y{urn:q} c{urn:p} @z{urn:p} g{urn:p} d{}", true},
    {"rename to an undeclared prefix", kTree, Rename("/*/*", "z:b"),
     "r{} b{urn:p} @x{urn:p} @y{urn:q} c{urn:p} @z{urn:p} g{urn:p} d{}", true},
    {"rename into the default namespace", "<r xmlns='urn:d'><a><b/></a></r>", Rename("/*/*", "n"),
     "r{urn:d} n{urn:d} b{urn:d}", true},
    {"rename the document element", "<r><a/></r>", Rename("/r", "top"), "top{} a{}", true},
    {"add a declaration of the element's prefix", kTree, SetAttr("/*/*", "xmlns:p", "urn:b"),
     "r{} a{urn:b} @x{urn:p} @y{urn:q} c{urn:b} @z{urn:b} g{urn:b} d{}", true},
    {"add a declaration with the URI in scope", kTree, SetAttr("/*/*", "xmlns:q", "urn:q"),
     "r{} a{urn:p} @x{urn:p} @y{urn:q} c{urn:p} @z{urn:p} g{urn:p} d{}", true},
    {"replace a declaration", kTree, ReplaceAttr("/*/*", "xmlns:p", "xmlns:p", "urn:b"),
     "r{} a{urn:b} @x{urn:p} @y{urn:q} c{urn:b} @z{urn:b} g{urn:b} d{}", true},
    {"remove a declaration an ancestor also makes",
     "<r xmlns:p='urn:out'><p:a xmlns:p='urn:p'>t<!--c--><p:c p:z='1'/><?pi?></p:a></r>", RemoveAttr("/*/*", "xmlns:p"),
     "r{} a{urn:out} c{urn:out} @z{urn:out}", true},
    {"remove a declaration nobody else makes", kTree, RemoveAttr("/*/*", "xmlns:p"),
     "r{} a{urn:p} @x{urn:p} @y{urn:q} c{urn:p} @z{urn:p} g{urn:p} d{}", true},
    {"replace the default declaration", "<r><a xmlns='urn:a'><b>t</b></a></r>",
     ReplaceAttr("/r/*", "xmlns", "xmlns", "urn:b"), "r{} a{urn:b} b{urn:b}", true},
    {"set an ordinary attribute", kTree, SetAttr("/*/*", "n", "v"),
     "r{} a{urn:p} @n{} @x{urn:p} @y{urn:q} c{urn:p} @z{urn:p} g{urn:p} d{}", false},
    {"remove an ordinary attribute", kTree, RemoveAttr("/*/*", "q:y"),
     "r{} a{urn:p} @x{urn:p} c{urn:p} @z{urn:p} g{urn:p} d{}", false},
    {"replace an attribute by another name", "<r a='1' b='2'/>", ReplaceAttr("/r", "a", "c", "3"), "r{} @b{} @c{}",
     false},
};

class NameCommandsTest : public DocumentFixture
{
};

} // namespace

// Each namespace edit, with undo and redo: the namespace of every node, the
// old element kept intact out of the tree, the leaves unchanged, the text well
// formed and namespace-correct, the views in step, and the element read back
// from the command.
TEST_F(NameCommandsTest, NamespaceEditsUndoAndRedo)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto doc = NewDocument(QString::fromUtf8(c.xml));
        // The mirror starts from the unedited tree and joins the views before the command runs, so
        // InStep() tests the updates that the command causes.
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&mirror);
        const QString beforeXml = Xml(doc);
        const QString before = Namespaces(doc->DomDocument());
        Made made = c.make(*doc);
        const DomElement original = made.element;
        const QString originalXml = original.xml();
        const QString leaves = Leaves(doc->DomDocument());
        // Holds the direct children as handles, to compare identity after undo and not just equal
        // text.
        QList<DomNode> descendants;
        for (DomNode n = original.firstChild(); n; n = n.nextSibling())
            descendants << n;

        ASSERT_TRUE(doc->ExecuteCommand(made.command));
        EXPECT_EQ(Namespaces(doc->DomDocument()), QString::fromUtf8(c.after));
        EXPECT_EQ(Leaves(doc->DomDocument()), leaves);
        nstest::ExpectSerialisedFaithfully(doc->DomDocument());
        EXPECT_TRUE(mirror.InStep()) << mirror.Rendered().toStdString();
        const DomElement inTree = made.elementInTree();
        ASSERT_FALSE(inTree.isNull());
        EXPECT_FALSE(inTree.parentNode().isNull());
        // The table must match both ways: an ordinary attribute must not cause a rebuild either.
        EXPECT_EQ(inTree != original, c.rebuilt);
        if (c.rebuilt) {
            EXPECT_TRUE(original.parentNode().isNull());
            // There are two ways to rebuild. A rename takes the children over into the new element
            // and leaves the old one empty; an attribute command leaves the old element whole, so
            // its text must be what it was before the run. The description tells them apart, as
            // Made does not carry the command's type.
            if (made.command->GetDescription() != "Set Node Name") {
                EXPECT_EQ(original.xml(), originalXml);
            } else {
                EXPECT_FALSE(original.hasChildNodes());
            }
        }
        const QString afterXml = Xml(doc);

        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Xml(doc), beforeXml); // attributes in their old order too
        EXPECT_EQ(Namespaces(doc->DomDocument()), before);
        EXPECT_TRUE(mirror.InStep()) << mirror.Rendered().toStdString();
        EXPECT_FALSE(original.parentNode().isNull());
        QList<DomNode> back;
        for (DomNode n = original.firstChild(); n; n = n.nextSibling())
            back << n;
        EXPECT_EQ(back, descendants); // the very same nodes
        if (c.rebuilt) {
            EXPECT_TRUE(inTree.parentNode().isNull());
        }

        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(Xml(doc), afterXml);
        // Redo must bring back the same new element and not build another, or handles taken after
        // the first run would point outside the tree.
        EXPECT_TRUE(made.elementInTree() == inTree);
        EXPECT_FALSE(inTree.parentNode().isNull());
        EXPECT_TRUE(mirror.InStep()) << mirror.Rendered().toStdString();
    }
}

// A DOM refusal at any step of a run leaves the tree as the run found it,
// also in undo and redo (a rename never strands the children out of the
// document), and the views stay in step.
TEST_F(NameCommandsTest, EveryFailingStepLeavesTheTreeAsItWas)
{
    using qrx::xml::DomFaultInjection;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int phase = 0; phase < 3; ++phase) { // execute, undo, redo
            // What the run gives when nothing fails.
            auto reference = NewDocument(QString::fromUtf8(c.xml));
            Made plain = c.make(*reference);
            ASSERT_TRUE(reference->ExecuteCommand(plain.command));
            if (phase == 1) {
                ASSERT_TRUE(reference->Undo());
            }
            // For redo the reference was executed and not undone, which is the state a redo must
            // reach again.
            const QString expected = Namespaces(reference->DomDocument());

            // k picks the step that fails. The break below ends the loop once a run finishes
            // before reaching step k: with seven steps that can fail, 1 to 7 fire and 8 ends it.
            for (int k = 1; k < 200; ++k) {
                auto doc = NewDocument(QString::fromUtf8(c.xml));
                MirrorView mirror(doc->DomDocument());
                doc->AddView(&mirror);
                Made made = c.make(*doc);
                // The steps that lead up to the phase run before the fault is armed, so k counts
                // within the tested phase alone.
                if (phase >= 1) {
                    ASSERT_TRUE(doc->ExecuteCommand(made.command));
                }
                if (phase == 2) {
                    ASSERT_TRUE(doc->Undo());
                }
                const QString before = Xml(doc);
                const QString leaves = Leaves(doc->DomDocument());
                auto run = [&] {
                    return phase == 0 ? doc->ExecuteCommand(made.command) : phase == 1 ? doc->Undo() : doc->Redo();
                };
                // The checks come after Disarm(), so that reading and serialising the tree cannot
                // meet the fault.
                DomFaultInjection::Arm(k);
                const bool ok = run();
                const bool fired = DomFaultInjection::Fired();
                DomFaultInjection::Disarm();
                EXPECT_TRUE(mirror.InStep()) << "phase " << phase << " step " << k;
                EXPECT_EQ(Leaves(doc->DomDocument()), leaves);
                if (!fired) {
                    EXPECT_TRUE(ok) << "phase " << phase;
                    break;
                }
                if (ok) {
                    // Another road reached the same result.
                    EXPECT_EQ(Namespaces(doc->DomDocument()), expected) << "phase " << phase << " step " << k;
                    continue;
                }
                // A refused run must restore the whole text, attribute order included. Repeating
                // the run then shows that a failed undo or redo did not lose its place in the
                // history.
                EXPECT_EQ(Xml(doc), before) << "phase " << phase << " step " << k;
                // The command can still do its work afterwards.
                EXPECT_TRUE(run()) << "phase " << phase << " step " << k;
                EXPECT_EQ(Namespaces(doc->DomDocument()), expected) << "phase " << phase << " step " << k;
            }
        }
    }
}

TEST_F(NameCommandsTest, NotificationsAndFlags)
{
    auto doc = NewDocument("<r xmlns:p='urn:p'><p:a k='1'/></r>");
    RecordingView log;
    doc->AddView(&log);

    auto remove = std::make_shared<CmdRemoveAttribute>();
    remove->ElementNode = Elem(*doc, "/*/*");
    const DomElement element = remove->ElementNode;
    remove->OldAttribute = element.getAttributeNode("k");
    ASSERT_TRUE(doc->ExecuteCommand(remove));
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Redo());
    EXPECT_TRUE(remove->RemovedInPlace());
    EXPECT_TRUE(remove->ElementNode == element);
    // Undoing the removal reaches the views as an attribute being set.
    EXPECT_EQ(log.log, (QStringList{"removed @k from p:a", "attribute @k on p:a", "removed @k from p:a"}));

    log.log.clear();
    auto set = std::make_shared<CmdSetAttribute>();
    set->ElementNode = element;
    // The root already binds p to this URI, yet adding the declaration still rebuilds the element.
    set->NewAttribute = NewAttr(*doc, "xmlns:p", "urn:p");
    ASSERT_TRUE(doc->ExecuteCommand(set));
    EXPECT_FALSE(set->SetInPlace());
    // The rebuild is told as a single replacement. The element is the only child of r, so both
    // neighbours are written as a dash.
    EXPECT_EQ(log.log, (QStringList{"replaced p:a by p:a in r between -,-"}));

    auto replace = std::make_shared<CmdReplaceAttribute>();
    // The commands are chained through ElementNode, because the element looked up at the start
    // left the tree with the rebuild. The attribute given to set is now on the new element, so it
    // can serve as OldAttribute.
    replace->ElementNode = set->ElementNode;
    replace->OldAttribute = set->NewAttribute;
    replace->NewAttribute = NewAttr(*doc, "xmlns:p", "urn:other");
    EXPECT_FALSE(replace->ReplacedInPlace());
    ASSERT_TRUE(doc->ExecuteCommand(replace));
    EXPECT_FALSE(replace->ReplacedInPlace());
    EXPECT_EQ(replace->ElementNode.namespaceURI(), "urn:other");

    auto rename = std::make_shared<CmdSetElementTypeName>();
    rename->ElementNode = replace->ElementNode;
    rename->XMLDOMNodeName = "b";
    ASSERT_TRUE(doc->ExecuteCommand(rename));
    ASSERT_TRUE(doc->Undo());
    // Undone: the new element is empty and out of the tree.
    EXPECT_TRUE(rename->NewElement().parentNode().isNull());
    EXPECT_FALSE(rename->NewElement().hasChildNodes());
    EXPECT_TRUE(rename->ElementNode == replace->ElementNode);

    EXPECT_EQ(remove->GetDescription(), "Remove Attribute");
    EXPECT_EQ(set->GetDescription(), "Set Attribute");
    EXPECT_EQ(replace->GetDescription(), "Replace Attribute");
    EXPECT_EQ(rename->GetDescription(), "Set Node Name");
    rename->SetThisIsStart(true);
    EXPECT_TRUE(rename->GetThisIsStart());
}

// An ordinary attribute is set in place, so ElementNode can be read after every step. The second
// undo checks that the old value can be restored again after a redo.
TEST_F(NameCommandsTest, SettingAnAttributeThatExistsGivesTheOldOneBackOnUndo)
{
    auto doc = NewDocument("<r a='old' b='2'/>");
    auto set = std::make_shared<CmdSetAttribute>();
    set->ElementNode = doc->DomDocument().documentElement();
    set->NewAttribute = NewAttr(*doc, "a", "new");
    ASSERT_TRUE(doc->ExecuteCommand(set));
    EXPECT_EQ(set->ElementNode.getAttribute("a"), "new");
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(set->ElementNode.getAttribute("a"), "old");
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(set->ElementNode.getAttribute("a"), "new");
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Xml(doc), "<r a=\"old\" b=\"2\"/>\r\n"); // in its old place
}

TEST_F(NameCommandsTest, RunWithoutADocumentChangesTheTreeAndTellsNobody)
{
    auto doc = NewDocument(kTree);
    RecordingView log;
    doc->AddView(&log);
    for (const Case& c : kCases) {
        // Cases on other documents are passed over, so that one untouched document can give the
        // text expected after undo. The comparison is by content, as one side is a QString.
        if (QString::fromUtf8(c.xml) != kTree)
            continue;
        SCOPED_TRACE(c.name);
        auto fresh = NewDocument(kTree);
        // The same log watches all these documents, so one look at the end covers the cases that
        // ran.
        fresh->AddView(&log);
        Made made = c.make(*fresh);
        ASSERT_TRUE(made.command->Execute());
        EXPECT_EQ(Namespaces(fresh->DomDocument()), QString::fromUtf8(c.after));
        ASSERT_TRUE(made.command->Undo());
        EXPECT_EQ(Xml(fresh), Xml(doc));
    }
    EXPECT_TRUE(log.log.isEmpty());
}

TEST_F(NameCommandsTest, RefusalsChangeNothing)
{
    auto doc = NewDocument("<r xmlns:p='urn:p'><p:a x='1' y='2'/><b xmlns:p='urn:x'/></r>");
    const QString before = Xml(doc);
    const Maker refused[] = {
        ReplaceAttr("/*/*[1]", "x", "y", "3"), // the new name is taken
        Rename("/*/*[1]", "1bad"),             // not a name
        [](Document& d) {                      // an attribute owned elsewhere
            auto cmd = std::make_shared<CmdSetAttribute>();
            cmd->ElementNode = Elem(d, "/*/*[1]");
            // This attribute belongs to the second child, so setting it on the first would share
            // one node between two elements.
            cmd->NewAttribute = Elem(d, "/*/*[2]").getAttributeNode("xmlns:p");
            return Made{cmd, [cmd] { return cmd->ElementNode; }, cmd->ElementNode};
        },
        [](Document& d) { // an attribute it does not have
            auto cmd = std::make_shared<CmdRemoveAttribute>();
            cmd->ElementNode = Elem(d, "/*/*[1]");
            cmd->OldAttribute = d.DomDocument().createAttribute("z");
            return Made{cmd, [cmd] { return cmd->ElementNode; }, cmd->ElementNode};
        },
    };
    // One document serves all the refusals, since each must leave it as the next expects to find
    // it.
    for (const Maker& make : refused) {
        Made made = make(*doc);
        EXPECT_FALSE(doc->ExecuteCommand(made.command)) << made.command->GetDescription().toStdString();
        EXPECT_EQ(Xml(doc), before);
    }
    // A refused command must not enter the undo list either.
    EXPECT_FALSE(doc->CanUndo());
}
