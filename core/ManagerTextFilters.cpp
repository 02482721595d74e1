#include "core/ManagerTextFilters.h"

#include "core/ManagerUtilHelpers.h"
#include "core/UrlOrFile.h"
#include "platform/fs/SystemCodePage.h"
#include "platform/shell/ShellPath.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

QString hexByte(int b)
{
    return QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString escapeBytes(const QByteArray& bytes)
{
    QString out;
    for (const char b : bytes)
        out += u'%' + hexByte(static_cast<unsigned char>(b));
    return out;
}

bool staysInUri(char32_t code)
{
    return code < 128 && ManagerTextFilters::UriCharClass(static_cast<int>(code)) != ManagerTextFilters::ToEscape;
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

QString fromCodePoint(char32_t cp)
{
    return QString::fromUcs4(&cp, 1);
}

QString encodeUtf8(const QString& text, bool keepNonAscii)
{
    QString out;
    forEachCharacter(text, [&](char32_t cp) {
        const QString ch = fromCodePoint(cp);
        if (staysInUri(cp))
            out += ch;
        else if (keepNonAscii)
            out += cp >= 0x100 ? ch : ManagerTextFilters::PercentHex(static_cast<int>(cp));
        else
            out += escapeBytes(ch.toUtf8());
    });
    return out;
}

QString encodeCodePage(const QString& text, bool eucJp)
{
    QString out;
    forEachCharacter(text, [&](char32_t cp) {
        const QString ch = fromCodePoint(cp);
        bool known = true;
        // EUC-JP escapes are made from Shift_JIS codes, whatever the system code page.
        const QByteArray bytes = eucJp ? SystemCodePage::EncodeAs("Shift_JIS", ch, &known)
                                       : SystemCodePage::Encode(ch);
        if (!known || bytes.isEmpty() || (bytes == "?" && cp != u'?')) {
            // Not representable: the code page gives "?", which is reserved and stays,
            // so the character itself is written.
            out += ch;
            return;
        }
        if (bytes.size() == 1) {
            const int code = static_cast<unsigned char>(bytes.at(0));
            out += staysInUri(static_cast<char32_t>(code)) ? ch : ManagerTextFilters::PercentHex(code);
        } else if (bytes.size() == 2) {
            int code = static_cast<unsigned char>(bytes.at(0)) * 256 + static_cast<unsigned char>(bytes.at(1));
            if (eucJp)
                code = ManagerUtilHelpers::SjisToEuc(code);
            out += ManagerTextFilters::PercentHex(code);
        } else {
            out += escapeBytes(bytes);   // a multi-byte code page: every byte
        }
    });
    return out;
}

} // namespace

QString ManagerTextFilters::PercentEncode(const QString& text, int mode, bool keepNonAscii)
{
    if (mode == 0)
        return encodeUtf8(text, keepNonAscii);
    return encodeCodePage(text, mode == 1);
}

QString ManagerTextFilters::PercentHex(int code)
{
    code &= 0xFFFF;
    if (code >= 256)
        return u'%' + hexByte(code >> 8) + u'%' + hexByte(code);
    return u'%' + hexByte(code);
}

int ManagerTextFilters::UriCharClass(int code)
{
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
        return Unreserved;
    switch (code) {
    case '!': case '\'': case '(': case ')': case '*': case '-': case '.': case '_': case '~':
        return Unreserved;
    case '$': case '&': case '+': case ',': case '/': case ':': case ';': case '=': case '?': case '@':
        return Reserved;
    default:
        return ToEscape;
    }
}

bool ManagerTextFilters::PathToFileUrl(const QString& path, QString& url, bool encode, int mode, bool keepNonAscii)
{
    QString prefix;
    if (path.startsWith(u"\\\\"))
        prefix = QStringLiteral("file:");
    else if (path.startsWith(u'/'))
        prefix = QStringLiteral("file://");
    else
        prefix = QStringLiteral("file:///");
    url = prefix + SlashPath(path);
    if (encode)
        url = PercentEncode(url, mode, keepNonAscii);
    return true;
}

QString ManagerTextFilters::SlashPath(const QString& text)
{
    QString s = text;
    s.replace(u'\\', u'/');
    return s;
}

QString ManagerTextFilters::FormatPathForCopy(const QString& text, bool detect, bool isUrl, bool encode, int mode,
                                              bool keepNonAscii, bool doubleBackslash, bool quote, bool doubleQuote)
{
    const bool isPath = detect ? !ShellPath::IsUrl(text) : !isUrl;
    QString result;
    if (isPath) {
        PathToFileUrl(text, result, encode, mode, keepNonAscii);
    } else if (!text.contains(u'\\')) {
        result = text;
    } else if (ShellPath::IsWindowsPath(text)) {
        // A Windows path taken for a URL: its drive is no scheme to drop.
        PathToFileUrl(text, result, encode, mode, keepNonAscii);
    } else {
        // "file:///C:\dir\a.xml": drop the scheme and the slashes, keep the path.
        QString rest = text.mid(text.indexOf(u':') + 1);
        qsizetype slashes = 0;
        while (slashes < rest.size() && rest.at(slashes) == u'/')
            ++slashes;
        PathToFileUrl(rest.mid(slashes), result, encode, mode, keepNonAscii);
    }
    if (doubleBackslash)
        result.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    if (quote) {
        const QChar q = doubleQuote ? u'"' : u'\'';
        result = q + result + q;
    }
    return result;
}

bool ManagerTextFilters::ResolveUriForCopy(const QString& base, const QString& reference, QString& result)
{
    QString combined;
    if (!UrlOrFile().CombineUrl(base, reference, combined)) {
        result = reference;
        return true;
    }
    result = FormatPathForCopy(combined, true, false, false, 0, true, false, false, false);
    return true;
}
