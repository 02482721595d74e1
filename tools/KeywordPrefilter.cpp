#include "tools/KeywordPrefilter.h"

#include <QBuffer>
#include <QIODevice>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Encodings in which every ASCII character is written as its own byte.
bool AsciiCompatible(QByteArray name)
{
    name = name.toLower();
    static const char* const exact[] = {"utf-8", "utf8",   "us-ascii", "ascii",      "latin1", "shift_jis",
                                        "sjis",  "euc-jp", "euc-kr",   "gb2312",     "gbk",    "gb18030",
                                        "big5",  "koi8-r", "koi8-u",   "iso-2022-jp"};
    for (const char* e : exact)
        if (name == e)
            return true;
    return name.startsWith("iso-8859-") || name.startsWith("iso8859-") || name.startsWith("windows-125")
           || name.startsWith("cp125");
}

// The encoding the XML declaration names; empty when it names none.
QByteArray DeclaredEncoding(const QByteArray& head)
{
    if (!head.startsWith("<?xml") && !head.startsWith("\xEF\xBB\xBF<?xml"))
        return {};
    const qsizetype end = head.indexOf("?>");
    const QByteArray declaration = head.left(end < 0 ? head.size() : end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at = declaration.indexOf('=', at);
    while (at >= 0 && ++at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t'))
        ;
    if (at < 0 || at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return QByteArrayLiteral("?");
    const char quote = declaration[at];
    const qsizetype close = declaration.indexOf(quote, at + 1);
    return close < 0 ? QByteArrayLiteral("?") : declaration.mid(at + 1, close - at - 1);
}

bool StartsWith(const char* p, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// Where `text` next stands in [p, end), or nullptr.
const char* Find(const char* p, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    if (size_t(end - p) < n)
        return nullptr;
    const void* at = ::memmem(p, size_t(end - p), text, n);
    return static_cast<const char*>(at);
}

} // namespace

void KeywordPrefilter::SetKeywords(const QList<Keyword>& keywords)
{
    m_needles.clear();
    m_carry = 1; // a character reference's "&#" may straddle two blocks
    for (const Keyword& k : keywords) {
        if (k.text.isEmpty())
            continue;
        Needle n;
        n.ascii = k.ascii;
        for (int c = 0; c < 256; ++c)
            n.fold[size_t(c)] = (k.ignoreCase && c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : (unsigned char)c;
        n.text.reserve(k.text.size());
        for (const char c : k.text)
            n.text.append(char(n.fold[(unsigned char)c]));
        // How far the window may move when its last byte is a given byte:
        // both cases of a letter move it alike.
        const qsizetype m = n.text.size();
        n.shift.fill(m);
        for (int c = 0; c < 256; ++c) {
            for (qsizetype j = 0; j + 1 < m; ++j)
                if (n.fold[size_t(c)] == (unsigned char)n.text[j])
                    n.shift[size_t(c)] = m - 1 - j;
        }
        m_carry = qMax(m_carry, m - 1);
        m_needles.append(n);
    }
}

bool KeywordPrefilter::Contains(const char* data, qsizetype size, const Needle& needle)
{
    const qsizetype m = needle.text.size();
    const auto* hay = reinterpret_cast<const unsigned char*>(data);
    const auto* text = reinterpret_cast<const unsigned char*>(needle.text.constData());
    qsizetype pos = 0;
#if defined(__SSE2__)
    // Sixteen places at a time: those where the first and the last byte may
    // stand (with the case bit set on both sides, either case of a letter
    // matches), then the whole keyword is compared there.
    const bool ignoreCase = needle.fold['A'] == 'a';
    const char caseBit = ignoreCase ? char(0x20) : char(0);
    const __m128i bit = _mm_set1_epi8(caseBit);
    const __m128i first = _mm_set1_epi8(char(text[0] | caseBit));
    const __m128i last = _mm_set1_epi8(char(text[m - 1] | caseBit));
    for (; pos + m - 1 + 16 <= size; pos += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + pos)), bit);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + pos + m - 1)), bit);
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        for (; mask; mask &= mask - 1) {
            const qsizetype at = pos + std::countr_zero(mask);
            qsizetype j = 0;
            while (j < m && needle.fold[hay[at + j]] == text[j])
                ++j;
            if (j == m)
                return true;
        }
    }
#endif
    // The rest (all of it without the vector unit), a window at a time.
    const unsigned char lastByte = text[m - 1];
    while (pos + m <= size) {
        const unsigned char c = hay[pos + m - 1];
        if (needle.fold[c] == lastByte) {
            qsizetype j = 0;
            while (j < m - 1 && needle.fold[hay[pos + j]] == text[j])
                ++j;
            if (j == m - 1)
                return true;
        }
        pos += needle.shift[c];
    }
    return false;
}

bool KeywordPrefilter::HeadAsksParse(const char* data, qsizetype size, bool whole, bool& utf8)
{
    // Byte-order marks of UTF-16 or UTF-32, a wide or EBCDIC start: the text
    // is not in the bytes as they stand.
    const QByteArray head = QByteArray::fromRawData(data, qMin<qsizetype>(size, 4));
    if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE") || head.contains('\0')
        || head.startsWith("\x4C\x6F\xA7\x94"))
        return true;
    const QByteArray encoding = DeclaredEncoding(QByteArray(data, qMin<qsizetype>(size, 256)));
    if (!encoding.isEmpty() && !AsciiCompatible(encoding))
        return true;
    utf8 = encoding.isEmpty() || encoding.toLower() == "utf-8" || encoding.toLower() == "utf8";

    // A document type may define entities and default attributes. It can
    // only stand in the prolog, before the root element: walk the prolog.
    const char* p = data;
    const char* const end = data + size;
    if (StartsWith(p, end, "\xEF\xBB\xBF"))
        p += 3;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (p == end)
            return !whole; // the prolog goes on past the head: assume the worst
        if (StartsWith(p, end, "<!DOCTYPE"))
            return true;
        const char* close = nullptr;
        const char* terminator = nullptr;
        if (StartsWith(p, end, "<?"))
            close = Find(p + 2, end, terminator = "?>");
        else if (StartsWith(p, end, "<!--"))
            close = Find(p + 4, end, terminator = "-->");
        else if (end - p < 9 && !whole)
            return true; // cut off where a document type or comment may begin
        else
            return false; // the root element, or bytes no parser takes
        if (!close)
            return !whole;
        p = close + std::strlen(terminator);
    }
}

bool KeywordPrefilter::ScanBlock(const char* data, qsizetype size, Scan& scan) const
{
    // A character reference may spell any text.
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '&', size_t(data + size - p))));) {
        if (++p < data + size && *p == '#')
            return true;
    }
    bool all = true;
    for (qsizetype i = 0; i < m_needles.size(); ++i) {
        if (!scan.found[i])
            scan.found[i] = Contains(data, size, m_needles[i]);
        all = all && scan.found[i];
    }
    return all;
}

KeywordPrefilter::Verdict KeywordPrefilter::Check(QIODevice& device)
{
    const qsizetype block = qMax(m_blockSize, m_carry + 1);
    const qsizetype capacity = m_carry + qMax(block, kHeadSize);
    if (m_buffer.size() < capacity)
        m_buffer.resize(capacity);
    char* const data = m_buffer.data();

    Scan scan;
    scan.found.fill(false, m_needles.size());
    // A keyword only UTF-8 spells this way cannot be looked for in another
    // encoding: it counts as found.
    const auto dropNonAscii = [&] {
        for (qsizetype i = 0; i < m_needles.size(); ++i)
            if (!m_needles[i].ascii && !scan.utf8)
                scan.found[i] = true;
    };

    // The head first, whole, as its checks need the file's start.
    qsizetype size = 0;
    bool ended = false;
    while (size < kHeadSize) {
        const qint64 got = device.read(data + size, qMax(block, kHeadSize) - size);
        if (got < 0)
            return Verdict::Unreadable;
        if (got == 0) {
            ended = true;
            break;
        }
        size += qsizetype(got);
    }
    if (HeadAsksParse(data, size, ended, scan.utf8))
        return Verdict::Parse;
    dropNonAscii();

    for (;;) {
        if (ScanBlock(data, size, scan))
            return Verdict::Parse;
        if (ended)
            break;
        // Keep the tail, where a keyword may begin that the next block ends.
        const qsizetype kept = qMin(size, m_carry);
        std::memmove(data, data + size - kept, size_t(kept));
        const qint64 got = device.read(data + kept, block);
        if (got < 0)
            return Verdict::Unreadable;
        if (got == 0)
            break;
        size = kept + qsizetype(got);
    }
    for (const bool f : scan.found)
        if (!f)
            return Verdict::Skip;
    return Verdict::Parse;
}

bool KeywordPrefilter::MayHoldHit(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Check(buffer) != Verdict::Skip;
}
