/*
 * Browses from the chosen special folder, or from folder 0 when that one has no path, and stores
 * results only after a choice.
 */
#include "core/forms/ShellBrowseForFolder.h"

#include "platform/ui/FolderBrowser.h"

bool ShellBrowseForFolder::Show()
{
    QString root = FolderBrowser::SpecialFolderPath(m_rootFolder);
    if (root.isEmpty())
        root = FolderBrowser::SpecialFolderPath(0);
    QString chosen;
    if (!FolderBrowser::Browse(m_owner, m_title, root, chosen))
        return false;
    m_folderPath = chosen;
    m_displayName = FolderBrowser::DisplayName(chosen);
    return true;
}
