#pragma once

#include <QString>

// Where the main window's file dialogs start: the file chosen last in one of
// them and its folder, kept for the run.
class FileDialogPlace
{
public:
    QString Path() const { return m_path; }
    QString Folder() const { return m_folder; }
    // The file chosen in a dialog becomes the one to start from.
    void Remember(const QString& path);
    // The given folder, else the folder of the file chosen last.
    QString StartFolder(const QString& initialFolder) const;
    // The file an open dialog starts on, asked to start where the last one
    // ended: the file chosen last when the dialog starts in its folder.
    QString StartFile(const QString& initialFolder) const;

private:
    QString m_path;
    QString m_folder;
};
