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
class Leftovers
{
public:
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
    // Removes the entry held through held, with what a folder holds; only
    // while the name still names it.
    static void RemoveHeld(int folderFd, const QString& name, const FileDescriptor& held);
    // Removes every abandoned folder (or file, when folders is false) whose
    // name ours accepts; entries of the other kind stay.
    static void Remove(int folderFd, const std::function<bool(const QString& name)>& ours, bool folders,
                       int minAgeSeconds);
    // Whether the name in the folder still names the file open as fd.
    static bool StillNamed(int folderFd, const QString& name, int fd);
};
