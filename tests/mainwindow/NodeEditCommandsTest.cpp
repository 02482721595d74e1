// The Edit menu's node commands, Cut and Paste on the toolbar, and what the
// views ask of the main window: palette items, the XHTML copy wizard and
// script procedures.
#include "MainWindowFixture.h"

#include "browser/frmXhtmlSourceCopy.h"
#include "core/HelperLibrary.h"
#include "platform/script/ScriptHost.h"
#include "tools/ManagerTools.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Calls Start after the base set-up for each test, so the test bodies can open views and trigger
// menu items straight away.
class NodeEditCommands : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Start();
    }

    // Trimming removes white space around the serialized document, so a trailing line break does
    // not upset the comparisons.
    static QString Text(frmView* view) { return view->Document()->DomDocument().xml().trimmed(); }
    // Goes through the action as a click would. A disabled action ignores trigger, and the checks
    // that follow then fail.
    void Trigger(const char* item) { Item(QLatin1String(item))->trigger(); }
};

// The node d has two siblings on either side, and c, e, a and f each hold a child. First and last,
// or previous and next, therefore give different text, and a command that picks the wrong place is
// noticed.
const char* const kTree = "<r><a><k/></a><b><x/><c><i/></c><d><h/></d><e><j/></e><y/></b><f><g/></f></r>";

// Each item of the Delete, Copy Node and Move Node submenus on /r/b/d.
TEST_F(NodeEditCommands, EveryMenuItemRunsItsCommand)
{
    frmView* view = OpenView(QString::fromUtf8(kTree));
    // Each result starts from kTree, not from the row before. DeleteOnly leaves the child h in the
    // place of d; DeleteLast removes d with e and y after it, and DeleteFirst removes d with x and
    // c before it. MoveParentPL makes d the last child of a, the sibling before its parent b, and
    // MoveParentNF makes it the first child of f, the sibling after b.
    const struct
    {
        const char* item;
        const char* after;
    } rows[] = {
        {"mnuEditDeleteAll", "<r><a><k/></a><b><x/><c><i/></c><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditDeleteOnly", "<r><a><k/></a><b><x/><c><i/></c><h/><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditDeleteLast", "<r><a><k/></a><b><x/><c><i/></c></b><f><g/></f></r>"},
        {"mnuEditDeleteFirst", "<r><a><k/></a><b><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeCopyNext",
         "<r><a><k/></a><b><x/><c><i/></c><d><h/></d><d><h/></d><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeCopyFirst",
         "<r><a><k/></a><b><d><h/></d><x/><c><i/></c><d><h/></d><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeCopyLast",
         "<r><a><k/></a><b><x/><c><i/></c><d><h/></d><e><j/></e><y/><d><h/></d></b><f><g/></f></r>"},
        {"mnuEditNodeMovePreviousLast",
         "<r><a><k/></a><b><x/><c><i/><d><h/></d></c><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMovePreviousFirst",
         "<r><a><k/></a><b><x/><c><d><h/></d><i/></c><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMovePrevious", "<r><a><k/></a><b><x/><d><h/></d><c><i/></c><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMoveNext", "<r><a><k/></a><b><x/><c><i/></c><e><j/></e><d><h/></d><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMoveFirst", "<r><a><k/></a><b><d><h/></d><x/><c><i/></c><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMoveLast", "<r><a><k/></a><b><x/><c><i/></c><e><j/></e><y/><d><h/></d></b><f><g/></f></r>"},
        {"mnuEditNodeMoveParentPrevious",
         "<r><a><k/></a><d><h/></d><b><x/><c><i/></c><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMoveParentNext", "<r><a><k/></a><b><x/><c><i/></c><e><j/></e><y/></b><d><h/></d><f><g/></f></r>"},
        {"mnuEditNodeMoveNextLast", "<r><a><k/></a><b><x/><c><i/></c><e><j/><d><h/></d></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMoveNextFirst", "<r><a><k/></a><b><x/><c><i/></c><e><d><h/></d><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMoveParentPL", "<r><a><k/><d><h/></d></a><b><x/><c><i/></c><e><j/></e><y/></b><f><g/></f></r>"},
        {"mnuEditNodeMoveParentNF", "<r><a><k/></a><b><x/><c><i/></c><e><j/></e><y/></b><f><d><h/></d><g/></f></r>"},
    };
    for (const auto& r : rows) {
        // The command and the undo of the row before have both changed the tree, so d is selected
        // afresh.
        ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/b/d"))) << r.item;
        // A marker text: finding the status empty afterwards proves that the command cleared it,
        // not that it was empty all along.
        window->SetStatusText(QStringLiteral("before"));
        Trigger(r.item);
        EXPECT_EQ(Text(view), QString::fromUtf8(r.after)) << r.item;
        EXPECT_EQ(StatusText(), QString()) << r.item;
        // One Undo has to bring back the whole tree, so a command that removes several nodes, such
        // as DeleteLast, must still be a single undo step. The assertions stop the loop because
        // the next row relies on an unchanged kTree.
        ASSERT_TRUE(window->Undo()) << r.item;
        ASSERT_EQ(Text(view), QString::fromUtf8(kTree)) << r.item;
    }
}

// Each item of the insert submenus opens its form at its place; the
// commit inserts the typed node there.
TEST_F(NodeEditCommands, InsertItemsOpenTheirForms)
{
    frmView* view = OpenView(QStringLiteral("<r><b/></r>"));
    // Names ending in AppendCh put the node inside b, Append puts it after b and Insert before b.
    // The attribute row types the name alone, which gives an empty value.
    const struct
    {
        const char* item;
        const char* typed;
        const char* after;
    } rows[] = {
        {"mnuEditElementAppendCh", "n", "<r><b><n/></b></r>"},
        {"mnuEditElementAppend", "n", "<r><b/><n/></r>"},
        {"mnuEditElementInsert", "n", "<r><n/><b/></r>"},
        {"mnuEditTextAppendCh", "t", "<r><b>t</b></r>"},
        {"mnuEditTextAppend", "t", "<r><b/>t</r>"},
        {"mnuEditTextInsert", "t", "<r>t<b/></r>"},
        {"mnuEditCommentAppendCh", "c", "<r><b><!--c--></b></r>"},
        {"mnuEditCommentAppend", "c", "<r><b/><!--c--></r>"},
        {"mnuEditCommentInsert", "c", "<r><!--c--><b/></r>"},
        {"mnuEditCdataAppendCh", "d", "<r><b><![CDATA[d]]></b></r>"},
        {"mnuEditCdataAppend", "d", "<r><b/><![CDATA[d]]></r>"},
        {"mnuEditCdataInsert", "d", "<r><![CDATA[d]]><b/></r>"},
        {"mnuEditPiAppendCh", "p", "<r><b><?p?></b></r>"},
        {"mnuEditPiAppend", "p", "<r><b/><?p?></r>"},
        {"mnuEditPiInsert", "p", "<r><?p?><b/></r>"},
        {"mnuEditAttribute", "k", "<r><b k=\"\"/></r>"},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/b"))) << r.item;
        window->SetStatusText(QStringLiteral("before"));
        Trigger(r.item);
        EXPECT_EQ(StatusText(), QString()) << r.item;
        // The form must be open before its field can be looked up below; the tree itself changes
        // at CommitNewNode.
        ASSERT_EQ(view->EditSession().Kind(), EditKind::NewNode) << r.item;
        // The first field: the name of a processing instruction or attribute.
        const QString item = QLatin1String(r.item);
        // Text, comment and CDATA items also take the Element branch; just the two kinds with a
        // name field of their own are told apart. The match is case-sensitive on the item name, so
        // a new item whose name happens to contain "Pi" would be taken for a processing
        // instruction.
        const qrx::xml::DomNodeType type =
            item.contains(QLatin1String("Pi"))          ? qrx::xml::DomNodeType::ProcessingInstruction
            : item.contains(QLatin1String("Attribute")) ? qrx::xml::DomNodeType::Attribute
                                                        : qrx::xml::DomNodeType::Element;
        auto* field = view->FocusControlOf(view->EditSession().EditedHtml(), type);
        ASSERT_NE(field, nullptr) << r.item;
        field->setValue(QString::fromUtf8(r.typed));
        ASSERT_TRUE(view->CommitNewNode()) << r.item;
        EXPECT_EQ(Text(view), QString::fromUtf8(r.after)) << r.item;
        // Takes the committed node out again in one step, so that the next row starts from an r
        // with an empty b.
        ASSERT_TRUE(window->Undo()) << r.item;
    }

    // A form at a place the node may not go is refused with the reason.
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r")));
    // Appending after r would put text beside the root element, where XML does not allow it. No
    // edit session may be left open after the refusal.
    Trigger("mnuEditTextAppend");
    EXPECT_EQ(StatusText(), QStringLiteral("Text node can be inserted or appended only below an element."));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
}

TEST_F(NodeEditCommands, ModifyItemsOpenTheNodeOrSourceForm)
{
    frmView* view = OpenView(QStringLiteral("<r><b>t</b></r>"));
    // With nothing selected they say what is missing, not only "Error".
    for (const char* item : {"mnuEditModifyNode", "mnuEditModifySrc"}) {
        Trigger(item);
        EXPECT_EQ(StatusText(), QStringLiteral("No node is selected.")) << item;
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << item;
    }
    // The source form works on elements, so a text node is refused there, while the node form
    // accepts the same text node below.
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/b/text()")));
    Trigger("mnuEditModifySrc");
    EXPECT_EQ(StatusText(), QStringLiteral("Please select an element."));
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/b/text()")));
    Trigger("mnuEditModifyNode");
    EXPECT_EQ(StatusText(), QString());
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
    // Ends the open session before the source form is requested for b.
    view->CancelNodeEdit();
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/b")));
    // Calls the window's routine directly instead of the menu item, and shows that it reports
    // success when the form opens.
    EXPECT_TRUE(window->ModifyNode(ModifyMode::Source));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Source);
}

TEST_F(NodeEditCommands, InsertRoutinesReportTheReasonOfARefusal)
{
    frmView* view = OpenView(QStringLiteral("<r><b/></r>"));
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r")));
    // With the root selected, Append means a place beside it at document level, where text is not
    // allowed.
    EXPECT_FALSE(window->InsertCharacterData(qrx::xml::DomNodeType::Text, QStringLiteral("t"), InsertPosition::Append));
    EXPECT_EQ(StatusText(), QStringLiteral("Text node can be inserted or appended only below an element."));
    // An element before r would be a second root.
    EXPECT_FALSE(window->InsertElement(QStringLiteral("e"), InsertPosition::Before));
    EXPECT_EQ(StatusText(), QStringLiteral("Element is not allowed to insert or append at this position."));
    // A digit may stand inside an XML name but not at its start.
    EXPECT_FALSE(window->InsertAttribute(QStringLiteral("1a"), QString()));
    EXPECT_EQ(StatusText(), QStringLiteral("Name contains some forbidden characters."));

    // A success clears the message; an empty name is refused before anything.
    EXPECT_TRUE(window->InsertElement(QStringLiteral("e"), InsertPosition::LastChild));
    EXPECT_EQ(StatusText(), QString());
    // Both calls with an empty name return false and leave the marker as it is, so here a false
    // result comes without a reason in the status.
    window->SetStatusText(QStringLiteral("before"));
    EXPECT_FALSE(window->InsertElement(QString(), InsertPosition::LastChild));
    EXPECT_FALSE(window->InsertAttribute(QString(), QStringLiteral("v")));
    EXPECT_EQ(StatusText(), QStringLiteral("before"));
    EXPECT_TRUE(window->InsertAttribute(QStringLiteral("a"), QStringLiteral("v")));
    EXPECT_TRUE(
        window->InsertCharacterData(qrx::xml::DomNodeType::Comment, QStringLiteral("c"), InsertPosition::LastChild));
    // The attribute is on r and the comment follows e, so r stayed the selected node after e was
    // inserted; the later calls depend on that.
    EXPECT_EQ(Text(view), QStringLiteral("<r a=\"v\"><b/><e/><!--c--></r>"));
}

TEST_F(NodeEditCommands, CutToPaletteAndPaste)
{
    frmView* view = OpenView(QStringLiteral("<r><item k='v'>text</item><next/></r>"));
    // With nothing selected the cut is refused and the tree stays as it was.
    Trigger("mnuEditPaletteCut");
    EXPECT_EQ(StatusText(), QStringLiteral("No node is selected."));
    EXPECT_EQ(Text(view), QStringLiteral("<r><item k=\"v\">text</item><next/></r>"));

    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/item")));
    Item(QStringLiteral("Cut"))->trigger();
    EXPECT_EQ(StatusText(), QString());
    EXPECT_EQ(Text(view), QStringLiteral("<r><next/></r>"));
    // The selection moves on to the sibling after the cut node. The paste below relies on this:
    // inserting before next puts the item back where it was.
    EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("next"));

    // Paste inserts the scratch item before the selection.
    Item(QStringLiteral("Paste"))->trigger();
    EXPECT_EQ(StatusText(), QString());
    EXPECT_EQ(Text(view), QStringLiteral("<r><item k=\"v\">text</item><next/></r>"));
    // One step for the cut and one for the paste; the refused cut at the start added none.
    EXPECT_EQ(view->Document()->UndoDepth(), 2);
}

TEST_F(NodeEditCommands, PaletteItemsAreFoundByName)
{
    frmView* view = OpenView(QStringLiteral("<r><b/></r>"));
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/b")));
    // The copy is taken while b is still empty, and it is stored under the name Palette, which the
    // lookups below use.
    ASSERT_TRUE(window->CopyToPalette(PaletteCopyMode::NodeTree));
    EXPECT_FALSE(window->FindPaletteItem(QStringLiteral("Palette")).isNull());
    // The copy became the current item, which an empty name finds.
    EXPECT_EQ(window->FindPaletteItem(QString()), window->FindPaletteItem(QStringLiteral("Palette")));
    EXPECT_TRUE(window->FindPaletteItem(QStringLiteral("no such item")).isNull());
    // A name that is not found makes the insertion fail with a general status text and leaves the
    // tree alone, as the single inserted b in the final text shows.
    EXPECT_FALSE(window->InsertPaletteItem(InsertPosition::LastChild, QStringLiteral("no such item")));
    EXPECT_EQ(StatusText(), QStringLiteral("Error"));
    EXPECT_TRUE(window->InsertPaletteItem(InsertPosition::LastChild, QStringLiteral("Palette")));
    EXPECT_EQ(Text(view), QStringLiteral("<r><b><b/></b></r>"));
}

TEST_F(NodeEditCommands, TheXhtmlWizardConfirmsOrCancelsTheCopy)
{
    HelperLibrary::SetProgramFolderForTesting(QStringLiteral(QRX_PROGRAM_DIR));
    frmView* view = OpenView(QStringLiteral("<html xmlns='http://www.w3.org/1999/xhtml'><body><p>x</p></body></html>"));
    // A known text on the clipboard shows that a cancelled copy writes nothing there.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    // Counting the calls proves that the false result came from the rejected wizard and not from a
    // failure before it was shown.
    int shown = 0;
    frmMainTestAccess::SetDialogRunner(*window, [&](QDialog& dialog) {
        ++shown;
        EXPECT_NE(qobject_cast<frmXhtmlSourceCopy*>(&dialog), nullptr);
        dialog.reject();
        return 0;
    });
    EXPECT_FALSE(view->CopyToClipboard(ClipboardCopyFlag::XhtmlDialog));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    // Next, then OK with the remembered choices: the whole document as source.
    frmMainTestAccess::SetDialogRunner(*window, [&](QDialog& dialog) {
        // The same button serves as Next on the first page and as OK on the last, so it is looked
        // up once and clicked twice.
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOk"));
        ok->click();
        ok->click();
        return dialog.result();
    });
    EXPECT_TRUE(view->CopyToClipboard(ClipboardCopyFlag::XhtmlDialog));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>x</p></body></html>"));
}

// "Open with a script": the view of the opened file runs the procedure once
// it has rendered; a missing module or procedure is shown.
TEST_F(NodeEditCommands, OpeningWithAScriptRunsTheProcedureOnceRendered)
{
    // Installs a script host in the global that the program uses, so the module added here is the
    // one OpenFileAndRunScript finds by the name Viewer.
    GlobalModule::gScriptControl = std::make_unique<ScriptHost>();
    ASSERT_TRUE(GlobalModule::gScriptControl->Ready());
    ScriptModule* module = GlobalModule::gScriptControl->Module(QStringLiteral("Viewer"), true);
    // The counter lives in the module and keeps its value between calls, so it records how often
    // Shown has run. Broken throws on purpose, for the last message check.
    ASSERT_TRUE(module->AddCode(QStringLiteral("var runs = 0; function Shown() { runs++; }"
                                               " function Broken() { throw new Error('boom'); }")));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.xml"));
    {
        // The inner block closes the file, and so flushes it, before the window opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<r/>");
    }
    // Reads the counter by running Count in the module. It gives -1 when Count is not found or
    // fails, which cannot be mistaken for a real number of runs. Count is looked up at each call,
    // so it can be added after this lambda as long as that is before the first use.
    const auto runs = [&] {
        const std::optional<Procedure> read = module->FindProcedure(QStringLiteral("Count"));
        return read && module->Run(*read, {}) ? module->Result().toInt() : -1;
    };
    ASSERT_TRUE(module->AddCode(QStringLiteral("function Count() { return runs; }")));

    EXPECT_TRUE(window->OpenFileAndRunScript(path, QStringLiteral("Viewer"), QStringLiteral("Shown")));
    frmView* view = nullptr;
    ASSERT_TRUE(window->GetActiveView(view));
    // Rendering needs the event loop. The wait ends as soon as the view is ready and is bounded at
    // 500 rounds of about 10 ms, roughly five seconds, so a view that never gets ready fails the
    // test instead of hanging it.
    for (int i = 0; i < 500 && !view->IsViewReady(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(view->IsViewReady());
    // Exactly 1: the procedure must be neither lost while the page loads nor run twice.
    EXPECT_EQ(runs(), 1);
    // Already open: the ready view runs it at once.
    EXPECT_TRUE(window->OpenFileAndRunScript(path, QStringLiteral("Viewer"), QStringLiteral("Shown")));
    EXPECT_EQ(runs(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // The return value stays true although the script part fails: the failure is reported through
    // a message. The three calls fail at the module, at the function and while running, in the
    // order of the messages checked below.
    EXPECT_TRUE(window->OpenFileAndRunScript(path, QStringLiteral("Nowhere"), QStringLiteral("Shown")));
    EXPECT_TRUE(window->OpenFileAndRunScript(path, QStringLiteral("Viewer"), QStringLiteral("Missing")));
    EXPECT_TRUE(window->OpenFileAndRunScript(path, QStringLiteral("Viewer"), QStringLiteral("Broken")));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], QStringLiteral("Error|Module Nowhere is not loaded."));
    EXPECT_EQ(messages[1], QStringLiteral("Error|Function Missing is not loaded."));
    // Compares just the start, since further text may follow the error's own message after the
    // line break.
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("Error|Module : Viewer\r\nFunction : Broken\r\nboom\r\n")))
        << messages[2].toStdString();
}

} // namespace
