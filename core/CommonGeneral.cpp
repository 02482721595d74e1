/*
 * Converts character codes and hexadecimal text, maps system and browser version records to plain
 * numbers, and splits argument strings. The version functions come in pairs: one fetches the
 * record, the other interprets a given one and can be used without the system. Failures show only
 * as a neutral result or as output parameters left alone, so callers set their defaults first. The
 * resource, tag and font functions just forward, the two that apply a font adding the shared state
 * of GlobalModule.
 */
#include "core/CommonGeneral.h"

#include "core/ApplicationFont.h"
#include "core/ControlTag.h"
#include "core/GlobalModule.h"
#include "core/ResourceStrings.h"
#include "core/StringAdder.h"
#include "platform/shell/Registry.h"

#include <QCoreApplication>

int CommonGeneral::UnsignedCharCode(qint16 code)
{
    // The signed type wraps at 32,768, so -1 stands for 65,535 and -32,768 for 32,768.
    return code < 0 ? code + 65536 : code;
}

QString CommonGeneral::Hex2Lower(qint32 value)
{
    // The leading zero pads one-digit values: 10 gives "0a". Larger values keep only their low
    // byte, so 256 gives "00" and -1 gives "ff".
    const QString digits = QLatin1Char('0') + QString::number(quint32(value), 16);
    return digits.right(2);
}

qint32 CommonGeneral::ParseHex(const QString& text)
{
    // Eight digits fill 32 bits, so a longer text is refused; "FFFFFFFF" is still accepted and
    // comes back as -1.
    if (text.isEmpty() || text.size() > 8)
        return 0;
    bool ok = false;
    const quint32 v = text.toUInt(&ok, 16);
    // toUInt accepts a "0x" prefix and blanks; a plain run of digits is wanted.
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return 0;
    return ok ? qint32(v) : 0;
}

void CommonGeneral::WindowsVersionFrom(const SystemInfo::OsVersion& v, bool& isNt, qint32& versionCode, QString& name)
{
    // isNt and versionCode are reset on every call, but name is written only for a recognised
    // platform and otherwise keeps the caller's text.
    isNt = false;
    versionCode = 0;
    if (!v.ok)
        return;
    // The platform number must be looked at before the version: 4.0 is NT 4 on platform 2 but
    // Windows 95 on platform 1. Both give code 4, so callers need isNt to tell them apart.
    switch (v.platformId) {
    case 2:
        isNt = true;
        if (v.major <= 3) {
            versionCode = 3;
            name = QStringLiteral("Microsoft Windows NT 3");
        } else if (v.major == 4) {
            versionCode = 4;
            name = QStringLiteral("Microsoft Windows NT 4");
        } else if (v.major == 5) {
            versionCode = 5;
            name = QStringLiteral("Microsoft Windows 2000/XP");
        } else {
            versionCode = 6;
            name = QStringLiteral("Unknown version of Microsoft Windows");
        }
        break;
    case 1:
        if (v.major >= 6) {
            versionCode = 6;
            name = QStringLiteral("Microsoft Windows Me");
        } else if (v.major == 5 || (v.major == 4 && v.minor > 0)) {
            versionCode = 5;
            name = QStringLiteral("Microsoft Windows 98");
        } else {
            versionCode = 4;
            name = QStringLiteral("Microsoft Windows 95");
        }
        break;
    case 0:
        versionCode = 1;
        name = QStringLiteral("Microsoft Win32s");
        break;
    default:
        break;
    }
}

void CommonGeneral::GetWindowsVersion(bool& isNt, qint32& versionCode, QString& name)
{
    const SystemInfo::OsVersion v = SystemInfo::QueryOsVersion();
    WindowsVersionFrom(v, isNt, versionCode, name);
    // A system that names itself (Linux) is reported by its own name.
    if (versionCode == 6 && isNt && !v.productName.isEmpty())
        name = v.productName;
}

void CommonGeneral::ParseIeVersion(const QString& value, qint32& major, qint32& minor)
{
    // The shortest usable text is like "6.0"; anything shorter leaves both numbers alone.
    if (value.size() < 3)
        return;
    const QStringList parts = value.split(QLatin1Char('.'));
    bool ok = false;
    const qint32 ma = parts.value(0).trimmed().toInt(&ok);
    if (!ok)
        return;
    // Stored before the minor part is read, so "6.x" sets major to 6 and leaves minor as it was.
    major = ma;
    if (parts.size() < 2)
        return;
    const qint32 mi = parts.value(1).trimmed().toInt(&ok);
    if (!ok)
        return;
    minor = mi;
}

void CommonGeneral::GetIeVersion(qint32& major, qint32& minor)
{
    const std::optional<QVariant> value = Registry::RegRead(Registry::BrowserVersionKey);
    if (!value)
        return;
    ParseIeVersion(value->toString(), major, minor);
}

QStringList CommonGeneral::GetCommandLineArgs()
{
    if (!QCoreApplication::instance())
        return {};
    // The first argument is the program itself.
    return QCoreApplication::arguments().mid(1);
}

void CommonGeneral::SkipBlanks(const QString& text, qsizetype& position)
{
    // The bounds are tested before the character is read; a position outside the text comes back
    // unchanged, and trailing blanks leave it at size + 1.
    while (position >= 1 && position <= text.size() && text.at(position - 1) == QLatin1Char(' '))
        ++position;
}

QStringList CommonGeneral::SplitArguments(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype pos = 1;
    // Every pass consumes at least one character or ends the loop. The text a "b c"d gives the
    // items a, b c and d.
    while (true) {
        SkipBlanks(text, pos);
        if (pos > n)
            break;
        StringAdder item;
        // A quote groups only at the start of an item; inside one, as in ab"c, it is an ordinary
        // character.
        if (text.at(pos - 1) != QLatin1Char('"')) {
            while (pos <= n && text.at(pos - 1) != QLatin1Char(' '))
                item.AppendUnit(text.at(pos++ - 1).unicode());
        } else {
            ++pos;
            while (pos <= n && text.at(pos - 1) != QLatin1Char('"'))
                item.AppendUnit(text.at(pos++ - 1).unicode());
            if (pos <= n)
                ++pos; // past the closing quote; what follows starts the next item
        }
        // Added even when empty, so a pair of quotes with nothing between them gives an empty
        // item.
        items << item.Text();
    }
    return items;
}

QStringList CommonGeneral::SplitArgumentsPadded(const QString& text)
{
    QStringList items = SplitArguments(text);
    for (QString& s : items)
        s = QLatin1Char(' ') + s + QLatin1Char(' ');
    return items;
}

QString CommonGeneral::CodePointToUtf16(qint32 code)
{
    if (code < 0 || code > 0x10FFFF)
        return QStringLiteral("?");
    if (code <= 0xFFFF)
        return QString(QChar(char16_t(code)));
    // The 20 bits left after the subtraction are split in two halves of 10: 0x1F600 leaves 0xF600,
    // which gives 0xD83D and 0xDE00.
    const qint32 c = code - 0x10000;
    const QChar pair[2] = {QChar(char16_t(0xD800 + c / 1024)), QChar(char16_t(0xDC00 + c % 1024))};
    return QString(pair, 2);
}

QString CommonGeneral::LoadResText(UiTextId id, bool* found)
{
    return ResourceStrings::LoadResText(id, found);
}

bool CommonGeneral::LoadResTextByKey(const QString& key, QString& text)
{
    return ResourceStrings::LoadResTextByKey(key, text);
}

QString CommonGeneral::LoadResTextReplace(UiTextId id, const QList<QPair<QString, QString>>& pairs)
{
    return ResourceStrings::LoadResTextReplace(id, pairs);
}

ControlTag CommonGeneral::ParseTag(const QString& tag)
{
    return ControlTag::Parse(tag);
}

void CommonGeneral::ApplyApplicationFont(QFont& font, int* charset)
{
    // The options and the system flag are read at the time of the call, so start-up must have set
    // both before the first form asks for its font.
    ApplicationFont::ApplyApplicationFont(font, GlobalModule::gOptions.get(), GlobalModule::gIsNt5OrLater, charset);
}

void CommonGeneral::ApplyLocaleDefaultFont(QFont& font, int* charset)
{
    ApplicationFont::ApplyLocaleDefaultFont(font, GlobalModule::gOptions.get(), charset);
}

bool CommonGeneral::FontExists(QString& name)
{
    return ApplicationFont::FontExists(name);
}
int CommonGeneral::LocaleCharset()
{
    return ApplicationFont::LocaleCharset();
}
int CommonGeneral::PrimaryLangId(int langId)
{
    return ApplicationFont::PrimaryLangId(langId);
}
int CommonGeneral::SubLangId(int langId)
{
    return ApplicationFont::SubLangId(langId);
}

void CommonGeneral::SetLocaleCharset(QFont& font, const QString& fontName, qint16 size, int* charset)
{
    ApplicationFont::SetLocaleCharset(font, fontName, size, charset);
}
