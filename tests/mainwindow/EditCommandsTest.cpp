/*
 * Runs the Edit commands of the main window on small documents held in memory, partly by direct
 * calls and partly by triggering the named menu and toolbar actions. A test opens a view, selects
 * or changes a node, runs a command and then compares the document's XML, the selected node and
 * the status text. The status text is shared by the commands: a failure writes its reason there
 * and a later success clears it, so the order of steps within a test matters. Undo history belongs
 * to the document, which several views may show.
 */
#include "MainWindowFixture.h"

#include "core/UiTextNames.h"

#include "tools/ManagerTools.h"

#include <QAction>

#include <functional>

namespace {

class EditCommands : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // Start runs here for the whole class, so the tests can open views at once.
        MainWindowFixture::SetUp();
        Start();
    }

    // Trimming drops white space round the serialised document, so a closing line break does not
    // matter to the comparisons.
    static QString Text(frmView* view) { return view->Document()->DomDocument().xml().trimmed(); }
};

// Every routine with no child window and with a browser window active: no
// effect, false, and nothing on panel 1, except Scroll to Selection, which
// reports "Error".
TEST_F(EditCommands, WithoutAnActiveViewNothingHappens)
{
    const struct
    {
        const char* name;
        std::function<bool(frmMain&)> run;
        // True for a routine that writes "Error" when there is no view to act on; false for one
        // that must leave the panel alone.
        bool reports;
    } routines[] = {
        {"Undo", [](frmMain& w) { return w.Undo(); }, false},
        {"Redo", [](frmMain& w) { return w.Redo(); }, false},
        {"SetXmlDeclaration", [](frmMain& w) { return w.SetXmlDeclaration({}, QStringLiteral("UTF-8"), {}); }, false},
        {"ShowHiddenChildNodes", [](frmMain& w) { return w.ShowHiddenChildNodes(1); }, false},
        {"CopyToPalette", [](frmMain& w) { return w.CopyToPalette(PaletteCopyMode::NodeTree); }, false},
        {"RefreshView",
         [](frmMain& w) {
             // This routine gives no result, so the wrapper supplies the false that the loop
             // expects, and the panel text is what really tests it. The other void routines in the
             // table are wrapped in the same way.
             w.RefreshView();
             return false;
         },
         false},
        {"DeleteNode", [](frmMain& w) { return w.DeleteNode(DeleteMode::WithDescendants); }, false},
        {"MoveOrCopyNode move", [](frmMain& w) { return w.MoveOrCopyNode(MoveCode::AfterNext, false); }, false},
        {"MoveOrCopyNode copy", [](frmMain& w) { return w.MoveOrCopyNode(MoveCode::AfterNext, true); }, false},
        {"InsertCharacterData",
         [](frmMain& w) {
             return w.InsertCharacterData(qrx::xml::DomNodeType::Text, QStringLiteral("t"), InsertPosition::LastChild);
         },
         false},
        {"InsertElement", [](frmMain& w) { return w.InsertElement(QStringLiteral("e"), InsertPosition::LastChild); },
         false},
        {"InsertAttribute", [](frmMain& w) { return w.InsertAttribute(QStringLiteral("a"), QString()); }, false},
        {"InsertPaletteItem",
         [](frmMain& w) { return w.InsertPaletteItem(InsertPosition::Before, QStringLiteral("Palette")); }, false},
        {"CutToPalette",
         [](frmMain& w) {
             w.CutToPalette();
             return false;
         },
         false},
        {"ModifyNode", [](frmMain& w) { return w.ModifyNode(ModifyMode::Node); }, false},
        {"InsertElementUI",
         [](frmMain& w) {
             w.InsertElementUI(InsertPosition::LastChild);
             return false;
         },
         false},
        {"InsertAttributeUI",
         [](frmMain& w) {
             w.InsertAttributeUI();
             return false;
         },
         false},
        {"SelectNode 1", [](frmMain& w) { return w.SelectNode(NavigationCode::NextSibling, QString()); }, true},
        {"SelectNode 0", [](frmMain& w) { return w.SelectNode(NavigationCode::ShowSelection, QString()); }, true},
    };
    // The first pass runs without child windows. The second adds a browser window, which is an
    // active child but not a document view, so the routines must tell the two apart.
    for (int withBrowser = 0; withBrowser < 2; ++withBrowser) {
        if (withBrowser)
            OpenBrowser();
        for (const auto& r : routines) {
            // A marker text shows both kinds of interference: a routine that writes a message and
            // one that clears the panel would each replace "before".
            window->SetStatusText(QStringLiteral("before"));
            EXPECT_FALSE(r.run(*window)) << r.name;
            EXPECT_EQ(StatusText(), r.reports ? QStringLiteral("Error") : QStringLiteral("before"))
                << r.name << (withBrowser ? " with a browser window" : " without children");
        }
    }
}

TEST_F(EditCommands, UndoAndRedoReportWhatTheDocumentSays)
{
    frmView* view = OpenView(QStringLiteral("<r><b>old</b><c/></r>"));
    // The selected node c lies outside the text that is changed, so undo and redo have no reason
    // to move the selection away from it.
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/c")));

    // A freshly opened document has nothing to undo. The command then returns false with a
    // message, and the menu item is disabled to match.
    EXPECT_FALSE(window->Undo());
    EXPECT_EQ(StatusText(), QStringLiteral("Can't Undo"));
    EXPECT_FALSE(Item(QStringLiteral("mnuEditUndo"))->isEnabled());

    // Changes the text node from "old" to "new" through the main window, which records the change
    // for undo. The menu item must become enabled without further action by the test.
    ASSERT_TRUE(
        window->SetViewNodeValue(QStringLiteral("/r/b/text()"), true, RelativeStep::Hit, QStringLiteral("new")));
    EXPECT_TRUE(Item(QStringLiteral("mnuEditUndo"))->isEnabled());
    Item(QStringLiteral("mnuEditUndo"))->trigger();
    EXPECT_EQ(Text(view), QStringLiteral("<r><b>old</b><c/></r>"));
    // A success clears the earlier failure, and the selection stays.
    EXPECT_EQ(StatusText(), QString());
    EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("c"));
    EXPECT_TRUE(Item(QStringLiteral("mnuEditRedo"))->isEnabled());

    // The actions named Redo and Undo reach the same history as the mnuEdit items, so the test can
    // mix them freely.
    Item(QStringLiteral("Redo"))->trigger();
    EXPECT_EQ(Text(view), QStringLiteral("<r><b>new</b><c/></r>"));
    EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("c"));
    // The one undone change has been applied again, so there is nothing left to redo.
    EXPECT_FALSE(window->Redo());
    EXPECT_EQ(StatusText(), QStringLiteral("Can't Redo"));

    Item(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(Text(view), QStringLiteral("<r><b>old</b><c/></r>"));
}

TEST_F(EditCommands, UndoInOneViewShowsInTheOther)
{
    frmView* first = OpenView(QStringLiteral("<r><b>old</b></r>"));
    // Opens a second view on the same document instead of a second document, which is why the
    // document then lists two views.
    window->NewWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(first->Document()->Views().size(), 2);
    auto* second = dynamic_cast<frmView*>(first->Document()->Views()[1]);
    ASSERT_TRUE(
        window->SetViewNodeValue(QStringLiteral("/r/b/text()"), true, RelativeStep::Hit, QStringLiteral("new")));
    // Undo runs from the first view and redo from the second. Both work because the change is kept
    // with the document, not with the view in which it was made.
    window->FocusView(first);
    EXPECT_TRUE(window->Undo());
    EXPECT_EQ(Text(second), QStringLiteral("<r><b>old</b></r>"));
    window->FocusView(second);
    EXPECT_TRUE(window->Redo());
    EXPECT_EQ(Text(first), QStringLiteral("<r><b>new</b></r>"));
}

TEST_F(EditCommands, XmlDeclarationItemsReplaceTheDeclaration)
{
    frmView* view = OpenView(QStringLiteral("<?xml version='1.0' encoding='UTF-16' standalone='yes'?><r/>"));
    // The declaration is replaced as a whole: the encoding changes and the standalone part goes.
    // One undo brings the earlier declaration back, standalone included.
    Item(QStringLiteral("mnuEditXmlDeclUtf8"))->trigger();
    EXPECT_EQ(StatusText(), QString());
    EXPECT_EQ(view->Document()->DomDocument().firstChild().nodeValue(),
              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_TRUE(window->Undo());
    EXPECT_TRUE(view->Document()->DomDocument().firstChild().nodeValue().contains(QStringLiteral("standalone")));

    // A document without one gets one before its first child.
    frmView* bare = OpenView(QStringLiteral("<!--c--><r/>"));
    Item(QStringLiteral("mnuEditXmlDeclUtf16"))->trigger();
    EXPECT_EQ(bare->Document()->DomDocument().firstChild().nodeName(), QStringLiteral("xml"));
    // Adding the declaration counts as one step, so a single undo is enough to remove it.
    EXPECT_EQ(bare->Document()->UndoDepth(), 1);
}

TEST_F(EditCommands, SelectionMovesAndScrolling)
{
    frmView* view = OpenView(QStringLiteral("<r><a/><b/><c/></r>"));
    // Scrolling with nothing selected is still a success.
    window->SetStatusText(QStringLiteral("before"));
    EXPECT_TRUE(window->SelectNode(NavigationCode::ShowSelection, QString()));
    EXPECT_EQ(StatusText(), QString());

    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/a")));
    // The moves follow the siblings a, b, c: Down goes from a to b, ArwDnEnd goes to the last one,
    // c, and Left further down goes to the parent r.
    Item(QStringLiteral("Down"))->trigger();
    EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("b"));
    Item(QStringLiteral("ArwDnEnd"))->trigger();
    EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("c"));
    // c has no next sibling, so the move fails and leaves a message. The following successful move
    // must clear that message again.
    EXPECT_FALSE(window->SelectNode(NavigationCode::NextSibling, QString()));
    EXPECT_EQ(StatusText(), m().GetUiText(UiTextId::NoNextNode));
    Item(QStringLiteral("Left"))->trigger();
    EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("r"));
    EXPECT_EQ(StatusText(), QString());
    // The path is evaluated from the document, so the result does not depend on r being the
    // selected node at this point.
    EXPECT_TRUE(window->SelectNode(NavigationCode::XPathFromDocument, QStringLiteral("/r/b")));
    EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("b"));
    Item(QStringLiteral("mnuEditShowSelection"))->trigger();
    EXPECT_EQ(StatusText(), QString());
}

TEST_F(EditCommands, ShowingHiddenChildrenAndRendering)
{
    QString many = QStringLiteral("<r><k>");
    // The attribute n runs from 0 to 49 while XPath positions start at 1, so i[50] is the last
    // child, the one with n='49'.
    for (int i = 0; i < 50; ++i)
        many += QStringLiteral("<i n='%1'/>").arg(i);
    many += QStringLiteral("</k></r>");
    frmView* view = OpenView(many);
    // Tells whether a node has been rendered, by asking the renderer's links for its HTML element.
    // The element itself is not used; the lookup merely needs somewhere to put it.
    const auto shown = [view](const char* xpath) {
        const qrx::xml::DomNode node = view->Document()->DomDocument().selectSingleNode(QString::fromUtf8(xpath));
        qrx::html::HtmlElement* div = nullptr;
        return view->Renderer().Links().TryGetHtmlNode(node, div);
    };
    // The last child must start out hidden, or the later check would prove nothing about TreePlus.
    // The command acts on the selected node, so k is selected first.
    ASSERT_FALSE(shown("/r/k/i[50]"));
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/k")));
    Item(QStringLiteral("TreePlus"))->trigger();
    EXPECT_TRUE(shown("/r/k/i[50]"));
    EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("k"));

    // Rendering again shows the first children only and forgets the selection.
    Item(QStringLiteral("mnuWindowRefresh"))->trigger();
    EXPECT_FALSE(shown("/r/k/i[50]"));
    EXPECT_EQ(StatusText(), QString());
}

TEST_F(EditCommands, ReleasingUndoMemoryEmptiesEveryDocument)
{
    // The two documents are left in different states: the first has a change to undo, the second
    // has undone its change and can redo it. Clearing must therefore reach both directions of the
    // history, and also the document that is not in front.
    frmView* a = OpenView(QStringLiteral("<r>1</r>"));
    ASSERT_TRUE(window->SetViewNodeValue(QStringLiteral("/r/text()"), true, RelativeStep::Hit, QStringLiteral("2")));
    frmView* b = OpenView(QStringLiteral("<s>1</s>"));
    ASSERT_TRUE(window->SetViewNodeValue(QStringLiteral("/s/text()"), true, RelativeStep::Hit, QStringLiteral("2")));
    ASSERT_TRUE(window->Undo());
    Item(QStringLiteral("mnuEditUndoClear"))->trigger();
    EXPECT_FALSE(a->Document()->CanUndo());
    EXPECT_FALSE(b->Document()->CanRedo());
    // The actions must follow the emptied history at once, both the menu items and the separate
    // action named Undo.
    EXPECT_FALSE(Item(QStringLiteral("mnuEditUndo"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("mnuEditRedo"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("Undo"))->isEnabled());
}

TEST_F(EditCommands, CopyingToThePalette)
{
    frmView* view = OpenView(QStringLiteral("<r><item k='v'>text</item></r>"));
    // With a view but no selection the command explains itself, unlike the case without a view,
    // where it leaves the panel as it was.
    EXPECT_FALSE(window->CopyToPalette(PaletteCopyMode::NodeTree));
    EXPECT_EQ(StatusText(), QStringLiteral("No node is selected."));

    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/item")));
    Item(QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(StatusText(), QString());
    // The copy lands in the scratch item of the shared tools object. Finding both the element name
    // and its text there shows that the whole subtree was copied.
    const QString scratch = ManagerTools::Shared().GetScratchPaletteItem().xml();
    EXPECT_TRUE(scratch.contains(QStringLiteral("item"))) << scratch.toStdString();
    EXPECT_TRUE(scratch.contains(QStringLiteral("text"))) << scratch.toStdString();
    // Copying leaves the document as it was.
    EXPECT_EQ(Text(view), QStringLiteral("<r><item k=\"v\">text</item></r>"));
}

} // namespace
