/*
 * Loads a file or a byte array as one UTF-16 text and moves a cursor over it. Opening first
 * recognises the encoding from the leading bytes, then decodes along a UTF-8 path or a general
 * codec path, which set the text, the codec and the byte-order mark together. Saving uses that
 * codec and mark to write the text back. The reading methods share one current position with
 * index, line and column, and the mark methods save and restore that whole position. A source must
 * be opened before it is read, and closing drops the text.
 */
#include "prolog/InputSourceFile.h"

#include "prolog/StreamByteTalvesk.h"

#include "platform/fs/RegularFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>

namespace qrx::prolog {

namespace {

const QByteArray kUtf8 = QByteArrayLiteral("UTF-8");

// Compares as unsigned bytes, because a plain char may be signed and 0xEF would then not match.
// Input shorter than the prefix gives false.
bool StartsWith(const QByteArray& bytes, std::initializer_list<uchar> prefix)
{
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (uchar b : prefix) {
        if (static_cast<uchar>(bytes.at(i++)) != b)
            return false;
    }
    return true;
}

} // namespace

InputSourceFile::InputSourceFile() = default;

// ---------------------------------------------------------------------------
// Opening

bool InputSourceFile::OpenIt(const QString& publicId, const QString& systemId, bool skipDeclaration)
{
    m_publicId = publicId;
    m_systemId = systemId;
    m_skipDeclaration = skipDeclaration;
    // The result is not needed here: if the file cannot be read, the read below fails and sets
    // m_ready to false.
    SniffEncoding(systemId, m_encodingName);
    if (m_encodingName.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        m_ready = ReadUtf8File(systemId);
    else
        m_ready = ReadTextFile(systemId);
    m_closed = false;
    // ReadUntil stops in front of "?>", so two more characters are skipped. m_first moves along,
    // which makes GoToFirst return to the text after the declaration instead of to the
    // declaration.
    if (m_ready && m_skipDeclaration && m_text.startsWith(QLatin1String("<?xml"))) {
        QString declaration;
        if (ReadUntil(QStringLiteral("?>"), declaration)) {
            Skip(2);
            m_first = m_current;
        }
    }
    return m_ready;
}

// Takes the same decoding paths as OpenIt but on bytes in memory, and keeps the declaration in the
// text. WriteRepairedCopy depends on that when it compares the encoded text with the bytes it
// passed in.
bool InputSourceFile::OpenBytes(const QString& systemId, const QByteArray& bytes)
{
    m_publicId.clear();
    m_systemId = systemId;
    m_skipDeclaration = false;
    SniffEncodingOf(bytes, m_encodingName);
    if (m_encodingName.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        m_ready = DecodeUtf8Bytes(bytes);
    else
        m_ready = DecodeTextBytes(bytes);
    m_closed = false;
    return m_ready;
}

bool InputSourceFile::SniffEncoding(const QString& path, QString& encodingName)
{
    StreamByteTalvesk stream;
    if (!stream.OpenIt(path, false))
        return true;
    const bool read = SniffWith([&stream](uchar& c) { return !stream.Eof() && stream.ReadByte(c); }, encodingName);
    stream.CloseIt();
    return read;
}

bool InputSourceFile::SniffEncodingOf(const QByteArray& bytes, QString& encodingName)
{
    // The position lives outside the lambda, so the declaration scan in SniffWith goes on at the
    // fifth byte, after the four already taken.
    qsizetype at = 0;
    return SniffWith(
        [&](uchar& c) {
            if (at >= bytes.size())
                return false;
            c = static_cast<uchar>(bytes.at(at++));
            return true;
        },
        encodingName);
}

// Takes up to four bytes and compares them with known opening patterns; missing bytes count as 0.
// A one-byte file "<" therefore looks like 3C 00 00 00 and is named UCS-4, which DecodeTextBytes
// corrects by size. If no pattern fits, the name stays as the caller passed it.
bool InputSourceFile::SniffWith(const std::function<bool(uchar&)>& next, QString& encodingName)
{
    uchar b[4] = {0, 0, 0, 0};
    for (uchar& x : b) {
        if (!next(x))
            break;
    }
    // A negative value matches any byte, for patterns shorter than four.
    auto is = [&](int b1, int b2, int b3, int b4) {
        const int want[4] = {b1, b2, b3, b4};
        for (int i = 0; i < 4; ++i) {
            if (want[i] >= 0 && b[i] != want[i])
                return false;
        }
        return true;
    };
    const QString ucs4 = QStringLiteral("UCS-4");
    // The four-byte marks must be tested before the two-byte ones at the end: FF FE 00 00 also
    // starts with FF FE and would otherwise be taken for UTF-16.
    if (is(0x00, 0x00, 0xFE, 0xFF) || is(0xFF, 0xFE, 0x00, 0x00) || is(0x00, 0x00, 0xFF, 0xFE)
        || is(0xFE, 0xFF, 0x00, 0x00)) {
        encodingName = ucs4;
    } else if (is(0xEF, 0xBB, 0xBF, -1)) {
        encodingName = QStringLiteral("UTF-8");
    } else if (is(0x00, 0x00, 0x00, 0x3C) || is(0x00, 0x00, 0x3C, 0x00) || is(0x00, 0x3C, 0x00, 0x00)
               || is(0x3C, 0x00, 0x00, 0x00)) {
        encodingName = ucs4;
    } else if (is(0x00, 0x3C, 0x00, 0x3F)) {
        encodingName = QStringLiteral("UTF-16BE");
    } else if (is(0x3C, 0x00, 0x3F, 0x00)) {
        encodingName = QStringLiteral("UTF-16");
    } else if (is(0x3C, 0x3F, 0x78, 0x6D)) {
        // The encoding named in the declaration, read straight from the bytes.
        auto scan = [&]() -> QString {
            uchar c = 0;
            // Four bytes, "<?xm", are already consumed. The scan passes the "l" and the space,
            // then the version up to the next space, expects the "e" of "encoding", goes to "=",
            // drops the opening quote and collects up to the closing one. For <?xml version="1.0"
            // encoding="ISO-8859-1"?> it returns ISO-8859-1. With no encoding it meets "?" after
            // the version and returns an empty name, which becomes UTF-8.
            do {
                if (!next(c))
                    return {};
            } while (c != ' ');
            do {
                if (!next(c))
                    return {};
            } while (c != ' ' && c != '?');
            if (c != ' ')
                return {};
            if (!next(c) || c != 'e')
                return {};
            do {
                if (!next(c))
                    return {};
            } while (c != '=');
            if (!next(c))
                return {};
            QString name;
            while (next(c) && c != '\'' && c != '"')
                name.append(QChar(c));
            return name;
        };
        const QString name = scan();
        encodingName = name.isEmpty() ? QStringLiteral("UTF-8") : name;
    } else if (is(0xFE, 0xFF, -1, -1)) {
        encodingName = QStringLiteral("UTF-16BE");
    } else if (is(0xFF, 0xFE, -1, -1)) {
        encodingName = QStringLiteral("UTF-16");
    }
    return true;
}

// ---------------------------------------------------------------------------
// UTF-8

int InputSourceFile::Utf8SequenceLength(uchar lead)
{
    // Gives the length that the lead byte announces, such as 3 for 0xE2, and 0 for a continuation
    // byte (0x80 to 0xBF), which cannot start a character. Lengths 5 and 6 are reported only for
    // the decoder to refuse them.
    if (lead < 0x80)
        return 1;
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

// Decodes until the input ends, the chunk is full or a sequence is bad. byteIndex moves only after
// a whole character has been stored, so on every other result it points at the lead byte of the
// character not yet handled and the caller can resume there.
int InputSourceFile::DecodeUtf8Chunk(const uchar* bytes, qint32 count, qint32& byteIndex, char16_t* chunk,
                                     qint32 chunkSize, qint32& used)
{
    // Both tables are indexed by sequence length: the bits of the lead byte that carry data, and
    // the lowest code point that needs that length.
    static const uchar payloadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    while (byteIndex < count) {
        const uchar lead = bytes[byteIndex];
        const int len = Utf8SequenceLength(lead);
        if (len == 0)
            return InvalidLeadByte;
        // A sequence cut off by the end of the input has its own result, so RestCheck can keep the
        // bytes and try again once the next piece has been added.
        if (byteIndex + len > count)
            return TruncatedSequence;
        // Five- and six-byte forms have no UTF-16 form.
        if (len > 4)
            return InvalidLeadByte;
        // For E2 82 AC the lead gives 2, the second byte makes it 0x82 and the third 0x20AC.
        char32_t v = lead & payloadMask[len];
        for (int k = 1; k < len; ++k) {
            const uchar b = bytes[byteIndex + k];
            // A stray byte inside a sequence, an overlong form or an encoded
            // surrogate would decode to text that no longer matches the file.
            if ((b & 0xC0) != 0x80)
                return InvalidLeadByte;
            v = (v << 6) | (b & 0x3F);
        }
        // Refuses C0 80, an overlong form of 0, ED A0 80, which gives the surrogate 0xD800, and F4
        // 90 80 80, which gives 0x110000 and lies beyond Unicode.
        if (v < smallest[len] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF)
            return InvalidLeadByte;
        if (v <= 0xFFFF) {
            if (used >= chunkSize)
                return ChunkFull;
            chunk[used++] = static_cast<char16_t>(v);
        } else {
            // Both halves of a pair go into the same chunk. The chunk must therefore hold at least
            // two units, or a caller that repeats on ChunkFull would make no progress.
            if (used + 2 > chunkSize)
                return ChunkFull;
            // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give D83D and its lower ten
            // bits 0x200 give DE00.
            chunk[used++] = static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            chunk[used++] = static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        }
        byteIndex += len;
    }
    return Decoded;
}

int InputSourceFile::DecodeUtf8(const uchar* bytes, qint32 count, QString& text)
{
    constexpr qint32 kChunk = 4096;
    char16_t chunk[kChunk];
    QString out;
    qint32 index = 0;
    for (;;) {
        // Each round starts with an empty chunk, while index carries on from where the last one
        // stopped.
        qint32 used = 0;
        const int r = DecodeUtf8Chunk(bytes, count, index, chunk, kChunk, used);
        out.append(QStringView(chunk, used));
        if (r == ChunkFull)
            continue;
        // These bytes are the whole input, so a truncated sequence is a failure here as well, and
        // text keeps its former value.
        if (r != Decoded)
            return r;
        text = out;
        return Decoded;
    }
}

QByteArray InputSourceFile::EncodeUtf8(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 4);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t v = text.at(i).unicode();
        if (v >= 0xD800 && v <= 0xDBFF && i + 1 < n) {
            const char32_t lo = text.at(i + 1).unicode();
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Joins a surrogate pair into one code point: D83D DE00 gives 0x1F600, written
                // below as F0 9F 98 80. The extra increment keeps the low half from being encoded
                // a second time.
                v = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (v < 0x80) {
            out.append(char(v));
        } else if (v < 0x800) {
            out.append(char(0xC0 | (v >> 6)));
            out.append(char(0x80 | (v & 0x3F)));
        } else if (v < 0x10000) {
            out.append(char(0xE0 | (v >> 12)));
            out.append(char(0x80 | ((v >> 6) & 0x3F)));
            out.append(char(0x80 | (v & 0x3F)));
        } else {
            out.append(char(0xF0 | (v >> 18)));
            out.append(char(0x80 | ((v >> 12) & 0x3F)));
            out.append(char(0x80 | ((v >> 6) & 0x3F)));
            out.append(char(0x80 | (v & 0x3F)));
        }
    }
    return out;
}

bool InputSourceFile::ReadUtf8File(const QString& path)
{
    const RegularFile::Read file = RegularFile::read(path, std::numeric_limits<int>::max());
    return file.ok() && DecodeUtf8Bytes(file.bytes);
}

// Works in two passes: line ends are settled on the raw bytes, then the result is decoded. That
// order is possible because CR and LF bytes do not occur inside a longer UTF-8 sequence.
bool InputSourceFile::DecodeUtf8Bytes(const QByteArray& raw)
{
    QByteArray stored;
    stored.reserve(raw.size());
    bool cr = false;
    for (char ch : raw) {
        const uchar b = static_cast<uchar>(ch);
        // The text ends at the first zero byte and the rest is ignored. Encoding it again then
        // gives fewer bytes than were read, which is how WriteRepairedCopy notices such a file.
        if (b == 0)
            break;
        if (m_normaliseLineEnds) {
            // A CR is held back until the next byte shows whether an LF belongs to it. The bytes
            // a, CR, CR, LF, b become a, LF, LF, b: the first CR stands alone and the second
            // merges with its LF.
            if (cr) {
                cr = false;
                stored.append('\n');
                if (b == '\n')
                    continue;
            }
            if (b == '\r') {
                cr = true;
                continue;
            }
        }
        stored.append(ch);
    }
    // A CR as the very last byte has no successor to release it in the loop.
    if (cr)
        stored.append('\n');

    qsizetype start = 0;
    QByteArray bom;
    // The mark is kept out of the text, so the first character has index 1 with or without it, and
    // is stored for writing back.
    if (StartsWith(stored, {0xEF, 0xBB, 0xBF})) {
        start = 3;
        bom = stored.left(3);
    }
    if (stored.size() - start > std::numeric_limits<qint32>::max())
        return false;
    QString text;
    const auto* data = reinterpret_cast<const uchar*>(stored.constData()) + start;
    if (DecodeUtf8(data, static_cast<qint32>(stored.size() - start), text) != Decoded)
        return false;
    // The members change only after decoding has succeeded, so a failure leaves the earlier text,
    // codec and mark together.
    m_text = text;
    m_codec = kUtf8;
    m_bom = bom;
    return true;
}

bool InputSourceFile::WriteUtf8File(const QString& path)
{
    StreamByteTalvesk stream;
    stream.SetMode(false);
    if (!stream.OpenIt(path, true))
        return false;
    const QByteArray bytes = m_bom + EncodeUtf8(m_text);
    bool all = true;
    for (char b : bytes) {
        if (!stream.WriteByte(static_cast<uchar>(b))) {
            all = false;
            break;
        }
    }
    stream.CloseIt();
    // Success needs every byte accepted and a stream that still reports no error after closing.
    return all && stream.IsOk();
}

// ---------------------------------------------------------------------------
// Other encodings

QString InputSourceFile::NormaliseLineEnds(const QString& text) const
{
    // One LF after every line, the last one too, as a line-by-line reader gives it.
    QString out;
    // One extra place for the LF that may be added at the end.
    out.reserve(text.size() + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out.append(QLatin1Char('\n'));
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            out.append(c);
        }
    }
    // A final CR has already become an LF above, so only a last line without any line end gets
    // one: "a", CR, LF, "b" becomes "a", LF, "b", LF. Empty text stays empty.
    if (n > 0 && text.at(n - 1) != QLatin1Char('\n') && text.at(n - 1) != QLatin1Char('\r'))
        out.append(QLatin1Char('\n'));
    return out;
}

bool InputSourceFile::ReadTextFile(const QString& path)
{
    const RegularFile::Read file = RegularFile::read(path, std::numeric_limits<int>::max());
    return file.ok() && DecodeTextBytes(file.bytes);
}

// Expects m_encodingName to be set by the recognition step, maps it to a codec and a mark length,
// and accepts the text only if it survives the way back to bytes. As in DecodeUtf8Bytes, the
// members are set last.
bool InputSourceFile::DecodeTextBytes(const QByteArray& raw)
{
    // The text is decoded in the file's own encoding, never through a code page
    // that would lose characters; the same encoding writes it back.
    QByteArray codec;
    qsizetype bomLength = 0;
    if (m_encodingName.compare(QLatin1String("UTF-16"), Qt::CaseInsensitive) == 0) {
        // Plain "UTF-16" means little-endian here, since SniffWith gives that name to FF FE and to
        // 3C 00 3F 00, and uses a name of its own for big-endian.
        codec = "UTF-16LE";
        if (StartsWith(raw, {0xFF, 0xFE}))
            bomLength = 2;
    } else if (m_encodingName.compare(QLatin1String("UTF-16BE"), Qt::CaseInsensitive) == 0) {
        codec = "UTF-16BE";
        if (StartsWith(raw, {0xFE, 0xFF}))
            bomLength = 2;
    } else if (m_encodingName.compare(QLatin1String("UCS-4"), Qt::CaseInsensitive) == 0) {
        if (raw.size() < 4) {
            codec = kUtf8; // too short to be UCS-4: the recognition counted missing bytes as 0
        } else if (StartsWith(raw, {0x00, 0x00, 0xFE, 0xFF})) {
            codec = "UTF-32BE";
            bomLength = 4;
        } else if (StartsWith(raw, {0xFF, 0xFE, 0x00, 0x00})) {
            codec = "UTF-32LE";
            bomLength = 4;
        } else if (StartsWith(raw, {0x00, 0x00, 0x00, 0x3C})) {
            codec = "UTF-32BE";
        } else if (StartsWith(raw, {0x3C, 0x00, 0x00, 0x00})) {
            codec = "UTF-32LE";
        } else {
            return false; // the unusual octet orders 2143 and 3412
        }
    } else if (m_encodingName.isEmpty()) {
        // Neither byte-order mark nor declaration: XML's default, which is also the
        // code page of any current system.
        codec = kUtf8;
    } else {
        // A name taken from the declaration goes to Qt as it is; if Qt does not know it, the
        // decoder is invalid and opening fails.
        codec = m_encodingName.toLatin1();
    }

    // Stateless makes a sequence cut off at the end an error instead of input held for a later
    // call. ConvertInitialBom keeps a mark that follows the one sliced off as a character, since
    // dropping it would break the comparison below.
    QStringDecoder decoder(codec.constData(),
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        return false;
    const QByteArrayView body = QByteArrayView(raw).sliced(bomLength);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return false;
    // Some decoders drop or replace bytes silently: only text that encodes back to
    // the very same bytes is taken.
    QStringEncoder encoder(codec.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid() || QByteArrayView(QByteArray(encoder.encode(text))) != body)
        return false;
    // This must follow the comparison above, because text with changed line ends would no longer
    // encode to the same bytes.
    if (m_normaliseLineEnds)
        text = NormaliseLineEnds(text);
    m_text = text;
    m_codec = codec;
    m_bom = raw.left(bomLength);
    return true;
}

// Gives the stored mark followed by the text in its codec, and sets bytes only on success. A
// source that has not decoded anything has no codec and is encoded as UTF-8.
bool InputSourceFile::EncodeText(QByteArray& bytes) const
{
    if (m_codec.isEmpty() || m_codec == kUtf8) {
        bytes = m_bom + EncodeUtf8(m_text);
        return true;
    }
    QStringEncoder encoder(m_codec.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return false;
    QByteArray body = encoder.encode(m_text);
    if (encoder.hasError())
        return false;
    // Some encoders write a substitute silently: the bytes must decode to the text.
    QStringDecoder decoder(m_codec.constData(),
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid() || QString(decoder.decode(body)) != m_text || decoder.hasError())
        return false;
    bytes = m_bom + body;
    return true;
}

bool InputSourceFile::SaveToFile(const QString& sFilePath)
{
    if (m_encodingName.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return WriteUtf8File(sFilePath);
    QByteArray bytes;
    // Encoding comes before opening, because opening truncates the target: text that the codec
    // cannot express leaves the existing file untouched.
    if (!EncodeText(bytes))
        return false;
    const RegularFile::Opened opened = RegularFile::openForWriting(sFilePath, RegularFile::Write::Truncate, true);
    QFile file;
    if (opened.fd < 0 || !RegularFile::adopt(file, opened.fd, QIODevice::WriteOnly))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // Closing flushes buffered data, so a late write error shows only after it.
    return written && file.error() == QFileDevice::NoError;
}

// ---------------------------------------------------------------------------
// Reading

void InputSourceFile::Advance(InputSourcePosition& pos, QChar c) const
{
    // The index is 1-based and counts UTF-16 units, so a surrogate pair takes two steps. An LF
    // belongs to the line it ends, and the character after it is column 1 of the next.
    ++pos.InputSourceIndex;
    if (c == QLatin1Char('\n')) {
        ++pos.LineNumber;
        pos.ColumnNumber = 1;
    } else {
        ++pos.ColumnNumber;
    }
}

bool InputSourceFile::ReadChar(QChar& c)
{
    if (m_closed || m_current.InputSourceIndex < 1 || m_current.InputSourceIndex > m_text.size())
        return false;
    // Remembers the position for BackOneChar. ReadIt comes through here too, but Skip,
    // ReadItLength, ReadUntil and IfString move the cursor without updating it.
    m_back = m_current;
    c = m_text.at(m_current.InputSourceIndex - 1);
    Advance(m_current, c);
    return true;
}

QString InputSourceFile::ReadIt()
{
    QChar c;
    if (!ReadChar(c))
        return {};
    return QString(c);
}

QString InputSourceFile::ReadItLength(qint32 count)
{
    if (m_closed)
        return {};
    QString out;
    for (qint32 i = 0; i < count; ++i) {
        const qint32 idx = m_current.InputSourceIndex;
        if (idx >= 1 && idx <= m_text.size()) {
            const QChar c = m_text.at(idx - 1);
            out.append(c);
            Advance(m_current, c);
        } else {
            // Beyond the end, index and column still grow by one for each missing character. With
            // three characters of text and the cursor at 3, asking for three returns one character
            // and leaves the index at 6. Skip, by contrast, stops right after the last character.
            ++m_current.InputSourceIndex;
            ++m_current.ColumnNumber;
        }
    }
    return out;
}

qint32 InputSourceFile::Skip(qint32 count)
{
    qint32 done = 0;
    while (done < count && !m_closed && m_current.InputSourceIndex >= 1
           && m_current.InputSourceIndex <= m_text.size()) {
        Advance(m_current, m_text.at(m_current.InputSourceIndex - 1));
        ++done;
    }
    return done;
}

// Passes the text up to strUntil and leaves the cursor in front of it. When it is not found, the
// rest of the text is taken and the result is still true, so a caller must check what follows if
// it needs the terminator. False means closed or already at the end, with text unchanged.
bool InputSourceFile::ReadUntil(const QString& strUntil, QString& text)
{
    const qint32 idx = m_current.InputSourceIndex;
    if (m_closed || idx < 1 || idx > m_text.size())
        return false;
    // An empty terminator matches at once: nothing is passed and the cursor stays.
    qsizetype end = strUntil.isEmpty() ? idx - 1 : m_text.indexOf(strUntil, idx - 1);
    if (end < 0)
        end = m_text.size();
    const QStringView passed = QStringView(m_text).sliced(idx - 1, end - (idx - 1));
    const qsizetype lastLf = passed.lastIndexOf(QLatin1Char('\n'));
    if (lastLf >= 0) {
        m_current.LineNumber += static_cast<qint32>(passed.count(QLatin1Char('\n')));
        // After "ab", LF, "cd" the size is 5 and the last LF is at 2, which gives column 3, the
        // place just after "d".
        m_current.ColumnNumber = static_cast<qint32>(passed.size() - lastLf);
    } else {
        m_current.ColumnNumber += static_cast<qint32>(passed.size());
    }
    m_current.InputSourceIndex = static_cast<qint32>(end + 1);
    text = passed.toString();
    return true;
}

// Compares the text at the cursor exactly, with case. An empty string, or one that reaches beyond
// the end, does not match, and without a match the cursor stays.
bool InputSourceFile::IfString(const QString& strPossibleString, bool blnSkipIfMatch)
{
    const qint32 idx = m_current.InputSourceIndex;
    if (m_closed || idx < 1 || strPossibleString.isEmpty())
        return false;
    if (idx - 1 + strPossibleString.size() > m_text.size())
        return false;
    if (QStringView(m_text).sliced(idx - 1, strPossibleString.size()) != strPossibleString)
        return false;
    if (blnSkipIfMatch) {
        // Only a string with an LF needs the walk through Skip, which keeps the line number right;
        // otherwise adding the length is enough.
        if (strPossibleString.contains(QLatin1Char('\n'))) {
            Skip(static_cast<qint32>(strPossibleString.size()));
        } else {
            m_current.ColumnNumber += static_cast<qint32>(strPossibleString.size());
            m_current.InputSourceIndex += static_cast<qint32>(strPossibleString.size());
        }
    }
    return true;
}

void InputSourceFile::BackOneChar()
{
    // Holds a single step: a second call without a read between them changes nothing. Line and
    // column come back with the index, even across an LF.
    m_current = m_back;
}

QString InputSourceFile::SrcText() const
{
    // Clamped because ReadItLength can leave the index beyond the text.
    const qsizetype p = qBound(qsizetype(0), qsizetype(m_current.InputSourceIndex) - 1, m_text.size());
    // At 0 the search is left out, since a start of -1 would make Qt search from the end of the
    // text. Without an earlier LF the result -1 plus 1 gives the start of the text.
    const qsizetype start = p > 0 ? m_text.lastIndexOf(QLatin1Char('\n'), p - 1) + 1 : 0;
    qsizetype end = m_text.indexOf(QLatin1Char('\n'), p);
    if (end < 0)
        end = m_text.size();
    return m_text.mid(start, end - start);
}

std::shared_ptr<prolog::Locator> InputSourceFile::Locator() const
{
    // The values are copied into a new object, so a locator keeps reporting the place where it was
    // made after the cursor moves on.
    auto loc = std::make_shared<prolog::Locator>();
    loc->LetLineNumber(m_current.LineNumber);
    loc->LetColumnNumber(m_current.ColumnNumber);
    loc->LetPublicId(m_publicId);
    loc->LetSystemId(m_systemId);
    return loc;
}

// ---------------------------------------------------------------------------
// Marks

void InputSourceFile::ClearMarkStack()
{
    m_markStack.Clear();
}

void InputSourceFile::CloseIt()
{
    // Only the text goes; the position, the marks and the identifiers stay. m_closed makes the
    // reading methods refuse until the next opening.
    m_text.clear();
    m_closed = true;
}

void InputSourceFile::Mark()
{
    // One slot, overwritten by each call. It is separate from the mark stack, so nested PushMark
    // and PopMark calls do not disturb it.
    m_mark = m_current;
}
void InputSourceFile::Reset()
{
    m_current = m_mark;
}
void InputSourceFile::PushMark()
{
    // Pushes a copy, so moving the cursor later does not change the saved position.
    m_markStack.Push(m_current.Clone());
}

void InputSourceFile::PopMark()
{
    // Returns to the newest saved position and removes it; if the stack has none to give, the
    // cursor stays. DiscardMark removes it without moving, for a caller that keeps what it has
    // read.
    if (auto p = m_markStack.Pop())
        m_current = *p;
}

void InputSourceFile::DiscardMark()
{
    m_markStack.Pop();
}
void InputSourceFile::GoToFirst()
{
    m_current = m_first;
}
void InputSourceFile::MarkForPreprocessor()
{
    // A slot of its own, so Mark and Reset can be used in between without losing this position.
    m_preprocessorMark = m_current;
}
void InputSourceFile::ResetForPreprocessor()
{
    m_current = m_preprocessorMark;
}

} // namespace qrx::prolog
