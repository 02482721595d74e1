/*
 * Checks which menu items and toolbar buttons are enabled for the active child window and its undo
 * history. The lists group item names by the condition that enables them; the main test builds one
 * situation after another, has the state recomputed and compares each listed item with the flags
 * of the case. Other tests cover the toolbar positions and the moments when the state has to
 * follow by itself: after an edit or an undo, when the File or Edit menu opens, and when the last
 * child closes. Items are looked up by name, so a renamed item has to be renamed here as well.
 */
#include "MainWindowFixture.h"

#include "document/CmdSetNodeValue.h"

#include <QAction>
#include <QMenu>

#include <functional>

namespace {

// The items the command state rules enable, by their condition: a child
// window is open (C), the active child is a document view (V), a web-browser
// window (B), or either of the two.
const QStringList kWhenChildren = {
    "mnuFileClose",
    "mnuFileCloseAll",
    "mnuFileSaveAll",
    "mnuWindowArrangeIcons",
    "mnuWindowCascade",
    "mnuWindowTileHorizontal",
    "mnuWindowTileVertical",
    "WebStop",
    "WinTileH",
    "WinTileV",
};
// The view has to be the active child; one that lies behind a browser window does not enable
// these.
const QStringList kWhenView = {
    "mnuFileSave",
    "mnuWebBrowserViewXml",
    "mnuWebBrowserViewXhtmlDoc",
    "mnuWebBrowserViewXhtml",
    "mnuWebBrowserOpenUrl",
    "mnuEditAttribute",
    "mnuEditElement",
    "mnuEditText",
    "mnuEditComment",
    "mnuEditCdata",
    "mnuEditPI",
    "mnuEditModify",
    "mnuEditShowSelection",
    "mnuEditDelete",
    "mnuEditNodeCopy",
    "mnuEditNodeMove",
    "mnuEditCopyClipboardXml",
    "mnuEditCopyClipboardXmlName",
    "mnuEditCopyClipboardXmlVal",
    "mnuEditCopyClipboardXhtml",
    "mnuEditCopyClipboardXPath",
    "mnuEditCopyClipboardUriRel",
    "mnuEditPaletteCopy",
    "mnuEditPaletteCopyOne",
    "mnuEditPaletteCopyAttributes",
    "mnuEditPaletteCopyChildren",
    "mnuEditPaletteCut",
    "mnuEditPaletteAppendCh",
    "mnuEditPaletteAppend",
    "mnuEditPaletteInsert",
    "mnuEditXmlDecl",
    "mnuEditFilter",
    "mnuEditFilterLittle",
    "mnuEditFilterMore",
    "mnuWindowNewWindow",
    "mnuWindowRefresh",
    "Cut",
    "Copy",
    "Paste",
    "Left",
    "Right",
    "Att",
    "Down",
    "Up",
    "ArwDnEnd",
    "ArwUpEnd",
    "TreePlus",
    "ScrollIntoView",
};
// The browser window must also be alive: one that is not leaves these disabled although it is
// still open.
const QStringList kWhenBrowser = {
    "mnuWebBrowserXhtmlConversion",
    "mnuEditCopyClipboardTitle",
    "mnuEditPaletteCopyWebLink",
};
// The toolbar's "Save" belongs here, while the menu's "mnuFileSave" needs a document view.
const QStringList kWhenViewOrBrowser = {
    "mnuFileSaveAs",       "mnuFileProperties",        "mnuFilePrintPrint",
    "mnuFilePrintPreview", "mnuEditCopyClipboardFile", "mnuEditCopyClipboardUriDoc",
    "mnuEditPalette",      "mnuViewFontSize",          "Save",
};
// Never disabled by the rules.
const QStringList kAlways = {
    "mnuFilePageSetup",
    "mnuFileNew",
    "mnuFileOpen",
    "mnuEditCopyClipboardUriAbs",
    "mnuEditCopyClipboardHtmlColor",
    "mnuEditCopyClipboardDate",
    "mnuEditUndoClear",
    "New",
    "Open",
    "Web",
    "TaskPane",
};

class CommandState : public MainWindowFixture
{
public:
    // One undoable edit of the view's document.
    static void Edit(frmView* view)
    {
        auto cmd = std::make_shared<CmdSetNodeValue>();
        // Relies on the document that OpenView supplies by default having a root r with an
        // attribute a.
        cmd->XmlNode = view->Document()->DomDocument().selectSingleNode(QStringLiteral("/r/@a"));
        cmd->XmlNodeValue = QStringLiteral("changed");
        // A failure leaves only this function, not the test that called it, so the caller goes on
        // without the edit.
        ASSERT_TRUE(view->Document()->ExecuteCommand(cmd));
    }
};

TEST_F(CommandState, EveryItemFollowsTheKindOfTheActiveChild)
{
    struct Case
    {
        const char* name;
        std::function<void(CommandState&)> arrange;
        // The first three are the conditions of the lists above: a child is open, a view is
        // active, a browser window is active. The last two are expected of the undo and redo
        // items, in the menu and on the toolbar alike.
        bool c, v, b, undo, redo;
    };
    const Case cases[] = {
        {"no child window", [](CommandState&) {}, false, false, false, false, false},
        {"a fresh document view", [](CommandState& t) { t.OpenView(); }, true, true, false, false, false},
        {"a view after one edit", [](CommandState& t) { Edit(t.OpenView()); }, true, true, false, true, false},
        {"a view after edit and undo",
         [](CommandState& t) {
             frmView* v = t.OpenView();
             Edit(v);
             // Moves the only step from the undo side to the redo side, so exactly one of the two
             // commands remains enabled.
             v->Document()->Undo();
         },
         true, true, false, false, true},
        {"a view after two edits and an undo",
         [](CommandState& t) {
             frmView* v = t.OpenView();
             Edit(v);
             // Sets the same value again and still has to count as a step of its own: of two steps
             // one is undone, which leaves one to undo and one to redo.
             Edit(v);
             v->Document()->Undo();
         },
         true, true, false, true, true},
        {"a view after the undo history was cleared",
         [](CommandState& t) {
             Edit(t.OpenView());
             // Clears the history through the list of documents, not through the view, and the
             // active view's undo has to be disabled all the same.
             DocumentGlobals::DocumentList().ClearAllUndo();
         },
         true, true, false, false, false},
        {"a live browser window", [](CommandState& t) { t.OpenBrowser(); }, true, false, true, false, false},
        {"a browser window no longer alive", [](CommandState& t) { t.OpenBrowser()->Alive = false; }, false, false,
         false, false, false},
        {"a browser window active, an edited view behind it",
         [](CommandState& t) {
             Edit(t.OpenView());
             // The window opened last is the active one. The edited view behind it still has a
             // step to undo, but undo follows the active child and is disabled.
             t.OpenBrowser();
         },
         true, false, true, false, false},
        {"an edited view active, a browser window behind it",
         [](CommandState& t) {
             t.OpenBrowser();
             frmView* v = t.OpenView();
             Edit(v);
         },
         true, true, false, true, false},
        {"an unloaded view",
         [](CommandState& t) {
             frmView* v = t.OpenView();
             // An unloaded view no longer counts as a child, so even the commands that need just
             // some open window are disabled.
             v->Unload();
         },
         false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the fixture by hand to give each case a new window. The calls stay paired: this
        // TearDown ends what GoogleTest's own SetUp or the previous case began, and GoogleTest's
        // final TearDown ends the last case.
        TearDown();
        SetUp();
        // Edit > Filter is shown, so that its enabling can be seen.
        GlobalModule::gHiddenFeatures = true;
        Start();
        c.arrange(*this);
        window->UpdateCommandState();
        const auto expect = [&](const QStringList& names, bool enabled) {
            for (const QString& name : names) {
                // ASSERT_NE leaves only the lambda, so an unknown name ends the check of its own
                // list and the other lists are still compared.
                QAction* item = Item(name);
                ASSERT_NE(item, nullptr) << name.toStdString();
                EXPECT_EQ(item->isEnabled(), enabled) << name.toStdString();
            }
        };
        expect(kWhenChildren, c.c);
        expect(kWhenView, c.v);
        expect(kWhenBrowser, c.b);
        expect(kWhenViewOrBrowser, c.v || c.b);
        expect(kAlways, true);
        expect({"mnuEditUndo", "Undo"}, c.undo);
        expect({"mnuEditRedo", "Redo"}, c.redo);
    }
}

TEST_F(CommandState, ToolbarPositionsOfTheRuledButtons)
{
    // Separators take up positions too: Save is 3, the separator after it 4. Inserting a button
    // therefore moves all that follow, and both tables here have to move with it.
    const QPair<int, const char*> positions[] = {
        {3, "Save"},      {6, "WebStop"},   {9, "Cut"},       {10, "Copy"},
        {11, "Paste"},    {13, "Undo"},     {14, "Redo"},     {16, "Left"},
        {17, "Right"},    {18, "Att"},      {19, "Down"},     {20, "Up"},
        {21, "ArwDnEnd"}, {22, "ArwUpEnd"}, {23, "TreePlus"}, {24, "ScrollIntoView"},
        {26, "WinTileH"}, {27, "WinTileV"},
    };
    for (const auto& [position, key] : positions) {
        ASSERT_NE(frmMainTestAccess::ToolbarButton(*window, position), nullptr);
        EXPECT_EQ(frmMainTestAccess::ToolbarButton(*window, position)->objectName(), QLatin1String(key));
    }
    for (int separator : {4, 7, 12, 15, 25})
        EXPECT_TRUE(frmMainTestAccess::ToolbarButton(*window, separator)->isSeparator()) << separator;
    // Position 27 is the last one, and asking for a position past the end gives null.
    EXPECT_EQ(frmMainTestAccess::ToolbarButton(*window, 28), nullptr);
}

TEST_F(CommandState, EditsUndoAndRedoRefreshTheStateThemselves)
{
    Start();
    frmView* view = OpenView();
    // Undo is read from the menu and redo from the toolbar. UpdateCommandState is not called in
    // this test, so the edit and the undo have to bring the refresh themselves.
    QAction* undo = Item(QStringLiteral("mnuEditUndo"));
    QAction* redo = Item(QStringLiteral("Redo"));
    EXPECT_FALSE(undo->isEnabled());
    Edit(view);
    EXPECT_TRUE(undo->isEnabled());
    view->Document()->Undo();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
}

TEST_F(CommandState, OpeningFileOrEditRecomputesAndSwitchingChildrenEmptiesPanelOne)
{
    Start();
    frmView* view = OpenView();
    FakeBrowserWindow* browser = OpenBrowser();
    // Deals with events still pending from opening the windows, so that the switch below is what
    // empties the status text.
    QCoreApplication::processEvents();
    window->SetStatusText(QStringLiteral("old failure"));
    window->MdiArea()->setActiveSubWindow(SubWindowOf(view));
    EXPECT_EQ(StatusText(), QString());

    // Nothing recomputes while a child goes away unnoticed; opening the menu does.
    browser->Alive = false;
    window->MdiArea()->setActiveSubWindow(SubWindowOf(browser));
    view->Unload();
    // Enabled by hand against the rules, as neither child counts any more. Finding it disabled
    // afterwards shows that opening the menu recomputed the state.
    Item(QStringLiteral("mnuFileClose"))->setEnabled(true);
    // Emitting the signal stands for opening the menu, without a popup on the screen.
    emit frmMainTestAccess::Menu(*window, QStringLiteral("mnuFile"))->aboutToShow();
    EXPECT_FALSE(Item(QStringLiteral("mnuFileClose"))->isEnabled());
    Item(QStringLiteral("mnuEditDelete"))->setEnabled(true);
    emit frmMainTestAccess::Menu(*window, QStringLiteral("mnuEdit"))->aboutToShow();
    EXPECT_FALSE(Item(QStringLiteral("mnuEditDelete"))->isEnabled());
}

TEST_F(CommandState, ClosingTheLastChildDisablesTheChildCommands)
{
    Start();
    frmView* view = OpenView();
    window->UpdateCommandState();
    // Makes sure that the item was enabled before the close; otherwise the checks at the end would
    // prove nothing.
    ASSERT_TRUE(Item(QStringLiteral("mnuFileCloseAll"))->isEnabled());
    SubWindowOf(view)->close();
    // Outside a running event loop, processEvents() does not carry out deferred deletions, so they
    // are sent explicitly to make sure that a closed window waiting for deletion is gone before
    // the state is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Item(QStringLiteral("mnuFileCloseAll"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("WinTileV"))->isEnabled());
}

} // namespace
