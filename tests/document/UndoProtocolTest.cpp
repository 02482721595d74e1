#include "DocumentTestSupport.h"

#include "document/CmdSetNodeValue.h"

using namespace doctest;

namespace {

// A command whose outcome the test decides; it throws a DOM error when asked,
// the way an unguarded DOM call inside a command would.
class ScriptedCommand : public CommandInterface
{
public:
    bool executeResult = true;
    bool undoResult = true;
    bool throwOnExecute = false;
    bool throwOnUndo = false;
    Document* listener = nullptr;
    int executes = 0;
    int undos = 0;

    bool Execute() override
    {
        ++executes;
        if (throwOnExecute)
            throw DomError(hr::E_FAIL, QStringLiteral("refused"));
        return executeResult;
    }
    bool Undo() override
    {
        ++undos;
        if (throwOnUndo)
            throw DomError(hr::E_FAIL, QStringLiteral("refused"));
        return undoResult;
    }
    void SetEventListener(Document* d) override { listener = d; }
};

class UndoProtocolTest : public DocumentFixture
{
protected:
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
    auto a = SetComment(doc, "A"), b = SetComment(doc, "B"), c = SetComment(doc, "C");
    ASSERT_TRUE(doc->ExecuteCommand(a));
    ASSERT_TRUE(doc->ExecuteCommand(b));
    ASSERT_TRUE(doc->ExecuteCommand(c));
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->UndoDepth(), 1);
    EXPECT_EQ(At(doc, "/r/comment()").nodeValue(), "A");
    EXPECT_TRUE(doc->CanRedo());

    auto d = SetComment(doc, "D");
    ASSERT_TRUE(doc->ExecuteCommand(d));
    ASSERT_EQ(doc->UndoList().size(), 2u);
    EXPECT_EQ(doc->UndoList()[0], a);
    EXPECT_EQ(doc->UndoList()[1], d);
    EXPECT_EQ(doc->UndoDepth(), 2);

    EXPECT_FALSE(doc->Redo());
    EXPECT_EQ(manager().StatusMessage(), "Can't Redo");
    EXPECT_FALSE(manager().StatusOk());
    EXPECT_EQ(doc->UndoDepth(), 2);

    // Undo all the way back, then redo all the way forward.
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(At(doc, "/r/comment()").nodeValue(), "0");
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
    EXPECT_TRUE(doc->Unchanged());
    EXPECT_EQ(Xml(doc), before);
    EXPECT_EQ(doc->UndoDepth(), 0);
}

TEST_F(UndoProtocolTest, FailedExecuteKeepsRedoEntriesAndRefreshesTheWindow)
{
    auto doc = NewDocument("<r><!--0--></r>");
    ASSERT_TRUE(doc->ExecuteCommand(SetComment(doc, "A")));
    ASSERT_TRUE(doc->Undo());
    doc->ClearUndo();
    ASSERT_TRUE(doc->ExecuteCommand(SetComment(doc, "B")));
    ASSERT_TRUE(doc->Undo());
    const int refreshes = window.undoRedoRefreshes;

    auto failing = std::make_shared<ScriptedCommand>();
    failing->executeResult = false;
    EXPECT_FALSE(doc->ExecuteCommand(failing));
    EXPECT_EQ(failing->listener, doc.get());
    EXPECT_EQ(window.undoRedoRefreshes, refreshes + 1);
    EXPECT_TRUE(doc->CanRedo());
    EXPECT_EQ(doc->UndoList().size(), 1u);
}

TEST_F(UndoProtocolTest, FailedRedoKeepsTheDepthButMarksTheDocumentChanged)
{
    auto doc = NewDocument("<r/>");
    auto cmd = std::make_shared<ScriptedCommand>();
    ASSERT_TRUE(doc->ExecuteCommand(cmd));
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->WriteFile(qrx::test::TempRoot() + "/saved.xml"));
    ASSERT_TRUE(doc->Unchanged());

    cmd->executeResult = false;
    EXPECT_FALSE(doc->Redo());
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
        std::function<void()> call;
    };
    auto throwing = std::make_shared<ScriptedCommand>();
    throwing->throwOnExecute = true;
    const std::vector<Case> cases = {
        {"execute", [&] { doc->ExecuteCommand(throwing); }},
        {"undo", [&] { kept->throwOnUndo = true; doc->Undo(); }},
        {"redo", [&] { redoable->throwOnExecute = true; doc->Redo(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int refreshes = window.undoRedoRefreshes;
        EXPECT_THROW(c.call(), DomError);
        EXPECT_EQ(doc->UndoList().size(), 2u);
        EXPECT_EQ(doc->UndoDepth(), 1);
        EXPECT_TRUE(doc->Unchanged());
        EXPECT_TRUE(doc->SavedToFile());
        EXPECT_GE(window.undoRedoRefreshes, refreshes);
    }
}

} // namespace
