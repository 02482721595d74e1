#pragma once

#include "core/UiTextNames.h"
#include "platform/shell/SystemInfo.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class ControlTag;
class QFont;
class QWidget;

// Small general services shared by every subsystem: character-code and
// hexadecimal helpers, the operating-system and browser version checks of
// start-up, argument splitting, keyed-collection lookup, code-point conversion
// and Boolean conversions; and the doors to the resource texts, control tags,
// the binding of dialog controls to the options and the application font,
// whose work is done by ResourceStrings, ControlTag, ControlBinding and
// ApplicationFont. No operation reports an error to its caller.
class CommonGeneral
{
public:
    // A UTF-16 unit given as a signed 16-bit value, as 0 to 65,535.
    static int UnsignedCharCode(qint16 code);
    // The last two characters of "0" + the value's lower-case hexadecimal digits.
    static QString Hex2Lower(qint32 value);
    // The text read as hexadecimal digits (no prefix); 0 when empty or not hexadecimal.
    static qint32 ParseHex(const QString& text);

    // Operating-system version: version code 0 not recognised, 1 Win32s, 3 NT 3,
    // 4 Windows 95 or NT 4, 5 Windows 98 or 2000/XP, 6 Windows Me or a later NT.
    static void GetWindowsVersion(bool& isNt, qint32& versionCode, QString& name);
    // The same mapping for a given version record.
    static void WindowsVersionFrom(const SystemInfo::OsVersion& v, bool& isNt, qint32& versionCode, QString& name);

    // Browser version from the registry; major and minor are left as they are
    // when the value cannot be read or parsed (what was set before a failure
    // stays set).
    static void GetIeVersion(qint32& major, qint32& minor);
    // The parsing step of GetIeVersion for a given registry text.
    static void ParseIeVersion(const QString& value, qint32& major, qint32& minor);

    // The program's own arguments. On Linux they arrive already split (argv).
    static QStringList GetCommandLineArgs();
    // Splits at blanks (U+0020 only); a double quote at the start of an item
    // groups up to the next double quote or the end, both quotes dropped.
    static QStringList SplitArguments(const QString& text);
    // The items of SplitArguments with one blank before and after each.
    static QStringList SplitArgumentsPadded(const QString& text);
    // Advances the 1-based position past blanks.
    static void SkipBlanks(const QString& text, qsizetype& position);

    // True when the collection exists and holds the key.
    template <class Collection>
    static bool CollectionHasKey(const Collection* collection, const QString& key)
    {
        return collection && collection->Exists(key);
    }

    // One unit up to U+FFFF, "?" above U+10FFFF (and for negative values), else a
    // surrogate pair.
    static QString CodePointToUtf16(qint32 code);

    static qint16 BoolToInt01(bool b) { return b ? 1 : 0; }
    static qint32 BoolToLong01(bool b) { return b ? 1 : 0; }
    static bool LongToBool(qint32 v) { return v != 0; }

    // --- resource texts (ResourceStrings) ---
    // The text of an id; "" and found false when no table holds it.
    static QString LoadResText(UiTextId id, bool* found = nullptr);
    // The number given as decimal text; false when it is no number or unknown.
    static bool LoadResTextByKey(const QString& key, QString& text);
    // The text with each (placeholder, replacement) pair replaced, in list order.
    static QString LoadResTextReplace(UiTextId id, const QList<QPair<QString, QString>>& pairs);

    // --- control tags and the binding of controls to the options ---
    static ControlTag ParseTag(const QString& tag);
    // Between the bound controls of a form and the shared options. Defined in
    // core/forms (qrx_forms), which only the windows link.
    static void SaveControlsToOptions(QWidget* form);
    static void LoadControlsFromOptions(QWidget* form);

    // --- application font (ApplicationFont), from the shared options ---
    static void ApplyApplicationFont(QFont& font, int* charset = nullptr);
    static void ApplyLocaleDefaultFont(QFont& font, int* charset = nullptr);
    static bool FontExists(QString& name);
    static int LocaleCharset();
    static int PrimaryLangId(int langId);
    static int SubLangId(int langId);
    static void SetLocaleCharset(QFont& font, const QString& fontName, qint16 size, int* charset = nullptr);
};
