/*
 * Checks the byte stream on real files in a temporary folder: reading to the end, the error state
 * after a failed open, and the two ways of writing. The mode is chosen with SetMode before OpenIt
 * and cannot change until CloseIt.
 */
#include "PrologTestUtil.h"

#include "prolog/StreamByteTalvesk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

TEST(StreamByteTalvesk, ReadsBytesAndReportsTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three"));
    ASSERT_TRUE(WriteBytes(path, QByteArray("\x01\xFF\x7F", 3)));
    StreamByteTalvesk s;
    ASSERT_TRUE(s.OpenIt(path, true));
    EXPECT_FALSE(s.SetMode(false));
    EXPECT_TRUE(s.ReadMode());
    // A write in reading mode is turned down by its return value alone; the error state stays
    // clear.
    EXPECT_FALSE(s.WriteByte(1));
    EXPECT_TRUE(s.IsOk());
    const uchar want[] = {0x01, 0xFF, 0x7F};
    for (uchar w : want) {
        uchar b = 0;
        EXPECT_TRUE(s.ReadByte(b));
        EXPECT_EQ(b, w);
    }
    EXPECT_TRUE(s.Eof());
    uchar b = 0x55;
    // Reading past the end still returns true and leaves the byte untouched, so a reading loop
    // must test Eof, not the result.
    EXPECT_TRUE(s.ReadByte(b));
    EXPECT_EQ(b, 0x55);
    s.CloseIt();
    EXPECT_TRUE(s.SetMode(false));
}

TEST(StreamByteTalvesk, FailuresKeepThePlatformError)
{
    QTemporaryDir dir;
    StreamByteTalvesk s;
    EXPECT_FALSE(s.OpenIt(dir.filePath(QStringLiteral("missing")), false));
    EXPECT_FALSE(s.IsOk());
    EXPECT_EQ(s.ErrNumber(), ENOENT);
    EXPECT_FALSE(s.ErrDescription().isEmpty());
    s.ClearError();
    EXPECT_TRUE(s.IsOk());
    // ClearError resets IsOk but keeps the last error number.
    EXPECT_EQ(s.ErrNumber(), ENOENT);

    StreamByteTalvesk w;
    w.SetMode(false);
    EXPECT_FALSE(w.OpenIt(dir.filePath(QStringLiteral("no/such/folder/file")), true));
    EXPECT_FALSE(w.IsOk());
}

TEST(StreamByteTalvesk, OverwriteReplacesEvenAReadOnlyFileWhileWithoutItBytesAreOverwrittenInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(WriteBytes(path, "abcdef"));
    QFile::setPermissions(path, QFile::ReadOwner);

    StreamByteTalvesk w;
    w.SetMode(false);
    ASSERT_TRUE(w.OpenIt(path, true));
    EXPECT_TRUE(w.WriteByte('x'));
    w.CloseIt();
    EXPECT_EQ(ReadBytes(path), QByteArray("x"));

    ASSERT_TRUE(WriteBytes(path, "abcdef"));
    // Without overwrite, writing starts at the first byte and the old length remains: "abcdef"
    // becomes "Ybcdef".
    ASSERT_TRUE(w.OpenIt(path, false));
    EXPECT_TRUE(w.WriteByte('Y'));
    w.CloseIt();
    EXPECT_EQ(ReadBytes(path), QByteArray("Ybcdef"));

    EXPECT_TRUE(w.DeleteFile(path));
    EXPECT_FALSE(QFile::exists(path));
    // Deleting a file that is already gone counts as success.
    EXPECT_TRUE(w.DeleteFile(path));
}

} // namespace
