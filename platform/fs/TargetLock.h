#pragma once

#include "platform/fs/FileDescriptor.h"

#include <QString>

// The exclusive hold (flock) a save keeps on the file it writes, from the
// moment it compares the file with what was read until the file holds the
// new text: two editors saving one file take turns, and the second one sees
// the first one's file. Never waited for long: a few short tries, then the
// save fails and says who is in the way. The file is opened by its name in
// its folder without following a link, and the hold is kept only on the file
// that name still names once held.
class TargetLock
{
public:
    enum class State {
        Held,    // Fd() is the file, held
        Missing, // there is no file of that name
        Busy,    // another program holds it
        Failed,  // it cannot be opened (Error()), or it is no regular file
    };
    TargetLock(int folderFd, const QString& name);

    State Get() const { return m_state; }
    int Error() const { return m_error; }
    int Fd() const { return m_file.get(); }
    // Opened for writing too (a save into the file itself needs it).
    bool Writable() const { return m_writable; }

private:
    FileDescriptor m_file;
    State m_state = State::Failed;
    int m_error = 0;
    bool m_writable = false;
};
