// The prolog's own reads and writes of a file by name answer at once when a
// named pipe stands at the name, whether or not another program holds its
// other end. A blocking open (or read) would hang the test: the alarm then
// ends it, failed, instead.
#include "prolog/FileWriter.h"
#include "prolog/InputSourceFile.h"
#include "prolog/StreamByteTalvesk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace qrx::prolog;

namespace {

TEST(PipeAtTheName, EveryOpenByNameRefusesItAtOnce)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct
    {
        const char* what;
        std::function<bool(const QString&)> open;
    } openings[] = {
        {"byte stream, reading",
         [](const QString& p) {
             StreamByteTalvesk s;
             const bool opened = s.OpenIt(p, false);
             EXPECT_TRUE(opened || s.ErrDescription().contains(QLatin1String("named pipe")))
                 << s.ErrDescription().toStdString();
             return opened;
         }},
        {"byte stream, writing over what is there",
         [](const QString& p) {
             StreamByteTalvesk s;
             s.SetMode(false);
             const bool opened = s.OpenIt(p, false);
             EXPECT_TRUE(opened || s.ErrDescription().contains(QLatin1String("named pipe")))
                 << s.ErrDescription().toStdString();
             return opened;
         }},
        {"input source", [](const QString& p) { return InputSourceFile().OpenIt(QString(), p, false); }},
        {"input source's save",
         [](const QString& p) {
             InputSourceFile source;
             EXPECT_TRUE(
                 source.OpenBytes(QStringLiteral("x.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"));
             return source.SaveToFile(p);
         }},
        {"text writer", [](const QString& p) { return FileWriter().OpenIt(p); }},
    };
    ::alarm(20); // longer than any answer here takes
    for (const bool held : {false, true}) {
        const int other = held ? ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
        ASSERT_EQ(other >= 0, held);
        for (const auto& opening : openings)
            EXPECT_FALSE(opening.open(pipe)) << opening.what << (held ? ", other end held" : "");
        if (other >= 0)
            ::close(other);
    }
    ::alarm(0);
    EXPECT_TRUE(QFileInfo(pipe).exists()) << "the pipe stays where it was";
}

} // namespace
