// The toolbar's 27 entries and what each runs; the status bar's click and
// drops; files dropped on the window.
#include "mainwindow/frmMain.h"

#include "core/LogCategories.h"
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

struct Button
{
    const char* key; // null for a separator
    int tooltipText;
    const char* tooltip;
    const char* image;
};

constexpr Button kButtons[] = {
    {"New", 2001, "New Document", "New"},
    {"Open", 2002, "Open Document", "Open"},
    {"Save", 2003, "Save Document", "Save"},
    {nullptr, 0, nullptr, nullptr},
    {"Web", 2040, "Web Browser", "Web"},
    {"WebStop", 2041, "Suppress Quorix's Script that will be started when Quorix's WWW Browser shows a page", "Stop"},
    {nullptr, 0, nullptr, nullptr},
    {"TaskPane", 2030, "Task Pane", "LeftPane"},
    {"Cut", 2005, "Cut to Palette", "Cut"},
    {"Copy", 2006, "Copy to Palette", "Copy"},
    {"Paste", 2007, "Insert from Palette", "Paste"},
    {nullptr, 0, nullptr, nullptr},
    {"Undo", 2008, "Undo", "Undo"},
    {"Redo", 2009, "Redo", "Redo"},
    {nullptr, 0, nullptr, nullptr},
    {"Left", 2015, "Parent Node", "Arw08lt"},
    {"Right", 2016, "Child Node", "Arw08rt"},
    {"Att", 2019, "Attribute", "LetterA"},
    {"Down", 2014, "Next Node", "Arw08dn"},
    {"Up", 2013, "Previous Node", "Arw08up"},
    {"ArwDnEnd", 2017, "Last Node", "ArwDnEnd"},
    {"ArwUpEnd", 2018, "First Node", "ArwUpEnd"},
    {"TreePlus", 2020, "Show All Hidden Child Nodes", "TreePlus"},
    {"ScrollIntoView", 2021, "Scroll to See Selection", "ScrollIntoView"},
    {nullptr, 0, nullptr, nullptr},
    {"WinTileH", 2051, "Tile Windows Horizontally", "WinTileH"},
    {"WinTileV", 2052, "Tile Windows Vertically", "WinTileV"},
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
    const auto found = codes.constFind(key);
    return found == codes.constEnd() ? std::nullopt : std::optional<NavigationCode>(*found);
}

} // namespace

void frmMain::BuildToolbar()
{
    Q_INIT_RESOURCE(ToolbarIcons);
    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    for (const Button& b : kButtons) {
        if (!b.key) {
            m_toolbarButtons << m_toolbar->addSeparator();
            continue;
        }
        QAction* button = m_toolbar->addAction(ToolbarImage(b.image), QString::fromUtf8(b.tooltip));
        const QString key = QLatin1String(b.key);
        button->setObjectName(key);
        button->setToolTip(QString::fromUtf8(b.tooltip));
        button->setProperty("tag", QStringLiteral("t=") + QString::number(b.tooltipText));
        connect(button, &QAction::triggered, this, [this, key] {
            // An action that fails stops where it failed; the toolbar stays usable.
            try {
                ToolbarButtonClick(key);
            } catch (const std::exception& e) {
                qCWarning(lcWindow) << "toolbar button" << key << "failed:" << e.what();
            }
        });
        m_items.insert(key, button);
        m_toolbarButtons << button;
    }
    Item(QStringLiteral("TaskPane"))->setCheckable(true);
}

QAction* frmMain::ToolbarButton(int position) const
{
    return position >= 1 && position <= m_toolbarButtons.size() ? m_toolbarButtons[position - 1] : nullptr;
}

void frmMain::ToolbarButtonClick(const QString& key)
{
    // Each command reports on the status bar itself; the toolbar shows
    // nothing of its own.
    if (key == QLatin1String("New")) {
        NewDocument();
    } else if (key == QLatin1String("Open")) {
        OpenFileWithDialog();
    } else if (key == QLatin1String("Save")) {
        SaveActiveWindow();
    } else if (key == QLatin1String("TaskPane")) {
        m_taskPaneShown = !m_taskPaneShown;
        ApplyTaskPaneVisibility();
    } else if (key == QLatin1String("WebStop")) {
        StopAllBrowserWindows();
    } else if (key == QLatin1String("Web")) {
        OpenNewBrowserWindow(1, QString(), 0);
    } else if (key == QLatin1String("Cut")) {
        CutToPalette();
    } else if (key == QLatin1String("Copy")) {
        CopyToPalette(PaletteCopyMode::NodeTree);
    } else if (key == QLatin1String("Paste")) {
        // The scratch item every copy to the palette fills.
        InsertPaletteItem(InsertPosition::Before, QStringLiteral("Palette"));
    } else if (key == QLatin1String("Undo")) {
        Undo();
    } else if (key == QLatin1String("Redo")) {
        Redo();
    } else if (const auto code = NavigationCodeOfButton(key)) {
        SelectNode(*code, QString());
    } else if (key == QLatin1String("TreePlus")) {
        ShowHiddenChildNodes(1);
    } else if (key == QLatin1String("WinTileH")) {
        TileHorizontal();
    } else if (key == QLatin1String("WinTileV")) {
        TileVertical();
    }
}

void frmMain::StatusBarClick()
{
    FocusActiveWindow();
}

void frmMain::StatusBarDrop(const QMimeData* data)
{
    QString item;
    if (!ManagerUtil::GetDroppedUrlOrText(data, item) || item.isEmpty())
        return;
    ReportCommandResult(OpenFile(DroppedPath(item)));
}

void frmMain::WindowDrop(const QMimeData* data)
{
    // Only a file list counts; dropped text is ignored.
    if (!data || !data->hasUrls())
        return;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            ReportCommandResult(OpenFile(url.toLocalFile()));
}

void frmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    WindowDrop(event->mimeData());
}
