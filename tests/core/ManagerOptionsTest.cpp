/*
 * Follows options from app.xml into GlobalModule::gOptions and back to the file, with defaults,
 * number conversion and fallbacks on the way. LoadWithOptions() writes the file before a manager
 * starts and runs the normal loading steps; the tests then read the dictionary through O(). Saving
 * is SaveOptions() followed by SaveAppSettings(), after which the file is decoded from UTF-16 and
 * searched as text. Resource language and user locale are state outside the manager, so the tests
 * that change them also put them back.
 */
#include "CoreFixture.h"

#include "core/ResourceStrings.h"

namespace {

using namespace coretest;

class OptionsTest : public CoreTest
{
protected:
    // Writes app.xml first, so that preparation finds a user file and leaves it in place. The
    // parameters go into the XML as they are and must be well formed. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    Manager& LoadWithOptions(const QString& params)
    {
        WriteFile(SettingsPath("app.xml"), Utf16(QStringLiteral("<appSetting><object name=\"Options\">") + params
                                                 + QStringLiteral("</object></appSetting>")));
        Manager& m = NewManager();
        EXPECT_TRUE(m.PrepareSettings());
        EXPECT_TRUE(m.LoadAllSettings());
        return m;
    }
    // The value is not escaped, so it must not hold a quote, an ampersand or a less-than sign.
    // Both markers are filled by one arg() call, so a percent sign in a value is not taken for a
    // marker.
    static QString P(const char* name, const char* value)
    {
        return QStringLiteral("<param name=\"%1\" value=\"%2\"/>").arg(QLatin1String(name), QString::fromUtf8(value));
    }
    // Valid only once gOptions has been set, by LoadWithOptions() or by the test itself.
    const OptionsDictionary& O() const { return *GlobalModule::gOptions; }
};

TEST_F(OptionsTest, DefaultsWhenTheFileHasNoOptions)
{
    LoadWithOptions(QString());
    const struct
    {
        const char* key;
        QVariant value;
    } cases[] = {
        {"UiLang", QString()}, // the empty param made by normalisation replaces "en"
        {"UiLoad", 0},
        {"ApplicationFontName", QString()},
        {"ApplicationFontSize", 10},
        {"validateOnParse", 0},
        {"resolveExternals", 0},
        {"preserveWhiteSpace", 0},
        {"modifyDoctypeSystemId", 0},
        {"replaceEntity", 0},
        {"DocumentWindowTitle", 0},
        {"DocumentWindowMax", 1},
        {"ViewStyleNumber", 0},
        {"HtmlToXhtmlEncoding", QStringLiteral("UTF-16")},
        {"HtmlToXhtmlAnchorAbs", 0},
        {"EditTextAreaMaxLines", 6},
        {"EditTextAreaColumns", 40},
        {"ViewSelectionPositionRatio", 30},
        {"XmlSaveHtmlCompatibility", 0},
        {"XmlSaveBackup", 0},
        {"EntityCatalogFile", programFolder + QStringLiteral("/AppData/entity.xml")},
        {"MruMaxFiles", 4},
        {"MruMaxFolder", 4},
    };
    // The table also fixes the order of the keys, so a new built-in option has to be entered at
    // the position where Keys() reports it.
    QStringList keys;
    for (const auto& c : cases) {
        keys << QString::fromLatin1(c.key);
        // Values are compared as text, so the stored type is not checked here; the test of stored
        // values does that.
        EXPECT_EQ(O().Text(QString::fromLatin1(c.key)), OptionsDictionary::ToText(c.value)) << c.key;
    }
    EXPECT_EQ(O().Keys(), keys);
}

TEST_F(OptionsTest, ResourceLanguageGivesTheLanguageDefaults)
{
    // Set before SetOptionDefaults(), which picks the language defaults, and cleared right after
    // it so that later tests see the usual language. The values already stored do not change with
    // it.
    ResourceStrings::SetLanguage(QStringLiteral("ja"));
    Manager& m = NewManager();
    GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
    // Called directly because a full load would let the empty UiLang from the file replace the
    // language default.
    m.SetOptionDefaults();
    ResourceStrings::SetLanguage(QString());
    EXPECT_EQ(O().Text(QStringLiteral("UiLang")), QStringLiteral("ja"));
    EXPECT_EQ(O().Text(QStringLiteral("UiLoad")), QStringLiteral("1"));
}

TEST_F(OptionsTest, StoredValuesAndFallbacksForNonNumbers)
{
    // Each parameter tries one kind of text: words, empty text, whole and fractional numbers,
    // exponents and values out of range.
    LoadWithOptions(
        P("ApplicationFontSize", "big") + P("ViewSelectionPositionRatio", "x") + P("EditTextAreaMaxLines", "")
        + P("UiLoad", "yes") + P("MruMaxFiles", "12") + P("MruMaxFolder", "12.5") + P("EditTextAreaColumns", "1e3")
        + P("ViewStyleNumber", "3000000000") + P("modifyDoctypeSystemId", "word") + P("HtmlToXhtmlAnchorAbs", "")
        + P("ApplicationFontName", "DejaVu Sans") + P("validateOnParse", "1") + P("DocumentWindowMax", "1e999"));
    const struct
    {
        const char* key;
        // The type matters as well as the value. Whole numbers that fit an int become int, so 1e3
        // gives 1000; 12.5 stays a double, and so does 3000000000, which is above the int limit of
        // 2147483647.
        QVariant value;
    } cases[] = {
        {"ApplicationFontSize", 9},         // not the default 10
        {"ViewSelectionPositionRatio", 10}, // not the default 30
        {"EditTextAreaMaxLines", 6},
        {"UiLoad", 0},
        {"MruMaxFiles", 12},
        {"MruMaxFolder", 12.5},
        {"EditTextAreaColumns", 1000},
        {"ViewStyleNumber", 3e9},
        {"modifyDoctypeSystemId", QStringLiteral("word")}, // no fallback for these two
        {"HtmlToXhtmlAnchorAbs", QString()},
        {"ApplicationFontName", QStringLiteral("DejaVu Sans")},
        {"validateOnParse", 1},
        {"DocumentWindowMax", 1}, // a huge value is no number here
    };
    for (const auto& c : cases) {
        const QVariant v = O().Value(QString::fromLatin1(c.key));
        // QVariant compares numbers across types, so an int 12 would equal a double 12.0; only
        // this check tells them apart.
        EXPECT_EQ(v.typeId(), c.value.typeId()) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
}

TEST_F(OptionsTest, SaveWritesBuiltInKeysFirstThenTheFilesOwnInTheirOrder)
{
    // Zeta occurs twice and MruMaxFiles stands between foreign keys, which tests order and
    // duplicates together. The second Zeta changes the value but keeps the first one's place,
    // ahead of Alpha.
    Manager& m = LoadWithOptions(P("Zeta", "z") + P("MruMaxFiles", "7") + P("Alpha", "2.25") + P("Zeta", "last")
                                 + QStringLiteral("<param value=\"noname\"/><other name=\"x\" value=\"y\"/>"));
    EXPECT_EQ(O().Text(QStringLiteral("Zeta")), QStringLiteral("last")); // a later param wins
    // A parameter without a name is kept under the empty key and is written back as such.
    EXPECT_EQ(O().Text(QString()), QStringLiteral("noname"));
    ASSERT_TRUE(m.SaveOptions());
    ASSERT_TRUE(m.SaveAppSettings());
    const QString saved = FromUtf16File(ReadFile(SettingsPath("app.xml")));
    QStringList names;
    qsizetype at = 0;
    const QString marker = QStringLiteral("<param name=\"");
    // Each round steps past the marker before searching on, or the same match would be found
    // forever. A parameter with an empty name adds an empty string to the list.
    while ((at = saved.indexOf(marker, at)) >= 0) {
        at += marker.size();
        names << saved.mid(at, saved.indexOf(QLatin1Char('"'), at) - at);
    }
    // The first 22 keys are the built-in ones, as many as the defaults table has rows; MruMaxFiles
    // is among them even though the file supplied it.
    QStringList expected = O().Keys().mid(0, 22);
    expected << QStringLiteral("Zeta") << QStringLiteral("Alpha") << QString();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(saved.contains(QStringLiteral("<param name=\"MruMaxFiles\" value=\"7\"/>")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<param name=\"Alpha\" value=\"2.25\"/>")));
    // Elements other than param do not survive a save.
    EXPECT_FALSE(saved.contains(QStringLiteral("<other")));
}

TEST_F(OptionsTest, FractionsRoundTripUnderAnyUserLocale)
{
    // German writes a decimal comma, so 2.5 would become "2,5" if the user's locale reached the
    // file.
    OptionsDictionary::SetUserLocale(QLocale(QLocale::German, QLocale::Germany));
    Manager& m = LoadWithOptions(P("Ratio", "2.5"));
    EXPECT_EQ(O().Value(QStringLiteral("Ratio")), QVariant(2.5));
    ASSERT_TRUE(m.SaveOptions());
    ASSERT_TRUE(m.SaveAppSettings());
    OptionsDictionary::ResetUserLocale();
    EXPECT_TRUE(FromUtf16File(ReadFile(SettingsPath("app.xml"))).contains(QStringLiteral("value=\"2.5\"")));
}

TEST_F(OptionsTest, ViewStyles)
{
    // 7 lies outside the styles 0 to 5 and is loaded as it stands; the fallback comes only when
    // the sheet path is asked for.
    Manager& m = LoadWithOptions(P("ViewStyleNumber", "7"));
    // Both arrays run in parallel, and the index is the style number.
    const char* const sheets[] = {"ViewStandardCool1.css", "ViewStandardCool2.css",     "ViewStandardWarm1.css",
                                  "ViewStandardWarm2.css", "ViewStandardContrast1.css", "ViewStandardContrast2.css"};
    const char* const names[] = {"Cool 1", "Cool 2", "Warm 1", "Warm 2", "Contrast 1", "Contrast 2"};
    for (int i = 0; i < 6; ++i) {
        QString name, path;
        ASSERT_TRUE(m.GetViewStyle(i, name, path));
        EXPECT_EQ(name, QLatin1String(names[i]));
        EXPECT_EQ(path, programFolder + QStringLiteral("/AppData/") + QLatin1String(sheets[i]));
    }
    QString name = QStringLiteral("keep"), path = QStringLiteral("keep");
    // A number out of range gives false and leaves the caller's name as it was.
    EXPECT_FALSE(m.GetViewStyle(7, name, path));
    EXPECT_FALSE(m.GetViewStyle(-1, name, path));
    EXPECT_EQ(name, QStringLiteral("keep"));
    // The stored 7 has no sheet, so style 0 is used.
    EXPECT_EQ(m.ViewStyleSheetPath(), programFolder + QStringLiteral("/AppData/ViewStandardCool1.css"));
    // The option may be text: "4" selects index 4, Contrast 1.
    GlobalModule::gOptions->Set(QStringLiteral("ViewStyleNumber"), QStringLiteral("4"));
    EXPECT_EQ(m.ViewStyleSheetPath(), programFolder + QStringLiteral("/AppData/ViewStandardContrast1.css"));
}

} // namespace
