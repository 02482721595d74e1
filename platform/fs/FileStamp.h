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
    bool operator==(const FileStamp&) const = default;
};
