/*
 * Takes the folder from each remembered path, so the two change together, and answers from them
 * where the next dialog starts.
 */
#include "mainwindow/FileDialogPlace.h"

#include "platform/fs/Fso.h"

void FileDialogPlace::Remember(const QString& path)
{
    m_path = path;
    m_folder = Fso::GetParentFolderName(path);
}

QString FileDialogPlace::StartFolder(const QString& initialFolder) const
{
    return initialFolder.isEmpty() ? m_folder : initialFolder;
}

QString FileDialogPlace::StartFile(const QString& initialFolder) const
{
    return initialFolder == m_folder ? m_path : QString();
}
