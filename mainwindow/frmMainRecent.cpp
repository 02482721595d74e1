// The File menu's recently used files and folders: the window's side of
// RecentLists, which keeps the lists and their submenus.
#include "mainwindow/frmMain.h"

#include "mainwindow/RecentLists.h"
#include "view/frmView.h"

#include <QAction>

// Passes the loading, saving and rebuilding of the recent lists on to one RecentLists object, and
// turns a click on one of its menu items into opening that file or folder. BuildRecentMenus
// creates the object and must run before the other methods, which use m_recent without a null
// test. Items count from 1, in the click handlers as in the lookups.
void frmMain::BuildRecentMenus()
{
    m_recent =
        std::make_unique<RecentLists>(Menu(QStringLiteral("mnuOpenFileMRU")), Menu(QStringLiteral("mnuOpenFolderMRU")));
    const auto connectItems = [this](const QList<QAction*>& items, void (frmMain::*click)(int)) {
        for (int k = 1; k <= items.size(); ++k) {
            QAction* item = items[k - 1];
            // The lambda copies k, so each item keeps its own number: items[0] calls click(1) and
            // is registered under its object name followed by (1).
            connect(item, &QAction::triggered, this, [this, click, k] { (this->*click)(k); });
            m_items.insert(QStringLiteral("%1(%2)").arg(item->objectName()).arg(k), item);
        }
    };
    connectItems(m_recent->FileItems(), &frmMain::RecentFileClick);
    connectItems(m_recent->FolderItems(), &frmMain::RecentFolderClick);
}

void frmMain::ReadRecentListLimits()
{
    m_recent->ReadLimits();
}

void frmMain::LoadRecentFiles()
{
    m_recent->LoadFiles();
}

void frmMain::LoadRecentFolders()
{
    m_recent->LoadFolders();
}

void frmMain::AddRecentFile(const QString& path)
{
    m_recent->AddFile(path);
}

void frmMain::AddRecentFolder(const QString& filePath)
{
    m_recent->AddFolder(filePath);
}

void frmMain::RebuildRecentFileMenu()
{
    m_recent->RebuildFileMenu();
}

void frmMain::SaveRecentFiles()
{
    m_recent->SaveFiles();
}

void frmMain::SaveRecentFolders()
{
    m_recent->SaveFolders();
}

void frmMain::RecentFileClick(int index)
{
    const QString path = m_recent->File(index);
    // An item with no path behind it does nothing and leaves the status bar as it was.
    if (path.isEmpty())
        return;
    frmView* view = nullptr;
    ReportCommandResult(OpenDocumentFile(path, view, QString(), QString()));
}

void frmMain::RecentFolderClick(int index)
{
    const QString folder = m_recent->Folder(index);
    if (!folder.isEmpty())
        OpenFileFromFolder(folder);
}
