#pragma once

#include <QString>

#include <sys/stat.h>

// The third file of a save's journal (OwnNames::Journal, Copy::Mark): it names
// itself and the two whole copies by device and inode. A name and an owner
// prove nothing (another account may rename the user's own file to one of our
// names); a copy is offered, restored or removed only when a mark of the same
// suffix that names itself names that very file.
class JournalMark
{
public:
    // Fills a new, empty mark (open) for the two copies (open); 0, else the errno.
    static int Fill(int markFd, int newFd, int oldFd);

    // What a mark in a folder says; Valid() false when the name holds no
    // mark of ours (not the user's own regular file with no other name, or
    // one that does not name itself).
    static JournalMark Read(int folderFd, const QString& name);
    bool Valid() const { return m_valid; }
    // Whether it names the file (the new or the old copy).
    bool Names(const struct stat& file) const;

private:
    bool m_valid = false;
    quint64 m_newDevice = 0;
    quint64 m_newInode = 0;
    quint64 m_oldDevice = 0;
    quint64 m_oldInode = 0;
};
