#pragma once

#include <QString>

// Where a document's file was when it was opened: the folder it was found in
// (device and inode) and whether the name was a symbolic link. A save writes
// into that folder or nowhere, and through a link only when the name was one
// at open: a folder or a name another program swapped meanwhile is reported,
// never followed.
class FileOrigin
{
public:
    // Taken at open; unknown when the folder cannot be opened.
    static FileOrigin Of(const QString& path);

    bool Known() const { return m_known; }
    // The name was a symbolic link at open: it is followed again at a save.
    bool ViaLink() const { return m_viaLink; }

    // What changed about the folder open as folderFd (reached by the path
    // folder) since the open; empty when it is the same folder.
    QString FolderChange(int folderFd, const QString& folder) const;
    // What now stands at name in the folder when it is no regular file (a
    // link, a pipe, a folder...); empty when it is one or there is none.
    static QString NameChange(int folderFd, const QString& name);
    // Both, looked up by the path now: for a question asked before a save,
    // which checks them again on descriptors. Empty when nothing changed.
    QString Change(const QString& path) const;
    // The name was a plain file at open and is a symbolic link now.
    bool NowALink(const QString& path) const;

private:
    bool m_known = false;
    bool m_viaLink = false;
    quint64 m_folderDevice = 0;
    quint64 m_folderInode = 0;
};
