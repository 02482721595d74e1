#pragma once

#include "platform/fs/FileOrigin.h"
#include "platform/fs/FileStamp.h"
#include "platform/fs/FsoError.h"

#include <QString>

#include <functional>

// Puts a new text in the place of a file without ever leaving less than the
// old file or the whole new one, and without touching anything but that file
// and what the save itself makes.
//
// The text is written into a working folder of the save's own beside the
// target (SaveRoom: owner-only, reached by the writer through its open
// descriptor). Then, as a rule, it is given the target's owner, group, mode
// and extended attributes (its ACL among them) through its descriptor and
// renamed over the target inside the target's folder (held open): atomic,
// and a symbolic link keeps pointing at the replaced file. Where a rename
// would lose something the target has, the text is copied into the target
// itself: a target with more than one hard link (the other names would keep
// the old text), one whose owner, group or attributes the user cannot give to
// a new file. That copy is not atomic, so it is journalled: the whole new
// text and the whole old text are first kept under names of their own
// (OwnNames::Journal), synced; only once the target holds the new text,
// synced, do the two go. A save stopped in between leaves them for the next
// open of the file to offer (FindInterruptedSave); the next complete save of
// the file retires them.
//
// While it compares the target with what was read and puts the new text in,
// a save holds the target alone (TargetLock): two saves of one file take
// turns. Every file and folder a save makes is held by it while it lives, so
// clean-ups (Leftovers) take only what killed editors left.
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

    // Fills the file at the path it is given (a new name, inside the save's
    // own folder); false when it could not (its reason is the writer's to keep).
    using Writer = std::function<bool(const QString& temporary)>;

    // What a save of an opened document adds to a replace.
    struct Checks
    {
        // Where the file was opened: the save writes into that folder or
        // nowhere, and follows a link at the name only when it was one then.
        FileOrigin origin;
        // The name, beside the file, that keeps its old text: given the
        // file's name, empty for none. Made only once every check has passed,
        // in the save's own folder, and renamed into place: a link or a file
        // at that name is replaced, never followed nor written into.
        std::function<QString(const QString& fileName)> backupName;
        // The user agreed to put the document in place of a symbolic link put
        // at its name: the link goes, the file it points to stays as it is.
        bool replaceLink = false;
    };

    enum class Result {
        Replaced,
        WriterFailed, // the writer said no; nothing was changed
        Failed,       // a file-system step failed: *error says which and why
        Changed,      // the file is not the one that was read (loaded); nothing was changed
    };
    // Writes the file a path names (links followed). Leftovers of killed
    // saves of the same file are removed first. With loaded, a file that is
    // no longer the one read (device, inode, size and modification time) is
    // left alone; *written receives the file as this save left it.
    static Result Replace(const QString& path, const Writer& write, FsoError* error = nullptr,
                          const FileStamp* loaded = nullptr, FileStamp* written = nullptr,
                          const Checks* checks = nullptr);
    // Copies a file over another (made or replaced as Replace does) with the
    // source's owner, group, mode and attributes; where they cannot all be
    // given, the copy is its owner's alone: never wider than the source.
    static bool Copy(const QString& source, const QString& destination, FsoError* error = nullptr);
    // Removes what killed saves of path left beside it: names of ours only,
    // the user's own files and folders, held by nobody and left alone for a
    // while. Waits for nothing.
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
        // The file holds exactly what the save left: the new text's start and
        // the old text's rest (or the old text whole).
        bool midway = false;
        qint64 copiedNs = 0; // when the copies were last written to
        qint64 fileNs = 0;   // when the file was last written to
        bool Found() const { return !newText.isEmpty() || !oldText.isEmpty(); }
        // The file still holds the stopped save's text, not one another
        // program wrote since: its bytes show it, or, without the old text to
        // compare with, the copies are at least as new as the file (they are
        // touched after each part written into it). Times are compared
        // exactly: a file written after the copies is never called older.
        bool NewerThanFile() const { return midway || copiedNs >= fileNs; }
    };
    // The latest interrupted save of the file a path names whose editor is gone.
    static InterruptedSave FindInterruptedSave(const QString& path);
    // Puts the whole text that was being saved (else the old one) back into
    // the file; the copies go once it is there.
    static Result Restore(const InterruptedSave& save, const QString& path, FsoError* error = nullptr);
    // Removes the copies: only for a save that finished, or once restored.
    static void Discard(const InterruptedSave& save);
};
