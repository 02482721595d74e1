/*
 * Pins down the text conversions that Manager offers as static functions: narrow and wide
 * characters, percent encoding, URI character classes, file URLs and the text copied for a path or
 * reference. No manager object or settings are needed; most tests walk a table of inputs and
 * expected outputs and name the failing row through SCOPED_TRACE. The system code page is the one
 * piece of outside state, and CodePage switches it for the length of a scope.
 */
#include "core/Manager.h"

#include "platform/fs/SystemCodePage.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QUrl>

namespace {

// Reads the literal as UTF-8 and ends at the first zero byte, so it cannot carry a NUL character.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Halves of a surrogate pair cannot be written as UTF-8 text, so they are built from code units.
// Joined as D83D DE00 they are exactly the character in kEmoji, U+1F600.
const QString kHighAlone = QString(QChar(0xD83D));
const QString kLowAlone = QString(QChar(0xDE00));
const QString kEmoji = QString::fromUcs4(U"\U0001F600");
const QString kFffd = QString(QChar(0xFFFD));

// Runs with the given system code page in effect, and restores the default after.
class CodePage
{
public:
    // Setting the variable is not enough; Reset() must follow for the new page to take effect.
    explicit CodePage(const char* name)
    {
        qputenv("QUORIX_ANSI_CODEPAGE", name);
        SystemCodePage::Reset();
    }
    // Removes the variable instead of putting back an earlier value, so two of these objects must
    // not be nested: the inner one would end the outer one's page as well.
    ~CodePage()
    {
        qunsetenv("QUORIX_ANSI_CODEPAGE");
        SystemCodePage::Reset();
    }
};

struct EncodeCase
{
    QString in;
    // Turned into an encoding by PercentEncodingOf(): 0 is UTF-8, 1 is EUC-JP and 2 is the system
    // code page. The table for the system code page also shows 200 acting like 2.
    int mode;
    // In UTF-8 mode this leaves characters above U+00FF as they are and escapes those from U+0080
    // to U+00FF as a single byte: é becomes %E9 instead of %C3%A9, while α stays. ASCII is treated
    // as usual.
    bool keep;
    QString out;
};

void expectEncodes(const std::vector<EncodeCase>& cases)
{
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.keep ? " keep " : " ") + c.in.toStdString());
        const QString out = Manager::PercentEncode(c.in, PercentEncodingOf(c.mode), c.keep);
        EXPECT_EQ(out, c.out) << out.toStdString();
        // Whatever the input, the result must not hold half a surrogate pair.
        EXPECT_TRUE(QStringView(out).isValidUtf16());
    }
}

TEST(ManagerTextFilters, ConvertNarrowWide)
{
    struct Case
    {
        QString in;
        bool narrow, wide;
        QString out;
    };
    // Narrowing maps U+FF01 to U+FF5E onto ASCII, 0xFEE0 lower: fullwidth A, U+FF21, becomes
    // U+0041. Widening turns halfwidth kana into full ones and joins a following voicing mark, so
    // two characters become one ガ; ASCII letters are not widened.
    const Case cases[] = {
        {q("ＡＢＣ１２３"), true, false, q("ABC123")},
        {q("！～"), true, false, q("!~")},
        // The neighbours of the fullwidth ASCII block stay.
        {QString(QChar(0xFF00)) + QChar(0xFF5F), true, false, QString(QChar(0xFF00)) + QChar(0xFF5F)},
        {q("ＡBｶ"), false, false, q("ＡBｶ")},
        {q("ｶﾞｷﾞ"), false, true, q("ガギ")},
        {q("ﾊﾟ"), false, true, q("パ")},
        {q("ｶ"), false, true, q("カ")},
        {q("ﾡ"), false, true, q("ㄱ")},
        {q("AＡ"), false, true, q("AＡ")},
        // Narrow first, then wide: fullwidth letters come back as ASCII.
        {q("Ａｶﾞ"), true, true, q("Aガ")},
        {kEmoji + q("ｶ"), true, true, kEmoji + q("カ")},
        {q(""), true, true, q("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(Manager::ConvertNarrowWide(c.in, c.narrow, c.wide), c.out);
    }
}

TEST(ManagerTextFilters, PercentEncodeInUtf8)
{
    // あ is U+3042, which UTF-8 writes as E3 81 82, hence three escapes. With the keep flag a lone
    // surrogate still turns into U+FFFD, but that character is then left unescaped.
    expectEncodes({
        {q("a b#c"), 0, false, q("a%20b%23c")},
        {q("é"), 0, false, q("%C3%A9")},
        {q("あ"), 0, false, q("%E3%81%82")},
        {q("/:?&~"), 0, false, q("/:?&~")},
        {q("$+,;=@!'()*-._"), 0, false, q("$+,;=@!'()*-._")},
        {q("\t"), 0, false, q("%09")},
        {q("%\"<>[]{}\\^`|"), 0, false, q("%25%22%3C%3E%5B%5D%7B%7D%5C%5E%60%7C")},
        {q("\x7f"), 0, false, q("%7F")},
        {q("é"), 0, true, q("%E9")},
        {q("α"), 0, true, q("α")},
        {q("a#b"), 0, true, q("a%23b")},
        {q("\xc2\xa0"), 0, true, q("%A0")},
        // A surrogate pair is one character of four UTF-8 bytes.
        {kEmoji, 0, false, q("%F0%9F%98%80")},
        {kEmoji, 0, true, kEmoji},
        // A lone surrogate is no character: it is taken as U+FFFD, never written as is.
        {kHighAlone, 0, false, q("%EF%BF%BD")},
        {q("a") + kLowAlone + q("b"), 0, false, q("a%EF%BF%BDb")},
        {kLowAlone + kHighAlone, 0, false, q("%EF%BF%BD%EF%BF%BD")},
        {q("x") + kHighAlone, 0, true, q("x") + kFffd},
        {q(""), 0, false, q("")},
    });
}

TEST(ManagerTextFilters, PercentEncodeInUtf8AgreesWithQtOnRandomText)
{
    // Qt keeps only the unreserved characters of RFC 3986; the marks and reserved
    // characters of RFC 2396 stay here as well.
    const QByteArray keptToo = "!'()*$&+,/:;=?@";
    // The constant seed gives the same texts in every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int round = 0; round < 200; ++round) {
        QString text;
        // bounded() excludes its limit, so lengths run from 0 to 63 and the empty text is
        // included.
        const int length = int(rng.bounded(64));
        for (int i = 0; i < length; ++i) {
            char32_t cp = 0;
            // Each branch yields code points of one UTF-8 length, from one to four bytes, so all
            // four lengths are equally likely.
            switch (rng.bounded(4)) {
            case 0:
                cp = rng.bounded(128);
                break;
            case 1:
                // U+0080 to U+07FF, two bytes in UTF-8.
                cp = 0x80 + rng.bounded(0x780);
                break;
            case 2:
                // U+0800 to U+D7FF, three bytes. A surrogate here would not be a character and the
                // two encoders need not agree on it.
                cp = 0x800 + rng.bounded(0xD000);
                break; // below the surrogates
            default:
                // U+10000 to U+10FFFF, four bytes and a surrogate pair in the string.
                cp = 0x10000 + rng.bounded(0x100000);
                break;
            }
            text += QString::fromUcs4(&cp, 1);
        }
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Manager::PercentEncode(text, PercentEncoding::Utf8, false),
                  QString::fromLatin1(QUrl::toPercentEncoding(text, keptToo)));
    }
}

TEST(ManagerTextFilters, PercentEncodeInEucJpOnEverySystem)
{
    // The same table has to hold under all three pages, because this mode must not depend on the
    // system's own code page.
    for (const char* cp : {"UTF-8", "windows-1252", "Shift_JIS"}) {
        SCOPED_TRACE(cp);
        CodePage page(cp);
        // あ is 82 A0 in Shift_JIS and A4 A2 in EUC-JP, and it is the latter that gets escaped.
        // Characters without a code there, such as the emoji, are left as they are.
        expectEncodes({
            {q("あ"), 1, false, q("%A4%A2")},
            {q("亜"), 1, false, q("%B0%A1")},
            {q("a b/c"), 1, false, q("a%20b/c")},
            // A halfwidth katakana is one Shift_JIS byte and is escaped as it is.
            {q("ｱ"), 1, false, q("%B1")},
            // Cyrillic is in Shift_JIS (84 47); the euro sign is not and stays.
            {q("Ж€"), 1, false, q("%A7%A8€")},
            {kEmoji, 1, false, kEmoji},
            {kHighAlone, 1, false, kFffd},
            // The keep-non-ASCII flag has no effect here.
            {q("あ"), 1, true, q("%A4%A2")},
        });
    }
}

TEST(ManagerTextFilters, PercentEncodeInTheSystemCodePage)
{
    {
        // Each page has a block of its own, so it is gone before the next one starts.
        CodePage page("windows-1252");
        // This page has é at E9 and the euro sign at 80, so each takes one escape. Ж has no place
        // in it and passes through unescaped; the keep flag makes no difference.
        expectEncodes({
            {q("é"), 2, false, q("%E9")},
            {q("Ж"), 2, false, q("Ж")},
            {q("€"), 2, false, q("%80")},
            {q("a b?"), 2, false, q("a%20b?")},
            {q("é"), 2, true, q("%E9")},
            {kEmoji, 2, false, kEmoji},
            {kHighAlone + q("x"), 2, false, kFffd + q("x")},
            {q("é"), 200, false, q("%E9")},
        });
    }
    {
        CodePage page("Shift_JIS");
        // The system code page's own bytes, without the EUC-JP step.
        expectEncodes({{q("あ"), 2, false, q("%82%A0")}, {q("é"), 2, false, q("é")}});
    }
    {
        CodePage page("UTF-8");
        // A multi-byte code page: every byte is escaped.
        expectEncodes({
            {q("é"), 2, false, q("%C3%A9")},
            {q("あ"), 2, false, q("%E3%81%82")},
            {kEmoji, 2, false, q("%F0%9F%98%80")},
            {kHighAlone, 2, false, q("%EF%BF%BD")},
        });
    }
}

TEST(ManagerTextFilters, PercentHexWritesOneOrTwoBytes)
{
    // Up to 255 one byte is written, from 256 on two, high byte first: 256 gives %01%00 and 0x82A0
    // gives %82%A0. Digits are upper case and padded, so 10 is %0A.
    const std::pair<int, const char*> cases[] = {
        {0, "%00"}, {10, "%0A"}, {255, "%FF"}, {256, "%01%00"}, {0x82A0, "%82%A0"}, {65535, "%FF%FF"},
    };
    for (const auto& [code, out] : cases)
        EXPECT_EQ(Manager::PercentHex(code), q(out)) << code;
}

TEST(ManagerTextFilters, UriCharClassFollowsRfc2396)
{
    // Class 1 is unreserved, 2 is reserved and 3 has to be escaped. The UTF-8 table above shows
    // PercentEncode() keeping characters of the first two classes.
    const char* unreserved = "09AZaz!'()*-._~";
    const char* reserved = "$&+,/:;=?@";
    const char* escaped = " \"#%<>[]{}\\^`|";
    for (const char* c = unreserved; *c; ++c)
        EXPECT_EQ(Manager::UriCharClass(*c), 1) << *c;
    for (const char* c = reserved; *c; ++c)
        EXPECT_EQ(Manager::UriCharClass(*c), 2) << *c;
    for (const char* c = escaped; *c; ++c)
        EXPECT_EQ(Manager::UriCharClass(*c), 3) << *c;
    // Takes the edges around ASCII: 31 is the last control code, 127 is DEL, 128 the first code
    // beyond. Letters outside ASCII count as class 3 too, even fullwidth A, 0xFF21.
    for (int code : {0, 9, 31, 127, 128, 0xE9, 0x3042, 0xFF21, 65535})
        EXPECT_EQ(Manager::UriCharClass(code), 3) << code;
}

TEST(ManagerTextFilters, PathToFileUrlForWindowsUncAndPosixPaths)
{
    struct Case
    {
        const char* path;
        bool encode;
        bool keep;
        const char* url;
    };
    const Case cases[] = {
        {"C:\\My Docs\\a.xml", false, false, "file:///C:/My Docs/a.xml"},
        {"C:\\My Docs\\a.xml", true, false, "file:///C:/My%20Docs/a.xml"},
        {"\\\\server\\share\\a.xml", false, false, "file://server/share/a.xml"},
        {"\\\\server\\share\\a b.xml", true, false, "file://server/share/a%20b.xml"},
        {"/home/u/My Docs/a.xml", false, false, "file:///home/u/My Docs/a.xml"},
        {"/home/u/My Docs/a.xml", true, false, "file:///home/u/My%20Docs/a.xml"},
        {"/home/u/é.xml", true, false, "file:///home/u/%C3%A9.xml"},
        {"/home/u/é.xml", true, true, "file:///home/u/%E9.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QString url;
        EXPECT_TRUE(Manager::PathToFileUrl(q(c.path), url, c.encode, PercentEncoding::Utf8, c.keep));
        EXPECT_EQ(url, q(c.url));
    }
    // Separators are replaced one for one, so a doubled backslash becomes a doubled slash and is
    // not merged.
    EXPECT_EQ(Manager::SlashPath(q("a\\b\\\\c/d")), q("a/b//c/d"));
}

TEST(ManagerTextFilters, FormatPathForCopy)
{
    struct Case
    {
        const char* text;
        // With detect off, isUrl says how to take the text. quote wraps the result, and dq chooses
        // double quotes over single ones.
        bool detect, isUrl, encode, dbl, quote, dq;
        const char* out;
    };
    const Case cases[] = {
        {"file:///C:\\dir\\a.xml", true, false, false, false, false, false, "file:///C:/dir/a.xml"},
        {"file:///home/u\\a.xml", true, false, false, false, false, false, "file:///home/u/a.xml"},
        {"mailto:someone", true, false, false, false, false, false, "mailto:someone"},
        // A URL without a backslash stays as it is, encoding or not.
        {"http://h/a b", true, false, true, false, false, false, "http://h/a b"},
        {"C:\\a", true, false, false, false, true, true, "\"file:///C:/a\""},
        {"C:\\a", true, false, false, false, true, false, "'file:///C:/a'"},
        {"/home/a", true, false, false, false, true, true, "\"file:///home/a\""},
        {"/home/a", true, false, false, false, true, false, "'file:///home/a'"},
        {"C:\\My Docs", true, false, true, false, false, false, "file:///C:/My%20Docs"},
        {"/home/My Docs", false, false, true, false, false, false, "file:///home/My%20Docs"},
        // Taken for a URL, a Windows path keeps its drive.
        {"C:\\a", false, true, false, false, false, false, "file:///C:/a"},
        {"\\\\srv\\share\\a", false, true, false, false, false, false, "file://srv/share/a"},
        // Taken for a URL without a backslash, the text stays.
        {"/home/a", false, true, false, false, false, false, "/home/a"},
        // The results hold no backslash to double.
        {"C:\\a", true, false, false, true, false, false, "file:///C:/a"},
        {"http://h/a", true, false, false, true, false, false, "http://h/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Manager::FormatPathForCopy(q(c.text), c.detect, c.isUrl, c.encode, PercentEncoding::Utf8, false,
                                             c.dbl, c.quote, c.dq),
                  q(c.out));
    }
}

TEST(ManagerTextFilters, ResolveUriForCopy)
{
    struct Case
    {
        const char* base;
        const char* ref;
        const char* out;
    };
    // The last segment of the base is dropped before the reference is joined: /a/b.html with
    // ../c.html climbs from /a/ to /c.html. A reference with a scheme of its own, such as
    // mailto:x, ignores the base.
    const Case cases[] = {
        {"file:///C:/a/b.html", "c.png", "file:///C:/a/c.png"},
        {"http://h/a/b.html", "../c.html", "http://h/c.html"},
        {"http://h/a/", "mailto:x", "mailto:x"},
        // A local result becomes an unencoded file URL.
        {"C:\\a\\b.xml", "c d.xml", "file:///C:/a/c d.xml"},
        {"/home/a/b.xml", "c d.xml", "file:///home/a/c d.xml"},
        {"/home/a/b.xml", "é.xml", "file:///home/a/é.xml"},
        // A reference that cannot be combined is the result as it is.
        {"http://[bad", "x y", "x y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.ref);
        // A starting value that matches no expected result shows that out is written in every row,
        // also where base and reference cannot be combined.
        QString out = q("untouched");
        // The result is true even for the base that cannot be parsed, so it does not tell a caller
        // that the reference was passed through.
        EXPECT_TRUE(Manager::ResolveUriForCopy(q(c.base), q(c.ref), out));
        EXPECT_EQ(out, q(c.out));
    }
}

} // namespace
