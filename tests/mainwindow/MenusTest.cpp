/*
 * Checks what the main window's menus, toolbar and task pane tabs show and when they act. The
 * fixture has already built the window when a test body runs, so language overrides are loaded
 * after construction and before Start(), and the captions are read after it. Tests of plain order
 * or of the toolbar skip Start(), because what they read is there once the window is constructed.
 * The character set tests drive a FakeBrowserWindow, setting its Charset and reading its Calls to
 * see which commands reached the page.
 */
#include "MainWindowFixture.h"

#include "core/OptionsDictionary.h"
#include "core/UiTextNames.h"
#include "platform/xml/DomDocument.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>

namespace {

using Menus = MainWindowFixture;

// The user's own texts for another language, as ui.xml gives them.
void LoadOverrides(const QString& items)
{
    // Both options are set before LoadUiLanguage(), which takes no argument and so can learn the
    // language only from stored settings.
    GlobalModule::Options().Set(QStringLiteral("UiLoad"), 1);
    GlobalModule::Options().Set(QStringLiteral("UiLang"), QStringLiteral("de"));
    GlobalModule::gManager->LoadUiLanguage();
    qrx::xml::DomDocument ui = qrx::xml::DomDocument::create();
    // An ASSERT needs a function returning void and leaves only this one. If the items don't
    // parse, the calling test still runs, but against the design captions.
    ASSERT_TRUE(ui.loadXML(QStringLiteral("<uiSetting>") + items + QStringLiteral("</uiSetting>")));
    GlobalModule::gManager->LoadUiTextOverrides(ui);
}

// Start() comes after the overrides here, so the texts must reach a window that was constructed
// with its design captions.
TEST_F(Menus, TaggedItemsTakeTheTextsOfTheirNumbersOthersKeepTheirCaptions)
{
    // These texts are pasted into an XML attribute, so the ampersand marking Qt's access key is
    // escaped: "&amp;Datei" is parsed to "&Datei".
    const QPair<UiTextId, const char*> texts[] = {
        {UiTextId::MenuFile, "&amp;Datei"},
        {UiTextId::MenuInsert, "&amp;Einfügen"},
        {UiTextId::MenuOpen, "Ö&amp;ffnen..."},
        {UiTextId::MenuFilter, "&amp;Filter (de)"},
        {UiTextId::ButtonSaveDocument, "Dokument speichern"},
        {UiTextId::TabTransform, "Umwandeln"},
    };
    QString items;
    // The number fills %1 first and the text fills %2 last, so a percent sign in a text would not
    // be taken for a place marker.
    for (const auto& [id, text] : texts)
        items += QStringLiteral("<item lang=\"de\" name=\"%1\" text=\"%2\"/>")
                     .arg(UiTextNumber(id))
                     .arg(QString::fromUtf8(text));
    LoadOverrides(items);
    Start();
    const QPair<const char*, const char*> captions[] = {
        {"mnuFile", "&Datei"},
        {"mnuFileOpen", "Ö&ffnen..."},
        // One number serves every node kind's Insert item.
        {"mnuEditElementInsert", "&Einfügen"},
        {"mnuEditPiInsert", "&Einfügen"},
        {"mnuEditFilter", "&Filter (de)"},
        // No override: the design caption stays.
        {"mnuFileSave", "&Save"},
        // No number at all.
        {"mnuEditModifyNode", "Modify &Node"},
        {"mnuEditXmlDeclUtf8", "U&TF-8"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(Item(QLatin1String(name))->text(), QString::fromUtf8(caption)) << name;
    // Item() returned the submenu's action above; the menu's own title has to agree with it.
    EXPECT_EQ(frmMainTestAccess::Menu(*window, QStringLiteral("mnuFile"))->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(Item(QStringLiteral("Save"))->toolTip(), QStringLiteral("Dokument speichern"));
    // MenuOpen is overridden but the Open button's text is not: a menu item and a toolbar button
    // for the same command have separate numbers.
    EXPECT_EQ(Item(QStringLiteral("Open"))->toolTip(), QStringLiteral("Open Document"));
    // Tab 3 has an override and tab 0 has none, so one changes and the other keeps its design
    // text.
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabs(*window)->tabText(3), QStringLiteral("Umwandeln"));
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabs(*window)->tabText(0), QStringLiteral("Palette"));
    // A property that was never set reads as an invalid QVariant. Without a tag these items carry
    // no text number, so no override can rename them.
    for (QAction* charset : frmMainTestAccess::CharsetMenu(*window)->actions())
        EXPECT_FALSE(charset->property("tag").isValid());
}

TEST_F(Menus, TheMenuBarAndItsOrder)
{
    QStringList bar;
    for (QAction* a : window->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
    // actions() also lists invisible actions, so mnuEditFilter has its place here whether or not
    // it is shown. A submenu appears under the object name of its action.
    QStringList edit;
    for (QAction* a : frmMainTestAccess::Menu(*window, QStringLiteral("mnuEdit"))->actions())
        edit << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(edit, (QStringList{"mnuEditUndo",
                                 "mnuEditRedo",
                                 "-",
                                 "mnuEditElement",
                                 "mnuEditAttribute",
                                 "mnuEditText",
                                 "mnuEditComment",
                                 "mnuEditCdata",
                                 "mnuEditPI",
                                 "-",
                                 "mnuEditShowSelection",
                                 "mnuEditModify",
                                 "mnuEditDelete",
                                 "mnuEditNodeCopy",
                                 "mnuEditNodeMove",
                                 "mnuEditClipboard",
                                 "mnuEditPalette",
                                 "mnuEditXmlDecl",
                                 "mnuEditFilter",
                                 "-",
                                 "mnuEditUndoClear"}));
}

TEST_F(Menus, EditFilterAppearsOnlyWithTheHiddenFeatures)
{
    Start();
    EXPECT_FALSE(Item(QStringLiteral("mnuEditFilter"))->isVisible());
    GlobalModule::gHiddenFeatures = true;
    // Changing the flag is followed by ApplyMenuState(), which brings the item's visibility up to
    // date.
    window->ApplyMenuState();
    EXPECT_TRUE(Item(QStringLiteral("mnuEditFilter"))->isVisible());
}

TEST_F(Menus, TheCharacterSetMenuChecksThePagesCharset)
{
    Start();
    FakeBrowserWindow* browser = OpenBrowser();
    const QList<QAction*> items = frmMainTestAccess::CharsetMenu(*window)->actions();
    // Fatal on a mismatch, because items[4] is indexed below.
    ASSERT_EQ(items.size(), 15);
    EXPECT_EQ(frmMainTestAccess::CharsetLowerBound(*window), 1);
    EXPECT_EQ(frmMainTestAccess::CharsetUpperBound(*window), 15);
    EXPECT_EQ(frmMainTestAccess::CharsetName(*window, 8), QStringLiteral("shift_jis"));
    // Names are numbered from 1, so 16 is one past the upper bound and gives an empty name.
    EXPECT_EQ(frmMainTestAccess::CharsetName(*window, 16), QString());
    // Gives the checked items by their "index" property, which counts from 1, while positions in
    // the list count from 0.
    const auto checked = [&] {
        QList<int> result;
        for (QAction* a : items)
            if (a->isChecked())
                result << a->property("index").toInt();
        return result;
    };
    struct Case
    {
        const char* charset;
        QList<int> checked;
    } cases[] = {
        {"iso-8859-1", {1}},
        {"utf-8", {15}},
        {"windows-1250", {}},
        {"UTF-8", {}}, // the table's names are lower case: no match
        {"", {}},      // no page: the marks stay as they were
    };
    // Starts with the first item unchecked, so that the mark expected for iso-8859-1 must come
    // from PopupCharsetMenu().
    frmMainTestAccess::CharsetMenu(*window)->actions()[0]->setChecked(false);
    for (const Case& c : cases) {
        // Position 4 is index 5. The "UTF-8" case before left nothing checked, so if the marks are
        // left alone the result is exactly {5}; the table's own empty list is not used for this
        // case.
        if (QString::fromLatin1(c.charset).isEmpty())
            items[4]->setChecked(true);
        browser->Charset = QString::fromLatin1(c.charset);
        window->PopupCharsetMenu(browser);
        // The popup returns at once with the menu showing, so the test has to hide it before the
        // next case.
        EXPECT_TRUE(frmMainTestAccess::CharsetMenu(*window)->isVisible());
        frmMainTestAccess::CharsetMenu(*window)->hide();
        EXPECT_EQ(checked(), QString::fromLatin1(c.charset).isEmpty() ? QList<int>{5} : c.checked) << c.charset;
    }
}

TEST_F(Menus, ChoosingACharsetReloadsTheActiveBrowserPageOnly)
{
    Start();
    FakeBrowserWindow* browser = OpenBrowser();
    // Position 9 is index 10, whose name is euc-jp; triggering the item passes that name to the
    // active browser.
    frmMainTestAccess::CharsetMenu(*window)->actions()[9]->trigger();
    EXPECT_EQ(browser->Calls, QStringList{QStringLiteral("SetPageCharset euc-jp")});
    // 0 and 16 lie just outside the range 1 to 15 and are ignored, so the call count stays at 1.
    window->ApplyCharset(0);
    window->ApplyCharset(16);
    EXPECT_EQ(browser->Calls.size(), 1);
    // With a document view active nothing happens.
    OpenView();
    // The browser is still open behind the view, but only the active child counts: there is no
    // search for another browser.
    window->ApplyCharset(1);
    EXPECT_EQ(browser->Calls.size(), 1);
    window->MdiArea()->setActiveSubWindow(SubWindowOf(browser));
    // Now the browser is the active child again, but one that is not alive gets no call either.
    browser->Alive = false;
    window->ApplyCharset(1);
    EXPECT_EQ(browser->Calls.size(), 1);
}

TEST_F(Menus, EveryToolbarButtonHasItsTooltipNumberAndImage)
{
    int buttons = 0;
    // Positions count from 1 and include separators: 27 positions with 22 buttons leave 5
    // separators.
    for (int p = 1; p <= 27; ++p) {
        QAction* b = frmMainTestAccess::ToolbarButton(*window, p);
        ASSERT_NE(b, nullptr);
        if (b->isSeparator())
            continue;
        ++buttons;
        EXPECT_TRUE(b->property("tag").toString().startsWith(QStringLiteral("t=20"))) << b->objectName().toStdString();
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        // An icon made from a file name is not null even if the file can't be read, so a pixmap is
        // drawn to show that the image exists.
        EXPECT_FALSE(b->icon().pixmap(16, 16).toImage().isNull());
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    EXPECT_EQ(buttons, 22);
    EXPECT_EQ(Item(QStringLiteral("WebStop"))->toolTip(),
              QStringLiteral("Suppress Quorix's Script that will be started when Quorix's WWW Browser shows a page"));
    // A key no button has does nothing.
    frmMainTestAccess::ToolbarButtonClick(*window, QStringLiteral("NoSuchKey"));
}

} // namespace
