/*
 * Writes text to a file as UTF-16 little-endian units behind a byte-order mark. OpenIt must
 * succeed first, since writes without an open file are dropped silently, and the destructor closes
 * what is still open.
 */
#include "prolog/FileWriter.h"

#include "platform/fs/RegularFile.h"

namespace qrx::prolog {

FileWriter::~FileWriter()
{
    CloseIt();
}

bool FileWriter::OpenIt(const QString& path)
{
    // A writer can be used again: the earlier file is closed before the next one is opened.
    CloseIt();
    const RegularFile::Opened opened = RegularFile::openForWriting(path, RegularFile::Write::Truncate, true);
    auto file = std::make_unique<QFile>();
    if (opened.fd < 0 || !RegularFile::adopt(*file, opened.fd, QIODevice::WriteOnly))
        return false;
    static const char bom[] = {'\xFF', '\xFE'};
    if (file->write(bom, 2) != 2)
        return false;
    m_stream = std::move(file);
    m_open = true;
    return true;
}

void FileWriter::WriteIt(const QString& sText)
{
    if (!m_open)
        return;
    QByteArray bytes;
    bytes.reserve(sText.size() * 2);
    for (QChar c : sText) {
        // The low byte goes first: U+20AC becomes AC 20. Surrogate halves are written as two units
        // in their order.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    m_stream->write(bytes);
}

void FileWriter::WriteLine(const QString& sText)
{
    WriteIt(sText + QLatin1Char('\n'));
}

void FileWriter::CloseIt()
{
    if (m_stream && m_open) {
        m_stream->close();
        m_open = false;
    }
}

} // namespace qrx::prolog
