// The menus of the main window: their items with the design captions, the
// text numbers that let another language replace them, the hidden
// character-set menu, and the handlers the frame owns.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/ShortcutKeyDispatcher.h"
#include "core/UiTextNames.h"
#include "mainwindow/FrameLayout.h"
#include "mainwindow/HeldOpenFailures.h"
#include "mainwindow/frmAbout.h"
#include "platform/ui/KeyCodes.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <optional>

namespace {

// The menu items whose commands the shipped jobs run from keys.
const struct
{
    // The object name AddItem registered the item under; ShowMenuKeys finds the action by it and
    // skips the row if there is none.
    const char* item;
    // The job whose keys are shown beside the item. The two names are independent:
    // "mnuEditDeleteAll" goes with "delete", and "mnuEditModifySrc" with "editSource".
    const char* job;
} kMenuJobs[] = {
    {"mnuFileNew", "new"},           {"mnuFileOpen", "open"},       {"mnuFileSave", "save"},
    {"mnuFileClose", "close"},       {"mnuEditUndo", "undo"},       {"mnuEditRedo", "redo"},
    {"mnuEditDeleteAll", "delete"},  {"mnuEditModifyNode", "edit"}, {"mnuEditModifySrc", "editSource"},
    {"mnuWindowRefresh", "refresh"},
};
// Handed to KeysOfJob together with each job name, so all rows of kMenuJobs are looked up under
// this one name.
const char* const kStandardKeys = "pStandardKeys";

// A stored key text ("2,75,2,67") as a key sequence; empty when it holds no
// key Qt knows.
QKeySequence SequenceOf(const QString& keys)
{
    // The numbers come in pairs, modifiers first and then the key. "2,75,2,67" splits into four
    // parts and gives two combinations: key 75 with modifiers 2, then key 67 with modifiers 2.
    const QStringList parts = keys.split(u',');
    QList<QKeyCombination> combinations;
    // Stops after four pairs, the most a QKeySequence holds. A last number without a partner is
    // ignored, and an empty text splits into one part, which makes no pair and so gives an empty
    // sequence.
    for (qsizetype i = 0; i + 1 < parts.size() && combinations.size() < 4; i += 2) {
        const int key = KeyCodes::ToQtKey(parts[i + 1].toInt());
        // One key that Qt does not know drops the whole sequence, since showing only the remaining
        // keys would name a binding that does not exist.
        if (key == 0)
            return {};
        combinations << QKeyCombination(KeyCodes::ToQtModifiers(parts[i].toInt()), Qt::Key(key));
    }
    // The constructor below takes exactly four combinations. Zero means no key, so "2,75,2,67" is
    // filled up with two zeros and still counts as a sequence of two.
    while (combinations.size() < 4)
        combinations << QKeyCombination::fromCombined(0);
    return QKeySequence(combinations[0], combinations[1], combinations[2], combinations[3]);
}

// What a row of the menu table adds under its parent menu (none: the menu
// bar).
enum class Row { Menu, Item, Check, Separator };

// One step in building the menus. BuildMenus reads the rows from top to bottom, and
// AssignMenuTextNumbers goes through the same rows again for the text numbers. A separator row
// gives only its kind and parent and leaves the rest at the defaults.
struct MenuRow
{
    Row kind;
    // The name of a menu from an earlier row. Null puts the entry on the menu bar, which works for
    // Row::Menu only: the other kinds call the parent menu directly and need one.
    const char* parent;
    // Becomes the object name and the key for Item() and, for menus, Menu(). It has to be unique,
    // because the handlers and the text numbers find their item by it.
    const char* name = nullptr;
    // UTF-8 text, in which an ampersand marks the letter that picks the entry from the keyboard.
    const char* caption = nullptr;
    // The text another language may caption it with; none for the items that
    // keep their caption (the recent files and folders, the programs, Modify
    // Node and Modify Source, the declaration encodings, the character sets).
    std::optional<UiTextId> text = std::nullopt;
};

// The menu bar in order: each menu before its items.
constexpr MenuRow kMenuRows[] = {
    {Row::Menu, nullptr, "mnuFile", "&File", UiTextId::MenuFile},
    {Row::Item, "mnuFile", "mnuFileNew", "N&ew...", UiTextId::MenuNew},
    {Row::Item, "mnuFile", "mnuFileNewTemplate", "&New File from Template...", UiTextId::MenuNewFileFromTemplate},
    {Row::Item, "mnuFile", "mnuFileOpen", "&Open...", UiTextId::MenuOpen},
    {Row::Menu, "mnuFile", "mnuOpenFileMRU", "Recently Used &File", UiTextId::MenuRecentlyUsedFile},
    {Row::Menu, "mnuFile", "mnuOpenFolderMRU", "Recently Used Fol&der", UiTextId::MenuRecentlyUsedFolder},
    {Row::Separator, "mnuFile"},
    {Row::Item, "mnuFile", "mnuFileClose", "&Close", UiTextId::MenuClose},
    {Row::Item, "mnuFile", "mnuFileCloseAll", "Close A&ll", UiTextId::MenuCloseAll},
    {Row::Separator, "mnuFile"},
    {Row::Item, "mnuFile", "mnuFileSave", "&Save", UiTextId::MenuSave},
    {Row::Item, "mnuFile", "mnuFileSaveAs", "Save &As...", UiTextId::MenuSaveAs},
    {Row::Item, "mnuFile", "mnuFileSaveAll", "Sa&ve All", UiTextId::MenuSaveAll},
    {Row::Separator, "mnuFile"},
    {Row::Menu, "mnuFile", "mnuWebBrowser", "&Web Browser", UiTextId::MenuWebBrowser},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserNew", "Open &Web Browser", UiTextId::MenuOpenWebBrowser},
    {Row::Separator, "mnuWebBrowser"},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserViewXhtmlDoc", "View &html element in Web Browser",
     UiTextId::MenuViewHtmlElementInWebBrowser},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserViewXhtml", "View selected &Node as XHTML in Web Browser",
     UiTextId::MenuViewSelectedNodeAsXHTMLInWebBrowser},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserViewXml", "View selected Element as &XML in Web Browser",
     UiTextId::MenuViewSelectedElementAsXMLInWebBrowser},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserOpenUrl", "Open &URL of Selected Node's Value",
     UiTextId::MenuOpenURLOfSelectedNodesValue},
    {Row::Separator, "mnuWebBrowser"},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserXhtmlConversion", "&Convert to XHTML", UiTextId::MenuConvertToXHTML},
    {Row::Separator, "mnuFile"},
    {Row::Item, "mnuFile", "mnuFileProperties", "Document P&roperties", UiTextId::MenuDocumentProperties},
    {Row::Menu, "mnuFile", "mnuFilePrint", "&Print", UiTextId::MenuFilePrint},
    {Row::Item, "mnuFilePrint", "mnuFilePrintPrint", "&Print...", UiTextId::MenuPrintPrint},
    {Row::Item, "mnuFilePrint", "mnuFilePageSetup", "Page Set&up...", UiTextId::MenuPageSetup},
    {Row::Item, "mnuFilePrint", "mnuFilePrintPreview", "Print Pre&view", UiTextId::MenuPrintPreview},
    {Row::Separator, "mnuFile"},
    {Row::Item, "mnuFile", "mnuFileExit", "E&xit", UiTextId::MenuExit},
    {Row::Menu, nullptr, "mnuEdit", "&Edit", UiTextId::MenuEdit},
    {Row::Item, "mnuEdit", "mnuEditUndo", "&Undo", UiTextId::MenuUndo},
    {Row::Item, "mnuEdit", "mnuEditRedo", "&Redo", UiTextId::MenuRedo},
    {Row::Separator, "mnuEdit"},
    {Row::Menu, "mnuEdit", "mnuEditElement", "&Element", UiTextId::MenuElement},
    {Row::Item, "mnuEditElement", "mnuEditElementAppendCh", "Append as &Child", UiTextId::MenuAppendAsChild},
    {Row::Item, "mnuEditElement", "mnuEditElementAppend", "&Append", UiTextId::MenuAppend},
    {Row::Item, "mnuEditElement", "mnuEditElementInsert", "&Insert", UiTextId::MenuInsert},
    {Row::Item, "mnuEdit", "mnuEditAttribute", "Add &Attribute", UiTextId::MenuAddAttribute},
    {Row::Menu, "mnuEdit", "mnuEditText", "&Text", UiTextId::MenuText},
    {Row::Item, "mnuEditText", "mnuEditTextAppendCh", "Append as &Child", UiTextId::MenuAppendAsChild},
    {Row::Item, "mnuEditText", "mnuEditTextAppend", "&Append", UiTextId::MenuAppend},
    {Row::Item, "mnuEditText", "mnuEditTextInsert", "&Insert", UiTextId::MenuInsert},
    {Row::Menu, "mnuEdit", "mnuEditComment", "Co&mment", UiTextId::MenuComment},
    {Row::Item, "mnuEditComment", "mnuEditCommentAppendCh", "Append as &Child", UiTextId::MenuAppendAsChild},
    {Row::Item, "mnuEditComment", "mnuEditCommentAppend", "&Append", UiTextId::MenuAppend},
    {Row::Item, "mnuEditComment", "mnuEditCommentInsert", "&Insert", UiTextId::MenuInsert},
    {Row::Menu, "mnuEdit", "mnuEditCdata", "CData Secti&on", UiTextId::MenuCDataSection},
    {Row::Item, "mnuEditCdata", "mnuEditCdataAppendCh", "Append as &Child", UiTextId::MenuAppendAsChild},
    {Row::Item, "mnuEditCdata", "mnuEditCdataAppend", "&Append", UiTextId::MenuAppend},
    {Row::Item, "mnuEditCdata", "mnuEditCdataInsert", "&Insert", UiTextId::MenuInsert},
    {Row::Menu, "mnuEdit", "mnuEditPI", "Processing &Instruction", UiTextId::MenuProcessingInstruction},
    {Row::Item, "mnuEditPI", "mnuEditPiAppendCh", "Append as &Child", UiTextId::MenuAppendAsChild},
    {Row::Item, "mnuEditPI", "mnuEditPiAppend", "&Append", UiTextId::MenuAppend},
    {Row::Item, "mnuEditPI", "mnuEditPiInsert", "&Insert", UiTextId::MenuInsert},
    {Row::Separator, "mnuEdit"},
    {Row::Item, "mnuEdit", "mnuEditShowSelection", "&Scroll to Selection Node", UiTextId::MenuScrollToSelectionNode},
    {Row::Menu, "mnuEdit", "mnuEditModify", "Modif&y Node", UiTextId::MenuModifyNode},
    {Row::Item, "mnuEditModify", "mnuEditModifyNode", "Modify &Node"},
    {Row::Item, "mnuEditModify", "mnuEditModifySrc", "Modify &Source"},
    {Row::Menu, "mnuEdit", "mnuEditDelete", "&Delete Node", UiTextId::MenuDeleteNode},
    {Row::Item, "mnuEditDelete", "mnuEditDeleteAll", "Delete the Selection and &Descendant",
     UiTextId::MenuDeleteTheSelectionAndDescendant},
    {Row::Item, "mnuEditDelete", "mnuEditDeleteOnly", "Delete &Only the Selection and Leave Children",
     UiTextId::MenuDeleteOnlyTheSelectionAndLeaveChildren},
    {Row::Item, "mnuEditDelete", "mnuEditDeleteFirst", "Delete Until the &First Sibling",
     UiTextId::MenuDeleteUntilTheFirstSibling},
    {Row::Item, "mnuEditDelete", "mnuEditDeleteLast", "Delete Until the &Last Sibling",
     UiTextId::MenuDeleteUntilTheLastSibling},
    {Row::Menu, "mnuEdit", "mnuEditNodeCopy", "Copy &Node", UiTextId::MenuCopyNode},
    {Row::Item, "mnuEditNodeCopy", "mnuEditNodeCopyFirst", "to &First", UiTextId::MenuCopyNodeToFirst},
    {Row::Item, "mnuEditNodeCopy", "mnuEditNodeCopyNext", "to &Next", UiTextId::MenuCopyNodeToNext},
    {Row::Item, "mnuEditNodeCopy", "mnuEditNodeCopyLast", "to &Last", UiTextId::MenuCopyNodeToLast},
    {Row::Menu, "mnuEdit", "mnuEditNodeMove", "Mo&ve Node", UiTextId::MenuMoveNode},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveFirst", "to &First", UiTextId::MenuMoveNodeToFirst},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMovePrevious", "to &Previous", UiTextId::MenuToPrevious},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveNext", "to &Next", UiTextId::MenuMoveNodeToNext},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveLast", "to &Last", UiTextId::MenuMoveNodeToLast},
    {Row::Separator, "mnuEditNodeMove"},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveParentPL", "to Par&ent's Previous Element's Last Child",
     UiTextId::MenuToParentsPreviousElementsLastChild},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveParentPrevious", "to P&arent's Previous",
     UiTextId::MenuToParentsPrevious},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveParentNext", "to Pa&rent's Next", UiTextId::MenuToParentsNext},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveParentNF", "to Paren&t's Next Element's First Child",
     UiTextId::MenuToParentsNextElementsFirstChild},
    {Row::Separator, "mnuEditNodeMove"},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMovePreviousFirst", "to Previous Element's First C&hild",
     UiTextId::MenuToPreviousElementsFirstChild},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMovePreviousLast", "to Previous Element's Last &Child",
     UiTextId::MenuToPreviousElementsLastChild},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveNextFirst", "to Next Element's First Chil&d",
     UiTextId::MenuToNextElementsFirstChild},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveNextLast", "to Next Element's Last Ch&ild",
     UiTextId::MenuToNextElementsLastChild},
    {Row::Menu, "mnuEdit", "mnuEditClipboard", "&Clipboard", UiTextId::MenuClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXml", "Copy XML &Source on Clipboard",
     UiTextId::MenuCopyXMLSourceOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXmlName", "Copy XML Node &Name (nodeName) on Clipboard",
     UiTextId::MenuCopyXMLNodeNameNodeNameOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXmlVal", "Copy XML Node &Value (nodeValue) on Clipboard",
     UiTextId::MenuCopyXMLNodeValueNodeValueOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXhtml", "Copy X&HTML on Clipboard...",
     UiTextId::MenuCopyXHTMLOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXPath", "Copy &XPath on Clipboard",
     UiTextId::MenuCopyXPathOnClipboard},
    {Row::Separator, "mnuEditClipboard"},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardFile", "Copy &File Path of Active Document on Clipboard",
     UiTextId::MenuCopyFilePathOfActiveDocumentOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardUriDoc", "Copy &URI of the Active Document on Clipboard",
     UiTextId::MenuCopyURIOfTheActiveDocumentOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardUriRel", "Copy &Relative URI based on Active Document...",
     UiTextId::MenuCopyRelativeURIBasedOnActiveDocument},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardUriAbs", "Copy &Absolute URI of a File...",
     UiTextId::MenuCopyAbsoluteURIOfAFile},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardTitle", "Copy &Title on Clipboard",
     UiTextId::MenuCopyTitleOnClipboard},
    {Row::Separator, "mnuEditClipboard"},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardHtmlColor", "Copy HTML CSS's RGB &Color on Clipboard...",
     UiTextId::MenuCopyHTMLCSSsRGBColorOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardDate", "Copy &Date and Time on Clipboard...",
     UiTextId::MenuCopyDateAndTimeOnClipboard},
    {Row::Menu, "mnuEdit", "mnuEditPalette", "&Palette", UiTextId::MenuEditPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopy", "&Copy Selection to Palette",
     UiTextId::MenuCopySelectionToPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopyOne", "Copy &One Node to Palette",
     UiTextId::MenuCopyOneNodeToPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopyAttributes", "Copy All Att&ributes to Palette",
     UiTextId::MenuCopyAllAttributesToPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopyChildren", "Copy C&hildren to Palette",
     UiTextId::MenuCopyChildrenToPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopyWebLink", "Set &Web Link in XHTML format to Palette",
     UiTextId::MenuSetWebLinkInXHTMLFormatToPalette},
    {Row::Separator, "mnuEditPalette"},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCut", "Cu&t to Palette", UiTextId::MenuCutToPalette},
    {Row::Separator, "mnuEditPalette"},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteAppendCh", "Append Palette as &Last Child",
     UiTextId::MenuAppendPaletteAsLastChild},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteAppend", "&Append Palette", UiTextId::MenuAppendPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteInsert", "&Insert Palette", UiTextId::MenuInsertPalette},
    {Row::Menu, "mnuEdit", "mnuEditXmlDecl", "&XML Declaration", UiTextId::MenuXMLDeclaration},
    {Row::Item, "mnuEditXmlDecl", "mnuEditXmlDeclUtf16", "&UTF-16"},
    {Row::Item, "mnuEditXmlDecl", "mnuEditXmlDeclUtf8", "U&TF-8"},
    {Row::Menu, "mnuEdit", "mnuEditFilter", "&Filter", UiTextId::MenuFilter},
    {Row::Item, "mnuEditFilter", "mnuEditFilterLittle", "XHTML Filtering - Little", UiTextId::MenuXHTMLFilteringLittle},
    {Row::Item, "mnuEditFilter", "mnuEditFilterMore", "XHTML Filtering - More", UiTextId::MenuXHTMLFilteringMore},
    {Row::Separator, "mnuEdit"},
    {Row::Item, "mnuEdit", "mnuEditUndoClear", "Release Memory for Undo", UiTextId::MenuReleaseMemoryForUndo},
    {Row::Menu, nullptr, "mnuView", "&View", UiTextId::MenuView},
    {Row::Check, "mnuView", "mnuViewTaskPane", "Task &Pane", UiTextId::MenuTaskPane},
    {Row::Menu, "mnuView", "mnuViewTPSelect", "Select Tab on Task P&ane", UiTextId::MenuSelectTabOnTaskPane},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectPalette", "&Palette", UiTextId::MenuSelectTabOnTaskPanePalette},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectSearch", "&Search", UiTextId::MenuSearch},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectProcedure", "Pr&ocedure", UiTextId::MenuProcedure},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectTransform", "&Transform", UiTextId::MenuTransform},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectBookmark", "&Bookmark", UiTextId::MenuBookmark},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectScript", "Sc&ript", UiTextId::MenuScript},
    {Row::Separator, "mnuView"},
    {Row::Check, "mnuView", "mnuViewToolbar", "&Tool bar", UiTextId::MenuToolBar},
    {Row::Check, "mnuView", "mnuViewStatusBar", "&Status bar", UiTextId::MenuStatusBar},
    {Row::Separator, "mnuView"},
    {Row::Menu, "mnuView", "mnuViewFontSize", "&Font Size of XML Document View and Web Browser",
     UiTextId::MenuFontSizeOfXMLDocumentViewAndWebBrowser},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize4", "Lar&gest", UiTextId::MenuLargest},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize3", "&Large", UiTextId::MenuLarge},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize2", "&Middle", UiTextId::MenuMiddle},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize1", "&Small", UiTextId::MenuSmall},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize0", "Sm&allest", UiTextId::MenuSmallest},
    {Row::Menu, nullptr, "mnuTools", "&Tools", UiTextId::MenuTools},
    {Row::Item, "mnuTools", "mnuToolsCustomize", "&Customize...", UiTextId::MenuCustomize},
    {Row::Item, "mnuTools", "mnuToolsOptions", "&Options...", UiTextId::MenuOptions},
    {Row::Separator, "mnuTools"},
    {Row::Item, "mnuTools", "mnuToolsProgramsMan", "&Manage Programs on Menu...", UiTextId::MenuManageProgramsOnMenu},
    {Row::Menu, "mnuTools", "mnuToolsPrograms", "&Programs", UiTextId::MenuPrograms},
    {Row::Menu, nullptr, "mnuWindow", "&Window", UiTextId::MenuWindow},
    {Row::Item, "mnuWindow", "mnuWindowNewWindow", "&New window", UiTextId::MenuNewWindow},
    {Row::Item, "mnuWindow", "mnuWindowCascade", "&Cascade", UiTextId::MenuCascade},
    {Row::Item, "mnuWindow", "mnuWindowTileHorizontal", "Tile &Horizontal", UiTextId::MenuTileHorizontal},
    {Row::Item, "mnuWindow", "mnuWindowTileVertical", "Tile &Vertical", UiTextId::MenuTileVertical},
    {Row::Item, "mnuWindow", "mnuWindowArrangeIcons", "&Arrange icons", UiTextId::MenuArrangeIcons},
    {Row::Separator, "mnuWindow"},
    {Row::Item, "mnuWindow", "mnuWindowRefresh", "Refresh &Window", UiTextId::MenuRefreshWindow},
    {Row::Menu, nullptr, "mnuHelp", "&Help", UiTextId::MenuHelp},
    {Row::Item, "mnuHelp", "mnuHelpContents", "&Contents", UiTextId::MenuContents},
    {Row::Item, "mnuHelp", "mnuLicenseAgreement", "&License Agreement", UiTextId::MenuLicenseAgreement},
    {Row::Separator, "mnuHelp"},
    {Row::Item, "mnuHelp", "mnuHelpAbout", "&About Quorix...", UiTextId::MenuAboutQuorix},
};

// A row's position plus one is the number used for the character set everywhere else: in the
// item's "index" property, in CharsetName and in ApplyCharset.
struct Charset
{
    // The name handed to the browser when the item is chosen, and compared with the name the page
    // reports.
    const char* name;
    const char* caption;
};

// The menu items and m_charsets are both filled from this table in this order, so number 1 is
// iso-8859-1 in both and number 15 is utf-8. A new row needs no change elsewhere in the loops that
// read it.
constexpr Charset kCharsets[] = {
    {"iso-8859-1", "Western European (ISO) iso-8859-1"},
    {"iso-8859-2", "Central European (ISO) iso-8859-2"},
    {"iso-8859-4", "Baltic (ISO) iso-8859-4"},
    {"iso-8859-5", "Cyrillic (ISO) iso-8859-5"},
    {"iso-8859-6", "Arabic (ISO) iso-8859-6"},
    {"iso-8859-7", "Greek (ISO) iso-8859-7"},
    {"iso-8859-8", "Hebrew (ISO-Visual) iso-8859-8"},
    {"shift_jis", "Japanese (Shift-JIS)"},
    {"iso-2022-jp", "Japanese (JIS) iso-2022-jp"},
    {"euc-jp", "Japanese (EUC)"},
    {"big5", "Chinese Traditional (Big5)"},
    {"gb2312", "Chinese Simplified (GB2312)"},
    {"euc-kr", "Korean (EUC)"},
    {"iso-2022-kr", "Korean (ISO) iso-2022-kr"},
    {"utf-8", "Unicode (UTF-8)"},
};

} // namespace

// Makes a menu and registers it twice: m_menus holds the menu itself, so later rows can add to it,
// and m_items holds its action, so a menu can be captioned, hidden or disabled like an ordinary
// item. A null parent puts it on the menu bar.
QMenu* frmMain::AddMenu(QMenu* parent, const char* name, const QString& caption)
{
    auto* menu = new QMenu(caption, this);
    menu->setObjectName(QLatin1String(name));
    // The menu and its action share the name, so a search by object name can find either of them.
    menu->menuAction()->setObjectName(QLatin1String(name));
    if (parent)
        parent->addMenu(menu);
    else
        menuBar()->addMenu(menu);
    m_items.insert(QLatin1String(name), menu->menuAction());
    m_menus.insert(QLatin1String(name), menu);
    return menu;
}

// Adds an item to a menu that must already exist; unlike AddMenu, it does not accept a null
// parent. Each item made here first clears leftover messages when it is triggered. The
// character-set items and the list of open windows are not made here, so they do not do this.
QAction* frmMain::AddItem(QMenu* parent, const char* name, const QString& caption)
{
    QAction* item = parent->addAction(caption);
    item->setObjectName(QLatin1String(name));
    // A bare "Error" of a command before goes when the next one starts (connected before the
    // item's own handler, so a failure of this one shows again), and so do held failed opens.
    connect(item, &QAction::triggered, this, [this] {
        m_heldOpenFailures->Clear();
        // Without a Manager the text comes straight from the resources, so the comparison works in
        // that state too.
        Manager* m = GlobalModule::gManager.get();
        // The status text must equal the word exactly. A longer message that merely contains it
        // stays on the status bar.
        if (StatusText() == (m ? m->GetUiText(UiTextId::Error) : ResourceStrings::LoadResText(UiTextId::Error)))
            SetStatusText(QString());
    });
    m_items.insert(QLatin1String(name), item);
    return item;
}

// Builds the whole menu bar in one pass over kMenuRows, then the character-set menu, and connects
// the handlers last, because they look the items up by name.
void frmMain::BuildMenus()
{
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    for (const MenuRow& row : kMenuRows) {
        // Looks the parent up among the menus made so far. The row for "mnuFileNew" finds
        // "mnuFile" because that menu's row comes earlier; a child placed before its menu would
        // find no parent to be added to.
        QMenu* parent = row.parent ? Menu(QLatin1String(row.parent)) : nullptr;
        switch (row.kind) {
        case Row::Menu:
            AddMenu(parent, row.name, s(row.caption));
            break;
        case Row::Item:
            AddItem(parent, row.name, s(row.caption));
            break;
        case Row::Check:
            // Only makes the item able to carry a tick. The tick itself is set from the layout's
            // flags in ApplyTaskPaneVisibility and ApplyBarVisibility.
            AddItem(parent, row.name, s(row.caption))->setCheckable(true);
            break;
        case Row::Separator:
            parent->addSeparator();
            break;
        }
    }
    // Shown only with the hidden features on.
    Menu(QStringLiteral("mnuEditFilter"))->menuAction()->setVisible(false);

    // Never in the menu bar: browser windows pop it up.
    m_mnuCharsets = new QMenu(s("Character Set"), this);
    m_mnuCharsets->setObjectName(QStringLiteral("mnuCharsets"));
    for (int i = 0; i < int(std::size(kCharsets)); ++i) {
        QAction* item = m_mnuCharsets->addAction(s(kCharsets[i].caption));
        // All the character-set items share this one object name; the "index" property tells them
        // apart.
        item->setObjectName(QStringLiteral("mnuCharset"));
        item->setProperty("index", i + 1);
        item->setCheckable(true);
        // The loop variable is captured by value, so each item keeps its own number: the first
        // calls ApplyCharset(1).
        connect(item, &QAction::triggered, this, [this, i] { ApplyCharset(i + 1); });
        // The position in this list is the number minus one, which PopupCharsetMenu relies on when
        // it sets the ticks.
        m_charsetItems << item;
    }

    // Has to follow the loops above: the handlers are attached to items found by name, and the
    // top-level menus are read from the finished menu bar.
    ConnectMenus();
    BuildToolsMenuItems();
}

// Attaches the handlers the frame owns and lets the other Connect functions attach theirs. It is
// meant to run once per frame, as a second run would connect each handler again, and a toggle run
// twice would undo itself.
void frmMain::ConnectMenus()
{
    // Takes a lambda or a member function of the frame. The name must be that of an item already
    // built, since the result of Item() is used without a check.
    const auto on = [this](const char* name, auto handler) {
        connect(Item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    // An opening menu shows the keys as they are bound now.
    for (QAction* top : menuBar()->actions()) {
        if (QMenu* menu = top->menu())
            connect(menu, &QMenu::aboutToShow, this, &frmMain::ShowMenuKeys);
    }
    // Opening File or Edit recomputes what is enabled.
    connect(Menu(QStringLiteral("mnuFile")), &QMenu::aboutToShow, this, &frmMain::UpdateCommandState);
    connect(Menu(QStringLiteral("mnuEdit")), &QMenu::aboutToShow, this, &frmMain::UpdateCommandState);
    // Goes through close(), so the frame gets its close event and can still refuse, which quitting
    // the application directly would not ensure.
    on("mnuFileExit", [this] { close(); });
    on("mnuViewTaskPane", [this] {
        // Flips the layout's flag instead of reading the item's tick. Qt has already toggled the
        // tick by now, and the call below sets it again from the flag, so the two agree.
        m_layout->SetTaskPaneShown(!m_layout->TaskPaneShown());
        ApplyTaskPaneVisibility();
    });
    // Unlike the task pane, which is docked again by ApplyTaskPaneVisibility itself, a bar that
    // appears or goes needs LayoutFrame called afterwards. The status bar's handler follows the
    // same order.
    on("mnuViewToolbar", [this] {
        m_layout->SetToolbarShown(!m_layout->ToolbarShown());
        ApplyBarVisibility();
        LayoutFrame();
    });
    on("mnuViewStatusBar", [this] {
        m_layout->SetStatusBarShown(!m_layout->StatusBarShown());
        ApplyBarVisibility();
        LayoutFrame();
    });
    on("mnuWindowCascade", &frmMain::Cascade);
    on("mnuWindowTileHorizontal", &frmMain::TileHorizontal);
    on("mnuWindowTileVertical", &frmMain::TileVertical);
    on("mnuWindowArrangeIcons", &frmMain::ArrangeIcons);
    on("mnuHelpAbout", &frmMain::ShowAbout);
    ConnectEditCommands();
    ConnectWindowCommands();
    ConnectFileCommands();
    ConnectClipboardCommands();
    ConnectViewCommands();

    // The Window menu lists the open child windows after its own items.
    QMenu* window = Menu(QStringLiteral("mnuWindow"));
    // The list is made afresh each time the menu opens, so windows opened, closed or renamed since
    // then, and the tick for the active one, are right without any tracking in between.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        // actions() returns a list of its own, so removing entries from the menu does not disturb
        // the loop.
        for (QAction* a : window->actions()) {
            // The "childWindow" property marks what an earlier opening added, the separator
            // included. The menu's own items lack it, and a missing property reads as false, so
            // they stay.
            if (a->property("childWindow").toBool()) {
                window->removeAction(a);
                // Removing an action from a menu does not delete it, so without this the entries
                // of each opening would pile up as long as the menu lives.
                a->deleteLater();
            }
        }
        const QList<QMdiSubWindow*> children = ChildWindows();
        // With no windows open the separator is left out too, so the menu does not end in a bare
        // line.
        if (!children.isEmpty()) {
            window->addSeparator()->setProperty("childWindow", true);
            int n = 0;
            for (QMdiSubWindow* w : children) {
                // The first window, titled "a.xml", becomes "&1 a.xml", so the key 1 picks it. The
                // title is filled in last, so a percent sign and digit in it are not taken for a
                // place to fill.
                QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
                a->setProperty("childWindow", true);
                a->setCheckable(true);
                a->setChecked(w == m_mdi->currentSubWindow());
                connect(a, &QAction::triggered, this, [this, w] { m_mdi->setActiveSubWindow(w); });
            }
        }
    });
}

// Gives each built item its text number as a "tag" property, such as "c=" followed by the number.
// It needs BuildMenus to have run, since rows whose item is not found are passed over without a
// message.
void frmMain::AssignMenuTextNumbers()
{
    // Separators and items that keep their caption have no text number and get no tag. Several
    // rows may share one number, as the "Append as Child" items do.
    for (const MenuRow& row : kMenuRows)
        if (row.text)
            if (QAction* item = Item(QLatin1String(row.name)))
                item->setProperty("tag", QStringLiteral("c=") + QString::number(UiTextNumber(*row.text)));
}

// Copies the names out of kCharsets in table order, which keeps them in step with the items
// BuildMenus made from the same table.
void frmMain::InitCharsetTable()
{
    // Emptied first, so a second call does not append the names again and leave more names than
    // items.
    m_charsets.clear();
    for (const Charset& c : kCharsets)
        m_charsets << QLatin1String(c.name);
}

// Takes a number counted from 1 and gives an empty string outside the bounds. With the table as it
// stands, CharsetName(1) is "iso-8859-1".
QString frmMain::CharsetName(int index) const
{
    return index >= CharsetLowerBound() && index <= CharsetUpperBound() ? m_charsets[index - 1] : QString();
}

// Ticks the character set of the browser's page and opens the menu at the mouse pointer. With no
// browser, or a page that reports no character set, the ticks stay as they were and the menu opens
// all the same.
void frmMain::PopupCharsetMenu(BrowserWindowServices* browser)
{
    const QString charset = browser ? browser->PageCharset() : QString();
    if (!charset.isEmpty()) {
        // Goes through every item, not just up to the match, so the earlier tick is cleared. For
        // "utf-8" only item 15 ends up ticked; a name that is not in the table leaves none ticked.
        for (int i = 1; i <= int(m_charsetItems.size()); ++i)
            // Exact comparison: the table's names are in lower case.
            m_charsetItems[i - 1]->setChecked(i <= CharsetUpperBound() && CharsetName(i) == charset);
    }
    // popup() returns at once without waiting for a choice. The choice arrives later through the
    // item's triggered signal, in ApplyCharset.
    m_mnuCharsets->popup(QCursor::pos());
}

// Finds the browser at the moment of the choice, because the menu does not remember which one
// opened it. If the active child is not a browser, nothing happens.
void frmMain::ApplyCharset(int index)
{
    BrowserWindowServices* browser = nullptr;
    if (!GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild))
        return;
    // Without this check a number outside the table would pass the empty string from CharsetName
    // on to the page.
    if (index < CharsetLowerBound() || index > CharsetUpperBound())
        return;
    browser->SetPageCharset(CharsetName(index));
}

void frmMain::ShowAbout()
{
    frmAbout about(this);
    // The about box has its message boxes shown by the frame. The callback captures the frame,
    // which is also the dialog's parent, and the dialog is a local object that is gone when this
    // function returns.
    about.MessageBox = [this](const QString& prompt, int buttons, const QString& title) {
        return ShowMessageBox(prompt, buttons, title);
    };
    RunDialog(about);
    ShowHiddenChildWindows();
    // The box may have switched the hidden features on.
    ApplyVisibility();
    // Comes after ApplyVisibility, which puts the pane's tab number back to 1 or 0; the refresh
    // ends in ActivateTaskPane, which passes on the key of the tab the strip really shows.
    RefreshAll();
}

// Writes the keys now bound to each job beside its menu item. It runs as a top-level menu is about
// to show, so a changed binding appears at the next opening.
void frmMain::ShowMenuKeys()
{
    Manager* m = Controller();
    // Without a Manager or a key dispatcher every lookup below gives an empty text, so the items
    // show no keys.
    const ShortcutKeyDispatcher* keys = m ? m->ShortcutKeys() : nullptr;
    for (const auto& row : kMenuJobs) {
        QAction* item = Item(QLatin1String(row.item));
        if (!item)
            continue;
        const QString bound = keys ? keys->KeysOfJob(QLatin1String(kStandardKeys), QLatin1String(row.job)) : QString();
        // Shown only: the binding runs the key, wherever the focus is.
        item->setShortcutContext(Qt::WidgetShortcut);
        // An empty text gives an empty sequence, which clears the shortcut, so a key that is no
        // longer bound does not linger in the menu.
        item->setShortcut(SequenceOf(bound));
    }
}
