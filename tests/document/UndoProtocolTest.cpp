/*
 * Exercises a document's command history: commands go in through ExecuteCommand, then Undo and
 * Redo step back and forth over the list. After each step the tests compare the list, its depth,
 * the status message, the window's refresh count and the flags that say whether the document is
 * unchanged and saved. Real value-setting commands serve where the content of the tree matters,
 * and ScriptedCommand where the outcome has to be forced. The last two tests put scripted commands
 * into a compound and read the order of their calls from one shared log.
 */
#include "DocumentTestSupport.h"

#include "document/CmdCompound.h"
#include "document/CmdSetNodeValue.h"

using namespace doctest;

namespace {

// A command whose outcome the test decides; it throws a DOM error when asked,
// the way an unguarded DOM call inside a command would.
class ScriptedCommand : public CommandInterface
{
public:
    // The four outcome fields are read at call time, so a test can record a command that succeeds
    // and flip a field afterwards to make its later undo or redo fail.
    bool executeResult = true;
    bool undoResult = true;
    bool throwOnExecute = false;
    bool throwOnUndo = false;
    // Starts as null, so a test can tell a command that was given a document from one that never
    // was.
    Document* listener = nullptr;
    int executes = 0;
    int undos = 0;
    // Where the calls are written down, when given.
    QStringList* log = nullptr;
    QString name;

    bool Execute() override
    {
        ++executes;
        // Logging comes before the throw, so a command that throws still leaves its "do" entry
        // behind.
        if (log)
            *log << QStringLiteral("do ") + name;
        if (throwOnExecute)
            throw DomError(hr::E_FAIL, QStringLiteral("refused"));
        return executeResult;
    }
    bool Undo() override
    {
        ++undos;
        if (log)
            *log << QStringLiteral("undo ") + name;
        if (throwOnUndo)
            throw DomError(hr::E_FAIL, QStringLiteral("refused"));
        return undoResult;
    }
    void SetEventListener(Document* d) override { listener = d; }
};

class UndoProtocolTest : public DocumentFixture
{
protected:
    // Builds the command without running it. The comment node is looked up now, so it must already
    // be in the tree, and commands built one after another for the same document address the same
    // node.
    std::shared_ptr<CmdSetNodeValue> SetComment(const std::shared_ptr<Document>& doc, const QString& value)
    {
        auto cmd = std::make_shared<CmdSetNodeValue>();
        cmd->XmlNode = At(doc, "/r/comment()");
        cmd->XmlNodeValue = value;
        return cmd;
    }
};

TEST_F(UndoProtocolTest, NewCommandAfterUndosDiscardsTheRedoEntries)
{
    auto doc = NewDocument("<r><!--0--></r>");
    // All three are built before the first one runs, so the test relies on the comment node
    // staying in place while only its value changes.
    auto a = SetComment(doc, "A"), b = SetComment(doc, "B"), c = SetComment(doc, "C");
    ASSERT_TRUE(doc->ExecuteCommand(a));
    ASSERT_TRUE(doc->ExecuteCommand(b));
    ASSERT_TRUE(doc->ExecuteCommand(c));
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    // Three commands done and two undone leave a depth of 1. The depth counts the commands in
    // effect, while the undone ones wait for a redo.
    EXPECT_EQ(doc->UndoDepth(), 1);
    EXPECT_EQ(At(doc, "/r/comment()").nodeValue(), "A");
    EXPECT_TRUE(doc->CanRedo());

    auto d = SetComment(doc, "D");
    ASSERT_TRUE(doc->ExecuteCommand(d));
    // B and C lay beyond the depth of 1 when D ran, so D takes their place: the list goes from a,
    // b, c to a, d and the depth from 1 to 2.
    ASSERT_EQ(doc->UndoList().size(), 2u);
    EXPECT_EQ(doc->UndoList()[0], a);
    EXPECT_EQ(doc->UndoList()[1], d);
    EXPECT_EQ(doc->UndoDepth(), 2);

    // The depth now equals the size of the list, so there is nothing to redo. The refusal shows
    // only in the return value and the status; the depth stays at 2.
    EXPECT_FALSE(doc->Redo());
    EXPECT_EQ(manager().StatusMessage(), "Can't Redo");
    EXPECT_FALSE(manager().StatusOk());
    EXPECT_EQ(doc->UndoDepth(), 2);

    // Undo all the way back, then redo all the way forward.
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    // Each undo has to restore the value its command found: undoing D brings back "A", and undoing
    // A brings back "0".
    EXPECT_EQ(At(doc, "/r/comment()").nodeValue(), "0");
    // The refused redo above left a failed status, which a later successful undo must replace.
    EXPECT_TRUE(manager().StatusOk());
    ASSERT_TRUE(doc->Redo());
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(At(doc, "/r/comment()").nodeValue(), "D");
}

TEST_F(UndoProtocolTest, NothingToUndoOrRedo)
{
    auto doc = NewDocument("<r><!--0--></r>");
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(doc->CanRedo());
    const QString before = Xml(doc);
    EXPECT_FALSE(doc->Undo());
    EXPECT_EQ(manager().StatusMessage(), "Can't Undo");
    EXPECT_FALSE(manager().StatusOk());
    // A refused undo is no change, so the new document keeps its unchanged flag as well as its
    // text.
    EXPECT_TRUE(doc->Unchanged());
    EXPECT_EQ(Xml(doc), before);
    EXPECT_EQ(doc->UndoDepth(), 0);
}

TEST_F(UndoProtocolTest, FailedExecuteKeepsRedoEntriesAndRefreshesTheWindow)
{
    auto doc = NewDocument("<r><!--0--></r>");
    ASSERT_TRUE(doc->ExecuteCommand(SetComment(doc, "A")));
    ASSERT_TRUE(doc->Undo());
    // Drops A's entry, so the list later holds only B, undone and ready for redo. That is the
    // single entry counted at the end.
    doc->ClearUndo();
    ASSERT_TRUE(doc->ExecuteCommand(SetComment(doc, "B")));
    ASSERT_TRUE(doc->Undo());
    // Earlier calls may have refreshed the window too, so only the difference from here on is
    // compared.
    const int refreshes = window.undoRedoRefreshes;

    auto failing = std::make_shared<ScriptedCommand>();
    failing->executeResult = false;
    EXPECT_FALSE(doc->ExecuteCommand(failing));
    // The command is given its document even though it then fails.
    EXPECT_EQ(failing->listener, doc.get());
    EXPECT_EQ(window.undoRedoRefreshes, refreshes + 1);
    // Redo entries are discarded only for a command that succeeds, so B can still be redone after
    // the failure.
    EXPECT_TRUE(doc->CanRedo());
    EXPECT_EQ(doc->UndoList().size(), 1u);
}

TEST_F(UndoProtocolTest, FailedRedoKeepsTheDepthButMarksTheDocumentChanged)
{
    auto doc = NewDocument("<r/>");
    auto cmd = std::make_shared<ScriptedCommand>();
    ASSERT_TRUE(doc->ExecuteCommand(cmd));
    ASSERT_TRUE(doc->Undo());
    // Saving at depth 0 sets the unchanged flag, so that its loss further down can come only from
    // the failed redo.
    ASSERT_TRUE(doc->WriteFile(qrx::test::TempRoot() + "/saved.xml"));
    ASSERT_TRUE(doc->Unchanged());

    cmd->executeResult = false;
    EXPECT_FALSE(doc->Redo());
    // The depth does not advance, yet both flags are lost. A failed undo, tested next, keeps them.
    EXPECT_EQ(doc->UndoDepth(), 0);
    EXPECT_FALSE(doc->Unchanged());
    EXPECT_FALSE(doc->SavedToFile());
    EXPECT_FALSE(manager().StatusOk());
    // The command keeps the document it was recorded with.
    EXPECT_EQ(cmd->listener, doc.get());
}

TEST_F(UndoProtocolTest, FailedUndoLeavesDepthAndFlags)
{
    auto doc = NewDocument("<r/>");
    auto cmd = std::make_shared<ScriptedCommand>();
    ASSERT_TRUE(doc->ExecuteCommand(cmd));
    ASSERT_TRUE(doc->WriteFile(qrx::test::TempRoot() + "/saved.xml"));
    cmd->undoResult = false;
    EXPECT_FALSE(doc->Undo());
    // The command still counts as done, and the document still counts as equal to its saved file.
    EXPECT_EQ(doc->UndoDepth(), 1);
    EXPECT_TRUE(doc->Unchanged());
    EXPECT_TRUE(doc->SavedToFile());
    EXPECT_FALSE(manager().StatusOk());
}

TEST_F(UndoProtocolTest, ExecuteThenUndoLeavesTheDocumentChanged)
{
    auto doc = NewDocument("<r><!--0--></r>");
    ASSERT_TRUE(doc->ExecuteCommand(SetComment(doc, "A")));
    ASSERT_TRUE(doc->Undo());
    // An undo is a change of its own. The comment is back at "0", but the flags do not return to
    // what they were before the command.
    EXPECT_FALSE(doc->Unchanged());
    EXPECT_FALSE(doc->SavedToFile());
}

TEST_F(UndoProtocolTest, ClearUndoTakesEffectOnTheWindowOnlyWhenItRefreshes)
{
    auto doc = NewDocument("<r><!--0--></r>");
    ASSERT_TRUE(doc->ExecuteCommand(SetComment(doc, "A")));
    ASSERT_TRUE(doc->ExecuteCommand(SetComment(doc, "B")));
    ASSERT_TRUE(doc->Undo());
    const int refreshes = window.undoRedoRefreshes;
    doc->ClearUndo();
    // Before the clear A was done and B undone, so undo and redo were both possible; the clear
    // takes away both.
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(doc->CanRedo());
    EXPECT_EQ(window.undoRedoRefreshes, refreshes);
    // The tree keeps what was done.
    EXPECT_EQ(At(doc, "/r/comment()").nodeValue(), "A");
}

// A DOM error that a command does not guard reaches the caller, with the undo
// list, its depth and the flags as they were before the call.
TEST_F(UndoProtocolTest, EscapingDomErrorsLeaveTheUndoStateAlone)
{
    // The list becomes kept, redoable with a depth of 1, so Undo reaches the first and Redo the
    // second. The three cases share this one document, which works only because a throw leaves
    // that state as it was.
    auto doc = NewDocument("<r/>");
    auto kept = std::make_shared<ScriptedCommand>();
    ASSERT_TRUE(doc->ExecuteCommand(kept));
    auto redoable = std::make_shared<ScriptedCommand>();
    ASSERT_TRUE(doc->ExecuteCommand(redoable));
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->WriteFile(qrx::test::TempRoot() + "/saved.xml"));

    struct Case
    {
        const char* what;
        // The undo and redo cases arm their throw inside the call, so the setup above runs with
        // commands that still succeed.
        std::function<void()> call;
    };
    auto throwing = std::make_shared<ScriptedCommand>();
    throwing->throwOnExecute = true;
    const std::vector<Case> cases = {
        {"execute", [&] { doc->ExecuteCommand(throwing); }},
        {"undo",
         [&] {
             kept->throwOnUndo = true;
             doc->Undo();
         }},
        {"redo",
         [&] {
             redoable->throwOnExecute = true;
             doc->Redo();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int refreshes = window.undoRedoRefreshes;
        EXPECT_THROW(c.call(), DomError);
        EXPECT_EQ(doc->UndoList().size(), 2u);
        EXPECT_EQ(doc->UndoDepth(), 1);
        EXPECT_TRUE(doc->Unchanged());
        EXPECT_TRUE(doc->SavedToFile());
        // Whether a throwing call refreshes the window is left open: both no refresh and one more
        // are accepted.
        EXPECT_GE(window.undoRedoRefreshes, refreshes);
    }
}

} // namespace

// A compound command is one undo step; when one of its commands fails or
// throws, the ones done before it are taken back.
TEST_F(UndoProtocolTest, ACompoundCommandIsOneStepAndAllOrNothing)
{
    const struct
    {
        const char* name;
        int failing; // index of the command that fails, -1 none
        // Chooses how the command at the failing index fails: by a throw, or by returning false.
        bool throws;
        bool executed;
        // In "do a,make b,do b,undo a" the failed b is not undone itself, c never runs, and only a
        // is taken back. When a refuses, nothing was done yet, so nothing is undone and b is never
        // made.
        const char* log;
    } cases[] = {
        {"all done", -1, false, true, "do a,make b,do b,do c"},
        {"the second refuses", 1, false, false, "do a,make b,do b,undo a"},
        {"the second throws", 1, true, false, "do a,make b,do b,undo a"},
        {"the first refuses", 0, false, false, "do a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = NewDocument("<r/>");
        QStringList log;
        auto compound = std::make_shared<CmdCompound>(QStringLiteral("Sort Nodes"));
        std::vector<std::shared_ptr<ScriptedCommand>> parts;
        for (const char* name : {"a", "b", "c"}) {
            auto part = std::make_shared<ScriptedCommand>();
            part->log = &log;
            part->name = QLatin1String(name);
            // The size before push_back is the index of the part being built, so these lines must
            // come before it. With failing at 1, a and c succeed and b does not; with -1 no index
            // matches and all succeed.
            part->executeResult = int(parts.size()) != c.failing;
            part->throwOnExecute = c.throws && int(parts.size()) == c.failing;
            parts.push_back(part);
            // The second is made only when its turn comes.
            if (part->name == QLatin1String("b")) {
                // The factory returns the very object kept in parts, so the test can still check
                // its listener and change its outcome later.
                compound->AddLater([part, &log] {
                    log << QStringLiteral("make b");
                    return part;
                });
            } else {
                compound->Add(part);
            }
        }
        if (c.throws)
            EXPECT_THROW(doc->ExecuteCommand(compound), DomError);
        else
            EXPECT_EQ(doc->ExecuteCommand(compound), c.executed);
        EXPECT_EQ(log.join(u','), QLatin1String(c.log));
        EXPECT_EQ(doc->UndoDepth(), c.executed ? 1 : 0);
        // Parts added directly get the document even if they never run: when a refuses, c has it
        // all the same. The deferred b has it only once it was made, and otherwise keeps null.
        for (const auto& part : parts)
            EXPECT_EQ(part->listener,
                      part->name != QLatin1String("b") || log.contains(QStringLiteral("make b")) ? doc.get() : nullptr)
                << part->name.toStdString();
        if (!c.executed)
            continue;
        log.clear();
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(log.join(u','), QStringLiteral("undo c,undo b,undo a"));
        // An undo that fails half way redoes what it had undone.
        // A redo runs the command made the first time again.
        log.clear();
        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(log.join(u','), QStringLiteral("do a,do b,do c"));
        // The undo runs from the end: c is undone, b refuses, and c is done again. The compound
        // therefore counts as done in full and the depth stays at 1.
        parts[1]->undoResult = false;
        log.clear();
        EXPECT_FALSE(doc->Undo());
        EXPECT_EQ(log.join(u','), QStringLiteral("undo c,undo b,do c"));
        EXPECT_EQ(doc->UndoDepth(), 1);
    }
    // A compound without commands reports failure.
    EXPECT_FALSE(CmdCompound(QStringLiteral("empty")).Execute());
}

// Many small changes: the commands tell the views nothing, and the views are
// drawn again once after the run and after its undo.
TEST_F(UndoProtocolTest, ACompoundCanRedrawTheViewsOnce)
{
    auto doc = NewDocument("<r/>");
    RecordingView view;
    doc->AddView(&view);
    auto compound = std::make_shared<CmdCompound>(QStringLiteral("Sort Nodes"));
    // With this set the parts get no document to notify; by default each part is given one, as the
    // test above checks.
    compound->SetRedrawViewsOnce(true);
    auto now = std::make_shared<ScriptedCommand>();
    auto later = std::make_shared<ScriptedCommand>();
    compound->Add(now);
    compound->AddLater([later] { return later; });
    ASSERT_TRUE(doc->ExecuteCommand(compound));
    EXPECT_EQ(now->listener, nullptr);
    EXPECT_EQ(later->listener, nullptr);
    EXPECT_EQ(view.log, QStringList{QStringLiteral("whole")});
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(view.log, QStringList({QStringLiteral("whole"), QStringLiteral("whole")}));
    // A run that fails redraws nothing: the tree is as it was.
    later->undoResult = false;
    ASSERT_TRUE(doc->Redo());
    EXPECT_FALSE(doc->Undo());
    // The first run, its undo and the redo account for the three entries; the failed undo adds
    // none.
    EXPECT_EQ(view.log.size(), 3);
    // The document was given a plain pointer to a local view, which is destroyed before doc
    // because it is declared after it.
    doc->RemoveView(&view);
}
