#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// The one way the editor opens a file it names by path: without waiting (a
// named pipe at the name would hold a blocking open until a writer comes, and
// a writing open until a reader comes) and, once open, checked on its
// descriptor to be a regular file of bounded size. A named pipe, a device, a
// socket or a folder is refused at once with a reason that names it.
class RegularFile
{
public:
    // More than any DTD, entity, style sheet or script needs, and little enough to hold at once.
    static constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;

    enum class Refusal { None, Missing, NotRegular, TooLarge, Unreadable };
    // Whether a link at the name is followed to its target or refused.
    enum class Links { Follow, Refuse };
    // What a writing open does to a file already there.
    enum class Write { Truncate, Append, Keep };
    // What a writing open takes besides a regular file: a device (a full disk's
    // stand-in, say) is written in place when the caller says so; a pipe, a
    // socket or a folder never.
    enum class Accept { Regular, RegularOrDevice };

    struct Opened
    {
        int fd = -1; // the caller closes it
        qint64 size = 0;
        Refusal refusal = Refusal::None;
        QString reason; // names the file; empty when opened
        int error = 0;  // the errno behind a refusal (EINVAL for one that is not a regular file)
    };

    // Opens the file for reading, in blocking mode once it is known to be a regular file.
    static Opened open(const QString& path, qint64 maxBytes = kMaxBytes, Links links = Links::Follow);

    // Opens the file for writing (for reading too when readable is set), making it when
    // create is set; a file made here has mode 0666 less the umask. A file that is there
    // is truncated only once it is known to be a regular file.
    static Opened openForWriting(const QString& path, Write write, bool create, bool readable = false,
                                 Accept accept = Accept::Regular);

    struct Read
    {
        QByteArray bytes;
        Refusal refusal = Refusal::None;
        QString reason;
        int error = 0;
        bool ok() const { return refusal == Refusal::None; }
    };

    // The whole file; a file that grows past the bound while it is read is refused too.
    static Read read(const QString& path, qint64 maxBytes = kMaxBytes, Links links = Links::Follow);

    // Hands the descriptor of an open to `file`, which closes it from then on; false, with
    // the descriptor closed, when the file cannot take it.
    static bool adopt(QFile& file, int fd, QIODevice::OpenMode mode);

    // The refusal of a file over the bound, naming it.
    static QString tooLargeReason(const QString& path, qint64 maxBytes);
};
