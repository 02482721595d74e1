#pragma once

#include "platform/fs/FileDescriptor.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <sys/stat.h>

// What editors that are gone left in a folder. An editor holds (flock) every
// file and folder of its own while it uses it, so one held by nobody is
// provably its writer's no more; a fresh one may still be about to be held,
// so only those unchanged for a while go. Links, other users' entries and
// names not of ours are never touched, and nothing here waits for a hold.
//
// A name and an owner prove nothing (another account may rename the user's
// own folder to one of our names): a folder goes only when it holds the mark
// the editor wrote into it when it made it (Mark: a file of the user's own
// that names the folder's device and inode, which no renamed folder has), and
// then only the user's own entries in it; nothing is ever emptied, narrowed
// or entered before that proof.
class Leftovers
{
public:
    // How far a removal of a marked folder goes.
    enum class Depth {
        OwnFiles, // the user's files in it; a folder in it stays (and so does it)
        OwnTree,  // its folders too, those of the user's own (a run's private folder)
    };
    // How long an entry of ours must have been left alone before it is taken
    // for a leftover.
    static constexpr int kQuietSeconds = 300;

    // The names in a folder (open descriptor), "." and ".." left out.
    static QStringList NamesIn(int folderFd);
    // The entry, held alone, when it is the user's own regular file (or
    // folder, when folder is set), unchanged for at least minAgeSeconds and
    // held by nobody else; else an invalid descriptor. *st receives what it is.
    static FileDescriptor Abandoned(int folderFd, const QString& name, bool folder, int minAgeSeconds,
                                    struct stat* st = nullptr);
    // Removes the entry held through held, only while the name still names
    // it; a folder only when it carries the editor's mark, with its own
    // entries as depth says.
    static void RemoveHeld(int folderFd, const QString& name, const FileDescriptor& held,
                           Depth depth = Depth::OwnFiles);
    // Removes every abandoned folder (or file, when folders is false) whose
    // name ours accepts; entries of the other kind stay.
    static void Remove(int folderFd, const std::function<bool(const QString& name)>& ours, bool folders,
                       int minAgeSeconds, Depth depth = Depth::OwnFiles);
    // Writes the editor's mark into a folder it has just made (open
    // descriptor); false when it cannot.
    static bool Mark(int folderFd);
    // Whether the folder (open descriptor) carries the mark written into it.
    static bool Marked(int folderFd);
    // Whether the name in the folder still names the file open as fd.
    static bool StillNamed(int folderFd, const QString& name, int fd);
};
