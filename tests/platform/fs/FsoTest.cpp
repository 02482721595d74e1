/*
 * Checks path handling, file and folder operations, text streams and code page conversion against
 * fixed expected results. The path tests work on strings alone, while the file tests share a
 * fixture that gives each one real files in its own temporary directory. Files are mostly prepared
 * and read back with plain Qt calls, so the code under test is compared with bytes it did not
 * handle itself. The temp folder, the fault hook and the code page are process-wide settings, so a
 * test that changes one has to put it back before it ends. The expected paths are POSIX ones, and
 * several text cases hold only under a UTF-8 code page.
 */
#include "platform/fs/FsFaults.h"
#include "platform/fs/Fso.h"
#include "platform/fs/SystemCodePage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct NameCase
{
    QString path;
    QString parent, file, base, ext;
};

// The name splits at its last dot, even a leading one: "a.b.xml" gives "a.b" and "xml", while
// ".bashrc" gives an empty base and "bashrc" as extension. Trailing slashes are dropped before the
// split, so "/x/y//" still names "y" in "/x". The root has neither parent nor name.
TEST(Fso, PathPartsFollowFileSystemObjectRules)
{
    const NameCase cases[] = {
        {"a.xml", "", "a.xml", "a", "xml"},
        {"/x/y/", "/x", "y", "y", ""},
        {"/x/y//", "/x", "y", "y", ""},
        {"/x/a.b.xml", "/x", "a.b.xml", "a.b", "xml"},
        {"/home/u/.bashrc", "/home/u", ".bashrc", "", "bashrc"},
        {"/x/a.", "/x", "a.", "a", ""},
        {"/a", "/", "a", "a", ""},
        {"/", "", "", "", ""},
        {"", "", "", "", ""},
        {"x//y.txt", "x", "y.txt", "y", "txt"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(Fso::GetParentFolderName(c.path), c.parent);
        EXPECT_EQ(Fso::GetFileName(c.path), c.file);
        EXPECT_EQ(Fso::GetBaseName(c.path), c.base);
        EXPECT_EQ(Fso::GetExtensionName(c.path), c.ext);
    }
}

TEST(Fso, AbsolutePathsAreCleanAndBuildPathJoinsWithOneSlash)
{
    EXPECT_EQ(Fso::GetAbsolutePathName(QStringLiteral("/a/b/../c/./d")), QStringLiteral("/a/c/d"));
    // A relative path is resolved against the current directory, and an empty one yields that
    // directory itself.
    EXPECT_EQ(Fso::GetAbsolutePathName(QStringLiteral("x/../y")), QDir::currentPath() + "/y");
    EXPECT_EQ(Fso::GetAbsolutePathName(QString()), QDir::currentPath());

    // Each row holds the two inputs and the expected join. Slashes on both sides of the seam
    // collapse into one, so "/a//" and "/b" give "/a/b". An empty first part adds no slash, which
    // would turn the relative "b" into an absolute path.
    const QString cases[][3] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"},
        {"/", "b", "/b"},    {"", "b", "b"},       {"a", "b/c", "a/b/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fso::BuildPath(c[0], c[1]), c[2]) << c[0].toStdString() << " + " << c[1].toStdString();
}

TEST(Fso, TempNamesAndSpecialFolders)
{
    static const QRegularExpression shape(QStringLiteral("^rad[0-9A-F]{5}\\.tmp$"));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(shape.match(Fso::GetTempName()).hasMatch()) << Fso::GetTempName().toStdString();
    EXPECT_EQ(Fso::GetSpecialFolder(0), QStringLiteral("/"));
    EXPECT_EQ(Fso::GetSpecialFolder(1), QStringLiteral("/usr/bin"));
    EXPECT_EQ(Fso::GetSpecialFolder(2), QDir::tempPath());
    // The folder set here stays in effect for later calls, so the test finishes by passing a null
    // string rather than leave this path to the tests that follow.
    Fso::SetTempFolder(QStringLiteral("/tmp/private"));
    EXPECT_EQ(Fso::GetSpecialFolder(2), QStringLiteral("/tmp/private"));
    Fso::SetTempFolder(QString());
}

// Google Test builds a new fixture object for each test, so names such as "a" or "t" never clash
// between tests, and QTemporaryDir removes the directory when the object is destroyed.
class FsoFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // Opening with WriteOnly truncates, so writing a name again replaces its content. The QFile
    // destructor flushes and closes, which makes the bytes visible to the next call. ASSERT_TRUE
    // needs a void function and leaves only this helper, not the calling test.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        // The marker text keeps a file that can't be opened distinct from an empty one in a failed
        // comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(FsoFiles, ExistenceDistinguishesFilesAndFolders)
{
    write("f", "x");
    QDir(dir.path()).mkdir("d");
    EXPECT_TRUE(Fso::FileExists(path("f")));
    EXPECT_FALSE(Fso::FileExists(path("d")));
    EXPECT_TRUE(Fso::FolderExists(path("d")));
    EXPECT_FALSE(Fso::FolderExists(path("f")));
    EXPECT_FALSE(Fso::FileExists(QString()));
    EXPECT_EQ(Fso::GetFileSize(path("f")), 1);
    // A folder reports -1, which can't be confused with the size 0 of an empty file.
    EXPECT_EQ(Fso::GetFileSize(path("d")), -1);
}

TEST_F(FsoFiles, CopyOverwritesOnlyWhenAsked)
{
    write("a", "new");
    write("b", "old");
    FsoError err;
    EXPECT_FALSE(Fso::CopyFile(path("a"), path("b"), false, &err));
    EXPECT_TRUE(err.IsSet());
    EXPECT_EQ(read("b"), "old");
    EXPECT_TRUE(Fso::CopyFile(path("a"), path("b"), true));
    EXPECT_EQ(read("b"), "new");

    QDir(dir.path()).mkdir("d");
    // When the destination is an existing folder, the copy goes inside it under the source's own
    // name.
    EXPECT_TRUE(Fso::CopyFile(path("a"), path("d")));
    EXPECT_EQ(read("d/a"), "new");

    // Copying a file onto itself must not delete it.
    EXPECT_FALSE(Fso::CopyFile(path("a"), path("a"), true));
    EXPECT_EQ(read("a"), "new");

    EXPECT_FALSE(Fso::CopyFile(path("missing"), path("c"), true, &err));
    EXPECT_EQ(err.Number, ENOENT);
}

// A copy that cannot be completed (a full disk) leaves the old destination
// as it was and no part of the copy beside it.
TEST_F(FsoFiles, FailedCopyKeepsTheOldDestination)
{
    write("a", "new");
    write("b", "old");
    // The hook returns an error number to make a step fail and 0 to let it proceed, so only the
    // copy step sees a full disk here.
    FsFaults::SetHook(
        [](FsFaults::Step step, const QString&) { return step == FsFaults::Step::CopyFile ? ENOSPC : 0; });
    FsoError err;
    EXPECT_FALSE(Fso::CopyFile(path("a"), path("b"), true, &err));
    // The hook is removed before the checks, since it would otherwise make copies in later tests
    // fail too.
    FsFaults::SetHook({});
    EXPECT_EQ(err.Number, ENOSPC);
    EXPECT_EQ(read("b"), "old");
    // Hidden entries are listed as well, so a leftover partial copy with a dot name would also
    // show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a", "b"}));
}

TEST_F(FsoFiles, MoveDeleteAndFolders)
{
    write("a", "1");
    write("b", "2");
    EXPECT_FALSE(Fso::MoveFile(path("a"), path("b")));
    EXPECT_TRUE(Fso::MoveFile(path("a"), path("c")));
    EXPECT_FALSE(Fso::FileExists(path("a")));
    EXPECT_EQ(read("c"), "1");

    // Without owner write permission on the file, the delete must still succeed when its second
    // argument is true.
    QFile::setPermissions(path("c"), QFile::ReadOwner);
    EXPECT_TRUE(Fso::DeleteFile(path("c"), true));
    EXPECT_FALSE(Fso::FileExists(path("c")));
    EXPECT_FALSE(Fso::DeleteFile(path("c")));

    EXPECT_TRUE(Fso::CreateFolder(path("d")));
    EXPECT_FALSE(Fso::CreateFolder(path("d")));
    EXPECT_FALSE(Fso::CreateFolder(path("x/y"))) << "one level only";
    // A file inside makes the folder non-empty, so the delete below has to remove contents along
    // with the folder.
    write("d/inner", "z");
    EXPECT_TRUE(Fso::DeleteFolder(path("d")));
    EXPECT_FALSE(Fso::FolderExists(path("d")));
}

TEST_F(FsoFiles, ListingsAreOrderedByNameWithoutCase)
{
    write("b.xml", "");
    write("A.xml", "");
    write(".hidden", "");
    write("c.XML", "");
    QDir(dir.path()).mkdir("Sub");
    QDir(dir.path()).mkdir("a-sub");
    QStringList names;
    for (const QFileInfo& fi : Fso::Files(dir.path()))
        names << fi.fileName();
    EXPECT_EQ(names, (QStringList{".hidden", "A.xml", "b.xml", "c.XML"}));
    names.clear();
    for (const QFileInfo& fi : Fso::SubFolders(dir.path()))
        names << fi.fileName();
    // By character code "S" (0x53) would sort before "a" (0x61), so this order comes out only if
    // case is ignored. The file names above would sort the same either way.
    EXPECT_EQ(names, (QStringList{"a-sub", "Sub"}));
}

TEST_F(FsoFiles, ReadLineEndsAtCrLfLfAndLoneCr)
{
    write("t", "a\r\nb\nc\rd\r\n\r\ne");
    auto tf = Fso::OpenTextFile(path("t"));
    ASSERT_TRUE(tf);
    QStringList lines;
    while (!tf->AtEndOfStream())
        lines << tf->ReadLine();
    EXPECT_EQ(lines, (QStringList{"a", "b", "c", "d", "", "e"}));
    // Five line ends were passed, counting each CR LF pair once, and the count starts at 1. The
    // last line has no end of its own, so the number stays at 6.
    EXPECT_EQ(tf->Line(), 6);
}

TEST_F(FsoFiles, ReadAllAndReadKeepLineEnds)
{
    write("t", "ab\r\ncd");
    auto tf = Fso::OpenTextFile(path("t"));
    ASSERT_TRUE(tf);
    EXPECT_EQ(tf->Read(1), "a");
    EXPECT_EQ(tf->ReadAll(), "b\r\ncd");
    EXPECT_TRUE(tf->AtEndOfStream());
    // Reading past the end gives an empty string, just as a blank line does, so callers need
    // AtEndOfStream to tell them apart.
    EXPECT_EQ(tf->ReadLine(), "");
}

struct FormatCase
{
    const char* name;
    QByteArray bytes;
    TextFile::Tristate format;
    QString text;
};

TEST_F(FsoFiles, ReadFormatsDecodeAsTheFileSystemObjectDoes)
{
    // Data with zero bytes carries an explicit length, because a plain literal would be cut at the
    // first zero. The first literal is split because "a" would otherwise be read as part of the
    // hex escape. With the default format a byte order mark selects the decoding and is dropped.
    // With TristateFalse it is treated as data, so FF FE, invalid in UTF-8, becomes two U+FFFD.
    const FormatCase cases[] = {
        {"DefaultWithUtf16Bom",
         QByteArray("\xFF\xFE"
                    "a\0\xE9\0",
                    6),
         TextFile::TristateUseDefault, QString::fromUtf16(u"a\u00e9")},
        {"DefaultWithoutBomIsCodePage", "a\xC3\xA9", TextFile::TristateUseDefault, QString::fromUtf16(u"a\u00e9")},
        {"DefaultSkipsUtf8Bom", "\xEF\xBB\xBFx", TextFile::TristateUseDefault, "x"},
        {"UnicodeWithoutBom", QByteArray("x\0y\0", 4), TextFile::TristateTrue, "xy"},
        {"UnicodeOddByteDropped", QByteArray("\xFF\xFEx\0y", 5), TextFile::TristateTrue, "x"},
        {"AsciiKeepsUtf8Bom", "\xEF\xBB\xBFx", TextFile::TristateFalse, QChar(0xFEFF) + QStringLiteral("x")},
        {"AsciiKeepsUtf16BomBytes", QByteArray("\xFF\xFEx", 3), TextFile::TristateFalse,
         QString::fromUtf16(u"\uFFFD\uFFFDx")},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        write("t", c.bytes);
        FsoError err;
        auto tf = Fso::OpenTextFile(path("t"), TextFile::ForReading, false, c.format, &err);
        ASSERT_TRUE(tf) << err.Description.toStdString();
        EXPECT_EQ(tf->ReadAll(), c.text);
    }
}

TEST_F(FsoFiles, UnicodeWritesCarryOneBomAndAnsiWritesUseTheCodePage)
{
    auto w = Fso::CreateTextFile(path("u"), true, true);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->WriteLine(QStringLiteral("a")));
    w->Close();
    // Appending must not add a second mark. The ten bytes expected below are the mark (2), "a"
    // (2), CR and LF (4) and the appended letter (2).
    auto ap = Fso::OpenTextFile(path("u"), TextFile::ForAppending, false, TextFile::TristateTrue);
    ASSERT_TRUE(ap);
    EXPECT_TRUE(ap->Write(QString::fromUtf16(u"\u00e9")));
    ap->Close();
    EXPECT_EQ(read("u"), QByteArray("\xFF\xFE"
                                    "a\0\r\0\n\0\xE9\0",
                                    10));

    auto a = Fso::CreateTextFile(path("a"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Write(QString::fromUtf16(u"\u00e9")));
    a->Close();
    EXPECT_EQ(read("a"), "\xC3\xA9");

    EXPECT_FALSE(Fso::CreateTextFile(path("a"), false)) << "must not replace without overwrite";
}

TEST_F(FsoFiles, OpenFailuresAndReadOnlyStreams)
{
    FsoError err;
    EXPECT_FALSE(Fso::OpenTextFile(path("none"), TextFile::ForReading, false, TextFile::TristateFalse, &err));
    EXPECT_EQ(err.Number, ENOENT);
    // With the third argument true, a missing file is created empty even for reading, yet the
    // stream still refuses writes and records an error.
    auto created = Fso::OpenTextFile(path("none"), TextFile::ForReading, true);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->AtEndOfStream());
    EXPECT_FALSE(created->Write(QStringLiteral("x")));
    EXPECT_TRUE(created->LastError().IsSet());
    EXPECT_FALSE(Fso::OpenTextFile(dir.path(), TextFile::ForReading, false));
}

// The legacy code page writes "?" for what it cannot represent, as Windows does.
TEST(SystemCodePage, UnencodableCharactersBecomeQuestionMarks)
{
    // The emoji is two UTF-16 units but yields a single "?", so replacement goes by character, not
    // by unit. The bytes 82 A0 stand in a literal of their own because the "A" after them is a hex
    // digit.
    struct Case
    {
        QByteArray codePage;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"windows-1252", QString::fromUtf16(u"a\u00e9\u20ac\u3042b"), "a\xE9\x80?b"},
        {"windows-1252", QString::fromUtf16(u"\U0001F600x"), "?x"},
        {"Shift_JIS", QString::fromUtf16(u"\u3042A\u00e9"),
         "\x82\xA0"
         "A?"},
        {"EUC-JP", QString::fromUtf16(u"\u3042"), "\xA4\xA2"},
        {"UTF-8", QString::fromUtf16(u"\u3042"), "\xE3\x81\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage.toStdString());
        bool ok = false;
        EXPECT_EQ(SystemCodePage::EncodeAs(c.codePage, c.text, &ok), c.bytes);
        EXPECT_TRUE(ok);
    }
    // Starting from true proves that the failed call clears the flag, just as the loop starts from
    // false to prove that success sets it.
    bool ok = true;
    EXPECT_TRUE(SystemCodePage::EncodeAs("no-such-code-page", QStringLiteral("x"), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(SystemCodePage::DecodeAs("Shift_JIS", "\x82\xA0"), QString::fromUtf16(u"\u3042"));
}

TEST(SystemCodePage, EnvironmentOverridesTheLocale)
{
    // Reset makes the code page be chosen again, so it follows each change of the variable. This
    // first check needs a UTF-8 locale and the variable unset.
    SystemCodePage::Reset();
    EXPECT_TRUE(SystemCodePage::IsUtf8()) << SystemCodePage::Name().toStdString();
    qputenv("QUORIX_ANSI_CODEPAGE", "windows-1252");
    SystemCodePage::Reset();
    EXPECT_EQ(SystemCodePage::Name(), "windows-1252");
    EXPECT_EQ(SystemCodePage::Encode(QString::fromUtf16(u"\u00e9")), "\xE9");
    EXPECT_EQ(SystemCodePage::Decode("\x80"), QString::fromUtf16(u"\u20ac"));
    // Removing the variable and resetting once more keeps windows-1252 from reaching other tests
    // that expect UTF-8.
    qunsetenv("QUORIX_ANSI_CODEPAGE");
    SystemCodePage::Reset();
}

} // namespace
