#include "core/CommonGeneral.h"

#include "core/ApplicationFont.h"
#include "core/ControlTag.h"
#include "core/GlobalModule.h"
#include "core/OptionsDictionary.h"

#include "platform/collections/OrderedDict.h"
#include "platform/shell/Registry.h"

#include <gtest/gtest.h>

#include <QFont>

namespace {

struct SplitCase
{
    QString text;
    QStringList items;
};

TEST(CommonGeneral, SplitArgumentsSeparatesAtBlanksAndGroupsQuotes)
{
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"  a   b ", {"a", "b"}},
        {"\"C:\\My Files\\a.xml\" -x", {"C:\\My Files\\a.xml", "-x"}},
        {"\"\"", {""}},
        {"\"", {""}},
        {"\"a b\"c d", {"a b", "c", "d"}},
        {"a\"b c\"", {"a\"b", "c\""}},
        {"\"a b", {"a b"}},
        {"a\tb", {"a\tb"}},
        {"\"\" x \"\"", {"", "x", ""}},
        {"/home/u/a.xml", {"/home/u/a.xml"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(CommonGeneral::SplitArguments(c.text), c.items) << c.text.toStdString();
    EXPECT_EQ(CommonGeneral::SplitArgumentsPadded(QStringLiteral("x y")), (QStringList{" x ", " y "}));
}

TEST(CommonGeneral, SkipBlanksStopsAtTheFirstOtherCharacterOrPastTheEnd)
{
    qsizetype pos = 1;
    CommonGeneral::SkipBlanks(QStringLiteral("  a"), pos);
    EXPECT_EQ(pos, 3);
    pos = 2;
    CommonGeneral::SkipBlanks(QStringLiteral("a  "), pos);
    EXPECT_EQ(pos, 4);
}

TEST(CommonGeneral, HexAndCharacterCodeHelpers)
{
    const std::pair<qint32, QString> hex[] = {{10, "0a"}, {255, "ff"}, {256, "00"}, {0, "00"}, {7, "07"}, {-1, "ff"}};
    for (const auto& [v, s] : hex)
        EXPECT_EQ(CommonGeneral::Hex2Lower(v), s) << v;
    const std::pair<QString, qint32> parse[] = {{"ff", 255}, {"FF", 255}, {"0a", 10}, {"zz", 0},
                                                {"", 0},     {"0x1", 0},  {" 1", 0},  {"1g", 0}};
    for (const auto& [s, v] : parse)
        EXPECT_EQ(CommonGeneral::ParseHex(s), v) << s.toStdString();
    EXPECT_EQ(CommonGeneral::UnsignedCharCode(-1), 65535);
    EXPECT_EQ(CommonGeneral::UnsignedCharCode(-32768), 32768);
    EXPECT_EQ(CommonGeneral::UnsignedCharCode(65), 65);
}

TEST(CommonGeneral, CodePointToUtf16)
{
    EXPECT_EQ(CommonGeneral::CodePointToUtf16(128512), QString::fromUtf16(u"\xD83D\xDE00"));
    EXPECT_EQ(CommonGeneral::CodePointToUtf16(0x10FFFF), QString::fromUtf16(u"\xDBFF\xDFFF"));
    EXPECT_EQ(CommonGeneral::CodePointToUtf16(0x110000), QStringLiteral("?"));
    EXPECT_EQ(CommonGeneral::CodePointToUtf16(65), QStringLiteral("A"));
    EXPECT_EQ(CommonGeneral::CodePointToUtf16(0xFFFF).at(0).unicode(), 0xFFFF);
}

TEST(CommonGeneral, BooleanConversionsAndCollectionLookup)
{
    EXPECT_EQ(CommonGeneral::BoolToInt01(true), 1);
    EXPECT_EQ(CommonGeneral::BoolToLong01(false), 0);
    EXPECT_TRUE(CommonGeneral::LongToBool(-5));
    OrderedDict<int> d(false);
    d.Add(QStringLiteral("Key"), 1);
    EXPECT_TRUE(CommonGeneral::CollectionHasKey(&d, QStringLiteral("KEY")));
    EXPECT_FALSE(CommonGeneral::CollectionHasKey(&d, QStringLiteral("other")));
    EXPECT_FALSE(CommonGeneral::CollectionHasKey<OrderedDict<int>>(nullptr, QStringLiteral("Key")));
}

struct VersionCase
{
    SystemInfo::OsVersion in;
    bool isNt;
    qint32 code;
    QString name;
};

TEST(CommonGeneral, WindowsVersionTable)
{
    const VersionCase cases[] = {
        {{true, 2, 3, 51, {}}, true, 3, "Microsoft Windows NT 3"},
        {{true, 2, 4, 0, {}}, true, 4, "Microsoft Windows NT 4"},
        {{true, 2, 5, 1, {}}, true, 5, "Microsoft Windows 2000/XP"},
        {{true, 2, 6, 0, {}}, true, 6, "Unknown version of Microsoft Windows"},
        {{true, 1, 4, 0, {}}, false, 4, "Microsoft Windows 95"},
        {{true, 1, 4, 10, {}}, false, 5, "Microsoft Windows 98"},
        {{true, 1, 4, 90, {}}, false, 5, "Microsoft Windows 98"},
        {{true, 1, 6, 0, {}}, false, 6, "Microsoft Windows Me"},
        {{true, 0, 3, 1, {}}, false, 1, "Microsoft Win32s"},
        {{true, 7, 1, 0, {}}, false, 0, "unchanged"},
        {{false, 2, 10, 0, {}}, false, 0, "unchanged"},
    };
    for (const VersionCase& c : cases) {
        bool isNt = true;
        qint32 code = -1;
        QString name = QStringLiteral("unchanged");
        CommonGeneral::WindowsVersionFrom(c.in, isNt, code, name);
        EXPECT_EQ(isNt, c.isNt) << c.name.toStdString();
        EXPECT_EQ(code, c.code) << c.name.toStdString();
        EXPECT_EQ(name, c.name);
    }
}

TEST(CommonGeneral, LinuxPassesTheOperatingSystemCheckUnderItsOwnName)
{
    bool isNt = false;
    qint32 code = 0;
    QString name;
    CommonGeneral::GetWindowsVersion(isNt, code, name);
    EXPECT_TRUE(isNt);
    EXPECT_GT(code, 3);
    EXPECT_NE(code, 4);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(name.contains(QStringLiteral("Windows")));
}

TEST(CommonGeneral, BrowserVersionParsing)
{
    const struct
    {
        QString value;
        qint32 major, minor;
    } cases[] = {
        {"6.0.2900.2180", 6, 0},
        {"5.50.4807.2300", 5, 50},
        {"6", -1, -1},
        {"600", 600, -1},
        {"x.5", -1, -1},
        {"7.y", 7, -1},
        {"", -1, -1},
        {"6.4.2", 6, 4},
    };
    for (const auto& c : cases) {
        qint32 major = -1;
        qint32 minor = -1;
        CommonGeneral::ParseIeVersion(c.value, major, minor);
        EXPECT_EQ(major, c.major) << c.value.toStdString();
        EXPECT_EQ(minor, c.minor) << c.value.toStdString();
    }
}

TEST(CommonGeneral, BrowserVersionIsTheWebEnginesAndPassesTheStartupCheck)
{
    qint32 major = 0;
    qint32 minor = 0;
    CommonGeneral::GetIeVersion(major, minor);
    EXPECT_TRUE(major > 5 || (major == 5 && minor > 49)) << major << "." << minor;

    Registry::SetValueForTesting(Registry::BrowserVersionKey, std::nullopt);
    major = 0;
    minor = 0;
    CommonGeneral::GetIeVersion(major, minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    Registry::ResetForTesting();
}

TEST(CommonGeneral, ResourceTextsAndTagsComeThroughTheServiceObject)
{
    bool found = false;
    EXPECT_EQ(CommonGeneral::LoadResText(UiTextId::Error, &found), QStringLiteral("Error"));
    EXPECT_TRUE(found);
    EXPECT_EQ(CommonGeneral::LoadResText(UiTextId::MenuFile, &found), QString());
    EXPECT_FALSE(found);
    QString text;
    EXPECT_TRUE(CommonGeneral::LoadResTextByKey(QStringLiteral("1842"), text));
    EXPECT_EQ(text, QStringLiteral("Public ID is empty."));
    EXPECT_FALSE(CommonGeneral::LoadResTextByKey(QStringLiteral("x"), text));
    EXPECT_EQ(CommonGeneral::LoadResTextReplace(UiTextId::Error, {{QStringLiteral("rr"), QStringLiteral("R")}}),
              QStringLiteral("ERor"));
    const ControlTag tag = CommonGeneral::ParseTag(QStringLiteral("o=replaceEntity;c=3310;;t"));
    EXPECT_EQ(tag.Value(QStringLiteral("o")), QStringLiteral("replaceEntity"));
    EXPECT_TRUE(tag.Has(QStringLiteral("t")));
    EXPECT_EQ(tag.Value(QStringLiteral("t")), QString());
}

TEST(CommonGeneral, ApplicationFontFollowsTheSharedOptionsAndTheSystemFlag)
{
    GlobalModule::gOptions.reset();
    GlobalModule::Options().Set(QStringLiteral("ApplicationFontSize"), 11);
    ApplicationFont::SetLocaleSource([] { return ApplicationFont::LocaleFacts{17 + 1024, 128}; });

    GlobalModule::gIsNt5OrLater = true;
    QFont font(QStringLiteral("Start Family"));
    CommonGeneral::ApplyApplicationFont(font);
    EXPECT_EQ(font.family(), QStringLiteral("Start Family"));
    EXPECT_EQ(font.pointSize(), 11);

    // Older systems without a name take the locale's default font.
    GlobalModule::gIsNt5OrLater = false;
    QFont old(QStringLiteral("Start Family"));
    int charset = -1;
    CommonGeneral::ApplyApplicationFont(old, &charset);
    EXPECT_EQ(old.family(), QString::fromUtf8("ＭＳ Ｐゴシック"));
    EXPECT_EQ(charset, -1);

    // The character set of the locale, and the font only when it exists.
    QFont given(QStringLiteral("Start Family"));
    CommonGeneral::SetLocaleCharset(given, QStringLiteral("No Such Font Family 42"), 9, &charset);
    EXPECT_EQ(charset, 128);
    EXPECT_EQ(given.family(), QStringLiteral("Start Family"));
    EXPECT_EQ(CommonGeneral::PrimaryLangId(17 + 1024), 17);
    EXPECT_EQ(CommonGeneral::SubLangId(17 + 1024), 1);
    EXPECT_EQ(CommonGeneral::LocaleCharset(), 128);

    ApplicationFont::SetLocaleSource(nullptr);
    GlobalModule::gIsNt5OrLater = false;
    GlobalModule::gOptions.reset();
}

} // namespace
