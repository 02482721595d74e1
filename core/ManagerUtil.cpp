/*
 * Wraps the helper library's C calls in Qt types and does the Unicode work on width forms, case
 * and surrogates. The wrappers that return text hand the library a presized buffer and check what
 * it reports before cutting the buffer down. The three case mappings share walk, which tells
 * surrogate pairs, lone surrogates and plain units apart and leaves the mapping to the callables
 * it is given. The zone suffix functions pass the bias from LocaleInfo to FormatZoneSuffix.
 */
#include "core/ManagerUtil.h"

#include "core/HelperLibrary.h"
#include "core/StringAdder.h"
#include "core/UnicodeCaseTables.h"
#include "platform/shell/LocaleInfo.h"

namespace {

const char16_t* utf16(const QString& s)
{
    // The pointer belongs to the string and holds just as long as that string lives unchanged, so
    // it must not be kept beyond the call it is made for.
    return reinterpret_cast<const char16_t*>(s.utf16());
}

// A null QString stands for a string that was never given a value.
const char16_t* utf16OrNull(const QString& s)
{
    return s.isNull() ? nullptr : utf16(s);
}

// Editor objects cross the helper library's C contract as opaque handles,
// which only the library's Qt calls and the web engine lent to it turn back.
QrxHelperWindow* window(QWidget* owner)
{
    return reinterpret_cast<QrxHelperWindow*>(owner);
}
QrxHelperHtmlDocument* page(QObject* document)
{
    return reinterpret_cast<QrxHelperHtmlDocument*>(document);
}

// Each small letter lies 40 (0x28) above its capital: U+10400 pairs with U+10428 and U+10425 with
// U+1044D. The case mappings below add or subtract that 40.
constexpr qint32 kDeseretCapitalFirst = 0x10400;
constexpr qint32 kDeseretCapitalLast = 0x10425;
constexpr qint32 kDeseretSmallFirst = 0x10428;
constexpr qint32 kDeseretSmallLast = 0x1044D;

bool isDeseretCapital(qint32 cp)
{
    return cp >= kDeseretCapitalFirst && cp <= kDeseretCapitalLast;
}
bool isDeseretSmall(qint32 cp)
{
    return cp >= kDeseretSmallFirst && cp <= kDeseretSmallLast;
}

// The code point must be above U+FFFF, as the surrogate arithmetic does not check it.
void appendPair(StringAdder& out, qint32 codePoint)
{
    qint32 high = 0;
    qint32 low = 0;
    ManagerUtil::ToSurrogatePair(codePoint, high, low);
    out.AppendCode(high);
    out.AppendCode(low);
}

void appendEntry(StringAdder& out, const UnicodeCaseTables::Entry* e, char16_t unit)
{
    // No entry means the unit has no mapping and is written as it is. An entry can hold several
    // units, so a mapped text may be longer than its source.
    if (!e) {
        out.AppendUnit(unit);
        return;
    }
    for (int k = 0; k < e->length; ++k)
        out.AppendUnit(e->units[k]);
}

// Case walk shared by the three mappings. pairMap maps a supplementary code
// point (returns it unchanged when there is nothing to do); unitMap handles one
// BMP unit that is not a surrogate.
template <class PairMap, class UnitMap, class LoneMap>
QString walk(const QString& text, PairMap pairMap, UnitMap unitMap, LoneMap lone)
{
    StringAdder out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            const qint32 cp = ManagerUtil::FromSurrogatePair(u, text.at(i + 1).unicode());
            appendPair(out, pairMap(cp));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            // A lone surrogate is kept unchanged; the callback lets the caller reset its own
            // state, as ToTitleCase does with its word flag.
            lone();
            out.AppendUnit(u);
        } else {
            unitMap(out, u);
        }
    }
    return out.Text();
}

bool isCasedUnit(char16_t u)
{
    // U+0345 is a combining mark that has a case mapping but is no letter; it counts as uncased
    // here.
    return u != 0x0345 && (UnicodeCaseTables::Lower(u) || UnicodeCaseTables::Upper(u));
}

// The halfwidth katakana bases that combine with a following voiced (U+FF9E)
// or semi-voiced (U+FF9F) sound mark.
qint32 voiced(qint32 code)
{
    // A table is needed because the distance is not constant: small tsu at U+30C3 sits between
    // U+30C2 and U+30C5. The index is the offset from U+FF76, so U+FF76 gives U+30AC and U+FF84,
    // the last of the 15, gives U+30C9.
    static const char16_t kaToTo[] = {0x30AC, 0x30AE, 0x30B0, 0x30B2, 0x30B4, 0x30B6, 0x30B8, 0x30BA,
                                      0x30BC, 0x30BE, 0x30C0, 0x30C2, 0x30C5, 0x30C7, 0x30C9};
    static const char16_t haToHo[] = {0x30D0, 0x30D3, 0x30D6, 0x30D9, 0x30DC};
    if (code == 0xFF73)
        return 0x30F4;
    if (code >= 0xFF76 && code <= 0xFF84)
        return kaToTo[code - 0xFF76];
    if (code >= 0xFF8A && code <= 0xFF8E)
        return haToHo[code - 0xFF8A];
    // Zero says that the code does not combine, and the caller then converts it alone.
    return 0;
}

qint32 semiVoiced(qint32 code)
{
    static const char16_t haToHo[] = {0x30D1, 0x30D4, 0x30D7, 0x30DA, 0x30DD};
    if (code >= 0xFF8A && code <= 0xFF8E)
        return haToHo[code - 0xFF8A];
    return 0;
}

} // namespace

ManagerUtil::ManagerUtil()
    : FileNameCharRegExp(QStringLiteral("[\"*/:<>?\\\\|]"), false, false, false)
{ }

// --- helper-library wrappers ---

qint32 ManagerUtil::ToUtf8Bytes(const QString& text, QByteArray& bytes)
{
    const qint32 n = qint32(text.size());
    if (n < 1)
        return 0;
    // Four bytes per unit leave room to spare, and the last byte is never offered to the library.
    // For 3 units the buffer has 14 bytes, of which 13 are offered.
    QByteArray buffer(4 * n + 2, '\0');
    const qint32 written = HelperLibrary::UnicodeToUTF8(utf16(text), n, buffer.data(), 4 * n + 1);
    // The whole buffer is handed over, not cut to the bytes written, so the caller must go by the
    // returned count.
    bytes = buffer;
    return written;
}

QString ManagerUtil::Utf8ToString(const QString& text)
{
    const qint32 n = qint32(text.size());
    // As many units as bytes are enough, because UTF-8 never decodes to more UTF-16 units than it
    // has bytes; one more is added.
    QString buffer(n + 1, QLatin1Char(' '));
    const qint32 r = HelperLibrary::UTF8ToUnicode(utf16(text), n, reinterpret_cast<char16_t*>(buffer.data()), n + 1);
    return r > 0 ? buffer.left(r) : QString(QLatin1String(""));
}

bool ManagerUtil::ShowHtmlDialog(const QString& url, const QString& argument, QString& result, QWidget* owner,
                                 const QString& options)
{
    constexpr int32_t kCapacity = 8192;
    QString buffer(kCapacity, QLatin1Char(' '));
    // Goes in as the capacity and is read back as the length of the result, hence the range check
    // before the buffer is cut.
    int32_t length = kCapacity;
    const int32_t r = HelperLibrary::ShowHTMLDialog(utf16OrNull(url), utf16OrNull(argument),
                                                    reinterpret_cast<char16_t*>(buffer.data()), &length, window(owner),
                                                    utf16OrNull(options));
    if (r == 0 && length >= 0 && length <= kCapacity) {
        result = buffer.left(length);
        return true;
    }
    result = QLatin1String("");
    return false;
}

bool ManagerUtil::ShowFileDialog(const QString& initialFolder, QString& fileName, const QString& filter,
                                 qint32 filterIndex, bool useDefaultExt, const QString& defaultExt, QWidget* owner,
                                 qint32 mode)
{
    constexpr int32_t kCapacity = 600;
    if (initialFolder.isNull() || fileName.isNull() || filter.isNull())
        return false;
    QString buffer(kCapacity, QLatin1Char(' '));
    int32_t length = kCapacity;
    const int32_t r =
        HelperLibrary::GetOpenFileNameWin2k(utf16(initialFolder), utf16(fileName), utf16(filter), filterIndex,
                                            useDefaultExt ? 1 : 0, useDefaultExt ? utf16OrNull(defaultExt) : nullptr,
                                            reinterpret_cast<char16_t*>(buffer.data()), &length, window(owner), mode);
    // A length equal to the capacity counts as failure here, unlike in ShowHtmlDialog. On this
    // path fileName keeps its old value.
    if (r != 0 || length < 0 || length >= kCapacity)
        return false;
    fileName = buffer.left(length);
    return true;
}

QString ManagerUtil::GetHtmlCharset(QObject* htmlDocument)
{
    constexpr int32_t kCapacity = 40;
    QString buffer(kCapacity, QLatin1Char(' '));
    if (HelperLibrary::HtmlCharacterSetGet(page(htmlDocument), reinterpret_cast<char16_t*>(buffer.data()), kCapacity)
        != 0)
        return QString(QLatin1String(""));
    // No length is reported, so the end is found by the terminator. The buffer was filled with
    // blanks, so a NUL in it can only have been written by the call.
    const qsizetype nul = buffer.indexOf(QChar(0));
    return nul < 0 ? QString(QLatin1String("")) : buffer.left(nul);
}

bool ManagerUtil::SetHtmlCharset(QObject* htmlDocument, const QString& charset)
{
    return HelperLibrary::HtmlCharacterSetSet(page(htmlDocument), utf16OrNull(charset), 0) == 0;
}

bool ManagerUtil::CopyHtmlToClipboard(const QString& fragment)
{
    return HelperLibrary::ClipboardCopyHtml(utf16(fragment)) == 0;
}

bool ManagerUtil::CopyUnicodeTextToClipboard(const QString& text)
{
    return HelperLibrary::ClipboardCopyStringUnicode(utf16(text)) == 0;
}

// --- time zone ---

QString ManagerUtil::FormatZoneSuffix(qint32 bias, bool extended)
{
    // The sign is turned round because the bias is what must be added to local time to get UTC:
    // -540 gives "+09:00", 210 gives "-03:30" and 0 gives "+00:00".
    const QChar sign = bias > 0 ? QLatin1Char('-') : QLatin1Char('+');
    const qint32 a = bias < 0 ? -bias : bias;
    const QString hours = QString::number(a / 60).rightJustified(2, QLatin1Char('0'));
    const QString minutes = QString::number(a % 60).rightJustified(2, QLatin1Char('0'));
    return sign + hours + (extended ? QStringLiteral(":") : QString()) + minutes;
}

bool ManagerUtil::GetTimeZoneSuffixAt(const QDateTime& moment, qint32& bias, bool extended, QString& suffix)
{
    // Read into a local first, so that bias and suffix stay untouched on failure.
    int b = 0;
    if (!LocaleInfo::TimeZoneBias(moment, &b))
        return false;
    bias = b;
    suffix = FormatZoneSuffix(b, extended);
    return true;
}

bool ManagerUtil::GetTimeZoneSuffix(qint32& bias, bool extended, QString& suffix)
{
    return GetTimeZoneSuffixAt(QDateTime::currentDateTime(), bias, extended, suffix);
}

// --- Unicode text transforms ---

qint32 ManagerUtil::FullwidthToAscii(qint32 code)
{
    // The two blocks run in parallel at a distance of 0xFEE0: U+FF21 gives U+0041. Other codes
    // come back unchanged.
    return code >= 0xFF01 && code <= 0xFF5E ? code - 0xFEE0 : code;
}

qint32 ManagerUtil::HalfwidthToFullwidth(qint32 code, qint32 nextCode, qint32& consumed)
{
    consumed = 1;
    struct HangulRange
    {
        qint32 first, last, subtract;
    };
    // The halfwidth jamo have gaps between their groups, so each group has its own distance:
    // U+FFA1 less 52848 is U+3131, and U+FFC2 less 52851 is U+314F.
    static const HangulRange hangul[] = {{0xFFA1, 0xFFBE, 52848},
                                         {0xFFC2, 0xFFC7, 52851},
                                         {0xFFCA, 0xFFCF, 52853},
                                         {0xFFD2, 0xFFD7, 52855},
                                         {0xFFDA, 0xFFDC, 52857}};
    for (const HangulRange& r : hangul)
        if (code >= r.first && code <= r.last)
            return code - r.subtract;
    // Combining is tried before the single conversion: U+FF76 followed by U+FF9E gives U+30AC and
    // consumes 2, while U+FF76 alone gives U+30AB and consumes 1.
    if (nextCode == 0xFF9E) {
        if (const qint32 v = voiced(code)) {
            consumed = 2;
            return v;
        }
    }
    if (nextCode == 0xFF9F) {
        if (const qint32 v = semiVoiced(code)) {
            consumed = 2;
            return v;
        }
    }
    // The sound marks U+FF9E and U+FF9F lie outside this range, so a mark that combines with
    // nothing stays halfwidth.
    if (code >= 0xFF61 && code <= 0xFF9D) {
        // The narrow compatibility decomposition names the fullwidth form.
        const QChar c{char16_t(code)};
        if (c.decompositionTag() == QChar::Narrow)
            return c.decomposition().at(0).unicode();
    }
    return code;
}

QString ManagerUtil::ToLowerCase(const QString& text)
{
    return walk(
        text, [](qint32 cp) { return isDeseretCapital(cp) ? cp + 40 : cp; },
        [](StringAdder& out, char16_t u) { appendEntry(out, UnicodeCaseTables::Lower(u), u); }, [] {});
}

QString ManagerUtil::ToUpperCase(const QString& text)
{
    return walk(
        text, [](qint32 cp) { return isDeseretSmall(cp) ? cp - 40 : cp; },
        [](StringAdder& out, char16_t u) { appendEntry(out, UnicodeCaseTables::Upper(u), u); }, [] {});
}

QString ManagerUtil::ToTitleCase(const QString& text)
{
    // Carries the position in a word from one callback to the next, which works because walk goes
    // through the text from left to right. Any uncased character ends a word, so "a1b" gives
    // "A1B".
    bool inWord = false;
    return walk(
        text,
        [&](qint32 cp) {
            if (isDeseretCapital(cp) || isDeseretSmall(cp)) {
                // At the start of a word a small letter is raised and a capital stays; inside a
                // word a capital is lowered and a small letter stays.
                const qint32 r = !inWord ? (isDeseretSmall(cp) ? cp - 40 : cp) : (isDeseretCapital(cp) ? cp + 40 : cp);
                inWord = true;
                return r;
            }
            inWord = false;
            return cp;
        },
        [&](StringAdder& out, char16_t u) {
            if (!isCasedUnit(u)) {
                out.AppendUnit(u);
                inWord = false;
                return;
            }
            // The flag is read before it is set, so the first cased unit gets its title form and
            // those after it the lower one.
            appendEntry(out, inWord ? UnicodeCaseTables::Lower(u) : UnicodeCaseTables::Title(u), u);
            inWord = true;
        },
        [&] { inWord = false; });
}

// For alphabets where a capital has an even code and its small letter the next odd one: U+0100
// lowers to U+0101. Parity is all that is tested, so the caller must make sure the code belongs to
// such a range. A code already in the wanted case comes back with changed false.
qint32 ManagerUtil::CasePairEvenUpper(qint32 code, bool toLower, bool& changed)
{
    changed = true;
    if (toLower && code % 2 == 0)
        return code + 1;
    if (!toLower && code % 2 != 0)
        return code - 1;
    changed = false;
    return code;
}

// The mirror case, with capitals on odd codes: U+0139 lowers to U+013A.
qint32 ManagerUtil::CasePairOddUpper(qint32 code, bool toLower, bool& changed)
{
    changed = true;
    if (toLower && code % 2 != 0)
        return code + 1;
    if (!toLower && code % 2 == 0)
        return code - 1;
    changed = false;
    return code;
}

bool ManagerUtil::EqualsLowerCase(const QString& lowerText, const QString& text)
{
    // Lowered code point by code point: QString::toLower would map U+0130 to
    // two units.
    QString lowered;
    lowered.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            const char32_t cp = QChar::toLower(QChar::surrogateToUcs4(c, text.at(i + 1)));
            lowered += QChar(QChar::highSurrogate(cp));
            lowered += QChar(QChar::lowSurrogate(cp));
            ++i;
        } else {
            lowered += c.toLower();
        }
    }
    // Only text has been lowered; lowerText is compared as given and must already be in lower case
    // to match.
    return lowered == lowerText;
}

bool ManagerUtil::EqualsIgnoreCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool ManagerUtil::IsWhiteSpaceCode(qint32 code)
{
    // Tab to carriage return, the blank, the no-break space (U+00A0) and the ideographic space
    // (U+3000).
    return (code >= 9 && code <= 13) || code == 32 || code == 160 || code == 12288;
}

qint32 ManagerUtil::FromSurrogatePair(qint32 high, qint32 low)
{
    // Both halves must be valid surrogates, as nothing is checked. U+D83D and U+DE00 give 61 *
    // 1024 + 512 + 0x10000, which is U+1F600.
    return (high - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
}

bool ManagerUtil::ToSurrogatePair(qint32 codePoint, qint32& high, qint32& low)
{
    // The inverse of FromSurrogatePair, for code points from U+10000 on: U+1F600 leaves 62976,
    // whose quotient 61 gives U+D83D and remainder 512 gives U+DE00.
    high = (codePoint - 0x10000) / 1024 + 0xD800;
    low = (codePoint - 0x10000) % 1024 + 0xDC00;
    return true;
}

bool ManagerUtil::SplitCodePoint(qint32 codePoint, qint32& high, qint32& low)
{
    if (codePoint > 0xFFFF)
        return ToSurrogatePair(codePoint, high, low);
    // A code that fits one unit is returned in high, and low is left as the caller had it; the
    // false result says that there is no second unit.
    high = codePoint;
    return false;
}

QString ManagerUtil::CodePointToText(qint32 codePoint)
{
    qint32 high = 0;
    qint32 low = 0;
    if (!SplitCodePoint(codePoint, high, low))
        return QString(QChar(char16_t(high)));
    const QChar pair[2] = {QChar(char16_t(high)), QChar(char16_t(low))};
    return QString(pair, 2);
}
