// The menus of the main window: their items with the design captions, the
// text numbers that let another language replace them, the hidden
// character-set menu, and the handlers the frame owns.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "mainwindow/FrameLayout.h"
#include "mainwindow/FrameTextNames.h"
#include "mainwindow/frmAbout.h"

#include <QAction>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// What a row of the menu table adds under its parent menu (none: the menu
// bar).
enum class Row { Menu, Item, Check, Separator };

struct MenuRow
{
    Row kind;
    const char* parent;
    const char* name = nullptr;
    const char* caption = nullptr;
    // The text another language may caption it with; 0 for the items that
    // keep their caption (the recent files and folders, the programs, Modify
    // Node and Modify Source, the declaration encodings, the character sets).
    int text = 0;
};

// The menu bar in order: each menu before its items.
constexpr MenuRow kMenuRows[] = {
    {Row::Menu, nullptr, "mnuFile", "&File", UiTextName::MenuFile},
    {Row::Item, "mnuFile", "mnuFileNew", "N&ew...", UiTextName::MenuNew},
    {Row::Item, "mnuFile", "mnuFileNewTemplate", "&New File from Template...", UiTextName::MenuNewFileFromTemplate},
    {Row::Item, "mnuFile", "mnuFileOpen", "&Open...", UiTextName::MenuOpen},
    {Row::Menu, "mnuFile", "mnuOpenFileMRU", "Recently Used &File", UiTextName::MenuRecentlyUsedFile},
    {Row::Menu, "mnuFile", "mnuOpenFolderMRU", "Recently Used Fol&der", UiTextName::MenuRecentlyUsedFolder},
    {Row::Separator, "mnuFile"},
    {Row::Item, "mnuFile", "mnuFileClose", "&Close", UiTextName::MenuClose},
    {Row::Item, "mnuFile", "mnuFileCloseAll", "Close A&ll", UiTextName::MenuCloseAll},
    {Row::Separator, "mnuFile"},
    {Row::Item, "mnuFile", "mnuFileSave", "&Save", UiTextName::MenuSave},
    {Row::Item, "mnuFile", "mnuFileSaveAs", "Save &As...", UiTextName::MenuSaveAs},
    {Row::Item, "mnuFile", "mnuFileSaveAll", "Sa&ve All", UiTextName::MenuSaveAll},
    {Row::Separator, "mnuFile"},
    {Row::Menu, "mnuFile", "mnuWebBrowser", "&Web Browser", UiTextName::MenuWebBrowser},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserNew", "Open &Web Browser", UiTextName::MenuOpenWebBrowser},
    {Row::Separator, "mnuWebBrowser"},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserViewXhtmlDoc", "View &html element in Web Browser",
     UiTextName::MenuViewHtmlElementInWebBrowser},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserViewXhtml", "View selected &Node as XHTML in Web Browser",
     UiTextName::MenuViewSelectedNodeAsXHTMLInWebBrowser},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserViewXml", "View selected Element as &XML in Web Browser",
     UiTextName::MenuViewSelectedElementAsXMLInWebBrowser},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserOpenUrl", "Open &URL of Selected Node's Value",
     UiTextName::MenuOpenURLOfSelectedNodesValue},
    {Row::Separator, "mnuWebBrowser"},
    {Row::Item, "mnuWebBrowser", "mnuWebBrowserXhtmlConversion", "&Convert to XHTML", UiTextName::MenuConvertToXHTML},
    {Row::Separator, "mnuFile"},
    {Row::Item, "mnuFile", "mnuFileProperties", "Document P&roperties", UiTextName::MenuDocumentProperties},
    {Row::Menu, "mnuFile", "mnuFilePrint", "&Print", UiTextName::MenuFilePrint},
    {Row::Item, "mnuFilePrint", "mnuFilePrintPrint", "&Print...", UiTextName::MenuPrintPrint},
    {Row::Item, "mnuFilePrint", "mnuFilePageSetup", "Page Set&up...", UiTextName::MenuPageSetup},
    {Row::Item, "mnuFilePrint", "mnuFilePrintPreview", "Print Pre&view", UiTextName::MenuPrintPreview},
    {Row::Separator, "mnuFile"},
    {Row::Item, "mnuFile", "mnuFileExit", "E&xit", UiTextName::MenuExit},
    {Row::Menu, nullptr, "mnuEdit", "&Edit", UiTextName::MenuEdit},
    {Row::Item, "mnuEdit", "mnuEditUndo", "&Undo", UiTextName::MenuUndo},
    {Row::Item, "mnuEdit", "mnuEditRedo", "&Redo", UiTextName::MenuRedo},
    {Row::Separator, "mnuEdit"},
    {Row::Menu, "mnuEdit", "mnuEditElement", "&Element", UiTextName::MenuElement},
    {Row::Item, "mnuEditElement", "mnuEditElementAppendCh", "Append as &Child", UiTextName::MenuAppendAsChild},
    {Row::Item, "mnuEditElement", "mnuEditElementAppend", "&Append", UiTextName::MenuAppend},
    {Row::Item, "mnuEditElement", "mnuEditElementInsert", "&Insert", UiTextName::MenuInsert},
    {Row::Item, "mnuEdit", "mnuEditAttribute", "Add &Attribute", UiTextName::MenuAddAttribute},
    {Row::Menu, "mnuEdit", "mnuEditText", "&Text", UiTextName::MenuText},
    {Row::Item, "mnuEditText", "mnuEditTextAppendCh", "Append as &Child", UiTextName::MenuAppendAsChild},
    {Row::Item, "mnuEditText", "mnuEditTextAppend", "&Append", UiTextName::MenuAppend},
    {Row::Item, "mnuEditText", "mnuEditTextInsert", "&Insert", UiTextName::MenuInsert},
    {Row::Menu, "mnuEdit", "mnuEditComment", "Co&mment", UiTextName::MenuComment},
    {Row::Item, "mnuEditComment", "mnuEditCommentAppendCh", "Append as &Child", UiTextName::MenuAppendAsChild},
    {Row::Item, "mnuEditComment", "mnuEditCommentAppend", "&Append", UiTextName::MenuAppend},
    {Row::Item, "mnuEditComment", "mnuEditCommentInsert", "&Insert", UiTextName::MenuInsert},
    {Row::Menu, "mnuEdit", "mnuEditCdata", "CData Secti&on", UiTextName::MenuCDataSection},
    {Row::Item, "mnuEditCdata", "mnuEditCdataAppendCh", "Append as &Child", UiTextName::MenuAppendAsChild},
    {Row::Item, "mnuEditCdata", "mnuEditCdataAppend", "&Append", UiTextName::MenuAppend},
    {Row::Item, "mnuEditCdata", "mnuEditCdataInsert", "&Insert", UiTextName::MenuInsert},
    {Row::Menu, "mnuEdit", "mnuEditPI", "Processing &Instruction", UiTextName::MenuProcessingInstruction},
    {Row::Item, "mnuEditPI", "mnuEditPiAppendCh", "Append as &Child", UiTextName::MenuAppendAsChild},
    {Row::Item, "mnuEditPI", "mnuEditPiAppend", "&Append", UiTextName::MenuAppend},
    {Row::Item, "mnuEditPI", "mnuEditPiInsert", "&Insert", UiTextName::MenuInsert},
    {Row::Separator, "mnuEdit"},
    {Row::Item, "mnuEdit", "mnuEditShowSelection", "&Scroll to Selection Node", UiTextName::MenuScrollToSelectionNode},
    {Row::Menu, "mnuEdit", "mnuEditModify", "Modif&y Node", UiTextName::MenuModifyNode},
    {Row::Item, "mnuEditModify", "mnuEditModifyNode", "Modify &Node", 0},
    {Row::Item, "mnuEditModify", "mnuEditModifySrc", "Modify &Source", 0},
    {Row::Menu, "mnuEdit", "mnuEditDelete", "&Delete Node", UiTextName::MenuDeleteNode},
    {Row::Item, "mnuEditDelete", "mnuEditDeleteAll", "Delete the Selection and &Descendant",
     UiTextName::MenuDeleteTheSelectionAndDescendant},
    {Row::Item, "mnuEditDelete", "mnuEditDeleteOnly", "Delete &Only the Selection and Leave Children",
     UiTextName::MenuDeleteOnlyTheSelectionAndLeaveChildren},
    {Row::Item, "mnuEditDelete", "mnuEditDeleteFirst", "Delete Until the &First Sibling",
     UiTextName::MenuDeleteUntilTheFirstSibling},
    {Row::Item, "mnuEditDelete", "mnuEditDeleteLast", "Delete Until the &Last Sibling",
     UiTextName::MenuDeleteUntilTheLastSibling},
    {Row::Menu, "mnuEdit", "mnuEditNodeCopy", "Copy &Node", UiTextName::MenuCopyNode},
    {Row::Item, "mnuEditNodeCopy", "mnuEditNodeCopyFirst", "to &First", UiTextName::MenuCopyNodeToFirst},
    {Row::Item, "mnuEditNodeCopy", "mnuEditNodeCopyNext", "to &Next", UiTextName::MenuCopyNodeToNext},
    {Row::Item, "mnuEditNodeCopy", "mnuEditNodeCopyLast", "to &Last", UiTextName::MenuCopyNodeToLast},
    {Row::Menu, "mnuEdit", "mnuEditNodeMove", "Mo&ve Node", UiTextName::MenuMoveNode},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveFirst", "to &First", UiTextName::MenuMoveNodeToFirst},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMovePrevious", "to &Previous", UiTextName::MenuToPrevious},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveNext", "to &Next", UiTextName::MenuMoveNodeToNext},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveLast", "to &Last", UiTextName::MenuMoveNodeToLast},
    {Row::Separator, "mnuEditNodeMove"},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveParentPL", "to Par&ent's Previous Element's Last Child",
     UiTextName::MenuToParentsPreviousElementsLastChild},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveParentPrevious", "to P&arent's Previous",
     UiTextName::MenuToParentsPrevious},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveParentNext", "to Pa&rent's Next", UiTextName::MenuToParentsNext},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveParentNF", "to Paren&t's Next Element's First Child",
     UiTextName::MenuToParentsNextElementsFirstChild},
    {Row::Separator, "mnuEditNodeMove"},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMovePreviousFirst", "to Previous Element's First C&hild",
     UiTextName::MenuToPreviousElementsFirstChild},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMovePreviousLast", "to Previous Element's Last &Child",
     UiTextName::MenuToPreviousElementsLastChild},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveNextFirst", "to Next Element's First Chil&d",
     UiTextName::MenuToNextElementsFirstChild},
    {Row::Item, "mnuEditNodeMove", "mnuEditNodeMoveNextLast", "to Next Element's Last Ch&ild",
     UiTextName::MenuToNextElementsLastChild},
    {Row::Menu, "mnuEdit", "mnuEditClipboard", "&Clipboard", UiTextName::MenuClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXml", "Copy XML &Source on Clipboard",
     UiTextName::MenuCopyXMLSourceOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXmlName", "Copy XML Node &Name (nodeName) on Clipboard",
     UiTextName::MenuCopyXMLNodeNameNodeNameOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXmlVal", "Copy XML Node &Value (nodeValue) on Clipboard",
     UiTextName::MenuCopyXMLNodeValueNodeValueOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXhtml", "Copy X&HTML on Clipboard...",
     UiTextName::MenuCopyXHTMLOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardXPath", "Copy &XPath on Clipboard",
     UiTextName::MenuCopyXPathOnClipboard},
    {Row::Separator, "mnuEditClipboard"},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardFile", "Copy &File Path of Active Document on Clipboard",
     UiTextName::MenuCopyFilePathOfActiveDocumentOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardUriDoc", "Copy &URI of the Active Document on Clipboard",
     UiTextName::MenuCopyURIOfTheActiveDocumentOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardUriRel", "Copy &Relative URI based on Active Document...",
     UiTextName::MenuCopyRelativeURIBasedOnActiveDocument},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardUriAbs", "Copy &Absolute URI of a File...",
     UiTextName::MenuCopyAbsoluteURIOfAFile},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardTitle", "Copy &Title on Clipboard",
     UiTextName::MenuCopyTitleOnClipboard},
    {Row::Separator, "mnuEditClipboard"},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardHtmlColor", "Copy HTML CSS's RGB &Color on Clipboard...",
     UiTextName::MenuCopyHTMLCSSsRGBColorOnClipboard},
    {Row::Item, "mnuEditClipboard", "mnuEditCopyClipboardDate", "Copy &Date and Time on Clipboard...",
     UiTextName::MenuCopyDateAndTimeOnClipboard},
    {Row::Menu, "mnuEdit", "mnuEditPalette", "&Palette", UiTextName::MenuEditPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopy", "&Copy Selection to Palette",
     UiTextName::MenuCopySelectionToPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopyOne", "Copy &One Node to Palette",
     UiTextName::MenuCopyOneNodeToPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopyAttributes", "Copy All Att&ributes to Palette",
     UiTextName::MenuCopyAllAttributesToPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopyChildren", "Copy C&hildren to Palette",
     UiTextName::MenuCopyChildrenToPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCopyWebLink", "Set &Web Link in XHTML format to Palette",
     UiTextName::MenuSetWebLinkInXHTMLFormatToPalette},
    {Row::Separator, "mnuEditPalette"},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteCut", "Cu&t to Palette", UiTextName::MenuCutToPalette},
    {Row::Separator, "mnuEditPalette"},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteAppendCh", "Append Palette as &Last Child",
     UiTextName::MenuAppendPaletteAsLastChild},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteAppend", "&Append Palette", UiTextName::MenuAppendPalette},
    {Row::Item, "mnuEditPalette", "mnuEditPaletteInsert", "&Insert Palette", UiTextName::MenuInsertPalette},
    {Row::Menu, "mnuEdit", "mnuEditXmlDecl", "&XML Declaration", UiTextName::MenuXMLDeclaration},
    {Row::Item, "mnuEditXmlDecl", "mnuEditXmlDeclUtf16", "&UTF-16", 0},
    {Row::Item, "mnuEditXmlDecl", "mnuEditXmlDeclUtf8", "U&TF-8", 0},
    {Row::Menu, "mnuEdit", "mnuEditFilter", "&Filter", UiTextName::MenuFilter},
    {Row::Item, "mnuEditFilter", "mnuEditFilterLittle", "XHTML Filtering - Little",
     UiTextName::MenuXHTMLFilteringLittle},
    {Row::Item, "mnuEditFilter", "mnuEditFilterMore", "XHTML Filtering - More", UiTextName::MenuXHTMLFilteringMore},
    {Row::Separator, "mnuEdit"},
    {Row::Item, "mnuEdit", "mnuEditUndoClear", "Release Memory for Undo", UiTextName::MenuReleaseMemoryForUndo},
    {Row::Menu, nullptr, "mnuView", "&View", UiTextName::MenuView},
    {Row::Check, "mnuView", "mnuViewTaskPane", "Task &Pane", UiTextName::MenuTaskPane},
    {Row::Menu, "mnuView", "mnuViewTPSelect", "Select Tab on Task P&ane", UiTextName::MenuSelectTabOnTaskPane},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectPalette", "&Palette", UiTextName::MenuSelectTabOnTaskPanePalette},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectSearch", "&Search", UiTextName::MenuSearch},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectProcedure", "Pr&ocedure", UiTextName::MenuProcedure},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectTransform", "&Transform", UiTextName::MenuTransform},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectBookmark", "&Bookmark", UiTextName::MenuBookmark},
    {Row::Item, "mnuViewTPSelect", "mnuViewSelectScript", "Sc&ript", UiTextName::MenuScript},
    {Row::Separator, "mnuView"},
    {Row::Check, "mnuView", "mnuViewToolbar", "&Tool bar", UiTextName::MenuToolBar},
    {Row::Check, "mnuView", "mnuViewStatusBar", "&Status bar", UiTextName::MenuStatusBar},
    {Row::Separator, "mnuView"},
    {Row::Menu, "mnuView", "mnuViewFontSize", "&Font Size of XML Document View and Web Browser",
     UiTextName::MenuFontSizeOfXMLDocumentViewAndWebBrowser},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize4", "Lar&gest", UiTextName::MenuLargest},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize3", "&Large", UiTextName::MenuLarge},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize2", "&Middle", UiTextName::MenuMiddle},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize1", "&Small", UiTextName::MenuSmall},
    {Row::Item, "mnuViewFontSize", "mnuViewFontSize0", "Sm&allest", UiTextName::MenuSmallest},
    {Row::Menu, nullptr, "mnuTools", "&Tools", UiTextName::MenuTools},
    {Row::Item, "mnuTools", "mnuToolsCustomize", "&Customize...", UiTextName::MenuCustomize},
    {Row::Item, "mnuTools", "mnuToolsOptions", "&Options...", UiTextName::MenuOptions},
    {Row::Separator, "mnuTools"},
    {Row::Item, "mnuTools", "mnuToolsProgramsMan", "&Manage Programs on Menu...", UiTextName::MenuManageProgramsOnMenu},
    {Row::Menu, "mnuTools", "mnuToolsPrograms", "&Programs", UiTextName::MenuPrograms},
    {Row::Menu, nullptr, "mnuWindow", "&Window", UiTextName::MenuWindow},
    {Row::Item, "mnuWindow", "mnuWindowNewWindow", "&New window", UiTextName::MenuNewWindow},
    {Row::Item, "mnuWindow", "mnuWindowCascade", "&Cascade", UiTextName::MenuCascade},
    {Row::Item, "mnuWindow", "mnuWindowTileHorizontal", "Tile &Horizontal", UiTextName::MenuTileHorizontal},
    {Row::Item, "mnuWindow", "mnuWindowTileVertical", "Tile &Vertical", UiTextName::MenuTileVertical},
    {Row::Item, "mnuWindow", "mnuWindowArrangeIcons", "&Arrange icons", UiTextName::MenuArrangeIcons},
    {Row::Separator, "mnuWindow"},
    {Row::Item, "mnuWindow", "mnuWindowRefresh", "Refresh &Window", UiTextName::MenuRefreshWindow},
    {Row::Menu, nullptr, "mnuHelp", "&Help", UiTextName::MenuHelp},
    {Row::Item, "mnuHelp", "mnuHelpContents", "&Contents", UiTextName::MenuContents},
    {Row::Item, "mnuHelp", "mnuLicenseAgreement", "&License Agreement", UiTextName::MenuLicenseAgreement},
    {Row::Separator, "mnuHelp"},
    {Row::Item, "mnuHelp", "mnuHelpAbout", "&About Quorix...", UiTextName::MenuAboutQuorix},
};

struct Charset
{
    const char* name;
    const char* caption;
};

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

QMenu* frmMain::AddMenu(QMenu* parent, const char* name, const QString& caption)
{
    auto* menu = new QMenu(caption, this);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    if (parent)
        parent->addMenu(menu);
    else
        menuBar()->addMenu(menu);
    m_items.insert(QLatin1String(name), menu->menuAction());
    m_menus.insert(QLatin1String(name), menu);
    return menu;
}

QAction* frmMain::AddItem(QMenu* parent, const char* name, const QString& caption)
{
    QAction* item = parent->addAction(caption);
    item->setObjectName(QLatin1String(name));
    // A bare "Error" of a command before goes when the next one starts (connected before the
    // item's own handler, so a failure of this one shows again).
    connect(item, &QAction::triggered, this, [this] {
        Manager* m = GlobalModule::gManager.get();
        if (StatusText() == (m ? m->GetUiText(UiTextName::Error) : ResourceStrings::LoadResText(UiTextName::Error)))
            SetStatusText(QString());
    });
    m_items.insert(QLatin1String(name), item);
    return item;
}

void frmMain::BuildMenus()
{
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    for (const MenuRow& row : kMenuRows) {
        QMenu* parent = row.parent ? Menu(QLatin1String(row.parent)) : nullptr;
        switch (row.kind) {
        case Row::Menu:
            AddMenu(parent, row.name, s(row.caption));
            break;
        case Row::Item:
            AddItem(parent, row.name, s(row.caption));
            break;
        case Row::Check:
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
        item->setObjectName(QStringLiteral("mnuCharset"));
        item->setProperty("index", i + 1);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i] { ApplyCharset(i + 1); });
        m_charsetItems << item;
    }

    ConnectMenus();
    BuildToolsMenuItems();
}

void frmMain::ConnectMenus()
{
    const auto on = [this](const char* name, auto handler) {
        connect(Item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    // Opening File or Edit recomputes what is enabled.
    connect(Menu(QStringLiteral("mnuFile")), &QMenu::aboutToShow, this, &frmMain::UpdateCommandState);
    connect(Menu(QStringLiteral("mnuEdit")), &QMenu::aboutToShow, this, &frmMain::UpdateCommandState);
    on("mnuFileExit", [this] { close(); });
    on("mnuViewTaskPane", [this] {
        m_layout->SetTaskPaneShown(!m_layout->TaskPaneShown());
        ApplyTaskPaneVisibility();
    });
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
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        for (QAction* a : window->actions()) {
            if (a->property("childWindow").toBool()) {
                window->removeAction(a);
                a->deleteLater();
            }
        }
        const QList<QMdiSubWindow*> children = ChildWindows();
        if (!children.isEmpty()) {
            window->addSeparator()->setProperty("childWindow", true);
            int n = 0;
            for (QMdiSubWindow* w : children) {
                QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
                a->setProperty("childWindow", true);
                a->setCheckable(true);
                a->setChecked(w == m_mdi->currentSubWindow());
                connect(a, &QAction::triggered, this, [this, w] { m_mdi->setActiveSubWindow(w); });
            }
        }
    });
}

void frmMain::AssignMenuTextNumbers()
{
    for (const MenuRow& row : kMenuRows)
        if (row.text != 0)
            if (QAction* item = Item(QLatin1String(row.name)))
                item->setProperty("tag", QStringLiteral("c=") + QString::number(row.text));
}

void frmMain::InitCharsetTable()
{
    m_charsets.clear();
    for (const Charset& c : kCharsets)
        m_charsets << QLatin1String(c.name);
}

QString frmMain::CharsetName(int index) const
{
    return index >= CharsetLowerBound() && index <= CharsetUpperBound() ? m_charsets[index - 1] : QString();
}

void frmMain::PopupCharsetMenu(BrowserWindowServices* browser)
{
    const QString charset = browser ? browser->PageCharset() : QString();
    if (!charset.isEmpty()) {
        for (int i = 1; i <= int(m_charsetItems.size()); ++i)
            // Exact comparison: the table's names are in lower case.
            m_charsetItems[i - 1]->setChecked(i <= CharsetUpperBound() && CharsetName(i) == charset);
    }
    m_mnuCharsets->popup(QCursor::pos());
}

void frmMain::ApplyCharset(int index)
{
    BrowserWindowServices* browser = nullptr;
    if (!GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild))
        return;
    if (index < CharsetLowerBound() || index > CharsetUpperBound())
        return;
    browser->SetPageCharset(CharsetName(index));
}

void frmMain::ShowAbout()
{
    frmAbout about(this);
    about.MessageBox = [this](const QString& prompt, int buttons, const QString& title) {
        return ShowMessageBox(prompt, buttons, title);
    };
    RunDialog(about);
    ShowHiddenChildWindows();
    // The box may have switched the hidden features on.
    ApplyVisibility();
    RefreshAll();
}
