/*
 * Opens a text file as a stream and converts between its bytes and QString. For reading, the whole
 * file is loaded and decoded while opening, so the read calls only move a position through text in
 * memory. For writing and appending, a QFile stays open and each write encodes its text into it,
 * as UTF-16LE or in the system code page. A read or write in the wrong mode records an error and
 * gives back an empty string or false. Closing flushes the file and drops the decoded text; the
 * destructor does the same.
 */
#include "platform/fs/TextFile.h"

#include "platform/fs/RegularFile.h"
#include "platform/fs/SystemCodePage.h"

#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

QString decodeUtf16Le(const QByteArray& bytes, qsizetype from)
{
    // The division drops an odd last byte: 7 bytes read from offset 2 give 2 units.
    const qsizetype units = (bytes.size() - from) / 2;
    QString s(units, Qt::Uninitialized);
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData()) + from;
    for (qsizetype i = 0; i < units; ++i)
        s[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    return s;
}

QByteArray encodeUtf16Le(const QString& s)
{
    QByteArray out(s.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        out[2 * i] = char(u & 0xFF);
        out[2 * i + 1] = char(u >> 8);
    }
    return out;
}

bool startsWithUtf16Bom(const QByteArray& b)
{
    return b.size() >= 2 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE;
}

} // namespace

std::unique_ptr<TextFile> TextFile::Open(const QString& path, IOMode mode, bool create, Tristate format,
                                         FsoError* error)
{
    auto set = [&](int number, const QString& text) {
        if (error)
            *error = FsoError{number, text};
    };
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<TextFile> tf(new TextFile);
    tf->m_mode = mode;
    const QFileInfo info(path);
    if (info.isDir()) {
        set(EISDIR, QStringLiteral("Permission denied"));
        return nullptr;
    }
    const bool exists = info.exists();
    // ForWriting creates the file whatever create says, so a missing file stops only reading and
    // appending here.
    if (!exists && !create && mode != ForWriting) {
        set(ENOENT, QStringLiteral("File not found"));
        return nullptr;
    }
    if (mode == ForReading) {
        if (!exists) {
            const RegularFile::Opened made = RegularFile::openForWriting(path, RegularFile::Write::Keep, true);
            if (made.fd < 0) {
                set(made.error, made.reason);
                return nullptr;
            }
            ::close(made.fd);
        }
        const RegularFile::Read read = RegularFile::read(path);
        if (!read.ok()) {
            set(read.error, read.reason);
            return nullptr;
        }
        const QByteArray& bytes = read.bytes;
        // With TristateTrue the mark is optional: it is skipped when present, and the bytes are
        // taken as UTF-16LE either way.
        if (format == TristateTrue) {
            tf->m_text = decodeUtf16Le(bytes, startsWithUtf16Bom(bytes) ? 2 : 0);
        } else if (format == TristateUseDefault && startsWithUtf16Bom(bytes)) {
            tf->m_text = decodeUtf16Le(bytes, 2);
        } else {
            // TristateFalse looks for no mark at all, so one in the file is decoded along with the
            // text.
            QByteArray b = bytes;
            if (format == TristateUseDefault && SystemCodePage::IsUtf8() && b.startsWith("\xEF\xBB\xBF"))
                b.remove(0, 3);
            tf->m_text = SystemCodePage::Decode(b);
        }
        return tf;
    }
    tf->m_unicode = format == TristateTrue;
    const bool append = mode == ForAppending;
    const RegularFile::Opened opened = RegularFile::openForWriting(
        path, append ? RegularFile::Write::Append : RegularFile::Write::Truncate, create || mode == ForWriting);
    if (opened.fd < 0) {
        set(opened.error, opened.reason);
        return nullptr;
    }
    const QIODevice::OpenMode om = append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly;
    if (!RegularFile::adopt(tf->m_file, opened.fd, om)) {
        set(tf->m_file.error(), tf->m_file.errorString());
        return nullptr;
    }
    // The mark goes only into an empty file; appending to one with content must not put FF FE in
    // the middle of the text.
    if (tf->m_unicode && tf->m_file.size() == 0)
        tf->m_file.write("\xFF\xFE", 2);
    return tf;
}

TextFile::~TextFile()
{
    Close();
}

bool TextFile::fail(int number, const QString& description)
{
    // The result is false in all cases, so that a bool method can return the call itself; the
    // reading methods discard it with a comma and return an empty string.
    m_error = FsoError{number, description};
    return false;
}

bool TextFile::AtEndOfStream() const
{
    return m_mode != ForReading || m_pos >= m_text.size();
}

QString TextFile::ReadLine()
{
    if (m_mode != ForReading)
        return fail(EBADF, QStringLiteral("Bad file mode")), QString();
    const qsizetype start = m_pos;
    const qsizetype n = m_text.size();
    qsizetype end = start;
    while (end < n && m_text.at(end) != QLatin1Char('\n') && m_text.at(end) != QLatin1Char('\r'))
        ++end;
    m_pos = end;
    if (m_pos < n) {
        // CR LF counts as one line end. For "ab\r\ncd" the scan stops at 2, the position moves on
        // to 4, and "ab" is returned. At the end of the text nothing moves and the line number
        // stays.
        if (m_text.at(m_pos) == QLatin1Char('\r') && m_pos + 1 < n && m_text.at(m_pos + 1) == QLatin1Char('\n'))
            ++m_pos;
        ++m_pos;
        ++m_line;
    }
    return m_text.mid(start, end - start);
}

QString TextFile::ReadAll()
{
    if (m_mode != ForReading)
        return fail(EBADF, QStringLiteral("Bad file mode")), QString();
    const QString rest = m_text.mid(m_pos);
    m_line += int(rest.count(QLatin1Char('\n')));
    m_pos = m_text.size();
    return rest;
}

QString TextFile::Read(int characters)
{
    if (m_mode != ForReading)
        return fail(EBADF, QStringLiteral("Bad file mode")), QString();
    // QString::mid() takes a negative length as everything up to the end, so such counts must not
    // reach it.
    if (characters <= 0)
        return QString();
    const QString part = m_text.mid(m_pos, characters);
    m_line += int(part.count(QLatin1Char('\n')));
    m_pos += part.size();
    return part;
}

bool TextFile::Write(const QString& text)
{
    if (m_mode == ForReading || !m_file.isOpen())
        return fail(EBADF, QStringLiteral("Bad file mode"));
    const QByteArray bytes = m_unicode ? encodeUtf16Le(text) : SystemCodePage::Encode(text);
    // A short write fails too. QFile buffers, so an error of the disk may show only when Close()
    // flushes.
    if (m_file.write(bytes) != bytes.size())
        return fail(m_file.error(), m_file.errorString());
    return true;
}

bool TextFile::WriteLine(const QString& text)
{
    return Write(text + QStringLiteral("\r\n"));
}

void TextFile::Close()
{
    if (m_file.isOpen()) {
        if (!m_file.flush())
            fail(m_file.error(), m_file.errorString());
        m_file.close();
    }
    m_text.clear();
    m_pos = 0;
}
