#pragma once

#include "platform/fs/FsoError.h"

#include <QString>

#include <sys/types.h>

#include <functional>

class FileDescriptor;
class SaveRoom;

// A save into the target file itself, journalled (see FileReplacer): the
// whole new text and the whole old text are named beside the file (or in the
// temporary folder) before the file is touched, held and kept at least as new
// as the file while it is written, and go once the file holds the new text,
// synced. Everything goes through open descriptors.
class InPlaceSave
{
public:
    struct Place
    {
        int folderFd;   // where the copies are named
        QString folder; // its path, for messages
        QString prefix; // how their names begin
    };
    // Copies the text (open, in the room) into the target (open for writing,
    // held); 0 when the target holds it, else the errno with *error set.
    static int Run(const SaveRoom& room, const FileDescriptor& text, int targetFd, const QString& targetPath,
                   const Place& place, FsoError* error);

    // Writes size bytes of in into out from their start; afterBlock runs
    // after each block written (its answer, when not 0, stops the copy).
    static int CopyBytes(int in, int out, off_t size, const std::function<int()>& afterBlock = {});
};
