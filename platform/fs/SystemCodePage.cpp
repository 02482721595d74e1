#include "platform/fs/SystemCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

std::optional<QByteArray>& cachedName()
{
    static std::optional<QByteArray> name;
    return name;
}

bool sameName(const QByteArray& a, const char* b)
{
    QByteArray x = a.toLower();
    x.replace('-', "");
    x.replace('_', "");
    return x == b;
}

// iconv for the names Qt's converters do not know. Returns nullopt when iconv
// does not know the name either.
std::optional<QByteArray> iconvConvert(const QByteArray& to, const QByteArray& from, const QByteArray& in)
{
    iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out;
    QByteArray buf(4096, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (true) {
        char* dst = buf.data();
        size_t dstLeft = size_t(buf.size());
        const size_t r = iconv(cd, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
        out.append(buf.constData(), buf.size() - qsizetype(dstLeft));
        if (r != size_t(-1)) {
            if (srcLeft == 0)
                break;
            continue;
        }
        if (errno == E2BIG)
            continue;
        // An invalid or unconvertible sequence: skip one character and go on.
        if (srcLeft == 0)
            break;
        size_t skip = 1;
        if (from == "UTF-8") {
            const uchar lead = uchar(*src);
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            skip = std::min(skip, srcLeft);
        }
        src += skip;
        srcLeft -= skip;
        out.append(to.startsWith("UTF-16") ? QByteArray("\xFD\xFF", 2) : QByteArray("?"));
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray SystemCodePage::Name()
{
    std::optional<QByteArray>& name = cachedName();
    if (!name) {
        QByteArray env = qgetenv("QUORIX_ANSI_CODEPAGE").trimmed();
        if (env.isEmpty()) {
            // The locale's codeset (QCoreApplication has called setlocale).
            env = QByteArray(nl_langinfo(CODESET));
            // A C/POSIX locale reports ASCII; files are UTF-8 on any current system.
            if (env.isEmpty() || env == "ANSI_X3.4-1968" || env == "ASCII")
                env = "UTF-8";
        }
        name = env;
    }
    return *name;
}

bool SystemCodePage::IsUtf8()
{
    return sameName(Name(), "utf8");
}

void SystemCodePage::Reset()
{
    cachedName().reset();
}

QByteArray SystemCodePage::Encode(const QString& text)
{
    return EncodeAs(Name(), text);
}

QString SystemCodePage::Decode(const QByteArray& bytes)
{
    return DecodeAs(Name(), bytes);
}

QByteArray SystemCodePage::EncodeAs(const QByteArray& codePage, const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    QStringEncoder encoder(codePage.constData(), QStringConverter::Flag::Stateless);
    if (encoder.isValid()) {
        QByteArray out = encoder.encode(text);
        if (!encoder.hasError())
            return out;
        // ICU substitutes 0x1A (or FC FC) for what it cannot encode; Windows
        // writes "?". Go code point by code point and write "?" ourselves.
        out.clear();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n;) {
            const qsizetype len =
                (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
            QStringEncoder one(codePage.constData(), QStringConverter::Flag::Stateless);
            const QByteArray bytes = one.encode(QStringView(text).mid(i, len));
            out += one.hasError() ? QByteArray("?") : bytes;
            i += len;
        }
        return out;
    }
    const QByteArray utf8 = text.toUtf8();
    // "//TRANSLIT" is not wanted: unencodable characters must become "?".
    const std::optional<QByteArray> r = iconvConvert(codePage, "UTF-8", utf8);
    if (!r) {
        if (ok)
            *ok = false;
        return {};
    }
    return *r;
}

QString SystemCodePage::DecodeAs(const QByteArray& codePage, const QByteArray& bytes, bool* ok)
{
    if (ok)
        *ok = true;
    // Byte-order marks are the callers' business (TextFile); never drop one here.
    QStringDecoder decoder(codePage.constData(),
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    if (decoder.isValid())
        return decoder.decode(bytes);
    const std::optional<QByteArray> r = iconvConvert("UTF-8", codePage, bytes);
    if (!r) {
        if (ok)
            *ok = false;
        return {};
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(*r);
}
