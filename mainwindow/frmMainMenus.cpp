// The menus of the main window: their items with the design captions, the
// text numbers that let another language replace them, the hidden
// character-set menu, and the handlers the frame owns.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "mainwindow/frmAbout.h"

#include <QAction>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

struct TextNumber
{
    const char* name;
    int number;
};

// Every item that other languages may caption, in menu order. Items not here
// (the recent files and folders, the programs, Modify Node and Modify
// Source, the declaration encodings, the character sets) keep their caption.
constexpr TextNumber kMenuTextNumbers[] = {
    {"mnuFile", 1100},
    {"mnuFileNew", 1101},
    {"mnuFileNewTemplate", 1117},
    {"mnuFileOpen", 1102},
    {"mnuOpenFileMRU", 1115},
    {"mnuOpenFolderMRU", 1116},
    {"mnuFileClose", 1103},
    {"mnuFileCloseAll", 1104},
    {"mnuFileSave", 1105},
    {"mnuFileSaveAs", 1106},
    {"mnuFileSaveAll", 1107},
    {"mnuWebBrowser", 1119},
    {"mnuWebBrowserNew", 1401},
    {"mnuWebBrowserViewXhtmlDoc", 1403},
    {"mnuWebBrowserViewXhtml", 1404},
    {"mnuWebBrowserViewXml", 1405},
    {"mnuWebBrowserOpenUrl", 1406},
    {"mnuWebBrowserXhtmlConversion", 1410},
    {"mnuFileProperties", 1108},
    {"mnuFilePrint", 1112},
    {"mnuFilePrintPrint", 1111},
    {"mnuFilePageSetup", 1109},
    {"mnuFilePrintPreview", 1110},
    {"mnuFileExit", 1113},
    {"mnuEdit", 1120},
    {"mnuEditUndo", 1121},
    {"mnuEditRedo", 1122},
    {"mnuEditElement", 1153},
    {"mnuEditElementAppendCh", 1152},
    {"mnuEditElementAppend", 1151},
    {"mnuEditElementInsert", 1150},
    {"mnuEditAttribute", 1154},
    {"mnuEditText", 1155},
    {"mnuEditTextAppendCh", 1152},
    {"mnuEditTextAppend", 1151},
    {"mnuEditTextInsert", 1150},
    {"mnuEditComment", 1157},
    {"mnuEditCommentAppendCh", 1152},
    {"mnuEditCommentAppend", 1151},
    {"mnuEditCommentInsert", 1150},
    {"mnuEditCdata", 1158},
    {"mnuEditCdataAppendCh", 1152},
    {"mnuEditCdataAppend", 1151},
    {"mnuEditCdataInsert", 1150},
    {"mnuEditPI", 1159},
    {"mnuEditPiAppendCh", 1152},
    {"mnuEditPiAppend", 1151},
    {"mnuEditPiInsert", 1150},
    {"mnuEditShowSelection", 1300},
    {"mnuEditModify", 1156},
    {"mnuEditDelete", 1301},
    {"mnuEditDeleteAll", 1302},
    {"mnuEditDeleteOnly", 1303},
    {"mnuEditDeleteFirst", 1304},
    {"mnuEditDeleteLast", 1305},
    {"mnuEditNodeCopy", 1220},
    {"mnuEditNodeCopyFirst", 1223},
    {"mnuEditNodeCopyNext", 1221},
    {"mnuEditNodeCopyLast", 1222},
    {"mnuEditNodeMove", 1260},
    {"mnuEditNodeMoveFirst", 1267},
    {"mnuEditNodeMovePrevious", 1268},
    {"mnuEditNodeMoveNext", 1269},
    {"mnuEditNodeMoveLast", 1270},
    {"mnuEditNodeMoveParentPL", 1271},
    {"mnuEditNodeMoveParentPrevious", 1261},
    {"mnuEditNodeMoveParentNext", 1262},
    {"mnuEditNodeMoveParentNF", 1272},
    {"mnuEditNodeMovePreviousFirst", 1263},
    {"mnuEditNodeMovePreviousLast", 1264},
    {"mnuEditNodeMoveNextFirst", 1265},
    {"mnuEditNodeMoveNextLast", 1266},
    {"mnuEditClipboard", 1127},
    {"mnuEditCopyClipboardXml", 1125},
    {"mnuEditCopyClipboardXmlName", 1254},
    {"mnuEditCopyClipboardXmlVal", 1255},
    {"mnuEditCopyClipboardXhtml", 1253},
    {"mnuEditCopyClipboardXPath", 1126},
    {"mnuEditCopyClipboardFile", 1250},
    {"mnuEditCopyClipboardUriDoc", 1258},
    {"mnuEditCopyClipboardUriRel", 1257},
    {"mnuEditCopyClipboardUriAbs", 1256},
    {"mnuEditCopyClipboardTitle", 1331},
    {"mnuEditCopyClipboardHtmlColor", 1251},
    {"mnuEditCopyClipboardDate", 1252},
    {"mnuEditPalette", 1128},
    {"mnuEditPaletteCopy", 1124},
    {"mnuEditPaletteCopyOne", 1216},
    {"mnuEditPaletteCopyAttributes", 1217},
    {"mnuEditPaletteCopyChildren", 1218},
    {"mnuEditPaletteCopyWebLink", 1215},
    {"mnuEditPaletteCut", 1123},
    {"mnuEditPaletteAppendCh", 1212},
    {"mnuEditPaletteAppend", 1211},
    {"mnuEditPaletteInsert", 1210},
    {"mnuEditXmlDecl", 1340},
    {"mnuEditFilter", 6235},
    {"mnuEditFilterLittle", 1362},
    {"mnuEditFilterMore", 1363},
    {"mnuEditUndoClear", 1129},
    {"mnuView", 1140},
    {"mnuViewTaskPane", 1143},
    {"mnuViewTPSelect", 1144},
    {"mnuViewSelectPalette", 1131},
    {"mnuViewSelectSearch", 1132},
    {"mnuViewSelectProcedure", 1133},
    {"mnuViewSelectTransform", 1134},
    {"mnuViewSelectBookmark", 1135},
    {"mnuViewSelectScript", 1136},
    {"mnuViewToolbar", 1141},
    {"mnuViewStatusBar", 1142},
    {"mnuViewFontSize", 1145},
    {"mnuViewFontSize4", 1244},
    {"mnuViewFontSize3", 1243},
    {"mnuViewFontSize2", 1242},
    {"mnuViewFontSize1", 1241},
    {"mnuViewFontSize0", 1240},
    {"mnuTools", 1160},
    {"mnuToolsCustomize", 1162},
    {"mnuToolsOptions", 1161},
    {"mnuToolsProgramsMan", 1164},
    {"mnuToolsPrograms", 1165},
    {"mnuWindow", 1180},
    {"mnuWindowNewWindow", 1181},
    {"mnuWindowCascade", 1182},
    {"mnuWindowTileHorizontal", 1183},
    {"mnuWindowTileVertical", 1184},
    {"mnuWindowArrangeIcons", 1185},
    {"mnuWindowRefresh", 1188},
    {"mnuHelp", 1200},
    {"mnuHelpContents", 1201},
    {"mnuLicenseAgreement", 1202},
    {"mnuHelpAbout", 1209},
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

// Insert, append and append as child under one node-kind submenu.
struct Positions
{
    const char* appendChild;
    const char* append;
    const char* insert;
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
    const auto positions = [&](QMenu* menu, const Positions& p) {
        AddItem(menu, p.appendChild, s("Append as &Child"));
        AddItem(menu, p.append, s("&Append"));
        AddItem(menu, p.insert, s("&Insert"));
    };

    QMenu* file = AddMenu(nullptr, "mnuFile", s("&File"));
    AddItem(file, "mnuFileNew", s("N&ew..."));
    AddItem(file, "mnuFileNewTemplate", s("&New File from Template..."));
    AddItem(file, "mnuFileOpen", s("&Open..."));
    AddMenu(file, "mnuOpenFileMRU", s("Recently Used &File"));
    AddMenu(file, "mnuOpenFolderMRU", s("Recently Used Fol&der"));
    file->addSeparator();
    AddItem(file, "mnuFileClose", s("&Close"));
    AddItem(file, "mnuFileCloseAll", s("Close A&ll"));
    file->addSeparator();
    AddItem(file, "mnuFileSave", s("&Save"));
    AddItem(file, "mnuFileSaveAs", s("Save &As..."));
    AddItem(file, "mnuFileSaveAll", s("Sa&ve All"));
    file->addSeparator();
    QMenu* web = AddMenu(file, "mnuWebBrowser", s("&Web Browser"));
    AddItem(web, "mnuWebBrowserNew", s("Open &Web Browser"));
    web->addSeparator();
    AddItem(web, "mnuWebBrowserViewXhtmlDoc", s("View &html element in Web Browser"));
    AddItem(web, "mnuWebBrowserViewXhtml", s("View selected &Node as XHTML in Web Browser"));
    AddItem(web, "mnuWebBrowserViewXml", s("View selected Element as &XML in Web Browser"));
    AddItem(web, "mnuWebBrowserOpenUrl", s("Open &URL of Selected Node's Value"));
    web->addSeparator();
    AddItem(web, "mnuWebBrowserXhtmlConversion", s("&Convert to XHTML"));
    file->addSeparator();
    AddItem(file, "mnuFileProperties", s("Document P&roperties"));
    QMenu* print = AddMenu(file, "mnuFilePrint", s("&Print"));
    AddItem(print, "mnuFilePrintPrint", s("&Print..."));
    AddItem(print, "mnuFilePageSetup", s("Page Set&up..."));
    AddItem(print, "mnuFilePrintPreview", s("Print Pre&view"));
    file->addSeparator();
    AddItem(file, "mnuFileExit", s("E&xit"));

    QMenu* edit = AddMenu(nullptr, "mnuEdit", s("&Edit"));
    AddItem(edit, "mnuEditUndo", s("&Undo"));
    AddItem(edit, "mnuEditRedo", s("&Redo"));
    edit->addSeparator();
    positions(AddMenu(edit, "mnuEditElement", s("&Element")),
              {"mnuEditElementAppendCh", "mnuEditElementAppend", "mnuEditElementInsert"});
    AddItem(edit, "mnuEditAttribute", s("Add &Attribute"));
    positions(AddMenu(edit, "mnuEditText", s("&Text")),
              {"mnuEditTextAppendCh", "mnuEditTextAppend", "mnuEditTextInsert"});
    positions(AddMenu(edit, "mnuEditComment", s("Co&mment")),
              {"mnuEditCommentAppendCh", "mnuEditCommentAppend", "mnuEditCommentInsert"});
    positions(AddMenu(edit, "mnuEditCdata", s("CData Secti&on")),
              {"mnuEditCdataAppendCh", "mnuEditCdataAppend", "mnuEditCdataInsert"});
    positions(AddMenu(edit, "mnuEditPI", s("Processing &Instruction")),
              {"mnuEditPiAppendCh", "mnuEditPiAppend", "mnuEditPiInsert"});
    edit->addSeparator();
    AddItem(edit, "mnuEditShowSelection", s("&Scroll to Selection Node"));
    QMenu* modify = AddMenu(edit, "mnuEditModify", s("Modif&y Node"));
    AddItem(modify, "mnuEditModifyNode", s("Modify &Node"));
    AddItem(modify, "mnuEditModifySrc", s("Modify &Source"));
    QMenu* del = AddMenu(edit, "mnuEditDelete", s("&Delete Node"));
    AddItem(del, "mnuEditDeleteAll", s("Delete the Selection and &Descendant"));
    AddItem(del, "mnuEditDeleteOnly", s("Delete &Only the Selection and Leave Children"));
    AddItem(del, "mnuEditDeleteFirst", s("Delete Until the &First Sibling"));
    AddItem(del, "mnuEditDeleteLast", s("Delete Until the &Last Sibling"));
    QMenu* copy = AddMenu(edit, "mnuEditNodeCopy", s("Copy &Node"));
    AddItem(copy, "mnuEditNodeCopyFirst", s("to &First"));
    AddItem(copy, "mnuEditNodeCopyNext", s("to &Next"));
    AddItem(copy, "mnuEditNodeCopyLast", s("to &Last"));
    QMenu* move = AddMenu(edit, "mnuEditNodeMove", s("Mo&ve Node"));
    AddItem(move, "mnuEditNodeMoveFirst", s("to &First"));
    AddItem(move, "mnuEditNodeMovePrevious", s("to &Previous"));
    AddItem(move, "mnuEditNodeMoveNext", s("to &Next"));
    AddItem(move, "mnuEditNodeMoveLast", s("to &Last"));
    move->addSeparator();
    AddItem(move, "mnuEditNodeMoveParentPL", s("to Par&ent's Previous Element's Last Child"));
    AddItem(move, "mnuEditNodeMoveParentPrevious", s("to P&arent's Previous"));
    AddItem(move, "mnuEditNodeMoveParentNext", s("to Pa&rent's Next"));
    AddItem(move, "mnuEditNodeMoveParentNF", s("to Paren&t's Next Element's First Child"));
    move->addSeparator();
    AddItem(move, "mnuEditNodeMovePreviousFirst", s("to Previous Element's First C&hild"));
    AddItem(move, "mnuEditNodeMovePreviousLast", s("to Previous Element's Last &Child"));
    AddItem(move, "mnuEditNodeMoveNextFirst", s("to Next Element's First Chil&d"));
    AddItem(move, "mnuEditNodeMoveNextLast", s("to Next Element's Last Ch&ild"));
    QMenu* clip = AddMenu(edit, "mnuEditClipboard", s("&Clipboard"));
    AddItem(clip, "mnuEditCopyClipboardXml", s("Copy XML &Source on Clipboard"));
    AddItem(clip, "mnuEditCopyClipboardXmlName", s("Copy XML Node &Name (nodeName) on Clipboard"));
    AddItem(clip, "mnuEditCopyClipboardXmlVal", s("Copy XML Node &Value (nodeValue) on Clipboard"));
    AddItem(clip, "mnuEditCopyClipboardXhtml", s("Copy X&HTML on Clipboard..."));
    AddItem(clip, "mnuEditCopyClipboardXPath", s("Copy &XPath on Clipboard"));
    clip->addSeparator();
    AddItem(clip, "mnuEditCopyClipboardFile", s("Copy &File Path of Active Document on Clipboard"));
    AddItem(clip, "mnuEditCopyClipboardUriDoc", s("Copy &URI of the Active Document on Clipboard"));
    AddItem(clip, "mnuEditCopyClipboardUriRel", s("Copy &Relative URI based on Active Document..."));
    AddItem(clip, "mnuEditCopyClipboardUriAbs", s("Copy &Absolute URI of a File..."));
    AddItem(clip, "mnuEditCopyClipboardTitle", s("Copy &Title on Clipboard"));
    clip->addSeparator();
    AddItem(clip, "mnuEditCopyClipboardHtmlColor", s("Copy HTML CSS's RGB &Color on Clipboard..."));
    AddItem(clip, "mnuEditCopyClipboardDate", s("Copy &Date and Time on Clipboard..."));
    QMenu* palette = AddMenu(edit, "mnuEditPalette", s("&Palette"));
    AddItem(palette, "mnuEditPaletteCopy", s("&Copy Selection to Palette"));
    AddItem(palette, "mnuEditPaletteCopyOne", s("Copy &One Node to Palette"));
    AddItem(palette, "mnuEditPaletteCopyAttributes", s("Copy All Att&ributes to Palette"));
    AddItem(palette, "mnuEditPaletteCopyChildren", s("Copy C&hildren to Palette"));
    AddItem(palette, "mnuEditPaletteCopyWebLink", s("Set &Web Link in XHTML format to Palette"));
    palette->addSeparator();
    AddItem(palette, "mnuEditPaletteCut", s("Cu&t to Palette"));
    palette->addSeparator();
    AddItem(palette, "mnuEditPaletteAppendCh", s("Append Palette as &Last Child"));
    AddItem(palette, "mnuEditPaletteAppend", s("&Append Palette"));
    AddItem(palette, "mnuEditPaletteInsert", s("&Insert Palette"));
    QMenu* decl = AddMenu(edit, "mnuEditXmlDecl", s("&XML Declaration"));
    AddItem(decl, "mnuEditXmlDeclUtf16", s("&UTF-16"));
    AddItem(decl, "mnuEditXmlDeclUtf8", s("U&TF-8"));
    QMenu* filter = AddMenu(edit, "mnuEditFilter", s("&Filter"));
    AddItem(filter, "mnuEditFilterLittle", s("XHTML Filtering - Little"));
    AddItem(filter, "mnuEditFilterMore", s("XHTML Filtering - More"));
    // Shown only with the hidden features on.
    filter->menuAction()->setVisible(false);
    edit->addSeparator();
    AddItem(edit, "mnuEditUndoClear", s("Release Memory for Undo"));

    QMenu* view = AddMenu(nullptr, "mnuView", s("&View"));
    AddItem(view, "mnuViewTaskPane", s("Task &Pane"))->setCheckable(true);
    QMenu* tabs = AddMenu(view, "mnuViewTPSelect", s("Select Tab on Task P&ane"));
    AddItem(tabs, "mnuViewSelectPalette", s("&Palette"));
    AddItem(tabs, "mnuViewSelectSearch", s("&Search"));
    AddItem(tabs, "mnuViewSelectProcedure", s("Pr&ocedure"));
    AddItem(tabs, "mnuViewSelectTransform", s("&Transform"));
    AddItem(tabs, "mnuViewSelectBookmark", s("&Bookmark"));
    AddItem(tabs, "mnuViewSelectScript", s("Sc&ript"));
    view->addSeparator();
    AddItem(view, "mnuViewToolbar", s("&Tool bar"))->setCheckable(true);
    AddItem(view, "mnuViewStatusBar", s("&Status bar"))->setCheckable(true);
    view->addSeparator();
    QMenu* sizes = AddMenu(view, "mnuViewFontSize", s("&Font Size of XML Document View and Web Browser"));
    AddItem(sizes, "mnuViewFontSize4", s("Lar&gest"));
    AddItem(sizes, "mnuViewFontSize3", s("&Large"));
    AddItem(sizes, "mnuViewFontSize2", s("&Middle"));
    AddItem(sizes, "mnuViewFontSize1", s("&Small"));
    AddItem(sizes, "mnuViewFontSize0", s("Sm&allest"));

    QMenu* tools = AddMenu(nullptr, "mnuTools", s("&Tools"));
    AddItem(tools, "mnuToolsCustomize", s("&Customize..."));
    AddItem(tools, "mnuToolsOptions", s("&Options..."));
    tools->addSeparator();
    AddItem(tools, "mnuToolsProgramsMan", s("&Manage Programs on Menu..."));
    AddMenu(tools, "mnuToolsPrograms", s("&Programs"));

    QMenu* window = AddMenu(nullptr, "mnuWindow", s("&Window"));
    AddItem(window, "mnuWindowNewWindow", s("&New window"));
    AddItem(window, "mnuWindowCascade", s("&Cascade"));
    AddItem(window, "mnuWindowTileHorizontal", s("Tile &Horizontal"));
    AddItem(window, "mnuWindowTileVertical", s("Tile &Vertical"));
    AddItem(window, "mnuWindowArrangeIcons", s("&Arrange icons"));
    window->addSeparator();
    AddItem(window, "mnuWindowRefresh", s("Refresh &Window"));

    QMenu* help = AddMenu(nullptr, "mnuHelp", s("&Help"));
    AddItem(help, "mnuHelpContents", s("&Contents"));
    AddItem(help, "mnuLicenseAgreement", s("&License Agreement"));
    help->addSeparator();
    AddItem(help, "mnuHelpAbout", s("&About Quorix..."));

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
        m_taskPaneShown = !m_taskPaneShown;
        ApplyTaskPaneVisibility();
    });
    on("mnuViewToolbar", [this] {
        m_toolbarShown = !m_toolbarShown;
        ApplyBarVisibility();
        LayoutFrame();
    });
    on("mnuViewStatusBar", [this] {
        m_statusBarShown = !m_statusBarShown;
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
    for (const TextNumber& t : kMenuTextNumbers)
        if (QAction* item = Item(QLatin1String(t.name)))
            item->setProperty("tag", QStringLiteral("c=") + QString::number(t.number));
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
    if (!GetActiveBrowser(browser, 0))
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
