/*
 * Checks which interface text a Manager gives: an override read from AppData/ui.xml, or the
 * built-in English text. A test puts the XML in place, creates a manager, sets the UiLoad and
 * UiLang options, calls LoadUiLanguage and then asks for texts. The same two options also steer
 * the localised attribute values of script packages, and the overrides reach the status messages.
 * Manager and options live in GlobalModule, so a test that needs a second setup calls Shutdown
 * before it builds one.
 */
#include "CoreFixture.h"

#include "core/ControlTag.h"

namespace {

using namespace coretest;

class UiTextTest : public CoreTest
{
protected:
    // The options are replaced after NewManager and before LoadUiLanguage, so that the load sees
    // just these two values. The items go into the file as raw markup, so they must already be
    // escaped. Don't use the returned reference after GlobalModule::Shutdown.
    Manager& WithUiXml(const QVariant& uiLoad, const QString& uiLang, const QString& items)
    {
        WriteFile(programFolder + QStringLiteral("/AppData/ui.xml"),
                  (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><uiSetting>") + items
                   + QStringLiteral("</uiSetting>"))
                      .toUtf8());
        Manager& m = NewManager();
        GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
        GlobalModule::gOptions->Set(QStringLiteral("UiLoad"), uiLoad);
        GlobalModule::gOptions->Set(QStringLiteral("UiLang"), uiLang);
        m.LoadUiLanguage();
        return m;
    }
};

// Three tests share these items. The first eight cover the selection rules: a repeated number,
// another case of the language, an empty and an absent name, another language, another element and
// a nested item. Number 821 serves the status texts, 3310 and 3311 the control tags.
const QString kItems = QStringLiteral("<item lang=\"ja\" name=\"400\" text=\"エラー\"/>"
                                      "<item lang=\"ja\" name=\"400\" text=\"second\"/>"
                                      "<item lang=\"JA\" name=\"402\" text=\"upper\"/>"
                                      "<item lang=\"ja\" name=\"\" text=\"no name\"/>"
                                      "<item lang=\"ja\" text=\"no name either\"/>"
                                      "<item lang=\"de\" name=\"403\" text=\"Abbrechen\"/>"
                                      "<other lang=\"ja\" name=\"404\" text=\"not an item\"/>"
                                      "<group><item lang=\"ja\" name=\"406\" text=\"too deep\"/></group>"
                                      "<item lang=\"ja\" name=\"821\" text=\"要素は挿入できません\"/>"
                                      "<item lang=\"ja\" name=\"3310\" text=\"caption\"/>"
                                      "<item lang=\"ja\" name=\"3311\" text=\"tooltip\"/>");

TEST_F(UiTextTest, OverridesApplyOnlyWithUiLoadAndTheExactLanguage)
{
    const struct
    {
        // A variant, because the option may hold a number or a text: 1 and "1" switch the
        // overrides on, 0 and "yes" leave them off.
        QVariant uiLoad;
        const char* lang;
        UiTextId id;
        const char16_t* expected;
    } cases[] = {
        {1, "ja", UiTextId::Error, u"エラー"}, // the first item counts
        {QStringLiteral("1"), "ja", UiTextId::Error, u"エラー"},
        {0, "ja", UiTextId::Error, u"Error"},
        {QStringLiteral("yes"), "ja", UiTextId::Error, u"Error"},
        {1, "ja", UiTextId::OK_402, u"OK"}, // "JA" is another language
        {1, "JA", UiTextId::OK_402, u"upper"},
        {1, "ja", UiTextId::Cancel_403, u"Cancel"},
        {1, "de", UiTextId::Cancel_403, u"Abbrechen"},
        {1, "ja", UiTextId::Close_404, u"Close"}, // only item elements count
        {1, "ja", UiTextId::Yes_406, u"Yes"},     // nothing deeper is read
        {1, "ja", UiTextId::MenuFile, u""},       // no table holds it
    };
    for (const auto& c : cases) {
        // Each row needs a fresh load, so the manager of the row before goes first.
        GlobalModule::Shutdown();
        Manager& m = WithUiXml(c.uiLoad, QString::fromLatin1(c.lang), kItems);
        EXPECT_EQ(m.GetUiText(c.id), QString::fromUtf16(c.expected)) << c.lang << " " << UiTextNumber(c.id);
    }
    // The last row loaded the ja items, two of which have an empty or absent name. Neither may end
    // up under an empty key. This holds only while the last row loads ja.
    EXPECT_FALSE(GlobalModule::gManager->UiTextOverrides().contains(QString()));
}

TEST_F(UiTextTest, MissingOrBrokenUiXmlGivesNoOverrides)
{
    // The unclosed element makes the whole file malformed, so the good item in front of it must
    // not count either.
    Manager& m =
        WithUiXml(1, QStringLiteral("ja"), QStringLiteral("<item lang=\"ja\" name=\"400\" text=\"x\"/><broken>"));
    EXPECT_TRUE(m.UiTextOverrides().isEmpty());
    EXPECT_EQ(m.GetUiText(UiTextId::Error), QStringLiteral("Error"));
    GlobalModule::Shutdown();
    // From here the steps of WithUiXml are written out, because that helper would create the file
    // again.
    QFile::remove(programFolder + QStringLiteral("/AppData/ui.xml"));
    Manager& m2 = NewManager();
    GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
    GlobalModule::gOptions->Set(QStringLiteral("UiLoad"), 1);
    GlobalModule::gOptions->Set(QStringLiteral("UiLang"), QStringLiteral("ja"));
    m2.LoadUiLanguage();
    // UiLoad reflects the option and not the outcome of the load: it stays true although no file
    // was found.
    EXPECT_TRUE(m2.UiLoad());
    EXPECT_TRUE(m2.UiTextOverrides().isEmpty());
}

TEST_F(UiTextTest, ShippedUiXmlLoads)
{
    // No ui.xml is written here, since WithUiXml would overwrite the one under test. "Fehler"
    // differs from the built-in "Error", so a match shows that an override was read.
    Manager& m = NewManager();
    GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
    GlobalModule::gOptions->Set(QStringLiteral("UiLoad"), 1);
    GlobalModule::gOptions->Set(QStringLiteral("UiLang"), QStringLiteral("de"));
    m.LoadUiLanguage();
    EXPECT_EQ(m.GetUiText(UiTextId::Error), QStringLiteral("Fehler"));
}

TEST_F(UiTextTest, JoinAndTaggedTexts)
{
    Manager& m = WithUiXml(1, QStringLiteral("ja"), kItems);
    // An empty first text drops the separator as well. Otherwise the parts are joined as they
    // stand, here "T", a line break and the message.
    EXPECT_EQ(m.JoinUiText(QString(), UiTextId::DocumentElementNameIsEmpty, QStringLiteral("\r\n")),
              QStringLiteral("Document Element Name is empty."));
    EXPECT_EQ(m.JoinUiText(QStringLiteral("T"), UiTextId::PublicIDIsEmpty, QStringLiteral("\r\n")),
              QStringLiteral("T\r\nPublic ID is empty."));

    // A tag is a list of key=number parts split by semicolons. Asking for "c" leads to 3310 and so
    // to "caption", asking for "t" to 3311 and "tooltip".
    const ControlTag tag = ControlTag::Parse(QStringLiteral("c=3310;t=3311;o=replaceEntity"));
    QString text = QStringLiteral("designed");
    EXPECT_TRUE(m.GetTaggedUiText(tag, QStringLiteral("c"), text, false));
    EXPECT_EQ(text, QStringLiteral("caption"));
    EXPECT_TRUE(m.GetTaggedUiText(tag, QStringLiteral("t"), text, false));
    EXPECT_EQ(text, QStringLiteral("tooltip"));
    // With resources the numbers are looked up in the built-in table, which
    // has neither.
    text = QStringLiteral("designed");
    EXPECT_FALSE(m.GetTaggedUiText(tag, QStringLiteral("c"), text, true));
    EXPECT_EQ(text, QStringLiteral("designed"));
    // Without a "c" part there is no number to look up, so the call fails.
    EXPECT_FALSE(m.GetTaggedUiText(ControlTag::Parse(QStringLiteral("o=x")), QStringLiteral("c"), text, false));
    EXPECT_TRUE(m.GetTaggedUiText(ControlTag::Parse(QStringLiteral("c=9001")), QStringLiteral("c"), text, true));
    EXPECT_EQ(text, QStringLiteral("About Quorix"));

    GlobalModule::Shutdown();
    Manager& off = WithUiXml(0, QStringLiteral("ja"), kItems);
    text = QStringLiteral("designed");
    // With UiLoad off the same tag finds nothing and the designed text stays, so a caller can pass
    // in its default and ignore the result.
    EXPECT_FALSE(off.GetTaggedUiText(tag, QStringLiteral("c"), text, false));
    EXPECT_EQ(text, QStringLiteral("designed"));
}

TEST_F(UiTextTest, LocalisedAttributeValuesOfScriptPackages)
{
    Manager& m = WithUiXml(1, QStringLiteral("ja"), QString());
    qrx::xml::DomDocument doc = qrx::xml::DomDocument::create();
    // The entries test the match on name and language together: a wrong language, a missing name,
    // the match, a later duplicate that must lose, and an entry without a value.
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<job caption=\"Run\"><langOption>"
                                           "<attribute name=\"caption\" lang=\"de\" value=\"Start\"/>"
                                           "<attribute lang=\"ja\" value=\"no name\"/>"
                                           "<attribute name=\"caption\" lang=\"ja\" value=\"実行\"/>"
                                           "<attribute name=\"caption\" lang=\"ja\" value=\"second\"/>"
                                           "<attribute name=\"title\" lang=\"ja\"/>"
                                           "</langOption></job>")));
    qrx::xml::DomElement job = doc.documentElement();
    QString value;
    EXPECT_TRUE(m.GetLangOptionValue(job, QStringLiteral("caption"), value));
    EXPECT_EQ(value, QStringLiteral("実行"));
    EXPECT_TRUE(m.GetLangOptionValue(job, QStringLiteral("title"), value));
    EXPECT_EQ(value, QString());
    // Looking up the entry without a value succeeds with an empty text and also leaves an empty
    // value attribute in the document, so this lookup is not purely a read.
    EXPECT_TRUE(doc.xml().contains(QStringLiteral("name=\"title\" lang=\"ja\" value=\"\"")));
    EXPECT_FALSE(m.GetLangOptionValue(job, QStringLiteral("other"), value));

    qrx::xml::DomDocument plain = qrx::xml::DomDocument::create();
    ASSERT_TRUE(plain.loadXML(QStringLiteral(
        "<job><x/><langOption><attribute name=\"caption\" lang=\"ja\" value=\"v\"/></langOption></job>")));
    // The langOption element is not found here because another child stands before it.
    EXPECT_FALSE(m.GetLangOptionValue(plain.documentElement(), QStringLiteral("caption"), value));

    GlobalModule::Shutdown();
    Manager& off = WithUiXml(0, QStringLiteral("ja"), QString());
    // The job element is still valid after Shutdown, because its document belongs to this test and
    // not to the manager.
    EXPECT_FALSE(off.GetLangOptionValue(job, QStringLiteral("caption"), value));
}

TEST_F(UiTextTest, StatusTexts)
{
    Manager& m = WithUiXml(1, QStringLiteral("ja"), kItems);
    const struct
    {
        int nodeType;
        const char16_t* message;
    } cases[] = {
        {1, u"要素は挿入できません"}, // the override
        {2, u"Attribute node can be set only to element."},
        {3, u"Text node can be inserted or appended only below an element."},
        {4, u"CData Section node can be inserted or appended only below an element."},
        {5, u"Entity Reference is not allowed to insert or append at this position."},
        {8, u"Comment node can be inserted or appended only below an element."},
    };
    for (const auto& c : cases) {
        m.ClearStatus();
        // The value() call needs a code that names a node type. The loop below casts instead, as 0
        // names none.
        m.SetInsertErrorStatus(qrx::xml::DomNodeTypeOf(c.nodeType).value());
        EXPECT_FALSE(m.StatusOk()) << c.nodeType;
        EXPECT_EQ(m.StatusMessage(), QString::fromUtf16(c.message)) << c.nodeType;
    }
    // Other node types leave the message as it was, but still fail; 0 is the
    // code of no type, as a value-initialised one holds.
    for (int type : {0, 6, 7, 9, 10, 11, 12}) {
        m.ClearStatus();
        // Set after ClearStatus, which would empty the message again.
        m.SetStatusMessage(QStringLiteral("before"));
        m.SetInsertErrorStatus(qrx::xml::DomNodeType(type));
        EXPECT_FALSE(m.StatusOk()) << type;
        EXPECT_EQ(m.StatusMessage(), QStringLiteral("before")) << type;
    }
    // The last loop pass left the status failed. ClearStatus resets that and the message but keeps
    // the code, so success is to be read from StatusOk and not from StatusCode.
    m.SetStatusCode(5);
    m.SetStatusMessage(QStringLiteral("failed"));
    m.ClearStatus();
    EXPECT_TRUE(m.StatusOk());
    EXPECT_EQ(m.StatusMessage(), QString());
    EXPECT_EQ(m.StatusCode(), 5);
}

} // namespace
