#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

// The File menu's recently used files and folders: two lists, most recent
// first, each shown in a submenu of nine items and kept in "FormMain" as
// "MruFile" and "MruFolder". Limits come from the options "MruMaxFiles" and
// "MruMaxFolder"; what an item does when chosen is the window's business.
class RecentLists
{
public:
    // Items of each submenu.
    static constexpr int kItems = 9;

    // Adds the nine items to each submenu: item 1 a disabled "(None)",
    // items 2 to 9 hidden; each is named by its list and numbered by its
    // "index" property from 1.
    RecentLists(QMenu* fileMenu, QMenu* folderMenu);

    const QList<QAction*>& FileItems() const { return m_fileItems; }
    const QList<QAction*>& FolderItems() const { return m_folderItems; }

    void ReadLimits();
    // Reads a list and shows it; paths that no longer exist are dropped but
    // still count towards the limit.
    void LoadFiles();
    void LoadFolders();
    // Puts the path (or the folder of the file) in front, once, and shows the
    // list again; the oldest entry goes when the list is over its limit.
    void AddFile(const QString& path);
    void AddFolder(const QString& filePath);
    void RebuildFileMenu();
    void SaveFiles() const;
    void SaveFolders() const;

    const QStringList& Files() const { return m_files; }
    const QStringList& Folders() const { return m_folders; }
    // The entry an item stands for (index from 1); "" when it shows none.
    QString File(int index) const;
    QString Folder(int index) const;

    // The texts that tell the files of a recent list apart: base names, file
    // names where base names meet, full paths where file names meet too.
    static QStringList FileCaptions(const QStringList& paths);

private:
    void ShowFolders();

    QStringList m_files;
    QStringList m_folders;
    int m_maxFiles = 4;
    int m_maxFolders = 4;
    QList<QAction*> m_fileItems;
    QList<QAction*> m_folderItems;
};
