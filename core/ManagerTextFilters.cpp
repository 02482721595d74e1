/*
 * Converts text between character widths, percent-encodes it, and turns paths and links into file
 * URLs ready for copying. Percent-encoding takes one of two routes: UTF-8, which sizes its output
 * before writing it, or a code page, which converts each distinct character once through
 * SystemCodePage. Both routes read their input through forEachCharacter and let UriCharClass
 * decide which ASCII characters stay. ResolveUriForCopy hands a combined link to
 * FormatPathForCopy, which relies on PathToFileUrl for whatever must become a file URL.
 */
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/UrlOrFile.h"
#include "platform/fs/SystemCodePage.h"
#include "platform/shell/ShellPath.h"

#include <QHash>

#include <array>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes "%" and two upper-case digits, high nibble first: 0xE3 gives "%E3".
void appendHexByte(QString& out, int b)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    out += u'%';
    out += QChar(digits[(b >> 4) & 0xF]);
    out += QChar(digits[b & 0xF]);
}

void appendEscapes(QString& out, const QByteArray& bytes)
{
    for (const char b : bytes)
        appendHexByte(out, static_cast<unsigned char>(b));
}

void appendPercentHex(QString& out, int code)
{
    // Only the low 16 bits count. 0x8341 gives "%83%41": the low byte is escaped even where it
    // equals an ASCII letter, because it is half of a double-byte code. 0x0A gives "%0A" with no
    // leading "%00".
    code &= 0xFFFF;
    if (code >= 256)
        appendHexByte(out, code >> 8);
    appendHexByte(out, code & 0xFF);
}

void appendCodePoint(QString& out, char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        out += QChar(QChar::highSurrogate(cp));
        out += QChar(QChar::lowSurrogate(cp));
    } else {
        out += QChar(static_cast<char16_t>(cp));
    }
}

bool staysInUri(char32_t code)
{
    // The range is tested before the class, so a code from 128 on is escaped whatever its low bits
    // are.
    return code < 128 && Manager::UriCharClass(static_cast<int>(code)) != Manager::ToEscape;
}

// The text's characters one by one: a surrogate pair as one, a lone surrogate as U+FFFD.
template <class Fn>
void forEachCharacter(const QString& text, Fn fn)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            fn(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (c.isSurrogate()) {
            fn(kReplacement);
        } else {
            fn(static_cast<char32_t>(c.unicode()));
        }
    }
}

// Whether an ASCII code stays unescaped, by table: this is asked once per character.
const std::array<bool, 128>& asciiStays()
{
    // Built on the first call and constant from then on; the language makes the initialisation of
    // a local static run once even with several threads.
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (int c = 0; c < 128; ++c)
            t[c] = Manager::UriCharClass(c) != Manager::ToEscape;
        return t;
    }();
    return table;
}

int utf8Length(char32_t cp)
{
    // The limits are those of UTF-8: U+007F still takes one byte, U+07FF two and U+FFFF three.
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Two passes: the exact length first, then the units written straight into place,
// so that a long text costs one allocation and no per-character append.
QString encodeUtf8(const QString& text, bool keepNonAscii)
{
    const std::array<bool, 128>& stays = asciiStays();
    qsizetype length = 0;
    // Counts UTF-16 units, with three for each escaped byte. U+3042 takes 9 units when escaped and
    // 1 when kept; U+1F600 takes 12 when escaped and 2 when kept. The conditions must match those
    // of the writing pass below case by case.
    forEachCharacter(text, [&](char32_t cp) {
        if (cp < 128 && stays[cp])
            length += 1;
        else if (!keepNonAscii)
            length += 3 * utf8Length(cp);
        else if (cp >= 0x100)
            length += cp > 0xFFFF ? 2 : 1;
        else
            length += 3;
    });
    // The buffer starts uninitialised and is filled through a bare pointer with no bounds check. A
    // count that is too small would write past the end, and one that is too large would leave
    // garbage units in the result.
    QString out(length, Qt::Uninitialized);
    char16_t* w = reinterpret_cast<char16_t*>(out.data());
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    auto escape = [&w](unsigned b) {
        *w++ = u'%';
        *w++ = digits[(b >> 4) & 0xF];
        *w++ = digits[b & 0xF];
    };
    forEachCharacter(text, [&](char32_t cp) {
        if (cp < 128 && stays[cp]) {
            *w++ = static_cast<char16_t>(cp);
        } else if (!keepNonAscii) {
            if (cp < 0x80) {
                escape(cp);
            } else if (cp < 0x800) {
                escape(0xC0 | (cp >> 6));
                escape(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                // The leading byte carries the top four bits and each further byte six: U+3042
                // gives 0xE3, 0x81, 0x82, written as "%E3%81%82".
                escape(0xE0 | (cp >> 12));
                escape(0x80 | ((cp >> 6) & 0x3F));
                escape(0x80 | (cp & 0x3F));
            } else {
                escape(0xF0 | (cp >> 18));
                escape(0x80 | ((cp >> 12) & 0x3F));
                escape(0x80 | ((cp >> 6) & 0x3F));
                escape(0x80 | (cp & 0x3F));
            }
        } else if (cp > 0xFFFF) {
            *w++ = QChar::highSurrogate(cp);
            *w++ = QChar::lowSurrogate(cp);
        } else if (cp >= 0x100) {
            *w++ = static_cast<char16_t>(cp);
        } else {
            // Left here are U+0080 to U+00FF and the ASCII codes to escape. They are written as
            // one byte holding the code itself, not as UTF-8: U+00E9 gives "%E9".
            escape(cp);
        }
    });
    return out;
}

// The escaped form of one character in the system code page (or Shift_JIS turned into
// EUC-JP).
QString encodeInCodePage(char32_t cp, bool eucJp)
{
    QString ch;
    appendCodePoint(ch, cp);
    bool known = true;
    // EUC-JP escapes are made from Shift_JIS codes, whatever the system code page.
    const QByteArray bytes = eucJp ? SystemCodePage::EncodeAs("Shift_JIS", ch, &known) : SystemCodePage::Encode(ch);
    // Not representable: the code page gives "?", which is reserved and stays, so the
    // character itself is written.
    if (!known || bytes.isEmpty() || (bytes == "?" && cp != u'?'))
        return ch;
    QString out;
    if (bytes.size() == 1) {
        // The cast to unsigned char keeps bytes from 0x80 on positive where char is signed.
        const int code = static_cast<unsigned char>(bytes.at(0));
        if (staysInUri(static_cast<char32_t>(code)))
            return ch;
        appendPercentHex(out, code);
    } else if (bytes.size() == 2) {
        // Lead byte times 256 plus trail byte, the form SjisToEuc expects: 0x82 and 0xA0 make
        // 0x82A0, which without the conversion is written "%82%A0". A negative char here would
        // spoil the sum.
        int code = static_cast<unsigned char>(bytes.at(0)) * 256 + static_cast<unsigned char>(bytes.at(1));
        if (eucJp)
            code = ManagerUtil::SjisToEuc(code);
        appendPercentHex(out, code);
    } else {
        appendEscapes(out, bytes); // a multi-byte code page: every byte
    }
    return out;
}

QString encodeCodePage(const QString& text, bool eucJp)
{
    // Each distinct character is converted once; texts repeat few characters many times.
    QHash<char32_t, QString> memo;
    // The memo lives for one call and one value of eucJp, so entries of the two encodings never
    // mix. The reserved size is an estimate; the appends still grow the string when double-byte
    // characters need six units.
    QString out;
    out.reserve(text.size() * 3);
    forEachCharacter(text, [&](char32_t cp) {
        auto it = memo.constFind(cp);
        if (it == memo.constEnd())
            it = memo.insert(cp, encodeInCodePage(cp, eucJp));
        out += *it;
    });
    return out;
}

} // namespace

QString Manager::ConvertNarrowWide(const QString& text, bool toNarrow, bool toWide)
{
    QString s = text;
    // Narrowing runs first, and its ASCII results pass through the widening step unchanged. With
    // both flags set, U+FF21 becomes "A" while halfwidth katakana become fullwidth.
    if (toNarrow) {
        for (QChar& c : s) {
            if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
                c = QChar(static_cast<char16_t>(ManagerUtil::FullwidthToAscii(c.unicode())));
        }
    }
    if (!toWide)
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        // Zero stands for "no next character" at the end of the text; it matches neither sound
        // mark.
        const qint32 next = i + 1 < s.size() ? s.at(i + 1).unicode() : 0;
        qint32 consumed = 1;
        const qint32 code = ManagerUtil::HalfwidthToFullwidth(s.at(i).unicode(), next, consumed);
        out += QChar(static_cast<char16_t>(code & 0xFFFF));
        // Advances by two when a sound mark was merged into its katakana, so that the mark is not
        // written again. The lower bound of one keeps the loop moving.
        i += consumed < 1 ? 1 : consumed;
    }
    return out;
}

QString Manager::PercentEncode(const QString& text, PercentEncoding encoding, bool keepNonAscii)
{
    if (encoding == PercentEncoding::Utf8)
        return encodeUtf8(text, keepNonAscii);
    return encodeCodePage(text, encoding == PercentEncoding::EucJp);
}

QString Manager::PercentHex(int code)
{
    QString out;
    appendPercentHex(out, code);
    return out;
}

// Codes outside ASCII, and ASCII ones such as blank, "%", "#" and backslash, fall to ToEscape. As
// "%" is among them, encoding a text twice escapes it twice: "%20" becomes "%2520".
int Manager::UriCharClass(int code)
{
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
        return Unreserved;
    switch (code) {
    case '!':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
    case '~':
        return Unreserved;
    case '$':
    case '&':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '=':
    case '?':
    case '@':
        return Reserved;
    default:
        return ToEscape;
    }
}

bool Manager::PathToFileUrl(const QString& path, QString& url, bool encode, PercentEncoding encoding, bool keepNonAscii)
{
    QString prefix;
    if (path.startsWith(u"\\\\"))
        prefix = QStringLiteral("file:");
    else if (path.startsWith(u'/'))
        prefix = QStringLiteral("file://");
    else
        prefix = QStringLiteral("file:///");
    url = prefix + SlashPath(path);
    // Encoding comes after the slashes are turned, since a backslash would be escaped as "%5C".
    // The prefix passes unharmed because ":" and "/" are reserved characters.
    if (encode)
        url = PercentEncode(url, encoding, keepNonAscii);
    return true;
}

QString Manager::SlashPath(const QString& text)
{
    QString s = text;
    s.replace(u'\\', u'/');
    return s;
}

QString Manager::FormatPathForCopy(const QString& text, bool detect, bool isUrl, bool encode, PercentEncoding encoding,
                                   bool keepNonAscii, bool doubleBackslash, bool quote, bool doubleQuote)
{
    // With detection on, the isUrl argument is ignored.
    const bool isPath = detect ? !ShellPath::IsUrl(text) : !isUrl;
    QString result;
    if (isPath) {
        PathToFileUrl(text, result, encode, encoding, keepNonAscii);
    } else if (!text.contains(u'\\')) {
        // The URL is taken over as it is, even when encoding was asked for.
        result = text;
    } else if (ShellPath::IsWindowsPath(text)) {
        // A Windows path taken for a URL: its drive is no scheme to drop.
        PathToFileUrl(text, result, encode, encoding, keepNonAscii);
    } else {
        // "file:///C:\dir\a.xml": drop the scheme and the slashes, keep the path.
        QString rest = text.mid(text.indexOf(u':') + 1);
        qsizetype slashes = 0;
        while (slashes < rest.size() && rest.at(slashes) == u'/')
            ++slashes;
        PathToFileUrl(rest.mid(slashes), result, encode, encoding, keepNonAscii);
    }
    if (doubleBackslash)
        result.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    if (quote) {
        const QChar q = doubleQuote ? u'"' : u'\'';
        result = q + result + q;
    }
    return result;
}

bool Manager::ResolveUriForCopy(const QString& base, const QString& reference, QString& result)
{
    QString combined;
    if (!UrlOrFile().CombineUrl(base, reference, combined)) {
        result = reference;
        return true;
    }
    // Detection is on and encoding off, so the isUrl, encoding and keepNonAscii arguments passed
    // here have no effect.
    result = FormatPathForCopy(combined, true, false, false, PercentEncoding::Utf8, true, false, false, false);
    return true;
}
