/*
 * Tests the undoable command that runs an XHTML cleaning filter over a subtree or a whole
 * document. A fake filter, installed through a factory before each test, makes changes that are
 * easy to recognise; its static fields carry settings in and results out. The tests run the
 * command through a document, undo and redo it, and check the text, the identity of the nodes and
 * what the views were told. They also cover a filter that throws, an undo step that is refused,
 * calls out of order and a factory that is not set.
 */
#include "DocumentTestSupport.h"
#include "NamespaceTestSupport.h"

#include "document/CmdFilter.h"
#include "document/XhtmlFilter.h"

#include "platform/xml/DomElement.h"
#include "platform/xml/DomFaultInjection.h"

using namespace doctest;

namespace {

// Changes a subtree in every way a cleaning pass might: drops comments,
// rewrites text, sets and removes attributes, unwraps "font" elements. With a
// failing step it gives up half-way with a DOM error.
class FakeFilter : public XhtmlFilter
{
public:
    // Static because the factory makes the filter object out of the test's reach. They outlast a
    // test, so SetUp resets the count and the failure switch.
    static inline int runs = 0;
    static inline int lastLevel = 0;
    static inline bool failHalfWay = false;

    void FilterXhtml(const DomNode& node, qint32 level) override
    {
        ++runs;
        lastLevel = level;
        Clean(node);
    }

private:
    void Clean(DomNode node)
    {
        // In document mode the node passed in may not be an element, so the attribute changes are
        // made only where they apply.
        if (node.nodeType() == DomNodeType::Element) {
            DomElement e = node.toElement();
            e.setAttribute("filtered", "1");
            e.removeAttribute("style");
        }
        for (DomNode c = node.firstChild(); c;) {
            // Read before the child is touched: once removed, it no longer leads to its old
            // siblings.
            DomNode next = c.nextSibling();
            if (c.nodeType() == DomNodeType::Comment) {
                node.removeChild(c);
            } else if (c.nodeType() == DomNodeType::Text) {
                c.setNodeValue(c.nodeValue().toUpper());
                // Thrown after the text was rewritten, so the filter leaves a half-changed tree
                // behind for the command to deal with.
                if (failHalfWay)
                    throw DomError(0x80004005, "refused");
            } else if (c.nodeName() == "font") {
                // Moves the children up to the place of their parent, keeping their order. The
                // outer loop goes on from the sibling saved earlier, so the moved nodes are not
                // visited: in kPage "one" becomes "ONE", but "two" and the b element stay as they
                // are.
                for (DomNode g = c.firstChild(); g;) {
                    DomNode gn = g.nextSibling();
                    node.insertBefore(g, c);
                    g = gn;
                }
                node.removeChild(c);
            } else {
                Clean(c);
            }
            c = next;
        }
    }
};

class FilterCommandTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        FakeFilter::runs = 0;
        FakeFilter::failHalfWay = false;
        XhtmlFilter::SetFactory([] { return std::make_unique<FakeFilter>(); });
    }
    void TearDown() override
    {
        // The factory is global, so it is emptied here to keep the fake out of later tests.
        XhtmlFilter::SetFactory({});
        DocumentFixture::TearDown();
    }

    // Builds a command without running it. The level of 2 is what the fake filter is later
    // expected to have received.
    std::shared_ptr<CmdFilter> Filter(const DomNode& target, bool subtree, bool whole)
    {
        auto cmd = std::make_shared<CmdFilter>();
        cmd->SetTargetNode(target);
        cmd->SetLevel(2);
        cmd->SetSubtreeMode(subtree);
        cmd->SetCloneWhole(whole);
        return cmd;
    }
};

// Has a declaration, a doctype, a comment and a processing instruction around the root, so that
// filtering a whole document has more than the root element to put back.
const char* kPage = "<?xml version='1.0'?><!DOCTYPE html [<!ELEMENT html ANY>]><!--top-->"
                    "<html><body style='x'><p class='a'>one<!--c--><font>two<b>three</b></font></p>"
                    "<div>four</div></body></html><?after pi?>";

} // namespace

TEST_F(FilterCommandTest, UndoPutsBackExactlyWhatWasThere)
{
    const struct
    {
        const char* name;
        const char* target;
        bool subtree;
        bool whole;
    } cases[] = {
        {"subtree, copies of the children", "/html/body", true, false},
        {"subtree, one whole copy", "/html/body", true, true},
        {"document", "/html/body/p", false, false},
        {"the document element in a document", "/html", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFilter::runs = 0;
        auto doc = NewDocument(kPage);
        RecordingView log;
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&log);
        doc->AddView(&mirror);
        const QString before = Xml(doc);
        // These handles are taken before the command runs, so that undo can be checked for the
        // same nodes and not merely equal text.
        const DomNode target = At(doc, c.target);
        const DomNode div = At(doc, "/html/body/div");
        auto cmd = Filter(target, c.subtree, c.whole);

        ASSERT_TRUE(doc->ExecuteCommand(cmd));
        EXPECT_EQ(FakeFilter::lastLevel, 2);
        const QString after = Xml(doc);
        EXPECT_NE(after, before);
        EXPECT_FALSE(after.contains("<font>"));
        // The views get one notice to redraw everything, not one for each change the filter made.
        EXPECT_EQ(log.log, QStringList{"whole"});
        EXPECT_TRUE(mirror.InStep());

        log.log.clear();
        const DomNode filteredDiv = At(doc, "/html/body/div");
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Xml(doc), before);
        EXPECT_EQ(log.log, QStringList{"whole"});
        EXPECT_TRUE(mirror.InStep());
        // The very nodes that were there, so that earlier commands find them.
        EXPECT_TRUE(At(doc, c.target) == target);
        EXPECT_TRUE(At(doc, "/html/body/div") == div);

        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(Xml(doc), after);
        EXPECT_TRUE(At(doc, "/html/body/div") == filteredDiv); // and later ones theirs
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Xml(doc), before);
        // Still one run after execute, undo, redo and undo: redo puts the filtered nodes back and
        // does not filter again.
        EXPECT_EQ(FakeFilter::runs, 1);
    }
}

TEST_F(FilterCommandTest, AFilterThatFailsHalfWayLeavesTheTreeAlone)
{
    auto doc = NewDocument(kPage);
    const QString before = Xml(doc);
    // The first text reached is "one" in the paragraph; by then body and p have already had their
    // attributes changed.
    FakeFilter::failHalfWay = true;
    auto cmd = Filter(At(doc, "/html/body"), true, false);
    EXPECT_FALSE(doc->ExecuteCommand(cmd));
    EXPECT_EQ(Xml(doc), before);
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(tools().LastSucceeded());
}

TEST_F(FilterCommandTest, AFailingStepOfUndoLeavesTheFilteredTree)
{
    using qrx::xml::DomFaultInjection;
    for (bool subtree : {true, false}) {
        // Each round refuses a later change of the undo. When k exceeds the number of changes
        // nothing fires, the undo goes through and the loop ends; 100 is only an upper bound.
        for (int k = 1; k < 100; ++k) {
            auto doc = NewDocument(kPage);
            MirrorView mirror(doc->DomDocument());
            doc->AddView(&mirror);
            const QString original = Xml(doc);
            ASSERT_TRUE(doc->ExecuteCommand(Filter(At(doc, "/html/body"), subtree, false)));
            const QString filtered = Xml(doc);
            // Armed after the command has run, so that only the changes made by the undo are
            // counted.
            DomFaultInjection::Arm(k);
            const bool ok = doc->Undo();
            const bool fired = DomFaultInjection::Fired();
            DomFaultInjection::Disarm();
            EXPECT_TRUE(mirror.InStep());
            if (!fired) {
                EXPECT_TRUE(ok);
                EXPECT_EQ(Xml(doc), original);
                break;
            }
            EXPECT_FALSE(ok) << k;
            EXPECT_EQ(Xml(doc), filtered) << k;
            // The refused undo stays available, and a second try with nothing armed completes it.
            EXPECT_TRUE(doc->Undo());
            EXPECT_EQ(Xml(doc), original) << k;
        }
    }
}

TEST_F(FilterCommandTest, RefusalsAndTheStandIn)
{
    auto doc = NewDocument(kPage);
    const QString before = Xml(doc);
    auto cmd = Filter(At(doc, "/html/body"), true, false);
    // Called on the command directly, without the document, to show that Execute and Undo must
    // alternate, beginning with Execute.
    EXPECT_FALSE(cmd->Undo()); // has not run
    EXPECT_TRUE(cmd->Execute());
    EXPECT_FALSE(cmd->Execute()); // ran already
    EXPECT_TRUE(cmd->Undo());
    EXPECT_FALSE(cmd->Undo());
    EXPECT_EQ(Xml(doc), before);
    EXPECT_FALSE(CmdFilter().Execute()); // no target
    EXPECT_EQ(cmd->GetDescription(), "Filter Nodes");

    // Until the web browser layer installs its filter, the subtree stays as it is.
    XhtmlFilter::SetFactory({});
    // With no factory set the command still succeeds and takes its place in the undo list.
    auto standIn = Filter(At(doc, "/html/body"), true, false);
    EXPECT_TRUE(doc->ExecuteCommand(standIn));
    EXPECT_EQ(Xml(doc), before);
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(Xml(doc), before);
}
