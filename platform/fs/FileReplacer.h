#pragma once

#include "platform/fs/FileStamp.h"
#include "platform/fs/FsoError.h"

#include <QString>

#include <functional>

// Puts a new text in the place of a file without ever leaving less than the
// old file or the whole new one.
//
// The text is first written to a temporary file beside the target (named
// "." + file name + "." + six characters). Then, as a rule, that file is given
// the target's owner, group and mode and renamed over it: atomic, and a
// symbolic link keeps pointing at the replaced file. Where a rename would lose
// something the target has, the text is copied into the target itself after
// room for it has been reserved: a target with more than one hard link (the
// other names would keep the old text) and one whose owner or group the user
// cannot give to a new file (it would change hands). That copy is not atomic;
// should it fail half-way, the temporary file keeps the whole new text and the
// error names it.
class FileReplacer
{
public:
    // The file a path writes to, and what stands in the way.
    struct Target
    {
        QString path;               // symbolic links followed
        QString folder;             // the folder of path
        bool folderMissing = false; // the folder is not there
        bool readOnly = false;      // the file's mode bits deny the user writing it
        FileStamp stamp;            // exists false when there is no file yet
    };
    static Target Inspect(const QString& path);

    // Fills the temporary file at the path it is given; false when it could
    // not (its reason is the writer's to keep).
    using Writer = std::function<bool(const QString& temporary)>;

    enum class Result {
        Replaced,
        WriterFailed, // the writer said no; nothing was changed
        Failed,       // a file-system step failed: *error says which and why
    };
    // Writes the file a path names (links followed). Stale temporary files a
    // killed save of the same file left behind are removed first.
    static Result Replace(const QString& path, const Writer& write, FsoError* error = nullptr);

    // A new empty temporary file beside path, for a text that is to take its
    // place; empty (and *error set) when none can be made.
    static QString CreateTemporary(const QString& path, FsoError* error = nullptr);
    // Removes temporary files of ours that a killed save of path left: only
    // names of our pattern, regular files of the user's own, untouched for
    // ten minutes (a running save keeps writing its file).
    static void RemoveStaleTemporaries(const QString& path);
    // Whether an errno says the disk, or the user's share of it, is full.
    static bool IsDiskFull(int errorNumber);
};
