#pragma once

#include <QString>

// What a file was when it was read or written: enough to tell that another
// program has written or replaced it since. Links are followed.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    static FileStamp Of(const QString& path);
    static FileStamp OfOpenFile(int fd);
    // The same file, as far as its place on disk goes (device and inode).
    bool SameFile(const FileStamp& other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    bool operator==(const FileStamp&) const = default;
};
