/*
 * Moves bytes between a caller and one QFile, for reading or for writing but not both. The mode is
 * chosen with SetMode while the file is closed; OpenIt then obtains a descriptor and hands it to
 * the QFile, on which the byte calls work until CloseIt. Failures are kept in shared error fields,
 * and a later success does not reset them, so m_ok covers the whole time since it was last set to
 * true.
 */
#include "prolog/StreamByteTalvesk.h"

#include "platform/fs/RegularFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <limits>

namespace qrx::prolog {

void StreamByteTalvesk::RecordError(int errnoValue, const QFile& file)
{
    m_ok = false;
    // A zero errno means that no system call left a number, so QFile's own error code and text are
    // stored instead.
    if (errnoValue != 0) {
        m_errNumber = errnoValue;
        m_errDescription = QString::fromLocal8Bit(std::strerror(errnoValue));
    } else {
        m_errNumber = static_cast<qint32>(file.error());
        m_errDescription = file.errorString();
    }
}

bool StreamByteTalvesk::OpenIt(const QString& path, bool overwrite)
{
    if (m_open)
        CloseIt();
    if (!m_readMode && overwrite && !DeleteFile(path))
        return false;
    // Writing starts at the beginning without emptying a file that stays.
    const RegularFile::Opened opened = m_readMode
                                           ? RegularFile::open(path, std::numeric_limits<qint64>::max())
                                           : RegularFile::openForWriting(path, RegularFile::Write::Keep, true, true);
    if (opened.fd < 0) {
        m_ok = false;
        m_errNumber = opened.error;
        m_errDescription = opened.reason;
        return false;
    }
    if (!RegularFile::adopt(m_file, opened.fd, m_readMode ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
        RecordError(0, m_file);
        return false;
    }
    m_open = true;
    return true;
}

bool StreamByteTalvesk::ReadByte(uchar& byte)
{
    if (!m_readMode || !m_open)
        return false;
    // The end of the file answers true with the byte unchanged, so callers ask Eof first, as
    // ReadRecord does.
    if (m_file.atEnd())
        return true;
    char c = 0;
    // Successful calls need not reset errno, so an older number could otherwise be recorded for
    // this failure.
    errno = 0;
    if (!m_file.getChar(&c)) {
        RecordError(errno, m_file);
        return false;
    }
    byte = static_cast<uchar>(c);
    return true;
}

bool StreamByteTalvesk::ReadRecord(QByteArray& record, qint32 size)
{
    record.clear();
    // A size of 5 on a 3-byte file gives 3 bytes and true.
    for (qint32 i = 0; i < size && !Eof(); ++i) {
        uchar b = 0;
        if (!ReadByte(b))
            return false;
        record.append(static_cast<char>(b));
    }
    return m_readMode && m_open;
}

bool StreamByteTalvesk::WriteByte(uchar byte)
{
    if (m_readMode || !m_open)
        return false;
    errno = 0;
    if (!m_file.putChar(static_cast<char>(byte))) {
        RecordError(errno, m_file);
        return false;
    }
    return true;
}

bool StreamByteTalvesk::Eof() const
{
    return !m_open || m_file.atEnd();
}

void StreamByteTalvesk::CloseIt()
{
    if (m_open) {
        m_file.close();
        // Written bytes are buffered, so a full disk may show only when closing flushes them.
        if (!m_readMode && m_file.error() != QFileDevice::NoError)
            RecordError(0, m_file);
    }
    m_open = false;
}

bool StreamByteTalvesk::SetMode(bool readMode)
{
    if (m_open)
        return false;
    m_readMode = readMode;
    return true;
}

bool StreamByteTalvesk::DeleteFile(const QString& path)
{
    QFileInfo info(path);
    // exists() follows links and denies a dangling one, so the link itself is tested too.
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile f(path);
    errno = 0;
    if (!f.remove()) {
        RecordError(errno, f);
        return false;
    }
    return true;
}

void StreamByteTalvesk::ClearError()
{
    m_ok = true;
    m_errDescription.clear();
}

} // namespace qrx::prolog
