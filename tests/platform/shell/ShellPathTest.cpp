/*
 * Checks the path functions that take Windows paths, POSIX paths and URLs as plain strings,
 * whichever system the program runs on. Most tests walk a table of inputs and expected results,
 * with the input in the trace so that a failure names its row. Functions that answer through an
 * out parameter start from the text "untouched", which shows whether a failing call wrote to it.
 * Only the last test needs real files, because links and the current folder take part in its
 * comparison.
 */
#include "platform/shell/ShellPath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One input with the answer expected from each path test. The flags are filled by position, so a
// new one has to be added to every row and to the column heading.
struct KindCase
{
    const char* text;
    bool url, windows, local, relative, unc, root, fileSpec;
};

// Each path test over Windows forms, POSIX forms and URLs side by side.
const KindCase kKinds[] = {
    //  text                    url    win    local  rel    unc    root   name
    {"http://host/a", true, false, false, true, false, false, false},
    {"file:///C:/a.xml", true, false, false, true, false, false, false},
    {"mailto:someone", true, false, false, true, false, false, false},
    {"ab:x", true, false, false, true, false, false, false},
    {"a+b.c-d:x", true, false, false, true, false, false, false},
    {"c:", false, true, true, false, false, false, false},
    {"C:\\a", false, true, true, false, false, false, false},
    {"C:\\", false, true, true, false, false, true, false},
    {"C:/a", false, true, true, false, false, false, false},
    {"1:\\a", false, false, false, false, false, false, false},
    {"\\\\server\\share\\a", false, true, true, false, true, false, false},
    {"\\\\server\\share", false, true, true, false, true, true, false},
    {"\\\\server\\", false, true, true, false, true, true, false},
    {"\\\\server", false, true, true, false, true, true, false},
    {"\\\\", false, true, true, false, true, true, false},
    {"\\\\?\\C:\\a", false, true, true, false, false, false, false},
    {"\\", false, false, false, false, false, true, false},
    {"\\a", false, false, false, false, false, false, false},
    {"a\\b", false, false, false, true, false, false, false},
    {"/", false, false, true, false, false, true, false},
    {"/a", false, false, true, false, false, false, false},
    {"/home/u/a.xml", false, false, true, false, false, false, false},
    {"a/b", false, false, false, true, false, false, false},
    {"a.xml", false, false, false, true, false, false, true},
    {"", false, false, false, true, false, false, true},
};

TEST(ShellPath, PathTestsClassifyWindowsPosixAndUrlForms)
{
    for (const KindCase& c : kKinds) {
        const QString t = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShellPath::IsUrl(t), c.url);
        EXPECT_EQ(ShellPath::IsWindowsPath(t), c.windows);
        // Local covers Windows paths and whatever starts with a slash. A single leading backslash
        // is not enough: "\a" is neither local nor relative.
        EXPECT_EQ(ShellPath::IsLocalPath(t), c.local);
        // URLs count as relative too, so a caller that wants only relative file paths has to ask
        // IsUrl first.
        EXPECT_EQ(ShellPath::IsRelative(t), c.relative);
        // Two leading backslashes do not settle it: "\\?\C:\a" is a Windows path but not a UNC
        // one.
        EXPECT_EQ(ShellPath::IsUnc(t), c.unc);
        // A drive needs its backslash to be a root, so "C:\" is one and "C:" is not. A UNC path is
        // a root until something follows the share: "\\server\share" is, "\\server\share\a" is
        // not.
        EXPECT_EQ(ShellPath::IsRoot(t), c.root);
        // A bare name has no separator and no colon, and the empty string passes as one.
        EXPECT_EQ(ShellPath::IsFileSpec(t), c.fileSpec);
    }
}

struct CanonCase
{
    const char* in;
    const char* out;
};

// A trailing separator survives: "C:\a\b\.." gives "C:\a", while "C:\a\b\..\" gives "C:\a\".
// Server and share together form the root of a UNC path, so ".." cannot remove the share. Relative
// paths differ by form: with backslashes a surplus ".." is dropped and "a\..\..\b" gives "b", with
// slashes it is kept and "a/../../b" gives "../b". A URL comes back unchanged even with dot
// segments in it.
const CanonCase kCanonical[] = {
    {"C:\\dir\\..\\a.xml", "C:\\a.xml"},
    {"C:\\a\\.\\b\\", "C:\\a\\b\\"},
    {"C:\\a\\b\\..", "C:\\a"},
    {"C:\\a\\b\\..\\", "C:\\a\\"},
    {"C:\\..\\..\\a", "C:\\a"},
    {"C:", "C:\\"},
    {"C:\\a\\.", "C:\\a"},
    {"\\\\srv\\share\\..\\x", "\\\\srv\\share\\x"},
    {"\\\\srv\\share\\a\\..\\b", "\\\\srv\\share\\b"},
    {"\\a\\..\\b", "\\b"},
    {"a\\..\\..\\b", "b"},
    {"/home/u/../a.xml", "/home/a.xml"},
    {"/a/./b//c/", "/a/b/c"},
    {"/../a", "/a"},
    {"/..", "/"},
    {"a/../../b", "../b"},
    {"file:///C:/a/../b", "file:///C:/a/../b"},
};

TEST(ShellPath, CanonicalizeRemovesDotSegmentsWithoutClimbingAboveTheRoot)
{
    for (const CanonCase& c : kCanonical) {
        SCOPED_TRACE(c.in);
        QString out = QStringLiteral("untouched");
        ASSERT_TRUE(ShellPath::Canonicalize(QString::fromUtf8(c.in), out));
        EXPECT_EQ(out, QString::fromUtf8(c.out));
    }
}

TEST(ShellPath, CanonicalizeFailsForWindowsPathsBeyondTheShellBuffer)
{
    // The drive prefix and 300 letters make 303 characters, more than the 260 of the Windows
    // MAX_PATH.
    const QString longPath = QStringLiteral("C:\\") + QString(300, u'a');
    QString out = QStringLiteral("untouched");
    EXPECT_FALSE(ShellPath::Canonicalize(longPath, out));
    EXPECT_EQ(out, QStringLiteral("untouched"));
    // POSIX paths have no such limit.
    const QString longPosix = QStringLiteral("/") + QString(300, u'a');
    EXPECT_TRUE(ShellPath::Canonicalize(longPosix, out));
    EXPECT_EQ(out, longPosix);
}

// A base, a reference and the expected outcome. Where ok is false, out holds the starting text of
// the result, because a failed call must not change it.
struct CombineCase
{
    const char* base;
    const char* ref;
    bool ok;
    const char* out;
};

// The base decides the form of the result. Against a URL the last segment is replaced and blanks
// are escaped, so "c d.png" becomes "c%20d.png"; against a local file "../x y.dtd" keeps its
// blank. A reference that is complete in itself wins over the base, even over one such as
// "anything", and its scheme comes out in lower case.
const CombineCase kCombine[] = {
    {"file:///C:/a/b.html", "c.png", true, "file:///C:/a/c.png"},
    {"file:///C:/a/b.html", "../c.png", true, "file:///C:/c.png"},
    {"http://host/a/b.html", "c d.png", true, "http://host/a/c%20d.png"},
    {"http://host/a/b.html", "/x/y.png", true, "http://host/x/y.png"},
    {"http://host/a/b.html", "#top", true, "http://host/a/b.html#top"},
    {"http://host/a/b.html", "?q=1", true, "http://host/a/b.html?q=1"},
    {"http://host/a/b.html", "//other/z", true, "http://other/z"},
    {"http://host/a/b.html", "https://x/y", true, "https://x/y"},
    {"anything", "mailto:someone", true, "mailto:someone"},
    {"http://host/a/", "MAILTO:someone", true, "mailto:someone"},
    // A local base keeps the reference in its own form: paths stay paths.
    {"C:\\dtd\\doc.xml", "x.dtd", true, "C:\\dtd\\x.dtd"},
    {"C:\\dtd\\sub\\doc.xml", "..\\x.dtd", true, "C:\\dtd\\x.dtd"},
    {"\\\\srv\\share\\doc.xml", "x.dtd", true, "\\\\srv\\share\\x.dtd"},
    {"C:\\dtd\\doc.xml", "http://host/x.dtd", true, "http://host/x.dtd"},
    {"C:\\dtd\\doc.xml", "D:\\y\\..\\x.dtd", true, "D:\\x.dtd"},
    {"/home/u/doc.xml", "x.dtd", true, "/home/u/x.dtd"},
    {"/home/u/sub/doc.xml", "../x y.dtd", true, "/home/u/x y.dtd"},
    {"/home/u/doc.xml", "/etc/x.dtd", true, "/etc/x.dtd"},
    {"/home/u/doc.xml", "http://host/x.dtd", true, "http://host/x.dtd"},
    {"/home/u/doc.xml", "C:\\x.dtd", true, "C:\\x.dtd"},
    // Input that is not a URL at all fails and leaves the result.
    {"http://[bad/", "x", false, "untouched"},
    {"http://host/a", "http://[bad/", false, "untouched"},
};

TEST(ShellPath, CombineUrlResolvesAgainstUrlAndLocalBases)
{
    for (const CombineCase& c : kCombine) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.ref);
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(ShellPath::CombineUrl(QString::fromUtf8(c.base), QString::fromUtf8(c.ref), out), c.ok);
        EXPECT_EQ(out, QString::fromUtf8(c.out));
    }
}

struct NameCase
{
    const char* path;
    const char* name;
    const char* ext;
};

// A trailing separator is dropped before the name is taken, so "C:\dir\" gives "dir". The
// extension is what follows the last dot of the name alone: "x.tar.gz" gives "gz", the dot in the
// folder "a.b" does not count, and ".bashrc" gives "bashrc". A bare drive or root has no name.
const NameCase kNames[] = {
    {"C:\\dir\\a.xml", "a.xml", "xml"},
    {"C:\\dir\\", "dir", ""},
    {"C:\\Links\\site.url", "site.url", "url"},
    {"C:\\a.b\\c", "c", ""},
    {"C:", "", ""},
    {"\\\\srv\\share\\x.tar.gz", "x.tar.gz", "gz"},
    {"/home/u/a.xml", "a.xml", "xml"},
    {"/home/u/dir/", "dir", ""},
    {"/home/u/.bashrc", ".bashrc", "bashrc"},
    {"a.", "a.", ""},
    {"/", "", ""},
    {"", "", ""},
};

TEST(ShellPath, FileNameAndExtensionTakeTheLastComponent)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ShellPath::FileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name));
        EXPECT_EQ(ShellPath::ExtensionName(QString::fromUtf8(c.path)), QString::fromUtf8(c.ext));
    }
}

TEST(ShellPath, SamePathComparesCanonicalAbsolutePathsExactly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Doc.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString link = dir.filePath(QStringLiteral("link.xml"));
    ASSERT_TRUE(QFile::link(file, link));

    // The folder "sub" is never created, so the dot segments have to be resolved as text; a lookup
    // through the missing folder would find nothing.
    EXPECT_TRUE(ShellPath::SamePath(file, dir.path() + QStringLiteral("/sub/../Doc.xml")));
    // Cleaning the text is not enough here, since the two names differ until the link is followed.
    EXPECT_TRUE(ShellPath::SamePath(file, link));
    // The file system is case-sensitive, and so is the comparison.
    EXPECT_FALSE(ShellPath::SamePath(file, dir.filePath(QStringLiteral("doc.xml"))));
    // Missing files still compare by their cleaned absolute form.
    EXPECT_TRUE(ShellPath::SamePath(dir.filePath(QStringLiteral("none/./x")), dir.filePath(QStringLiteral("none/x"))));
    // A relative path is taken against the current folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(ShellPath::SamePath(QStringLiteral("Doc.xml"), file));
}

} // namespace
