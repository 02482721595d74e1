#pragma once

#include <QString>

class QWidget;

// The folder-browse dialog of the search pane's folder list: owner, root special
// folder and title are set before `Show`; the chosen folder's path and display name
// are read after it answered true.
class ShellBrowseForFolder
{
public:
    QWidget* hwnd() const { return m_owner; }
    void hwnd(QWidget* owner) { m_owner = owner; }

    // A shell special-folder identifier; 0 (the desktop) until set. An identifier the
    // shell does not know still shows the dialog, at the desktop.
    void SetRootFolder(int csidl) { m_rootFolder = csidl; }
    void SetTitle(const QString& title) { m_title = title; }

    // True when the user chose a folder; false when the dialog was cancelled, and the
    // results then keep their previous values.
    bool Show();

    QString FolderPath() const { return m_folderPath; }
    QString DisplayName() const { return m_displayName; }

private:
    QWidget* m_owner = nullptr;
    int m_rootFolder = 0;
    QString m_title;
    QString m_folderPath;
    QString m_displayName;
};
