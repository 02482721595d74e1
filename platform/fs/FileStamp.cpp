/*
 * Turns what stat (by path) or fstat (by descriptor) reports into one comparable stamp; a failed
 * call gives a default stamp, exists false.
 */
#include "platform/fs/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

FileStamp fromStat(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = qint64(st.st_size);
    // Widened before multiplying, so a narrower time_t cannot overflow: 2 s and 5 ns give
    // 2000000005.
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    return stamp;
}

} // namespace

FileStamp FileStamp::Of(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileStamp();
    return fromStat(st);
}

FileStamp FileStamp::OfOpenFile(int fd)
{
    struct stat st;
    // Stays with the opened file even when its name is renamed or replaced.
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return FileStamp();
    return fromStat(st);
}
