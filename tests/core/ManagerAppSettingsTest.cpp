/*
 * Tests how the controller reads, repairs and writes its XML settings stores, above all app.xml. A
 * case writes a file into the settings folder, creates a manager and calls PrepareSettings(), and
 * goes on to LoadAllSettings() where options or default lists matter. Values are then read through
 * the typed accessors, some of which write into the document while reading. What reaches the disk
 * is checked by saving and reading the raw bytes back. Where one test needs two managers,
 * Shutdown() comes between them, so the second has to start from the files.
 */
#include "CoreFixture.h"

namespace {

using namespace coretest;
using qrx::xml::DomElement;

// Wraps the body in a declaration and root and encodes it as UTF-16 with a byte order mark, so the
// bytes agree with the declared encoding.
QByteArray AppXml(const QString& body)
{
    return Utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><appSetting>") + body
                 + QStringLiteral("</appSetting>"));
}

class AppSettingsTest : public CoreTest
{
protected:
    // The file must exist before PrepareSettings(), which reads it. Options and the other stores
    // are not loaded here; a test that needs them calls LoadAllSettings() itself.
    Manager& Load(const QByteArray& userAppXml)
    {
        WriteFile(SettingsPath("app.xml"), userAppXml);
        Manager& m = NewManager();
        EXPECT_TRUE(m.PrepareSettings());
        return m;
    }
    // Saves first and then reads the file, so the text is what reached the disk and not the
    // document in memory.
    QString SavedText()
    {
        EXPECT_TRUE(GlobalModule::gManager->SaveAppSettings());
        return FromUtf16File(ReadFile(SettingsPath("app.xml")));
    }
};

TEST_F(AppSettingsTest, SavedFileIsUtf16WithItsDeclarationAndReadsBack)
{
    Manager& m = Load(AppXml(QStringLiteral("<object name=\"Options\"/>")));
    DomElement dlg = m.GetSettingsObject(QStringLiteral("FormOptions"), true);
    m.SetParamLong(dlg, QStringLiteral("Tab"), 3);
    // Mixes characters outside Latin-1 with "&" and "<", so encoding and escaping are tested
    // together.
    m.SetParamString(dlg, QStringLiteral("Title"), QStringLiteral("日本語 & <x>"));
    m.SetParamBoolean(dlg, QStringLiteral("Flag"), true);
    // A nested object, to show that saving covers deeper levels as well.
    DomElement child = m.GetChildSettingsObject(dlg, QStringLiteral("OutputFiles"), true);
    m.SetParamString(child, QStringLiteral("p"), QStringLiteral("q"));
    ASSERT_TRUE(m.SaveAppSettings());
    const QByteArray bytes = ReadFile(SettingsPath("app.xml"));
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    EXPECT_TRUE(FromUtf16File(bytes).startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")));

    GlobalModule::Shutdown();
    Manager& again = NewManager();
    ASSERT_TRUE(again.PrepareSettings());
    // Passing false forbids creating the object, so a null check that passes proves it came from
    // the file.
    DomElement back = again.GetSettingsObject(QStringLiteral("FormOptions"), false);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(again.GetParamLong(back, QStringLiteral("Tab"), 0), 3);
    EXPECT_EQ(again.GetParamString(back, QStringLiteral("Title"), QString()), QStringLiteral("日本語 & <x>"));
    EXPECT_TRUE(again.GetParamBoolean(back, QStringLiteral("Flag"), false));
    EXPECT_EQ(again.GetParamString(again.GetChildSettingsObject(back, QStringLiteral("OutputFiles"), false),
                                   QStringLiteral("p"), QString()),
              QStringLiteral("q"));
}

TEST_F(AppSettingsTest, NormalisationFixesTheLanguageCodeAndTheDeclaration)
{
    // Just the exact lower-case codes "jp" and "kr" are replaced. "JP" stays as it is, and so does
    // an empty value.
    const struct
    {
        const char* stored;
        const char* expected;
    } cases[] = {{"jp", "ja"}, {"kr", "ko"}, {"JP", "JP"}, {"ja", "ja"}, {"", ""}};
    for (const auto& c : cases) {
        // Ends the manager of the previous round before the file is written again; in the first
        // round there is none yet.
        GlobalModule::Shutdown();
        // This input is UTF-8 without a byte order mark and says so in its declaration, unlike
        // what AppXml() builds, so the save has to change both encoding and declaration.
        Manager& m = Load(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><appSetting>"
                                         "<object name=\"Options\"><param name=\"UiLang\" value=\"%1\"/></object>"
                                         "</appSetting>")
                              .arg(QLatin1String(c.stored))
                              .toUtf8());
        DomElement o = m.GetSettingsObject(QStringLiteral("Options"), false);
        // The default "?" would show up if the param were missing; the row with the empty value
        // must give an empty text instead.
        EXPECT_EQ(m.GetParamString(o, QStringLiteral("UiLang"), QStringLiteral("?")), QLatin1String(c.expected));
        const QString saved = SavedText();
        EXPECT_TRUE(saved.contains(QStringLiteral("value=\"%1\"").arg(QLatin1String(c.expected)))) << c.stored;
        EXPECT_TRUE(saved.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"))) << c.stored;
        // The old declaration has to be replaced, not followed by a second one.
        EXPECT_EQ(saved.count(QStringLiteral("<?xml")), 1);
    }
}

TEST_F(AppSettingsTest, MissingUiLangParamIsCreatedEmpty)
{
    // The body is empty, so both the Options object and its param have to be added while the
    // settings are prepared.
    Manager& m = Load(AppXml(QString()));
    DomElement o = m.GetSettingsObject(QStringLiteral("Options"), false);
    ASSERT_FALSE(o.isNull());
    EXPECT_TRUE(SavedText().contains(QStringLiteral("<param name=\"UiLang\" value=\"\"/>")));
}

TEST_F(AppSettingsTest, ParamLongConversions)
{
    // Halves round to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Blanks around 42 are
    // accepted. A word, an empty or absent value, 3000000000 (above the 32-bit limit of
    // 2147483647) and 1e999 (too large even for a double) can't be converted and fall back to the
    // default.
    Manager& m = Load(AppXml(QStringLiteral(
        "<object name=\"T\"><param name=\"a\" value=\"12.5\"/><param name=\"b\" value=\"13.5\"/>"
        "<param name=\"c\" value=\"word\"/><param name=\"d\" value=\" 42 \"/><param name=\"e\" value=\"3000000000\"/>"
        "<param name=\"f\" value=\"1e999\"/><param name=\"g\"/><param name=\"h\" value=\"-1\"/>"
        "<param name=\"i\" value=\"\"/></object>")));
    DomElement t = m.GetSettingsObject(QStringLiteral("T"), false);
    const struct
    {
        const char* name;
        qint32 expected;
        const char* storedAfter;
    } cases[] = {
        {"a", 12, "12.5"}, {"b", 14, "13.5"}, {"c", 77, "77"}, {"d", 42, " 42 "}, {"e", 77, "77"},
        {"f", 77, "77"},   {"g", 77, "77"},   {"h", -1, "-1"}, {"i", 77, "77"},   {"new", 77, "77"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // The order matters: this call returns the default 77 for an unusable value and also
        // stores it, and the next line reads what is stored now. Usable texts such as "12.5" and "
        // 42 " stay as written.
        EXPECT_EQ(m.GetParamLong(t, name, 77), c.expected) << c.name;
        EXPECT_EQ(m.GetParamValue(t, name, false, QStringLiteral("?")), QLatin1String(c.storedAfter)) << c.name;
    }
    // A check value is 0 or 1, and anything other than zero counts as 1, so -1 gives 1.
    EXPECT_EQ(m.GetParamCheckValue(t, QStringLiteral("h"), 0), 1);
    EXPECT_EQ(m.GetParamCheckValue(t, QStringLiteral("c"), 0), 1); // now holds 77
    // The param doesn't exist yet. Reading it creates it with the default false, stored as "0", as
    // the next line shows.
    EXPECT_FALSE(m.GetParamBoolean(t, QStringLiteral("zero"), false));
    EXPECT_EQ(m.GetParamValue(t, QStringLiteral("zero"), false, QString()), QStringLiteral("0"));
}

TEST_F(AppSettingsTest, AccessorsOnNothingAndMissingPieces)
{
    Manager& m = Load(AppXml(QStringLiteral("<object name=\"X\"><param name=\"p\"/></object>")));
    const DomElement none;
    // On a null element the accessors return an empty text, 0 or false and not the default passed
    // in: "d", 5 and true are all ignored.
    EXPECT_EQ(m.GetParamString(none, QStringLiteral("p"), QStringLiteral("d")), QString());
    EXPECT_EQ(m.GetParamLong(none, QStringLiteral("p"), 5), 0);
    EXPECT_FALSE(m.GetParamBoolean(none, QStringLiteral("p"), true));
    EXPECT_EQ(m.ParamElementValue(none, QStringLiteral("d")), QString());
    // Even with create set there is no parent to put a child under, so the result is null.
    EXPECT_TRUE(m.GetChildSettingsObject(none, QStringLiteral("p"), true).isNull());
    m.SetParamString(none, QStringLiteral("p"), QStringLiteral("v")); // nothing happens

    DomElement x = m.GetSettingsObject(QStringLiteral("X"), false);
    // Not created without create; a missing value is written with the default.
    EXPECT_EQ(m.GetParamValue(x, QStringLiteral("q"), false, QStringLiteral("d")), QString());
    EXPECT_TRUE(m.GetSettingsObject(QStringLiteral("Y"), false).isNull());
    // The param exists but has no value, so this read stores "d". The next read finds it, and its
    // own default "other" no longer counts.
    EXPECT_EQ(m.GetParamValue(x, QStringLiteral("p"), false, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(m.GetParamValue(x, QStringLiteral("p"), false, QStringLiteral("other")), QStringLiteral("d"));

    DomElement param = m.CreateParamElement(QStringLiteral("n"), QStringLiteral("v"));
    // A new param element belongs to no parent until the caller appends it.
    EXPECT_TRUE(param.parentNode().isNull());
    EXPECT_EQ(m.ParamElementValue(param, QStringLiteral("d")), QStringLiteral("v"));
    EXPECT_EQ(m.SettingsObjectName(x), QStringLiteral("X"));
    m.SetSettingsObjectName(x, QStringLiteral("Z"));
    // Compares nodes: the renamed object is the same element, found under its new name.
    EXPECT_EQ(m.GetSettingsObject(QStringLiteral("Z"), false), x);
    // Names compare case-sensitively and may hold any character.
    EXPECT_TRUE(m.GetSettingsObject(QStringLiteral("z"), false).isNull());
    DomElement quoted = m.GetSettingsObject(QStringLiteral("say \"hi\""), true);
    // With create set, a failed lookup would add a second object and the two would differ. A
    // lookup that put the name between quotes in a query would stumble over this one.
    EXPECT_EQ(m.GetSettingsObject(QStringLiteral("say \"hi\""), true), quoted);
}

TEST_F(AppSettingsTest, FirstOfTwoSameNamedObjectsIsUsed)
{
    Manager& m = Load(AppXml(QStringLiteral("<object name=\"D\"><param name=\"v\" value=\"1\"/></object>"
                                            "<object name=\"D\"><param name=\"v\" value=\"2\"/></object>")));
    DomElement d = m.GetSettingsObject(QStringLiteral("D"), true);
    EXPECT_EQ(m.GetParamLong(d, QStringLiteral("v"), 0), 1);
    // The write goes to the first object as well, so in the saved text the second still holds 2.
    m.SetParamLong(d, QStringLiteral("v"), 5);
    const QString saved = SavedText();
    EXPECT_TRUE(saved.contains(QStringLiteral("<param name=\"v\" value=\"5\"/>")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<param name=\"v\" value=\"2\"/>")));
}

TEST_F(AppSettingsTest, DocumentWithoutRootGivesNoObjectEvenWhenCreating)
{
    // PrepareSettings() is left out on purpose, so the store has no root element to create an
    // object under.
    Manager& m = NewManager();
    EXPECT_TRUE(m.GetSettingsObject(QStringLiteral("Options"), true).isNull());
    EXPECT_FALSE(m.LoadOptions());
    // Normalising supplies the root and the Options object, so the same lookup now succeeds
    // without create.
    m.NormalizeAppSettings();
    EXPECT_FALSE(m.GetSettingsObject(QStringLiteral("Options"), false).isNull());
}

// Bad app.xml never stops the start-up: it is named, the defaults apply, and
// the file stays as the user left it (a slip in a hand edit is not replaced
// by an empty store).
TEST_F(AppSettingsTest, BrokenFileIsNamedLeftAsItIsAndDefaultsApply)
{
    // The closing tags are missing. The stored 9 differs from the default 4, so the check below
    // can tell whether anything was taken from the broken file.
    const QByteArray broken = "<appSetting><object name=\"Options\"><param name=\"MruMaxFiles\" value=\"9\"/>";
    Manager& m = Load(broken);
    ASSERT_TRUE(m.LoadAllSettings());
    EXPECT_EQ(GlobalModule::gOptions->Long(QStringLiteral("MruMaxFiles")), 4);
    EXPECT_EQ(GlobalModule::gOptions->Text(QStringLiteral("UiLang")), QString());
    const QString reports = m.TakeUnusableFileReports();
    EXPECT_TRUE(reports.contains(QDir::toNativeSeparators(SettingsPath("app.xml")) + QStringLiteral(": it is not XML")))
        << reports.toStdString();
    // A held-back file is left out when saving, so SaveAllSettings() can report nothing while the
    // bytes stay the same.
    EXPECT_TRUE(m.IsHeldBack(SettingsPath("app.xml")));
    EXPECT_TRUE(m.SaveAllSettings().isEmpty());
    EXPECT_EQ(ReadFile(SettingsPath("app.xml")), broken);
}

TEST_F(AppSettingsTest, OtherBrokenStoresAreLeftAsTheyAreToo)
{
    WriteFile(SettingsPath("tools.xml"), "<tools><searches>");
    Manager& m = NewManager();
    ASSERT_TRUE(m.PrepareSettings());
    ASSERT_TRUE(m.LoadAllSettings());
    // Left empty for its loader to normalise.
    EXPECT_TRUE(m.ToolsStore().documentElement().isNull());
    EXPECT_TRUE(m.IsHeldBack(SettingsPath("tools.xml")));
    // Holding back works per file: the broken tools.xml has no effect on palette.xml.
    EXPECT_FALSE(m.IsHeldBack(SettingsPath("palette.xml")));
    EXPECT_TRUE(m.SaveAllSettings().isEmpty());
    EXPECT_EQ(ReadFile(SettingsPath("tools.xml")), QByteArray("<tools><searches>"));
}

TEST_F(AppSettingsTest, DefaultToolsProgramsOnlyWhenTheListIsNew)
{
    // Stands in for the search on the system and knows two names. An empty answer means the
    // program was not found, so no other default gets an entry.
    auto finder = [](const QString& name) {
        if (name == QLatin1String("kcharselect"))
            return QStringLiteral("/opt/bin/kcharselect");
        if (name == QLatin1String("gedit"))
            return QStringLiteral("/opt/bin/gedit");
        return QString();
    };
    {
        Manager& m = NewManager();
        // Has to come before the settings are loaded, because that is when a new list gets its
        // default programs.
        m.SetProgramFinder(finder);
        ASSERT_TRUE(m.PrepareSettings());
        ASSERT_TRUE(m.LoadAllSettings());
        DomElement list = m.GetChildSettingsObject(m.GetSettingsObject(QStringLiteral("FormMain"), false),
                                                   QStringLiteral("ExternalPrograms"), false);
        ASSERT_FALSE(list.isNull());
        DomElement p1 = m.GetChildSettingsObject(list, QStringLiteral("p1"), false);
        DomElement p2 = m.GetChildSettingsObject(list, QStringLiteral("p2"), false);
        EXPECT_EQ(m.GetParamString(p1, QStringLiteral("caption"), QString()), QStringLiteral("&Character Map"));
        EXPECT_EQ(m.GetParamString(p1, QStringLiteral("program"), QString()), QStringLiteral("/opt/bin/kcharselect"));
        // The "?" would come back if the param were absent; an empty result shows that arg was
        // stored with no text.
        EXPECT_EQ(m.GetParamString(p1, QStringLiteral("arg"), QStringLiteral("?")), QString());
        EXPECT_EQ(m.GetParamString(p2, QStringLiteral("caption"), QString()), QStringLiteral("&Notepad"));
        // This entry is stored with the argument "%1", unlike the character map, whose argument is
        // empty.
        EXPECT_EQ(m.GetParamString(p2, QStringLiteral("arg"), QString()), QStringLiteral("%1"));
    }
    GlobalModule::Shutdown();
    // An existing list loses its entries without caption and gets no defaults.
    WriteFile(SettingsPath("app.xml"),
              AppXml(QStringLiteral("<object name=\"FormMain\"><object name=\"ExternalPrograms\">"
                                    "<object name=\"p1\"><param name=\"caption\" value=\"\"/></object>"
                                    "<object name=\"p2\"><param name=\"caption\" value=\"Keep\"/></object>"
                                    "</object></object>")));
    Manager& m = NewManager();
    // The same finder as before, so both programs could be found; that they don't appear is due to
    // the list being there already.
    m.SetProgramFinder(finder);
    ASSERT_TRUE(m.PrepareSettings());
    ASSERT_TRUE(m.LoadAllSettings());
    DomElement list = m.GetChildSettingsObject(m.GetSettingsObject(QStringLiteral("FormMain"), false),
                                               QStringLiteral("ExternalPrograms"), false);
    EXPECT_TRUE(m.GetChildSettingsObject(list, QStringLiteral("p1"), false).isNull());
    DomElement keep = m.GetChildSettingsObject(list, QStringLiteral("p2"), false);
    EXPECT_EQ(m.GetParamString(keep, QStringLiteral("caption"), QString()), QStringLiteral("Keep"));
    // One child is left of the two in the file: p1 went for its empty caption, p2 stayed, and no
    // default was added.
    EXPECT_EQ(list.childNodes().length(), 1);
}

} // namespace
