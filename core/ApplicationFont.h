#pragma once

#include <QFont>
#include <QString>

#include <functional>

class OptionsDictionary;

// The one font of every form, built from the options ApplicationFontName and
// ApplicationFontSize; without a name on systems older than the NT 5 family a
// font is chosen from the user's locale.
class ApplicationFont
{
public:
    // The user's locale as the font choice needs it: the language identifier
    // (primary language in the low 10 bits, sub-language above) and the
    // character set of the locale (0 when unknown).
    struct LocaleFacts
    {
        int langId = 0;
        int charset = 0;
    };

    // Sets name and size from the options, or the locale default font.
    // charset, when given, receives the character set the font was given
    // (left unchanged when none was set).
    // options: the options dictionary (none reads as empty); isNt5OrLater:
    // the start-up's flag for the NT 5 family or later.
    static void ApplyApplicationFont(QFont& font, const OptionsDictionary* options, bool isNt5OrLater,
                                     int* charset = nullptr);
    static void ApplyLocaleDefaultFont(QFont& font, const OptionsDictionary* options, int* charset = nullptr);
    // True when a font of that name exists; name becomes the name the font
    // system reports (cleared when the check fails).
    static bool FontExists(QString& name);

    // The locale's character set (Chinese traditional 136, simplified 134, Japanese
    // 128, Korean 129, other Chinese none, any other language the locale's own) into
    // charset; then, when the named font exists, its name and size on the font.
    static void SetLocaleCharset(QFont& font, const QString& fontName, qint16 size, int* charset = nullptr);

    static int PrimaryLangId(int langId) { return (langId & 0xFFFF) % 1024; }
    static int SubLangId(int langId) { return (langId & 0xFFFF) / 1024; }
    static int LocaleCharset() { return Locale().charset; }

    // The user's locale; replaceable (tests, or another locale source).
    static LocaleFacts Locale();
    static void SetLocaleSource(std::function<LocaleFacts()> source);
};
