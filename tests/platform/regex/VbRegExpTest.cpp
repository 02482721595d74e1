/*
 * Drives the regular expression class through tables of pattern, flags, subject and expected text,
 * then through direct calls. Most rows go through Replace, because one expected string shows at
 * once where each match began, where it ended and what its groups held. Later tests cover Execute,
 * Test, changed properties and refused patterns. The last ones read the Steps counter to hold the
 * amount of work down and set a limit on the size of an answer. In all of them an error is asked
 * for after a call, since it tells how that call went.
 */
#include "platform/regex/VbPatternTranslator.h"
#include "platform/regex/VbRegExp.h"

#include <gtest/gtest.h>

namespace {

// One bit for each option, so a row can combine them: G | M is 5, and make takes it apart again.
enum Flags { None = 0, G = 1, I = 2, M = 4 };

// Rows fill these fields by position, so a field moved or inserted here shifts the meaning of
// every row below.
struct ReplaceCase
{
    const char* name;
    QString pattern;
    int flags;
    QString subject;
    QString replacement;
    QString expected; // the result that a VBScript/JScript RegExp gives
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; otherwise a failing row is printed as raw bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each masked bit counts as true when it is not zero, so M & M, which is 4, switches multiline on.
// The order of the arguments is global, ignore case, multiline.
VbRegExp make(const QString& pattern, int flags)
{
    return VbRegExp(pattern, flags & G, flags & I, flags & M);
}

class VbReplaceTable : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(VbReplaceTable, GivesTheScriptEngineResult)
{
    const ReplaceCase& c = GetParam();
    VbRegExp re = make(c.pattern, c.flags);
    EXPECT_EQ(re.Replace(c.subject, c.replacement), c.expected)
        << "translated: " << re.TranslatedPattern().toStdString();
    // A failed pattern hands the subject back unchanged, so a row that expects no change, such as
    // NoDoubleHyphenRefuses, would pass on a broken pattern without this check.
    EXPECT_FALSE(re.HasError()) << re.ErrorDescription().toStdString();
}

const QString CR = QStringLiteral("\r");
const QString LF = QStringLiteral("\n");

// In CommentLineEndMultiline the dollar must match before \r\n, before \n and at the end, while
// "c// " stays because a blank stands between the slashes and the line end. In
// WholeWordAroundEscapedText "a.bc" stays because there is no word boundary between b and c, and
// "xa.b" because there is none between x and a.
INSTANTIATE_TEST_SUITE_P(
    ProgramPatterns, VbReplaceTable,
    ::testing::Values(
        ReplaceCase{"TrimStart", "^\\s+", None, " \t\r\n\va ", "", "a "},
        ReplaceCase{"TrimEnd", "\\s+$", None, " a \t\n", "", " a"},
        ReplaceCase{"IdeographicSpaceAdded", "(\\s|\\u3000)+", G, QString::fromUtf16(u"a\u3000 b\u00A0c"), "_",
                    QString::fromUtf16(u"a_b\u00A0c")},
        ReplaceCase{"CommentLineEndMultiline", "(\\S)//$", G | M, "a//\r\nb//\nc// \nd//", "$1", "a\r\nb\nc// \nd"},
        ReplaceCase{"NoDoubleHyphen", "^([^-]|-[^-])*$", None, "a-b-c", "ok", "ok"},
        ReplaceCase{"NoDoubleHyphenRefuses", "^([^-]|-[^-])*$", None, "a--b", "ok", "a--b"},
        ReplaceCase{"WholeWordAroundEscapedText", "\\ba\\.b\\b", G | I, "A.B a.bc xa.b a.b", "#", "# a.bc xa.b #"},
        ReplaceCase{"FileNameCharacters", "[\"*/:<>?\\\\|]", G, "a\"b*c/d:e<f>g?h\\i|j", "_", "a_b_c_d_e_f_g_h_i_j"}));

// Rows where script syntax is easy to get wrong. With one group, \101 cannot be a back reference
// and is read as octal 101, the letter A, so "(a)\101" takes "aA". "[[:alpha:]]+" is a class of
// the characters [ : a l p h followed by one or more ], so in "a:]]b:" it takes ":]]". The length
// 3 in OctalWithoutGroups carries the text past its null character. The literals in
// LoneSurrogateInSubject are split because a b right after \xD800 would be read as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Syntax, VbReplaceTable,
    ::testing::Values(
        ReplaceCase{"UnicodeEscape", "\\u0041\\u00e9", G, QString::fromUtf16(u"xA\u00e9y"), "-", "x-y"},
        ReplaceCase{"UnicodeEscapeNeedsFourDigits", "\\u41", G, "u41", "-", "-"},
        ReplaceCase{"UnicodeEscapedSurrogatePair", "\\uD83D\\uDE00", G, QString::fromUtf16(u"a\U0001F600b"), "-",
                    "a-b"},
        ReplaceCase{"HexEscape", "\\x41\\x4", G, "Ax4", "-", "-"},
        ReplaceCase{"VerticalTabOnly", "\\v", G, "\n\x0b", "-", "\n-"},
        ReplaceCase{"BlankClassHasNoNbsp", "\\s", G, QString::fromUtf16(u"\u00A0\u3000\u2028 "), "-",
                    QString::fromUtf16(u"\u00A0\u3000\u2028-")},
        ReplaceCase{"BlankClassInsideBrackets", "[\\sx]", G, QString::fromUtf16(u"x\u00A0\t"), "-",
                    QString::fromUtf16(u"-\u00A0-")},
        ReplaceCase{"NonBlankInsideBrackets", "[\\S]", G, QString::fromUtf16(u"a \u00A0"), "-", "- -"},
        ReplaceCase{"UnknownEscapesAreLetters", "\\q\\e\\a\\z\\A\\Z\\G\\K\\R\\h\\p\\Q", G, "qeazAZGKRhpQ", "-", "-"},
        ReplaceCase{"DollarIsEndOfInputOnly", "a$", G, "a\n", "-", "a\n"},
        ReplaceCase{"DollarAtEnd", "a$", G, "aa", "-", "a-"},
        ReplaceCase{"MultilineDollarBeforeCr", "-$", G | M, "a-\r\nb-", "+", "a+\r\nb+"},
        ReplaceCase{"MultilineCaretAfterCrAndSeparators", "^x", G | M, QString::fromUtf16(u"x\rx\u2028x\u2029x\nx yx"),
                    "-", QString::fromUtf16(u"-\r-\u2028-\u2029-\n- yx")},
        ReplaceCase{"CaretWithoutMultiline", "^x", G, "x\nx", "-", "-\nx"},
        ReplaceCase{"DotExcludesLineEnds", ".", G, QString::fromUtf16(u"a\rb\n\u2028\u2029\t"), "-",
                    QString::fromUtf16(u"-\r-\n\u2028\u2029-")},
        ReplaceCase{"NegatedEmptyClassIsAnyCharacter", "a[^]b", G, "a\nb a\rb", "-", "- -"},
        ReplaceCase{"EmptyClassNeverMatches", "a[]|b", G, "ab", "-", "a-"},
        ReplaceCase{"PosixNameIsAPlainClass", "[[:alpha:]]+", G, "a:]]b:", "-", "a-b:"},
        ReplaceCase{"BackreferenceToUnsetGroupIsEmpty", "(a)?b\\1c", G, "bc abac", "-", "- -"},
        ReplaceCase{"BackreferenceToSetGroup", "(a|b)\\1", G, "aabbab", "-", "--ab"},
        ReplaceCase{"BackslashNumberAboveGroupsIsOctal", "(a)\\101", G, "aA aa", "-", "- aa"},
        ReplaceCase{"OctalWithoutGroups", "\\101\\0", G, QString::fromUtf16(u"A\u0000B", 3), "-", "-B"},
        ReplaceCase{"BackspaceInsideClass", "[\\b]", G, "\bb", "-", "-b"},
        ReplaceCase{"ControlEscape", "\\cJ", G, "a\nb", "-", "a-b"},
        ReplaceCase{"BraceNotAQuantifierIsLiteral", "a{x}|{", G, "a{x}{", "-", "--"},
        ReplaceCase{"Quantifier", "a{2,3}", G, "aaaaaaa", "-", "--a"},
        ReplaceCase{"LazyQuantifier", "<.+?>", G, "<a><b>", "-", "--"},
        ReplaceCase{"IgnoreCase", "abc", G | I, "ABC aBc", "-", "- -"},
        ReplaceCase{"CaseSensitiveByDefault", "abc", G, "ABC abc", "-", "ABC -"},
        ReplaceCase{"WordCharactersAreAscii", "\\w+", G, QString::fromUtf16(u"\u00e9t\u00e9"), "-",
                    QString::fromUtf16(u"\u00e9-\u00e9")},
        ReplaceCase{"LookaheadKept", "a(?=b)", G, "ab ac", "-", "-b ac"},
        ReplaceCase{"LoneSurrogateInSubject", "b", G,
                    QString::fromUtf16(u"\xD800"
                                       "b\xDC00"
                                       "b"),
                    "-", QString::fromUtf16(u"\xD800-\xDC00-")}));

// A two-digit number is taken as a group only if that group exists. With one group "$10" is group
// 1 and a literal 0, so "abc" gives "ab0c"; with eleven groups "$11$10$01" gives k, j and a. A
// number with no group behind it stays as written.
INSTANTIATE_TEST_SUITE_P(
    ReplacementTokens, VbReplaceTable,
    ::testing::Values(ReplaceCase{"Groups", "(a)(b)", None, "xaby", "$2$1", "xbay"},
                      ReplaceCase{"WholeMatch", "b", None, "abc", "[$&]", "a[b]c"},
                      ReplaceCase{"BeforeAndAfter", "b", None, "abc", "$`|$'", "aa|cc"},
                      ReplaceCase{"Dollar", "b", None, "abc", "$$", "a$c"},
                      ReplaceCase{"UnsetGroupIsEmpty", "(x)?b", None, "abc", "[$1]", "a[]c"},
                      ReplaceCase{"GroupNumberAboveCountIsLiteral", "(b)", None, "abc", "$2$0", "a$2$0c"},
                      ReplaceCase{"TwoDigitGroupFallsBackToOne", "(b)", None, "abc", "$10", "ab0c"},
                      ReplaceCase{"TwoDigitGroup", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", None, "abcdefghijk",
                                  "$11$10$01", "kja"},
                      ReplaceCase{"LoneDollarAtEnd", "b", None, "abc", "x$", "ax$c"},
                      ReplaceCase{"UnknownToken", "b", None, "abc", "$x", "a$xc"},
                      ReplaceCase{"FirstMatchOnlyWithoutGlobal", "a", None, "aaa", "-", "-aa"}));

// After an empty match the loop has to move on by one character or it would never end. "a*" on
// "baa" matches empty at 0, b is copied, "aa" matches at 1, and the empty place at 3 matches once
// more, giving "-b--". The emoji is two UTF-16 units, but the place between them is no position
// for a match.
INSTANTIATE_TEST_SUITE_P(EmptyMatches, VbReplaceTable,
                         ::testing::Values(ReplaceCase{"AlternativeWithEmpty", "x*|b", G, "b", "-", "-b-"},
                                           ReplaceCase{"StarAfterNonEmpty", "a*", G, "baa", "-", "-b--"},
                                           ReplaceCase{"EmptyPatternEverywhere", "", G, "ab", "-", "-a-b-"},
                                           ReplaceCase{"EmptySubject", "x*", G, "", "-", "-"},
                                           ReplaceCase{"EmptyMatchDoesNotSplitPair", "", G,
                                                       QString::fromUtf16(u"\U0001F600"), "-",
                                                       QString::fromUtf16(u"-\U0001F600-")}));

TEST(VbRegExp, ExecuteReportsIndexesValuesAndSubMatches)
{
    // The second argument switches global on, as the two matches below show.
    VbRegExp re(QStringLiteral("(\\d+)(x)?"), true);
    const VbMatchCollection ms = re.Execute(QStringLiteral("a12b3x"));
    ASSERT_EQ(ms.size(), 2);
    // In "a12b3x" the digits 12 start at index 1 with length 2, and "3x" starts at index 4. The
    // second group took no part in the first match, yet it keeps its place in the list, so
    // submatch numbers stay the same for every match.
    EXPECT_EQ(ms[0], (VbMatch{1, 2, QStringLiteral("12"), {QStringLiteral("12"), QString()}}));
    EXPECT_EQ(ms[1], (VbMatch{4, 2, QStringLiteral("3x"), {QStringLiteral("3"), QStringLiteral("x")}}));

    // Switching global off on the same object must take effect on the next call, which then stops
    // after the first match.
    re.SetGlobal(false);
    EXPECT_EQ(re.Execute(QStringLiteral("a12b3x")).size(), 1);
    EXPECT_TRUE(re.Test(QStringLiteral("7")));
    EXPECT_FALSE(re.Test(QStringLiteral("x")));
}

TEST(VbRegExp, ValuesComeFromTheOriginalTextAroundLoneSurrogates)
{
    // A surrogate without its partner is one character to the dot. The value must be the 0xD800
    // that stands in the subject, not some substitute used for searching, and the index of the z
    // must still be 1.
    VbRegExp re(QStringLiteral("."), true);
    const QString subject = QString::fromUtf16(u"\xD800z");
    const VbMatchCollection ms = re.Execute(subject);
    ASSERT_EQ(ms.size(), 2);
    EXPECT_EQ(ms[0].Value, QString(QChar(0xD800)));
    EXPECT_EQ(ms[1].FirstIndex, 1);
}

TEST(VbRegExp, PropertyChangesRetranslate)
{
    // Each setter is followed by a Test whose answer differs from the one before, so a translation
    // kept from the old settings would show. In "a\nb" the b stands after a line break: "^b" needs
    // multiline to reach it, and "^B" needs ignore case as well.
    VbRegExp re(QStringLiteral("^b"));
    EXPECT_FALSE(re.Test(QStringLiteral("a\nb")));
    re.SetMultiline(true);
    EXPECT_TRUE(re.Test(QStringLiteral("a\nb")));
    re.SetPattern(QStringLiteral("^B"));
    EXPECT_FALSE(re.Test(QStringLiteral("a\nb")));
    re.SetIgnoreCase(true);
    EXPECT_TRUE(re.Test(QStringLiteral("a\nb")));
}

struct ErrorCase
{
    const char* name;
    QString pattern;
};
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class VbPatternErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(VbPatternErrors, FailWithoutHitOrChange)
{
    // The subject "aaa(x)" holds text that several of these patterns would hit if they were let
    // through: "(?i)a" and "(?<=a)a" would both find an a. No hit therefore means the pattern was
    // refused, and all three members have to agree on it.
    VbRegExp re(GetParam().pattern, true);
    EXPECT_FALSE(re.Test(QStringLiteral("aaa(x)")));
    EXPECT_TRUE(re.HasError());
    EXPECT_TRUE(re.Execute(QStringLiteral("aaa(x)")).isEmpty());
    EXPECT_EQ(re.Replace(QStringLiteral("aaa(x)"), QStringLiteral("-")), QStringLiteral("aaa(x)"));
    EXPECT_FALSE(re.ErrorDescription().isEmpty());
}

// The first five rows are Perl-style extensions that a script pattern does not have, so they must
// be refused although a Perl-like engine would accept them. The others are malformed in either
// syntax.
INSTANTIATE_TEST_SUITE_P(Table, VbPatternErrors,
                         ::testing::Values(ErrorCase{"Possessive", "a*+"}, ErrorCase{"PossessiveBraces", "a{1,2}+"},
                                           ErrorCase{"NamedGroup", "(?<n>a)"}, ErrorCase{"Lookbehind", "(?<=a)a"},
                                           ErrorCase{"InlineOption", "(?i)a"}, ErrorCase{"UnclosedClass", "[abc"},
                                           ErrorCase{"UnclosedGroup", "(a"}, ErrorCase{"TrailingBackslash", "a\\"},
                                           ErrorCase{"NothingToRepeat", "*a"}));

TEST(VbRegExp, ErrorClearsOnTheNextGoodPattern)
{
    // The failing Test comes first, so that there is an error to clear when the pattern is
    // replaced.
    VbRegExp re(QStringLiteral("(a"));
    EXPECT_FALSE(re.Test(QStringLiteral("a")));
    re.SetPattern(QStringLiteral("a"));
    EXPECT_TRUE(re.Test(QStringLiteral("a")));
    EXPECT_FALSE(re.HasError());
}

// Exponential backtracking must end in an error, not a frozen program. The
// global loop must stop at the first failure instead of retrying per position.
TEST(VbRegExp, CatastrophicPatternFailsWithAnError)
{
    // Forty letters have 39 gaps, and (a+)+ may cut or not cut at each, which makes 2 to the power
    // of 39 ways to split them. The "!" makes every one of them fail at the dollar.
    const QString subject = QString(40, QLatin1Char('a')) + QLatin1Char('!');
    VbRegExp re(QStringLiteral("^(a+)+$"), true);
    EXPECT_FALSE(re.Test(subject));
    EXPECT_TRUE(re.HasError());
    // Without a caret the search may begin at any position. The answer is the whole subject again,
    // with nothing replaced in part.
    VbRegExp loop(QStringLiteral("(a|aa)+$"), true);
    EXPECT_EQ(loop.Replace(subject, QStringLiteral("-")), subject);
    EXPECT_TRUE(loop.HasError());
    EXPECT_TRUE(loop.Execute(subject).isEmpty());
}

// Each member over a text doubled three times: the work per unit of text and answer
// stays where it was on the smallest text (a member that searched or checked the whole
// text once per match would do eight times as much per unit on the largest).
struct GrowthCase
{
    const char* name;
    // Chooses which of the three calls a row measures.
    enum class Member { Test, Execute, Replace } member;
    QString pattern;
    int flags;
    QString chunk; // the text is this, repeated
    QString replacement;
    // Counts only for global Execute rows. "12x 3 " holds two numbers, so its row says 2 and
    // expects 8192 matches from 4096 copies.
    int matchesPerChunk = 1;
};

void PrintTo(const GrowthCase& c, std::ostream* os)
{
    *os << c.name;
}

class VbMemberGrowth : public ::testing::TestWithParam<GrowthCase>
{
};

TEST_P(VbMemberGrowth, WorkGrowsWithTheTextAlone)
{
    const GrowthCase& c = GetParam();
    double firstPerUnit = 0;
    for (int repeats = 4096; repeats <= 4096 * 8; repeats *= 2) {
        SCOPED_TRACE(repeats);
        const QString subject = c.chunk.repeated(repeats);
        // A new object for each size, so nothing carries over from the smaller text.
        VbRegExp re = make(c.pattern, c.flags);
        qsizetype answered = 0;
        switch (c.member) {
        case GrowthCase::Member::Test:
            EXPECT_TRUE(re.Test(subject));
            break;
        case GrowthCase::Member::Execute: {
            const VbMatchCollection ms = re.Execute(subject);
            // The & binds more tightly than the ?:, so this reads as "if global". Without global
            // there is one match however long the text is.
            EXPECT_EQ(ms.size(), c.flags & G ? repeats * c.matchesPerChunk : 1);
            break;
        }
        case GrowthCase::Member::Replace:
            answered = re.Replace(subject, c.replacement).size();
            break;
        }
        EXPECT_FALSE(re.HasError()) << re.ErrorDescription().toStdString();
        // The length of Replace's answer is added to the divisor, because building it is work too:
        // "word, " becomes "<word>, ", so each chunk counts 6 + 8 = 14 units. Test and Execute
        // leave it at 0.
        const double perUnit = double(re.Steps()) / double(subject.size() + answered);
        // The smallest text sets the mark for the larger ones.
        if (firstPerUnit == 0)
            firstPerUnit = perUnit;
        // Work that went over the whole text for each match would double the steps per unit at
        // every doubling, far above the quarter allowed here.
        EXPECT_LE(perUnit, firstPerUnit * 1.25);
        // A fixed ceiling as well, since the ratio alone would accept a member that is slow on
        // every size.
        EXPECT_LE(perUnit, 4.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, VbMemberGrowth,
    ::testing::Values(
        GrowthCase{"ReplaceEveryWord", GrowthCase::Member::Replace, "\\w+", G, "word, ", "<$&>"},
        GrowthCase{"ReplaceEveryCharacter", GrowthCase::Member::Replace, ".", G, "ab", "-"},
        GrowthCase{"ReplaceEmptyMatches", GrowthCase::Member::Replace, "x*", G, "ab", "-"},
        GrowthCase{"ReplaceGroupsIgnoringCase", GrowthCase::Member::Replace, "(A)(b)?", G | I, "ab a ", "$2$1"},
        GrowthCase{"ReplaceLinesMultiline", GrowthCase::Member::Replace, "^\\s*(\\S)", G | M, "  x\n", "$1"},
        GrowthCase{"ReplaceAroundLoneSurrogates", GrowthCase::Member::Replace, "a", G, QString::fromUtf16(u"a\xD800 "),
                   "b"},
        GrowthCase{"ReplaceTheLastOnly", GrowthCase::Member::Replace, "z$", None, "aaaz", "y"},
        GrowthCase{"ExecuteEveryNumber", GrowthCase::Member::Execute, "(\\d+)(x)?", G, "12x 3 ", "", 2},
        GrowthCase{"ExecuteFirstOnly", GrowthCase::Member::Execute, "\\d", None, "ab1", ""},
        GrowthCase{"TestFindsTheEnd", GrowthCase::Member::Test, "b$", None, "ab", ""}));

// The answer of Replace is counted as it grows: the moment it would pass the limit the
// work stops, nothing more is built, and the text comes back unchanged with the error.
struct LimitCase
{
    const char* name;
    QString subject;
    QString pattern;
    QString replacement;
    // Counted in UTF-16 units, as QString counts its size. An answer of exactly this size is still
    // allowed.
    qsizetype limit;
    bool tooLong;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class VbResultLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(VbResultLimit, StopsTheMomentTheAnswerPassesIt)
{
    const LimitCase& c = GetParam();
    VbRegExp re(c.pattern, true);
    // Has to be set before Replace, which counts against it while building.
    re.SetResultLimit(c.limit);
    const QString out = re.Replace(c.subject, c.replacement);
    EXPECT_EQ(re.ResultTooLong(), c.tooLong);
    EXPECT_EQ(re.HasError(), c.tooLong);
    if (c.tooLong) {
        EXPECT_EQ(out, c.subject);
        EXPECT_FALSE(re.ErrorDescription().isEmpty());
    } else {
        EXPECT_LE(out.size(), c.limit);
    }
    // Checking the text, searching it once and building at most the limit.
    EXPECT_LE(re.Steps(), 2 * c.subject.size() + c.limit);
    // The next call starts afresh.
    re.SetResultLimit(-1);
    // Under -1 the limit of the row no longer applies: in the LongReplacement row this answer is
    // an a and 100 x, 101 units, where 50 were allowed before.
    re.Replace(QStringLiteral("ab"), c.replacement);
    EXPECT_FALSE(re.ResultTooLong());
    EXPECT_FALSE(re.HasError());
}

const QString a45000 = QString(45000, QLatin1Char('a'));

// In "aaa" the text before each match is "", "a" and "aa", 3 units together, so a limit of 3
// passes and 2 fails. Around an empty match $` and $' together are the whole text, at each of
// 45,001 positions. CopiedTextAlone has no match at all: the 100 copied units alone pass its limit
// of 99.
INSTANTIATE_TEST_SUITE_P(Table, VbResultLimit,
                         ::testing::Values(
                             // 45,000 copies of the text before each match would come to about a thousand million.
                             LimitCase{"TextBeforeEachMatch", a45000, "a", "$`", 1000000, true},
                             LimitCase{"TextAfterEachMatch", a45000, "a", "$'", 1000000, true},
                             LimitCase{"BothAroundEmptyMatches", a45000, "", "$`$'", 1000000, true},
                             LimitCase{"LongReplacement", "abc", "b", QString(100, QLatin1Char('x')), 50, true},
                             LimitCase{"CopiedTextAlone", QString(100, QLatin1Char('x')), "y", "-", 99, true},
                             LimitCase{"ExactlyTheLimit", "aaa", "a", "$`", 3, false},
                             LimitCase{"OneOverTheLimit", "aaa", "a", "$`", 2, true}));

TEST(VbPatternTranslator, PrefixesTheMatchLimitAndCountsGroups)
{
    QString out;
    ASSERT_TRUE(VbPatternTranslator::Translate(QStringLiteral("a"), false, &out));
    // PCRE reads such a setting only at the very start of a pattern, so nothing may be put before
    // it.
    EXPECT_TRUE(out.startsWith(QStringLiteral("(*LIMIT_MATCH=10000000)")));
    // Three groups count: (a), (c) and (d). The (?:b) captures nothing, the parenthesis in [(] is
    // a class member, and \( is a literal.
    EXPECT_EQ(VbPatternTranslator::CountGroups(QStringLiteral("(a)(?:b)[(]\\((c)[]](d)")), 3);
}

} // namespace
