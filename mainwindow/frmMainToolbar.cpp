// The toolbar's 27 entries and what each runs; the status bar's click and
// drops; files dropped on the window.
#include "mainwindow/frmMain.h"

#include "core/LogCategories.h"
#include "mainwindow/FrameLayout.h"
#include "core/UiTextNames.h"
#include "core/ManagerUtil.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>

#include <exception>
#include <optional>

namespace {

// Builds the toolbar from a fixed table and routes each click by the entry's key, first through a
// table of commands and then through one of selection moves. The same key registers the action in
// m_items, while m_toolbarButtons keeps the entries by position, so BuildToolbar must run before
// either is asked for a button. Drops on the status bar or the window are turned into paths,
// opened one by one, and their results reported on the status bar.
struct Button
{
    const char* key;                     // null for a separator
    std::optional<UiTextId> tooltipText; // none for a separator
    const char* tooltip;
    const char* image;
};

// The order here is the order on the bar, and separators count as positions: ToolbarButton(3) is
// Save, 4 the separator after it and 5 Web. A new row shifts the positions of those below it.
constexpr Button kButtons[] = {
    {"New", UiTextId::ButtonNewDocument, "New Document", "New"},
    {"Open", UiTextId::ButtonOpenDocument, "Open Document", "Open"},
    {"Save", UiTextId::ButtonSaveDocument, "Save Document", "Save"},
    {nullptr, std::nullopt, nullptr, nullptr},
    {"Web", UiTextId::ButtonWebBrowser, "Web Browser", "Web"},
    {"WebStop", UiTextId::ButtonSuppressPageScript,
     "Suppress Quorix's Script that will be started when Quorix's WWW Browser shows a page", "Stop"},
    {nullptr, std::nullopt, nullptr, nullptr},
    {"TaskPane", UiTextId::ButtonTaskPane, "Task Pane", "LeftPane"},
    {"Cut", UiTextId::ButtonCutToPalette, "Cut to Palette", "Cut"},
    {"Copy", UiTextId::ButtonCopyToPalette, "Copy to Palette", "Copy"},
    {"Paste", UiTextId::ButtonInsertFromPalette, "Insert from Palette", "Paste"},
    {nullptr, std::nullopt, nullptr, nullptr},
    {"Undo", UiTextId::ButtonUndo, "Undo", "Undo"},
    {"Redo", UiTextId::ButtonRedo, "Redo", "Redo"},
    {nullptr, std::nullopt, nullptr, nullptr},
    {"Left", UiTextId::ButtonParentNode, "Parent Node", "Arw08lt"},
    {"Right", UiTextId::ButtonChildNode, "Child Node", "Arw08rt"},
    {"Att", UiTextId::ButtonAttribute, "Attribute", "LetterA"},
    {"Down", UiTextId::ButtonNextNode, "Next Node", "Arw08dn"},
    {"Up", UiTextId::ButtonPreviousNode, "Previous Node", "Arw08up"},
    {"ArwDnEnd", UiTextId::ButtonLastNode, "Last Node", "ArwDnEnd"},
    {"ArwUpEnd", UiTextId::ButtonFirstNode, "First Node", "ArwUpEnd"},
    {"TreePlus", UiTextId::ButtonShowAllHiddenChildNodes, "Show All Hidden Child Nodes", "TreePlus"},
    {"ScrollIntoView", UiTextId::ButtonScrollToSeeSelection, "Scroll to See Selection", "ScrollIntoView"},
    {nullptr, std::nullopt, nullptr, nullptr},
    {"WinTileH", UiTextId::ButtonTileWindowsHorizontally, "Tile Windows Horizontally", "WinTileH"},
    {"WinTileV", UiTextId::ButtonTileWindowsVertically, "Tile Windows Vertically", "WinTileV"},
};

// The project's own images; a 32-pixel one beside each for dense screens.
QIcon ToolbarImage(const char* name)
{
    const QString base = QStringLiteral(":/toolbar/") + QLatin1String(name);
    QIcon icon(base + QStringLiteral(".png"));
    icon.addFile(base + QStringLiteral("@2x.png"));
    return icon;
}

// A dropped item as a path to open: a file URL becomes its local path, any
// other URL stays as it is, and a plain path is made absolute.
QString DroppedPath(const QString& item)
{
    const QUrl url(item);
    if (url.isLocalFile())
        return url.toLocalFile();
    // A scheme of one letter is taken for a drive: "C:/a.xml" parses with the scheme "c" and goes
    // on to be made absolute, while "http" has four letters and its URL is returned unchanged.
    if (url.scheme().size() > 1)
        return item;
    return QFileInfo(item).absoluteFilePath();
}

// The selection moves of the navigation buttons; -1 for other keys.
std::optional<NavigationCode> NavigationCodeOfButton(const QString& key)
{
    using C = NavigationCode;
    static const QHash<QString, C> codes = {
        {QStringLiteral("ScrollIntoView"), C::ShowSelection},
        {QStringLiteral("Down"), C::NextSibling},
        {QStringLiteral("Up"), C::PreviousSibling},
        {QStringLiteral("Left"), C::Parent},
        {QStringLiteral("Right"), C::FirstChild},
        {QStringLiteral("Att"), C::FirstAttribute},
        {QStringLiteral("ArwUpEnd"), C::FirstSibling},
        {QStringLiteral("ArwDnEnd"), C::LastSibling},
    };
    // A key that is not in the table gives nullopt, on which ToolbarButtonClick selects nothing.
    const auto found = codes.constFind(key);
    return found == codes.constEnd() ? std::nullopt : std::optional<NavigationCode>(*found);
}

} // namespace

void frmMain::BuildToolbar()
{
    // Registers the compiled-in images before ToolbarImage asks for them; when resources sit in a
    // static library, Qt may not find them without this call.
    Q_INIT_RESOURCE(ToolbarIcons);
    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    for (const Button& b : kButtons) {
        if (!b.key) {
            // Separators are kept in the list too, so that its positions match the rows of
            // kButtons.
            m_toolbarButtons << m_toolbar->addSeparator();
            continue;
        }
        QAction* button = m_toolbar->addAction(ToolbarImage(b.image), QString::fromUtf8(b.tooltip));
        const QString key = QLatin1String(b.key);
        button->setObjectName(key);
        button->setToolTip(QString::fromUtf8(b.tooltip));
        // Only the separator rows lack a text number, and the loop has already passed over them,
        // so the optional holds a value here.
        button->setProperty("tag", QStringLiteral("t=") + QString::number(UiTextNumber(*b.tooltipText)));
        connect(button, &QAction::triggered, this, [this, key] {
            // An action that fails stops where it failed; the toolbar stays usable.
            try {
                // Qt does not support exceptions that leave a slot and pass through its signal
                // code, so they have to be caught inside the lambda.
                ToolbarButtonClick(key);
            } catch (const std::exception& e) {
                qCWarning(lcWindow) << "toolbar button" << key << "failed:" << e.what();
            }
        });
        m_items.insert(key, button);
        m_toolbarButtons << button;
    }
    // Has to follow the loop, which registers the button under this key.
    Item(QStringLiteral("TaskPane"))->setCheckable(true);
}

// Positions count from 1; 0, a negative number or one past the end gives null.
QAction* frmMain::ToolbarButton(int position) const
{
    return position >= 1 && position <= m_toolbarButtons.size() ? m_toolbarButtons[position - 1] : nullptr;
}

void frmMain::ToolbarButtonClick(const QString& key)
{
    // Each command reports on the status bar itself; the toolbar shows
    // nothing of its own.
    using Run = void (*)(frmMain&);
    // Built once, at the first click. The lambdas capture nothing, so they convert to plain
    // function pointers, and each gets the window as its argument instead of holding on to one.
    static const QHash<QString, Run> kRuns = {
        {QStringLiteral("New"), [](frmMain& w) { w.NewDocument(); }},
        {QStringLiteral("Open"), [](frmMain& w) { w.OpenFileWithDialog(); }},
        {QStringLiteral("Save"), [](frmMain& w) { w.SaveActiveWindow(); }},
        {QStringLiteral("TaskPane"),
         [](frmMain& w) {
             // The stored state is flipped first, and only then applied to the window.
             w.Layout().SetTaskPaneShown(!w.Layout().TaskPaneShown());
             w.ApplyTaskPaneVisibility();
         }},
        {QStringLiteral("WebStop"), [](frmMain& w) { w.StopAllBrowserWindows(); }},
        {QStringLiteral("Web"), [](frmMain& w) { w.OpenNewBrowserWindow(BrowserWindowChoice::New, QString(), false); }},
        {QStringLiteral("Cut"), [](frmMain& w) { w.CutToPalette(); }},
        {QStringLiteral("Copy"), [](frmMain& w) { w.CopyToPalette(PaletteCopyMode::NodeTree); }},
        // The scratch item every copy to the palette fills.
        {QStringLiteral("Paste"),
         [](frmMain& w) { w.InsertPaletteItem(InsertPosition::Before, QStringLiteral("Palette")); }},
        {QStringLiteral("Undo"), [](frmMain& w) { w.Undo(); }},
        {QStringLiteral("Redo"), [](frmMain& w) { w.Redo(); }},
        {QStringLiteral("TreePlus"), [](frmMain& w) { w.ShowHiddenChildNodes(1); }},
        {QStringLiteral("WinTileH"), [](frmMain& w) { w.TileHorizontal(); }},
        {QStringLiteral("WinTileV"), [](frmMain& w) { w.TileVertical(); }},
    };
    // A key without a command gives a null pointer and falls through to the navigation keys:
    // "Down" is not in kRuns, so it selects the next sibling. A key in neither table does nothing.
    if (const Run run = kRuns.value(key))
        run(*this);
    else if (const auto code = NavigationCodeOfButton(key))
        SelectNode(*code, QString());
}

void frmMain::StatusBarClick()
{
    FocusActiveWindow();
}

void frmMain::StatusBarDrop(const QMimeData* mime)
{
    QString item;
    if (!ManagerUtil::GetDroppedUrlOrText(mime, item) || item.isEmpty())
        return;
    ReportCommandResult(OpenFile(DroppedPath(item)));
}

void frmMain::WindowDrop(const QMimeData* mime)
{
    // Only a file list counts; dropped text is ignored.
    if (!mime || !mime->hasUrls())
        return;
    // Each local file reports for itself, and other URLs are passed over. When a later file opens
    // well, ReportCommandResult shows the held failures instead of simply blanking the panel.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            ReportCommandResult(OpenFile(url.toLocalFile()));
}

void frmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted on entering, so a drag that carries no
    // URLs never gets as far as dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    WindowDrop(event->mimeData());
}
