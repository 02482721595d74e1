/*
 * Checks the lookup of interface texts by number, by id and by textual key in the language
 * currently set, with English standing in for entries a language lacks. It also covers replacement
 * of words in a loaded text and the choice of a language from a locale name. The language is
 * static state, so the tests that change it hold a guard that resets it on the way out.
 */
#include "core/ResourceStrings.h"

#include <gtest/gtest.h>

namespace {

// Works through its destructor so that the reset also happens when an ASSERT returns from the
// middle of a test.
struct LanguageGuard
{
    ~LanguageGuard() { ResourceStrings::SetLanguage(QString()); }
};

struct TextCase
{
    const char* language;
    int number;
    const char16_t* expected;
};

TEST(ResourceStrings, AnswersOwnTextElseEnglish)
{
    // Several numbers recur under different languages to tell the two sources apart: 442 has its
    // own German text, while under "zh" the same number gives the English one.
    const TextCase cases[] = {
        TextCase{"en", 11, u"Quorix XML Editor"},
        TextCase{"en", 20, u"en"},
        TextCase{"en", 21, u"0"},
        TextCase{"en", 400, u"Error"},
        TextCase{"en", 432,
                 u"Microsoft Internet Explorer 5.5 or higher version is required to run this software. "
                 u"\"Visual Basic Script Support\", which is a part of Internet Explorer, must be installed also."},
        TextCase{"en", 704,
                 u"The document could not be saved to a file for some reason.  If the file is used by another "
                 u"software, the document cannot be saved to a file."},
        TextCase{"en", 11111, u"Export all items in the \"Search Result\" list to file"},
        TextCase{"en", 11432, u"Optional Namespace: "},
        TextCase{"en", 13110, u"Break and Continue Next"},
        TextCase{"ja", 20, u"ja"},
        TextCase{"ja", 21, u"1"},
        TextCase{"ja", 442, u"ハードディスクの空き容量が足りません。"},
        TextCase{"ja", 9001, u"Quorix に関する情報"},
        // Numbers the Japanese table lacks come from the English one.
        TextCase{"ja", 400, u"Error"},
        TextCase{"de", 20, u"de"},
        TextCase{"de", 9001, u"About Quorix"},
        TextCase{"de", 442, u"Die Scheibe ist voll."},
        TextCase{"de", 440, u"No more than one window of this application can be opened at the same time."},
        TextCase{"es", 450, u"El error ocurrio."},
        TextCase{"es", 9001, u"Sobre Quorix"},
        TextCase{"ko", 20, u"ko"},
        TextCase{"ko", 420, u"This software does not run on this version of your computer's OS."},
        TextCase{"zh", 21, u"0"},
        TextCase{"zh", 442, u"Out of space on hard disk drive."},
    };
    LanguageGuard guard;
    for (const TextCase& c : cases) {
        ResourceStrings::SetLanguage(QString::fromLatin1(c.language));
        // Not every number has an id, so the result is optional and must be checked before it is
        // dereferenced below.
        const std::optional<UiTextId> id = UiTextIdFromNumber(c.number);
        ASSERT_TRUE(id) << c.number;
        bool found = false;
        EXPECT_EQ(ResourceStrings::LoadResText(*id, &found), QString::fromUtf16(c.expected))
            << c.language << " " << c.number;
        // A text taken from the English fallback counts as found too.
        EXPECT_TRUE(found) << c.language << " " << c.number;
    }
}

TEST(ResourceStrings, JapaneseRequirementTextEndsEachLineWithCrLf)
{
    LanguageGuard guard;
    ResourceStrings::SetLanguage(QStringLiteral("ja"));
    const QString t = ResourceStrings::LoadResText(UiTextId::MicrosoftInternetExplorerOrHigherVersion_432);
    // The count covers the whole text and the next check its end, so the last line is terminated
    // as well, not just separated from the one before.
    EXPECT_EQ(t.count(QStringLiteral("\r\n")), 3);
    EXPECT_TRUE(t.endsWith(QStringLiteral("ご確認ください。\r\n")));
}

TEST(ResourceStrings, UnknownNumbersAndKeys)
{
    // The frame's captions have ids but their English texts are the frame's.
    bool found = true;
    // An id without a text gives an empty string. The flag starts as true, so the check below
    // proves that the call clears it.
    EXPECT_EQ(ResourceStrings::LoadResText(UiTextId::MenuFile, &found), QString());
    EXPECT_FALSE(found);

    // The marker text shows whether the call wrote to its output: a hit replaces it, a miss must
    // leave it alone.
    QString text = QStringLiteral("unchanged");
    EXPECT_TRUE(ResourceStrings::LoadResTextByKey(QStringLiteral("1842"), text));
    EXPECT_EQ(text, QStringLiteral("Public ID is empty."));
    EXPECT_TRUE(ResourceStrings::LoadResTextByKey(QStringLiteral(" 400 "), text));
    EXPECT_EQ(text, QStringLiteral("Error"));
    // Blanks around a number are accepted, as " 400 " shows, but trailing letters as in "12x" are
    // not. Numbers without a text, such as 401, fail in the same way as keys that are no number.
    for (const char* key : {"", "abc", "12x", "99999", "401", "0", "-1", "-400", "1100"}) {
        text = QStringLiteral("unchanged");
        EXPECT_FALSE(ResourceStrings::LoadResTextByKey(QString::fromLatin1(key), text)) << key;
        EXPECT_EQ(text, QStringLiteral("unchanged")) << key;
    }
}

// Each pair replaces all occurrences before the next is applied. "Error" first becomes "ERRoR",
// and only then does "RR" exist to be turned into "-", giving "E-oR".
TEST(ResourceStrings, ReplaceAppliesEveryPairInOrder)
{
    EXPECT_EQ(
        ResourceStrings::LoadResTextReplace(UiTextId::NodeSFound, {{QStringLiteral("node"), QStringLiteral("item")},
                                                                   {QStringLiteral("found"), QStringLiteral("seen")}}),
        QStringLiteral(" item(s) seen."));
    // A later pair sees the result of an earlier one.
    EXPECT_EQ(ResourceStrings::LoadResTextReplace(UiTextId::Error, {{QStringLiteral("r"), QStringLiteral("R")},
                                                                    {QStringLiteral("RR"), QStringLiteral("-")}}),
              QStringLiteral("E-oR"));
    // With no pairs the text comes back as loaded, and an id without a text stays empty whatever
    // the pairs are.
    EXPECT_EQ(ResourceStrings::LoadResTextReplace(UiTextId::NodeSFound, {}), QStringLiteral(" node(s) found."));
    EXPECT_EQ(ResourceStrings::LoadResTextReplace(UiTextId::MenuFile, {{QStringLiteral("a"), QStringLiteral("b")}}),
              QString());
}

TEST(ResourceStrings, LanguageFromLocale)
{
    // Only the language part of the locale matters in these rows, so de_AT uses "de" and both
    // Chinese regions share "zh". Languages without a table, and the "C" locale, end up at "en".
    const struct
    {
        const char* locale;
        const char* table;
    } cases[] = {{"ja_JP", "ja"}, {"de_AT", "de"}, {"es_MX", "es"}, {"ko_KR", "ko"}, {"zh_TW", "zh"},
                 {"zh_CN", "zh"}, {"fr_FR", "en"}, {"en_US", "en"}, {"C", "en"}};
    for (const auto& c : cases)
        EXPECT_EQ(ResourceStrings::LanguageForLocale(QString::fromLatin1(c.locale)), QString::fromLatin1(c.table))
            << c.locale;

    LanguageGuard guard;
    // An unsupported name is replaced by "en" when it is set, so Language() reports the table in
    // use and not the name that was asked for.
    ResourceStrings::SetLanguage(QStringLiteral("fr"));
    EXPECT_EQ(ResourceStrings::Language(), QStringLiteral("en"));
}

} // namespace
