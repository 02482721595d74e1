#include "CommandMakers.h"

#include "platform/xml/DomFaultInjection.h"

using namespace doctest;

namespace {

struct Case
{
    const char* name;
    const char* xml;
    Maker make;
};

// Every command kind, the multi-step ones on runs of several nodes.
const Case kCases[] = {
    {"set value", "<r><!--a--></r>", SetValue("/r/comment()", "b")},
    {"replace by a node", "<r><a/><b/></r>", Replace("/r/a", "<c/>", false)},
    {"replace by a fragment", "<r><p/><a><k/></a><q/></r>", Replace("/r/a", "t<x/><!--c-->", true)},
    {"replace by an empty fragment", "<r><p/><a/><q/></r>", Replace("/r/a", "", true)},
    {"remove", "<r><a/><b/><c/></r>", Remove("/r/b", 0)},
    {"unwrap", "<r><e>t<!--c--><x><y/></x></e><z/></r>", Remove("/r/e", 1)},
    {"unwrap the root", "<!--p--><r><!--c--><x/>  </r><!--q-->", Remove("/r", 1)},
    {"remove following", "<r><a/><b/><c/><d/></r>", Remove("/r/b", 2)},
    {"remove preceding", "<r><a/><b/><c/><d/></r>", Remove("/r/c", 3)},
    {"insert a fragment", "<r><a/><b/></r>", Insert("/r", "/r/b", "t<x/><!--c--><y/>", true)},
    {"insert a node", "<r><a/><b/></r>", Insert("/r", "/r/a", "<x><y/></x>", false)},
    {"move a run", "<r><a/><b/><c/><e><x/></e></r>", Move("/r/a", "/r/e", "/r/e", "/r/e/x")},
    {"move everything after", "<r><a/><b/><c/><e/></r>", Move("/r/b", nullptr, "/r/a", nullptr)},
    {"move into the previous element", "<p>t1<b/>t2<i/>t3</p>", MoveTo("/p/i", 1)},
    {"move into the next element", "<p>t1<b/>t2<i/>t3</p>", MoveTo("/p/b", 9)},
};

enum class Phase { Execute, Undo, Redo };

// One document brought to the start of a phase, with its command and views.
struct Staged
{
    std::shared_ptr<Document> doc;
    std::shared_ptr<CommandInterface> cmd;
    std::unique_ptr<MirrorView> mirror;

    Staged(const Case& c, Phase phase)
    {
        doc = std::make_shared<Document>();
        DomDocument dom = doc->DomDocument();
        EXPECT_TRUE(dom.loadXML(QString::fromUtf8(c.xml)));
        mirror = std::make_unique<MirrorView>(dom);
        doc->AddView(mirror.get());
        cmd = c.make(*doc);
        if (phase != Phase::Execute) {
            EXPECT_TRUE(doc->ExecuteCommand(cmd));
        }
        if (phase == Phase::Redo) {
            EXPECT_TRUE(doc->Undo());
        }
    }

    QString Xml() const { return doc->DomDocument().xml(); }

    // Runs the phase; a DOM error that escapes counts as a failure.
    bool Run(Phase phase)
    {
        try {
            switch (phase) {
            case Phase::Execute:
                return doc->ExecuteCommand(cmd);
            case Phase::Undo:
                return doc->Undo();
            case Phase::Redo:
                return doc->Redo();
            }
        } catch (const DomError&) {
            // A refused command counts as not done; the test checks the document after it.
        }
        return false;
    }
};

class FailureInjectionTest : public DocumentFixture
{
protected:
    void TearDown() override
    {
        DomFaultInjection::Disarm();
        DocumentFixture::TearDown();
    }
};

// For every tree change k a command run makes, that change is refused (and,
// to defeat the toolkit's one retry, also the next one): the run either gets
// round it (a retried insertion) and ends in the state it should, or fails and leaves the document exactly as before,
// with the undo list where it was and the views in step. The command still works afterwards.
TEST_F(FailureInjectionTest, EveryStepOfEveryCommandCanFail)
{
    const struct
    {
        Phase phase;
        const char* name;
    } phases[] = {{Phase::Execute, "execute"}, {Phase::Undo, "undo"}, {Phase::Redo, "redo"}};
    for (const Case& c : kCases) {
        for (const auto& p : phases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << p.name);
            // The states before and after the phase, and its number of steps.
            Staged plain(c, p.phase);
            const QString before = plain.Xml();
            const qint32 depthBefore = plain.doc->UndoDepth();
            DomFaultInjection::Arm(0);
            ASSERT_TRUE(plain.Run(p.phase));
            const int steps = DomFaultInjection::Count();
            DomFaultInjection::Disarm();
            const QString after = plain.Xml();
            const qint32 depthAfter = plain.doc->UndoDepth();
            ASSERT_GT(steps, 0);

            for (int k = 1; k <= steps; ++k)
                for (int failures = 1; failures <= 2; ++failures) {
                    SCOPED_TRACE(::testing::Message()
                                 << "step " << k << " of " << steps << ", " << failures << " failure(s)");
                    Staged s(c, p.phase);
                    DomFaultInjection::Arm(k, failures);
                    const bool ok = s.Run(p.phase);
                    const bool fired = DomFaultInjection::Fired();
                    DomFaultInjection::Disarm();
                    EXPECT_TRUE(fired);
                    EXPECT_TRUE(s.mirror->InStep()) << s.mirror->Rendered().toStdString();
                    if (ok) {
                        EXPECT_EQ(s.Xml(), after);
                        EXPECT_EQ(s.doc->UndoDepth(), depthAfter);
                        continue;
                    }
                    EXPECT_EQ(s.Xml(), before);
                    EXPECT_EQ(s.doc->UndoDepth(), depthBefore);
                    // Nothing was spoilt: the same run now succeeds.
                    ASSERT_TRUE(s.Run(p.phase));
                    EXPECT_EQ(s.Xml(), after);
                    EXPECT_TRUE(s.mirror->InStep()) << s.mirror->Rendered().toStdString();
                }
        }
    }
}

// Faults mended in particular: an unwrap whose children cannot all go back
// loses no node, a move of several siblings that fails part-way is rolled
// back, and a fragment insert that fails part-way leaves the views in step.
TEST_F(FailureInjectionTest, PartWayFailuresAreRolledBack)
{
    {
        SCOPED_TRACE("unwrap of a root with two element children");
        auto doc = NewDocument("<r><x/><!--c--><y/></r>");
        auto cmd = Remove("/r", 1)(*doc);
        const QString before = Xml(doc);
        EXPECT_FALSE(doc->ExecuteCommand(cmd));
        EXPECT_EQ(Xml(doc), before);
    }
    {
        SCOPED_TRACE("move of three siblings, the third refused");
        auto doc = NewDocument("<r><a/><b/><c/><d/></r>");
        RecordingView log;
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&log);
        doc->AddView(&mirror);
        auto cmd = Move("/r/a", "/r/d", "/r/d", nullptr)(*doc);
        const QString before = Xml(doc);
        DomFaultInjection::Arm(3);
        EXPECT_FALSE(doc->ExecuteCommand(cmd));
        DomFaultInjection::Disarm();
        EXPECT_EQ(Xml(doc), before);
        EXPECT_TRUE(mirror.InStep());
        EXPECT_FALSE(doc->CanUndo());
        EXPECT_TRUE(doc->Unchanged());
        EXPECT_EQ(tools().LastErrorNumber(), hr::E_FAIL);
        // The views heard of the two moves and of their reversal.
        EXPECT_EQ(log.log, (QStringList{"removed a from r", "inserted a in d before -", "removed b from r",
                                        "inserted b in d before -", "removed b from d", "inserted b in r before c",
                                        "removed a from d", "inserted a in r before b"}));
    }
    {
        SCOPED_TRACE("fragment insert, the second child refused twice");
        auto doc = NewDocument("<r><a/></r>");
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&mirror);
        DomNode fragment = Fragment(*doc, "<x/><y/><z/>");
        auto cmd = std::make_shared<CmdInsertNode>();
        cmd->SetParentNode(At(doc, "/r"));
        cmd->SetNewNode(fragment);
        const QString before = Xml(doc);
        RecordingView log;
        doc->AddView(&log);
        DomFaultInjection::Arm(2, 2); // the toolkit retries once: fail both tries
        EXPECT_FALSE(doc->ExecuteCommand(cmd));
        DomFaultInjection::Disarm();
        EXPECT_EQ(Xml(doc), before);
        EXPECT_TRUE(mirror.InStep());
        EXPECT_EQ(Shape(fragment), "#frag(x y z)");
        EXPECT_EQ(log.log, (QStringList{"inserted x in r before -", "removed x from r"}));
    }
}

} // namespace
