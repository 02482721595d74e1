#include "CommandMakers.h"
#include "RandomCommands.h"

using namespace doctest;
using namespace randomcommands;

namespace {

// Long random sequences of commands on generated documents: undoing them
// all gives back the first text, redoing them all the last, and a view that
// renders only from the updates it gets stays in step throughout.
TEST_F(DocumentFixture, RandomSequencesUndoAndRedoWhole)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Generator g(seed);
        auto doc = NewDocument(g.Document());
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&mirror);
        const QString first = Xml(doc);
        std::vector<QString> states{first};
        int executed = 0;
        for (int i = 0; i < 150; ++i) {
            auto cmd = RandomCommand(g, *doc);
            bool ok = false;
            try {
                ok = doc->ExecuteCommand(cmd);
            } catch (const DomError&) {
                // The command routine catches what a command leaves unguarded.
            }
            if (!ok) {
                ASSERT_EQ(Xml(doc), states.back()) << "failed command " << i;
                ASSERT_TRUE(mirror.InStep());
                continue;
            }
            ++executed;
            states.push_back(Xml(doc));
            ASSERT_TRUE(mirror.InStep()) << "after command " << i << " " << cmd->GetDescription().toStdString();
            // Now and then undo a few and go on from there, dropping the redo entries.
            if (g.Below(10) == 0) {
                const int back = 1 + g.Below(3);
                for (int u = 0; u < back && doc->CanUndo(); ++u) {
                    ASSERT_TRUE(doc->Undo());
                    states.pop_back();
                    ASSERT_EQ(Xml(doc), states.back());
                }
            }
        }
        EXPECT_GT(executed, 60);
        const QString last = Xml(doc);
        ASSERT_EQ(doc->UndoDepth() + 1, qint32(states.size()));
        for (int i = int(states.size()) - 1; i > 0; --i) {
            ASSERT_TRUE(doc->Undo()) << i;
            ASSERT_EQ(Xml(doc), states[size_t(i - 1)]) << "undo down to " << i - 1;
        }
        EXPECT_EQ(Xml(doc), first);
        EXPECT_TRUE(mirror.InStep());
        for (size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(doc->Redo()) << i;
            ASSERT_EQ(Xml(doc), states[i])
                << "redo up to " << i << " " << doc->UndoList()[i - 1]->GetDescription().toStdString();
        }
        EXPECT_EQ(Xml(doc), last);
        EXPECT_TRUE(mirror.InStep());
    }
}

} // namespace
