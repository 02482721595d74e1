#pragma once

#include <QByteArray>
#include <QString>

namespace qrx::xml {

// A file read on a document's behalf (an external DTD or entity, a style sheet and what it
// imports, a document() target, an XML catalog, a script): it must be a regular file once
// links are followed, of bounded size. A named pipe, a device or a folder is refused at once,
// without waiting for a writer, rather than read for ever.
class ResourceFile
{
public:
    // More than any DTD, entity or style sheet needs, and little enough to hold at once.
    static constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;

    enum class Refusal { None, Missing, NotRegular, TooLarge, Unreadable };

    struct Opened
    {
        int fd = -1; // the caller closes it
        qint64 size = 0;
        Refusal refusal = Refusal::None;
        QString reason; // names the file; empty when opened
    };

    // Opens the file for reading, in blocking mode once it is known to be a regular file.
    static Opened open(const QString& path, qint64 maxBytes = kMaxBytes);

    struct Read
    {
        QByteArray bytes;
        Refusal refusal = Refusal::None;
        QString reason;
        bool ok() const { return refusal == Refusal::None; }
    };

    // The whole file; a file that grows past the bound while it is read is refused too.
    static Read read(const QString& path, qint64 maxBytes = kMaxBytes);

    // The refusal of a file over the bound, naming it.
    static QString tooLargeReason(const QString& path, qint64 maxBytes);
};

} // namespace qrx::xml
