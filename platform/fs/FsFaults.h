#pragma once

#include <QString>

#include <functional>

// Failures on demand, for tests: a full disk or a refused rename cannot be
// made on every machine that runs them. The file-system layer asks the hook
// before each step that can fail for want of space or rights; an answer other
// than 0 is the errno that step then fails with. Without a hook nothing fails.
// A hook may also throw, to stop a save where it stands as a kill would:
// nothing after that step runs, open files close, and what is on disk stays.
// Or it may play another program at that moment: plant a link or a file of
// its own where the save has made or will make one.
class FsFaults
{
public:
    enum class Step {
        OpenFolder,     // a save begins: the folder it writes into is opened and checked next
        MadeRoom,       // the save's own folder is made; it is opened and held next (answer unused)
        CopyFile,       // a copy's bytes are in its temporary file
        WriteTemporary, // a replacement's text is in its temporary file (in the save's own folder)
        Held,           // the target is held; it is compared with what was read and replaced next
        Reserve,        // room for a text written into the file itself
        PlaceBackup,    // the backup's text is whole in the save's own folder; it takes the backup's name next
        Place,          // the temporary file takes the target's place
        KeepOld,        // the new text is kept whole beside the target; its old text is copied next
        CopyInPlace,    // the first part of the new text is in the target itself, not synced
        DropCopies,     // the target holds the new text, synced; the whole copies go next (answer unused)
        Synced,         // a file or folder of a save is synced (Sync); path names it
    };
    using Hook = std::function<int(Step step, const QString& path)>;

    static void SetHook(Hook hook);
    static int At(Step step, const QString& path);
    // Syncs the file or folder open as fd, which path names, and reports it
    // (Synced): 0, else the errno the sync failed with.
    static int Sync(int fd, const QString& path);
};
