#include "SerializerTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sertest;

namespace {

struct FileRun
{
    bool ok = false;
    QByteArray bytes;
    bool isOk = true;
    qint32 number = 0;
    QString description;
};

FileRun WriteFile(const DomNode& node, const QString& path, const std::function<void(XmlSerializerCompact&)>& setup)
{
    XmlSerializerCompact s;
    s.SetNode(node);
    s.SetFilePath(path);
    s.SetPreserveSpace(true);
    setup(s);
    FileRun run;
    run.ok = s.SerializeToFile();
    if (QFileInfo(path).isFile()) // not a device such as /dev/full
        run.bytes = ReadBytes(path);
    run.isOk = s.IsOk();
    run.number = s.ErrNumber();
    run.description = s.ErrDescription();
    s.Release();
    return run;
}

TEST(XmlSerializerFile, KindByEncodingName)
{
    const struct
    {
        const char* name;
        qint32 kind;
    } cases[] = {
        {"UTF-8", 1},    {"utf-8", 1},    {"UTF-16", 2},    {"utf-16", 2}, {"iso-8859-1", 3}, {"ISO-8859-1", 3},
        {"US-ASCII", 3}, {"us-ascii", 3}, {"Shift_JIS", 0}, {"UTF8", 0},   {"latin1", 0},     {"", 0},
    };
    for (const auto& c : cases) {
        XmlSerializerCompact s;
        EXPECT_EQ(s.SetFileKindByEncoding(QString::fromLatin1(c.name)), c.kind) << c.name;
        EXPECT_EQ(s.FileKind(), c.kind) << c.name;
    }
}

// The same text in each file kind; 8-bit files hold references for what
// text and attribute values cannot carry, and the encoding's own bytes
// elsewhere.
TEST(XmlSerializerFile, Kinds)
{
    const DomDocument doc = Parse(QString::fromUtf8("<p t='\u00E9'>\u00E9\u3042<!--\u00E9--></p>"));
    const QString path = Folder() + QStringLiteral("/kinds.htm");
    const struct
    {
        const char* encoding;
        QByteArray expected;
    } cases[] = {
        {"UTF-8", QByteArray("<p t=\"\xC3\xA9\">\xC3\xA9\xE3\x81\x82<!--\xC3\xA9--></p>")},
        {"iso-8859-1", QByteArray("<p t=\"&#xE9;\">&#xE9;&#x3042;<!--\xE9--></p>")},
    };
    for (const auto& c : cases) {
        const FileRun run = WriteFile(
            doc, path, [&](XmlSerializerCompact& s) { s.SetFileKindByEncoding(QString::fromLatin1(c.encoding)); });
        EXPECT_TRUE(run.ok) << c.encoding;
        EXPECT_EQ(run.bytes, c.expected) << c.encoding;
    }
    // UTF-16: little-endian after the byte-order mark; line ends CR LF.
    const FileRun utf16 = WriteFile(doc.documentElement(), path, [](XmlSerializerCompact& s) {
        s.SetFileKind(2);
        s.SetIncludeNode(true);
        s.SetAddLineEnd(true);
    });
    ASSERT_TRUE(utf16.ok);
    ASSERT_TRUE(utf16.bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(QString(QStringDecoder(QStringConverter::Utf16LE).decode(utf16.bytes.mid(2))),
              QString::fromUtf8("<p t=\"\u00E9\">\u00E9\u3042<!--\u00E9-->\r\n</p>\r\n"));
}

// US-ASCII cannot hold é in a comment, where no reference may stand: the
// write fails with the reason, instead of writing a character of some other
// encoding. In a CDATA section the section is split around a reference.
TEST(XmlSerializerFile, AsciiRefusesWhatItCannotHold)
{
    const QString path = Folder() + QStringLiteral("/ascii.htm");
    const FileRun cdata = WriteFile(Parse(QString::fromUtf8("<p><![CDATA[a\u00E9b\U0001D11E]]></p>")), path,
                                    [](XmlSerializerCompact& s) { s.SetFileKindByEncoding("US-ASCII"); });
    EXPECT_TRUE(cdata.ok);
    EXPECT_EQ(cdata.bytes, QByteArray("<p><![CDATA[a]]>&#xE9;<![CDATA[b]]>&#x1D11E;<![CDATA[]]></p>"));

    const FileRun comment = WriteFile(Parse(QString::fromUtf8("<p>a<!--\u00E9--></p>")), path,
                                      [](XmlSerializerCompact& s) { s.SetFileKindByEncoding("US-ASCII"); });
    EXPECT_FALSE(comment.ok);
    EXPECT_FALSE(comment.isOk);
    EXPECT_NE(comment.number, 0);
    EXPECT_TRUE(comment.description.contains(QStringLiteral("U+00E9"))) << comment.description.toStdString();
    EXPECT_TRUE(comment.description.contains(QStringLiteral("US-ASCII"))) << comment.description.toStdString();
}

TEST(XmlSerializerFile, Failures)
{
    const DomDocument doc = Parse(QStringLiteral("<p>x</p>"));
    // No kind, or one outside 1 to 3: nothing is created.
    for (qint32 kind : {0, -1, 4}) {
        const QString path = Folder() + QStringLiteral("/kind%1.htm").arg(kind);
        const FileRun run = WriteFile(doc, path, [&](XmlSerializerCompact& s) { s.SetFileKind(kind); });
        EXPECT_FALSE(run.ok) << kind;
        EXPECT_FALSE(QFile::exists(path)) << kind;
    }
    // A folder that does not exist: the reason names the file.
    const QString missing = Folder() + QStringLiteral("/no/such/folder/x.htm");
    const FileRun open = WriteFile(doc, missing, [](XmlSerializerCompact& s) { s.SetFileKind(1); });
    EXPECT_FALSE(open.ok);
    EXPECT_FALSE(open.isOk);
    EXPECT_NE(open.number, 0);
    EXPECT_TRUE(open.description.contains(missing)) << open.description.toStdString();
    // A full disk: the write failure is reported with its reason, not as success.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        const FileRun full =
            WriteFile(doc, QStringLiteral("/dev/full"), [](XmlSerializerCompact& s) { s.SetFileKind(1); });
        EXPECT_FALSE(full.ok);
        EXPECT_FALSE(full.isOk);
        EXPECT_EQ(full.number, qint32(0x80070000u | ENOSPC));
        EXPECT_TRUE(full.description.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << full.description.toStdString();
    }
    // A pipe at the name is refused at once, named as what it is, whether or not another
    // program holds its other end (a blocking open or write would hang: the alarm ends it).
    const QString pipe = Folder() + QStringLiteral("/pipe.htm");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ::alarm(20);
    for (const bool held : {false, true}) {
        const int other = held ? ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
        ASSERT_EQ(other >= 0, held);
        const FileRun run = WriteFile(doc, pipe, [](XmlSerializerCompact& s) { s.SetFileKind(1); });
        EXPECT_FALSE(run.ok) << held;
        EXPECT_FALSE(run.isOk) << held;
        EXPECT_TRUE(run.description.contains(QStringLiteral("named pipe"))) << run.description.toStdString();
        if (other >= 0)
            ::close(other);
    }
    ::alarm(0);
}

// Output goes to the file in chunks: the file holds exactly what the string
// holds, characters outside the basic plane included.
TEST(XmlSerializerFile, ChunkedOutputMatchesTheString)
{
    DomDocument doc = Parse(QStringLiteral("<r/>"));
    DomNode root = doc.documentElement();
    for (int i = 0; i < 5000; ++i) {
        DomNode p = root.appendChild(doc.createElement(QStringLiteral("p")));
        p.appendChild(doc.createTextNode(QString::fromUtf8("\U0001F600 caf\u00E9 ") + QString::number(i)));
    }
    auto setup = [](XmlSerializerCompact& s) {
        s.SetAddLineEnd(true);
        s.SetFileKind(1);
    };
    const QString text = Write(doc, [&](XmlSerializerCompact& s) {
        s.SetPreserveSpace(true);
        setup(s);
    });
    ASSERT_GT(text.size(), 64 * 1024);
    const FileRun run = WriteFile(doc, Folder() + QStringLiteral("/big.htm"), setup);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.bytes, text.toUtf8());
}

} // namespace
