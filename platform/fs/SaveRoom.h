#pragma once

#include "platform/fs/FileDescriptor.h"

#include <QString>

// A folder of one save's own beside the file it writes (named by OwnNames):
// made by this process, owner-only, without ACLs, held while it lives. The
// writer is given a path that reaches the room through its open descriptor,
// so nobody can put a link or a file of theirs in the writer's way, even in a
// folder others may write to. The room goes, with what is left in it, when
// the object goes; a killed editor's room is a leftover (Leftovers).
class SaveRoom
{
public:
    // A room in the folder (open descriptor; its path for messages) for a
    // save of fileName; Error() says why when there is none.
    SaveRoom(int folderFd, const QString& folderPath, const QString& fileName);
    ~SaveRoom();
    SaveRoom(const SaveRoom&) = delete;
    SaveRoom& operator=(const SaveRoom&) = delete;

    bool Valid() const { return m_room.valid(); }
    int Error() const { return m_error; }
    // Whether the folder it made was put out of the way by another program
    // before it could be opened: no room, and nothing of that program's touched.
    bool Replaced() const { return m_replaced; }
    int Fd() const { return m_room.get(); }
    // What the writer fills: fileName inside the room.
    QString TextPath() const { return m_textPath; }
    QString TextName() const { return m_fileName; }
    // The text the writer left, opened for reading and writing: a regular
    // file of the user's own with no other name; invalid and *error set else.
    FileDescriptor OpenText(int* error) const;
    // A new empty file in the room, opened for reading and writing.
    FileDescriptor CreateFile(const QString& name, int* error) const;

private:
    int m_folderFd;
    QString m_fileName;
    QString m_roomName;
    QString m_textPath;
    FileDescriptor m_room;
    int m_error = 0;
    bool m_replaced = false;
};
