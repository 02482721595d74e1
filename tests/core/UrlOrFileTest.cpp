/*
 * Checks UrlOrFile against URLs, drive paths, UNC paths and POSIX paths, all written as plain
 * strings. Most tests walk a table and run each row through one method, under a scoped trace that
 * names the failing input. The single-step methods are called on a const object and hand their
 * result back at once. Resolve instead keeps its outcome in the object, and the tests read it back
 * through Kind, Separator, Resolved and BaseFolder. Windows and POSIX rows stand side by side, so
 * both must give the listed results on whatever system runs the tests.
 */
#include "core/UrlOrFile.h"

#include <gtest/gtest.h>

namespace {

QString q(const char* s)
{
    // The tables hold plain char pointers and are decoded here, so a non-ASCII literal added to
    // one must be UTF-8.
    return QString::fromUtf8(s);
}

TEST(UrlOrFile, CombineUrlKeepsMailtoAndFailsWithoutTouchingTheResult)
{
    const UrlOrFile u;
    struct Case
    {
        const char* base;
        const char* ref;
        bool ok;
        const char* out;
    };
    const Case cases[] = {
        {"file:///C:/a/b.html", "c.png", true, "file:///C:/a/c.png"},
        {"file:///home/u/a/b.html", "c.png", true, "file:///home/u/a/c.png"},
        {"C:\\a\\b.xml", "c.dtd", true, "C:\\a\\c.dtd"},
        {"/home/u/b.xml", "c.dtd", true, "/home/u/c.dtd"},
        {"", "mailto:someone", true, "mailto:someone"},
        {"http://[broken", "mailto:someone", true, "mailto:someone"},
        // Only the exact lower-case prefix is kept as it is.
        {"http://[broken", "MAILTO:someone", false, "untouched"},
        {"http://host/", "MAILTO:someone", true, "mailto:someone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.ref);
        // The preset word shows whether a failed call wrote to its result: the row with ok false
        // expects it back unchanged.
        QString out = q("untouched");
        EXPECT_EQ(u.CombineUrl(q(c.base), q(c.ref), out), c.ok);
        EXPECT_EQ(out, q(c.out));
    }
}

TEST(UrlOrFile, CanonicalizePathReturnsTheInputWhenItFails)
{
    const UrlOrFile u;
    EXPECT_EQ(u.CanonicalizePath(q("C:\\dir\\..\\a.xml")), q("C:\\a.xml"));
    EXPECT_EQ(u.CanonicalizePath(q("/home/dir/../a.xml")), q("/home/a.xml"));
    // The text has 290 characters, and would still have 283 with "dir\.." collapsed. Because it
    // contains a "..", getting it back unchanged shows the failure path and not merely a path that
    // had nothing to simplify.
    const QString tooLong = q("C:\\dir\\..\\") + QString(280, u'x');
    EXPECT_EQ(u.CanonicalizePath(tooLong), tooLong);
}

TEST(UrlOrFile, IsPathOfKindClassifiesWindowsAndPosixForms)
{
    const UrlOrFile u;
    // The position in kinds is the number handed to PathKindOf, so the table columns must keep the
    // numbering of the kinds. The kinds overlap: "\\srv\share" is a Windows path, a UNC path and a
    // root at once, while "/a" is none of the six.
    struct Case
    {
        const char* text;
        bool kinds[6];
    };
    //                                   url    win    rel    unc    root   name
    const Case cases[] = {
        {"http://host/a.xml", {true, false, true, false, false, false}},
        {"C:\\a.xml", {false, true, false, false, false, false}},
        {"c:", {false, true, false, false, false, false}},
        {"\\\\srv\\share", {false, true, false, true, true, false}},
        {"C:\\", {false, true, false, false, true, false}},
        {"a\\b", {false, false, true, false, false, false}},
        {"/a", {false, false, false, false, false, false}},
        {"/", {false, false, false, false, true, false}},
        {"a/b", {false, false, true, false, false, false}},
        {"a.xml", {false, false, true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // value() throws when a number names no kind, so this loop also shows that 0 to 5 are all
        // valid.
        for (int kind = 0; kind < 6; ++kind)
            EXPECT_EQ(u.IsPathOfKind(q(c.text), UrlOrFile::PathKindOf(kind).value()), c.kinds[kind]) << "kind " << kind;
    }
    // Automation numbers outside the kinds name none (and so are never true).
    for (const int number : {-1, 6, 15, 256})
        EXPECT_EQ(UrlOrFile::PathKindOf(number), std::nullopt) << number;
    // The Windows path test keeps the Windows pattern; POSIX paths are not Windows paths.
    EXPECT_TRUE(u.IsWindowsPath(q("\\\\server")));
    // A leading slash alone must not be enough, or POSIX paths would be treated as Windows ones.
    EXPECT_FALSE(u.IsWindowsPath(q("/home/a")));
}

TEST(UrlOrFile, FileNameFromUrlTakesTheLastComponent)
{
    const UrlOrFile u;
    struct Case
    {
        const char* in;
        const char* out;
    };
    // In a URL the name starts after the last "/" and stops at the first "?" or "#", so
    // "page.html#a?b" gives "page.html". A URL ending in "/" has an empty name, whereas the path
    // "C:\dir\sub\" still gives "sub". Text without any separator, such as "abc", gives an empty
    // name too.
    const Case cases[] = {
        {"file:///C:/p/page.html?x=1#top", "page.html"},
        {"file:///home/u/p/page.html?x=1#top", "page.html"},
        {"http://host/p/page.html#a?b", "page.html"},
        {"file:///C:/p/", ""},
        {"file:///home/p/", ""},
        // A "/" inside the query counts as the last one.
        {"file:///C:/p?u=/x/y", "y"},
        {"C:\\dir\\a.xml", "a.xml"},
        {"C:\\dir\\sub\\", "sub"},
        {"\\\\srv\\share\\a.xml", "a.xml"},
        {"/home/u/a.xml", "a.xml"},
        {"abc", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(u.FileNameFromUrl(q(c.in), UrlOrFile::FileNameForm::AsFound), q(c.out));
    }
}

TEST(UrlOrFile, FileNameFromUrlMakesSafeNamesInModeOne)
{
    const UrlOrFile u;
    struct Case
    {
        const char* in;
        int mode;
        const char* out;
    };
    // Mode 1 drops refused characters, turns a run of spaces, tabs and line breaks into one space
    // and trims both ends. For "a:b*c?.html" the name first ends at the "?", leaving "a:b*c", and
    // then loses ":" and "*" to become "abc". The row with "d\".html" has no "?", so its extension
    // survives; the same input in mode 0 comes back untouched.
    const Case cases[] = {
        // The question mark starts a query before the refused characters are removed.
        {"file:///C:/a:b*c?.html", 1, "abc"},
        {"file:///home/a:b*c?.html", 1, "abc"},
        {"http://h/a<b>c|d\".html", 1, "abcd.html"},
        {"http://h/a<b>c|d\".html", 0, "a<b>c|d\".html"},
        {"C:\\dir\\a \t  b.xml", 1, "a b.xml"},
        {"/dir/a \t  b.xml", 1, "a b.xml"},
        {"/dir/a\r\n\fb", 1, "a b"},
        {"/dir/  a  ", 1, "a"},
        {"/dir/\t*a*\t", 1, "a"},
        // A vertical tab is no blank here.
        {"/dir/a\vb", 1, "a\vb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(u.FileNameFromUrl(q(c.in), UrlOrFile::FileNameForm(c.mode)), q(c.out));
    }
}

TEST(UrlOrFile, FileNameFromUrlCutsSafeNamesAt260WithoutSplittingACharacter)
{
    const UrlOrFile u;
    // Forty characters over the limit, with nothing to remove or trim, so only the cut can shorten
    // it.
    const QString long300 = QString(300, u'n');
    EXPECT_EQ(u.FileNameFromUrl(q("/d/") + long300, UrlOrFile::FileNameForm::Safe), QString(260, u'n'));
    // A blank at the cut is trimmed again.
    const QString blankAtCut = QString(259, u'n') + q(" tail");
    // The space is character 260, so it survives the cut and has to be trimmed afterwards, which
    // leaves 259. Trimming only before the cut would leave a name that ends in a blank.
    EXPECT_EQ(u.FileNameFromUrl(q("/d/") + blankAtCut, UrlOrFile::FileNameForm::Safe), QString(259, u'n'));
    // U+1F600 straddling the cut is dropped whole, never left as half a pair.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // The emoji takes two UTF-16 units, at indexes 259 and 260. A plain cut at 260 units would
    // keep the first and lose the second.
    const QString name = QString(259, u'n') + emoji + q("tail");
    const QString safe = u.FileNameFromUrl(q("/d/") + name, UrlOrFile::FileNameForm::Safe);
    EXPECT_EQ(safe, QString(259, u'n'));
    EXPECT_FALSE(safe.back().isSurrogate());
}

TEST(UrlOrFile, RelativeUrlComparesCharacterByCharacter)
{
    const UrlOrFile u;
    struct Case
    {
        const char* base;
        const char* target;
        const char* out;
    };
    const Case cases[] = {
        {"file:///C:/a/b/x.xml", "file:///C:/a/c/y.xml", "../c/y.xml"},
        {"file:///home/a/b/x.xml", "file:///home/a/c/y.xml", "../c/y.xml"},
        {"file:///C:/a/x.xml", "file:///C:/a/y.xml", "y.xml"},
        {"file:///C:/a/b/c/x.xml", "file:///C:/a/y.xml", "../../y.xml"},
        {"file:///C:/a/x.xml", "file:///C:/a/x.xml/z", "file:///C:/a/x.xml/z"},
        {"file:///C:/a/x.xml", "file:///C:/a/x.xml", "file:///C:/a/x.xml"},
        {"", "file:///C:/a/x.xml", "file:///C:/a/x.xml"},
        {"ab:x", "cd:x", ""},
        // Case counts: "A" and "a" differ.
        {"file:///C:/A/x.xml", "file:///C:/a/x.xml", "../a/x.xml"},
        // A target shorter than the base differs where it ends.
        {"file:///C:/a/x.xml", "file:///C:/a/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " -> " + c.target);
        QString out = q("untouched");
        // The call reports true even for the rows with an empty result, so the return value does
        // not tell whether a relative form was found.
        EXPECT_TRUE(u.RelativeUrl(q(c.base), q(c.target), out));
        EXPECT_EQ(out, q(c.out));
    }
}

TEST(UrlOrFile, ResolveKeepsCombinesOrJoinsAndRemembersWhatItFound)
{
    using K = UrlOrFile::ResolvedKind;
    // The columns sep, resolved and folder are what Separator, Resolved and BaseFolder must return
    // after the call.
    struct Case
    {
        const char* base;
        const char* ref;
        bool ok;
        K kind;
        const char* sep;
        const char* resolved;
        const char* folder;
    };
    // The separator follows the resolved text, not the base: "C:\a\b.xml" with "/etc/x/../y.dtd"
    // gives "/". The folder comes from the base alone and is filled in even when the reference
    // stands on its own; a relative base leaves it empty. Surplus ".." steps stop at the root,
    // which for a UNC base is the share: three of them from "\\srv\share\a\b.xml" still end in
    // "\\srv\share\c.dtd". An empty reference resolves to the base itself.
    const Case cases[] = {
        // References that stand on their own.
        {"C:\\a\\b.xml", "http://h/x.dtd", true, K::ResolvedUrl, "/", "http://h/x.dtd", "C:\\a\\"},
        {"/home/u/b.xml", "mailto:someone", true, K::ResolvedUrl, "/", "mailto:someone", "/home/u/"},
        {"", "file:///C:/x.dtd", true, K::ResolvedUrl, "/", "file:///C:/x.dtd", ""},
        {"/home/u/b.xml", "D:\\x\\..\\y.dtd", true, K::ResolvedPath, "\\", "D:\\y.dtd", "/home/u/"},
        {"http://h/a/b.html", "\\\\srv\\share\\x.dtd", true, K::ResolvedPath, "\\", "\\\\srv\\share\\x.dtd",
         "http://h/a/"},
        {"C:\\a\\b.xml", "/etc/x/../y.dtd", true, K::ResolvedPath, "/", "/etc/y.dtd", "C:\\a\\"},
        {"relative\\b.xml", "/x.dtd", true, K::ResolvedPath, "/", "/x.dtd", ""},
        // A relative reference against a URL base.
        {"http://h/a/b.html?q=/x#f", "../c.png", true, K::ResolvedCombined, "/", "http://h/c.png", "http://h/a/"},
        {"file:///C:/a/b.html", "c.png", true, K::ResolvedCombined, "/", "file:///C:/a/c.png", "file:///C:/a/"},
        {"file:///home/u/b.html", "sub/c.png", true, K::ResolvedCombined, "/", "file:///home/u/sub/c.png",
         "file:///home/u/"},
        // Windows-form bases: drive, UNC, forward slashes, root-relative, "..".
        {"C:\\a\\b.xml", "c.dtd", true, K::ResolvedPath, "\\", "C:\\a\\c.dtd", "C:\\a\\"},
        {"C:\\a\\b.xml", "sub/c.dtd", true, K::ResolvedPath, "\\", "C:\\a\\sub\\c.dtd", "C:\\a\\"},
        {"C:/a/b.xml", "..\\..\\..\\c.dtd", true, K::ResolvedPath, "\\", "C:\\c.dtd", "C:\\a\\"},
        {"C:\\a\\b.xml", "\\top\\c.dtd", true, K::ResolvedPath, "\\", "C:\\top\\c.dtd", "C:\\a\\"},
        {"C:\\b.xml", "c.dtd", true, K::ResolvedPath, "\\", "C:\\c.dtd", "C:\\"},
        {"C:", "c.dtd", true, K::ResolvedPath, "\\", "C:\\c.dtd", "C:\\"},
        {"\\\\srv\\share\\a\\b.xml", "..\\..\\..\\c.dtd", true, K::ResolvedPath, "\\", "\\\\srv\\share\\c.dtd",
         "\\\\srv\\share\\a\\"},
        {"\\\\srv\\share\\a\\b.xml", "\\c.dtd", true, K::ResolvedPath, "\\", "\\\\srv\\share\\c.dtd",
         "\\\\srv\\share\\a\\"},
        {"\\\\srv\\share", "c.dtd", true, K::ResolvedPath, "\\", "\\\\srv\\share\\c.dtd", "\\\\srv\\share\\"},
        {"C:\\a\\b.xml", "", true, K::ResolvedPath, "\\", "C:\\a\\b.xml", "C:\\a\\"},
        // A name that URL parsing would take apart is joined as it is.
        {"C:\\a\\b.xml", "c#1 %41.dtd", true, K::ResolvedPath, "\\", "C:\\a\\c#1 %41.dtd", "C:\\a\\"},
        // POSIX bases.
        {"/home/u/b.xml", "c.dtd", true, K::ResolvedPath, "/", "/home/u/c.dtd", "/home/u/"},
        {"/home/u/b.xml", "../../../../c.dtd", true, K::ResolvedPath, "/", "/c.dtd", "/home/u/"},
        {"/home/u/", "./sub/./c.dtd", true, K::ResolvedPath, "/", "/home/u/sub/c.dtd", "/home/u/"},
        {"/b.xml", "c #1.dtd", true, K::ResolvedPath, "/", "/c #1.dtd", "/"},
        {"/home/u/b.xml", "", true, K::ResolvedPath, "/", "/home/u/b.xml", "/home/u/"},
        // A backslash is part of a POSIX name, and ".." still climbs.
        {"/home/u/b.xml", "../x\\y.dtd", true, K::ResolvedPath, "/", "/home/x\\y.dtd", "/home/u/"},
        // Nothing to resolve against.
        {"relative\\b.xml", "c.dtd", false, K::ResolvedNone, "", "", ""},
        {"b.xml", "c.dtd", false, K::ResolvedNone, "", "", ""},
        {"", "c.dtd", false, K::ResolvedNone, "", "", ""},
        {"\\a\\b.xml", "c.dtd", false, K::ResolvedNone, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.ref);
        // Resolve keeps state, so each row gets a new object and cannot pass on what an earlier
        // row left behind.
        UrlOrFile u;
        EXPECT_EQ(u.Resolve(q(c.base), q(c.ref)), c.ok);
        EXPECT_EQ(u.Kind(), c.kind);
        EXPECT_EQ(u.Separator(), q(c.sep));
        EXPECT_EQ(u.Resolved(), q(c.resolved));
        EXPECT_EQ(u.BaseFolder(), q(c.folder));
    }
}

TEST(UrlOrFile, ResolveForgetsTheLastOutcomeWhenItFails)
{
    UrlOrFile u;
    // This must succeed first: it fills the stored fields, and without that the emptiness checks
    // below would prove nothing.
    ASSERT_TRUE(u.Resolve(q("/home/u/b.xml"), q("c.dtd")));
    EXPECT_FALSE(u.Resolve(q("b.xml"), q("c.dtd")));
    EXPECT_EQ(u.Kind(), UrlOrFile::ResolvedNone);
    EXPECT_TRUE(u.Resolved().isEmpty());
    EXPECT_TRUE(u.BaseFolder().isEmpty());
    EXPECT_TRUE(u.Separator().isEmpty());
}

} // namespace
