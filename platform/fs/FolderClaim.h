#pragma once

#include <QString>

// An advisory hold on a folder, released when the object goes (or the process
// ends, however it ends). A private folder of a running editor is held alone
// for the editor's whole life, so other editors tell it from the folder of an
// editor that was killed. Holds are only ever tried, never waited for.
class FolderClaim
{
public:
    enum class Kind {
        Shared, // taken unless the folder is held alone
        Sole,   // taken only when nobody holds the folder at all
    };
    FolderClaim(const QString& folder, Kind kind);
    ~FolderClaim();
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;

    // False when the folder cannot be held: another holds it (Sole), or the
    // file system knows no such holds.
    bool Held() const { return m_held; }
    // Not held because another holds it (rather than for want of holds).
    bool Busy() const { return m_busy; }
    // The held folder still has its path (it was not removed and made anew
    // before the hold was taken).
    bool StillThere() const;
    // The folder, open (invalid when it could not be opened).
    int Fd() const { return m_fd; }

private:
    QString m_folder;
    int m_fd = -1;
    bool m_held = false;
    bool m_busy = false;
};
