// Every open of a file named by path, for reading or writing: a named pipe, a
// device or a folder at the name is refused at once with a reason naming it,
// never waited on. A blocking open (or read) of a pipe would hang the test:
// the alarm then ends it, failed, instead.
#include "platform/fs/FileReplacer.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/TextFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// What a path answered: whether it opened, and what it said when it did not.
struct Answer
{
    bool opened = false;
    QString reason;
};

Answer Of(const RegularFile::Opened& opened)
{
    if (opened.fd >= 0)
        ::close(opened.fd);
    return {opened.fd >= 0, opened.reason};
}

Answer Of(const std::unique_ptr<TextFile>& file, const FsoError& error)
{
    return {file != nullptr, error.Description};
}

struct Opening
{
    const char* what;
    std::function<Answer(const QString& path)> open;
};

const Opening kOpenings[] = {
    {"read",
     [](const QString& p) {
         const RegularFile::Read read = RegularFile::read(p);
         return Answer{read.ok(), read.reason};
     }},
    {"open", [](const QString& p) { return Of(RegularFile::open(p)); }},
    {"open refusing links",
     [](const QString& p) { return Of(RegularFile::open(p, 1024, RegularFile::Links::Refuse)); }},
    {"open for writing, truncating",
     [](const QString& p) { return Of(RegularFile::openForWriting(p, RegularFile::Write::Truncate, true)); }},
    {"open for writing, appending",
     [](const QString& p) { return Of(RegularFile::openForWriting(p, RegularFile::Write::Append, false)); }},
    {"open for reading and writing",
     [](const QString& p) { return Of(RegularFile::openForWriting(p, RegularFile::Write::Keep, true, true)); }},
    {"text file for reading",
     [](const QString& p) {
         FsoError e;
         auto f = TextFile::Open(p, TextFile::ForReading, false, TextFile::TristateUseDefault, &e);
         return Of(f, e);
     }},
    {"text file for writing",
     [](const QString& p) {
         FsoError e;
         auto f = TextFile::Open(p, TextFile::ForWriting, true, TextFile::TristateFalse, &e);
         return Of(f, e);
     }},
    {"text file for appending",
     [](const QString& p) {
         FsoError e;
         auto f = TextFile::Open(p, TextFile::ForAppending, false, TextFile::TristateTrue, &e);
         return Of(f, e);
     }},
    {"copy's source",
     [](const QString& p) {
         FsoError e;
         const bool copied = FileReplacer::Copy(p, QFileInfo(p).dir().filePath(QStringLiteral("copy")), &e);
         return Answer{copied, e.Description};
     }},
};

class RegularFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pipe = dir.filePath(QStringLiteral("pipe"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Longer than any answer here takes; a hang ends the test, failed.
        ::alarm(20);
    }
    void TearDown() override { ::alarm(0); }

    QTemporaryDir dir;
    QString pipe;
};

TEST_F(RegularFileTest, APipeADeviceOrAFolderAtTheNameIsRefusedAtOnceNamingIt)
{
    const struct
    {
        const char* what;
        QString path;
        const char* kind;
    } things[] = {
        {"a pipe nobody writes or reads", pipe, "a named pipe"},
        {"a device", QStringLiteral("/dev/zero"), "a device"},
    };
    for (const auto& thing : things) {
        for (const Opening& opening : kOpenings) {
            if (thing.path.startsWith(QStringLiteral("/dev/")) && QByteArray(opening.what).contains("writ"))
                continue; // a writing open of a system device is no test to run
            const Answer answer = opening.open(thing.path);
            EXPECT_FALSE(answer.opened) << opening.what << ": " << thing.what;
            EXPECT_TRUE(answer.reason.contains(QLatin1String(thing.kind)))
                << opening.what << ": " << thing.what << ": " << answer.reason.toStdString();
        }
    }
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const Opening& opening : kOpenings)
        EXPECT_FALSE(opening.open(folder).opened) << opening.what << ": a folder";
}

// With the pipe's other end open, a blocking open would return and its read
// wait for a writer that never writes: each must still answer at once.
TEST_F(RegularFileTest, APipeHeldOpenByAnotherProgramIsRefusedToo)
{
    const int other = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    for (const Opening& opening : kOpenings) {
        const Answer answer = opening.open(pipe);
        EXPECT_FALSE(answer.opened) << opening.what;
        EXPECT_TRUE(answer.reason.contains(QLatin1String("a named pipe")))
            << opening.what << ": " << answer.reason.toStdString();
    }
    ::close(other);
}

TEST_F(RegularFileTest, ARegularFileOpensAndOnlyATruncatingOpenEmptiesIt)
{
    const QString file = dir.filePath(QStringLiteral("f.txt"));
    const auto write = [&file] {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("abc") == 3;
    };
    const struct
    {
        RegularFile::Write write;
        qint64 size;
    } cases[] = {{RegularFile::Write::Keep, 3}, {RegularFile::Write::Append, 3}, {RegularFile::Write::Truncate, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(write());
        const RegularFile::Opened opened = RegularFile::openForWriting(file, c.write, false);
        ASSERT_GE(opened.fd, 0) << opened.reason.toStdString();
        // In blocking mode once checked.
        EXPECT_EQ(::fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0);
        ::close(opened.fd);
        EXPECT_EQ(QFileInfo(file).size(), c.size) << int(c.write);
    }
    EXPECT_EQ(RegularFile::read(file).bytes, QByteArray());
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_TRUE(Of(RegularFile::open(link)).opened);
    EXPECT_FALSE(Of(RegularFile::open(link, 1024, RegularFile::Links::Refuse)).opened);
}

} // namespace
