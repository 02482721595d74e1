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
// the target's owner, group, mode and extended attributes (its ACL among them)
// and renamed over it: atomic, and a symbolic link keeps pointing at the
// replaced file. Where a rename would lose something the target has, the text
// is copied into the target itself: a target with more than one hard link
// (the other names would keep the old text), one whose owner, group or
// attributes the user cannot give to a new file. That copy is not atomic, so it
// is journalled: the whole new text is first kept under the name
// file name + ".saving." + six characters, the whole old text under
// file name + ".before-save." + the same six, both synced; only once the
// target holds the new text, synced, do the two go. A save stopped in between
// leaves them for the next open of the file to offer (FindInterruptedSave).
//
// Writers hold the folder shared (FolderClaim) while they work there, so the
// leftovers of killed saves are removed only when no save runs in the folder.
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
    // Writes the file a path names (links followed). Leftover temporary files
    // of killed saves of the same file are removed first.
    static Result Replace(const QString& path, const Writer& write, FsoError* error = nullptr);

    // A new empty temporary file beside path, for a text that is to take its
    // place; empty (and *error set) when none can be made. The caller holds
    // the folder shared while it fills the file.
    static QString CreateTemporary(const QString& path, FsoError* error = nullptr);
    // Removes temporary files of ours that a killed save of path left: only
    // names of our pattern, regular files of the user's own, and only when no
    // save runs in the folder (nobody holds it).
    static void RemoveStaleTemporaries(const QString& path);
    // Whether an errno says the disk, or the user's share of it, is full.
    static bool IsDiskFull(int errorNumber);

    // The whole copies a save into the file itself left when it was stopped
    // (killed, or failed half-way).
    struct InterruptedSave
    {
        QString newText;       // the whole text that was being saved; empty when gone
        QString oldText;       // the whole text the file had before; empty when gone
        bool finished = false; // the file holds the new text already: nothing was lost
        bool Found() const { return !newText.isEmpty() || !oldText.isEmpty(); }
    };
    // The latest interrupted save of the file a path names, when no save runs
    // in its folder now.
    static InterruptedSave FindInterruptedSave(const QString& path);
    // Puts the whole text that was being saved (else the old one) back into
    // the file; the copies go once it is there.
    static Result Restore(const InterruptedSave& save, const QString& path, FsoError* error = nullptr);
    // Removes the copies: only for a save that finished, or once restored.
    static void Discard(const InterruptedSave& save);
};
