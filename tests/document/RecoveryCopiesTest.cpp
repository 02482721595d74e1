// The copies an unattended end keeps of unsaved documents: the user's alone, named with their
// time, written as a save writes, and named once at the next start.
#include "DocumentTestSupport.h"

#include "document/HtmlCompatibleWriter.h"
#include "document/RecoveryCopies.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace doctest;

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

void SetModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Writes HTML-compatible files with a mark of its own.
class MarkingHtmlWriter : public HtmlCompatibleWriter
{
public:
    bool SaveHtmlCompatible(const DomDocument& dom, const QString& path) override
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && f.write("<!-- html-compatible -->" + dom.xml().toUtf8()) > 0;
    }
    bool SaveStatus() const override { return true; }
    qint32 SaveErrorNumber() const override { return 0; }
    QString SaveErrorDescription() const override { return QString(); }
};

class RecoveryCopiesTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Nothing may rest on the process's mask: with none, files and folders come out open to all.
        oldMask = ::umask(0);
        root = qrx::test::TempRoot() + QStringLiteral("/recovery");
        QDir(root).removeRecursively();
        QDir().mkpath(root);
    }
    void TearDown() override
    {
        ::umask(oldMask);
        DocumentFixture::TearDown();
    }

    // A document of a file of that mode in the folder (none: untitled), changed.
    std::shared_ptr<Document> Changed(const QString& name, int mode, const QString& folder = QString())
    {
        auto doc = std::make_shared<Document>();
        if (mode < 0) {
            EXPECT_TRUE(doc->DomDocument().loadXML(QStringLiteral("<untitled/>")));
            doc->SetTitle(name);
        } else {
            const QString path = folder + QLatin1Char('/') + name;
            Write(path, "<r>old</r>");
            EXPECT_TRUE(doc->OpenFile(path));
            EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        }
        doc->DomDocument().documentElement().setAttribute(QStringLiteral("changed"), QStringLiteral("1"));
        doc->MarkModified();
        return doc;
    }

    mode_t oldMask = 0;
    QString root;
};

TEST_F(RecoveryCopiesTest, CopiesAreTheOwnersAloneAndNamedWithTheirTime)
{
    struct Case
    {
        const char* name;
        int fileMode; // of the document's own file; negative: untitled
        mode_t copyMode;
        const char* copyName; // a pattern
    };
    const Case cases[] = {
        {"open.xml", 0666, 0600, R"(^open-\d{8}-\d{6}\.xml$)"},
        {"shared.xml", 0644, 0600, R"(^shared-\d{8}-\d{6}\.xml$)"},
        {"own.xml", 0600, 0600, R"(^own-\d{8}-\d{6}\.xml$)"},
        {"readonly.svg", 0444, 0400, R"(^readonly-\d{8}-\d{6}\.svg$)"},
        {"writeonly.xml", 0200, 0600, R"(^writeonly-\d{8}-\d{6}\.xml$)"},
        {"Untitled 1", -1, 0600, R"(^Untitled 1-\d{8}-\d{6}\.xml$)"},
    };
    // A folder made now, and one an earlier version left open to others.
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "folder there" : "no folder");
        const QString sources = root + (folderExists ? QStringLiteral("/open") : QStringLiteral("/new"));
        const QString folder = sources + QStringLiteral("/Recovered");
        ASSERT_TRUE(QDir().mkpath(sources));
        if (folderExists) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        }
        Documents list;
        for (const Case& c : cases)
            list.Add(Changed(QString::fromUtf8(c.name), c.fileMode, sources));
        const RecoveryCopies::Outcome outcome = RecoveryCopies::Write(list, folder);
        EXPECT_TRUE(outcome.failed.isEmpty()) << outcome.failed.join(u' ').toStdString();
        ASSERT_EQ(outcome.written.size(), qsizetype(std::size(cases)));
        EXPECT_EQ(ModeOf(folder), mode_t(0700));
        for (qsizetype i = 0; i < outcome.written.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            const QString copy = outcome.written[i];
            EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(folder).absoluteFilePath());
            EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.copyName)).match(QFileInfo(copy).fileName()).hasMatch())
                << copy.toStdString();
            EXPECT_EQ(ModeOf(copy), c.copyMode);
            EXPECT_TRUE(Read(copy).contains("changed=\"1\"")) << Read(copy).toStdString();
        }
        // The documents' own files are as they were.
        EXPECT_EQ(Read(sources + QStringLiteral("/shared.xml")), "<r>old</r>");
        // Nothing else in the folder: no temporary file, no backup.
        EXPECT_EQ(FilesIn(folder).size(), outcome.written.size()) << FilesIn(folder).join(u' ').toStdString();
    }
}

// Two documents of one name in the same second: the second copy gets a number, and neither
// replaces a file already there.
TEST_F(RecoveryCopiesTest, ACopyNeverReplacesAFile)
{
    const QString folder = root + QStringLiteral("/Recovered");
    options().Set(QStringLiteral("XmlSaveBackup"), 1);
    Documents list;
    list.Add(Changed(QStringLiteral("same"), -1));
    list.Add(Changed(QStringLiteral("same"), -1));
    const RecoveryCopies::Outcome outcome = RecoveryCopies::Write(list, folder);
    ASSERT_EQ(outcome.written.size(), 2);
    EXPECT_NE(outcome.written[0], outcome.written[1]);
    EXPECT_TRUE(outcome.written[1].endsWith(QStringLiteral("-2.xml"))) << outcome.written[1].toStdString();
    EXPECT_EQ(FilesIn(folder).size(), 2) << FilesIn(folder).join(u' ').toStdString();
}

// The copy's bytes are those a save of the document writes: its encoding, its line ends, and
// the HTML-compatible form where its own file calls for it.
TEST_F(RecoveryCopiesTest, ACopyIsWrittenAsASaveOfTheDocumentWrites)
{
    MarkingHtmlWriter writer;
    DocumentGlobals::gHtmlWriter = &writer;
    options().Set(QStringLiteral("XmlSaveHtmlCompatibility"), 1);
    struct Case
    {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>\r\n  <a>caf\xe9</a>\r\n</r>\r\n"},
        {"plain.xml", "<r>\n<a>x</a> <b>y</b>\n</r>\n"},
        {"page.html", "<html><body><p>x</p></body></html>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = root + QStringLiteral("/Recovered") + QString::number(++n);
        const QString path = root + QLatin1Char('/') + QString::fromUtf8(c.name);
        Write(path, c.text);
        auto doc = std::make_shared<Document>();
        ASSERT_TRUE(doc->OpenFile(path));
        doc->DomDocument().documentElement().setAttribute(QStringLiteral("changed"), QStringLiteral("1"));
        doc->MarkModified();
        Documents list;
        list.Add(doc);
        const RecoveryCopies::Outcome outcome = RecoveryCopies::Write(list, folder);
        ASSERT_EQ(outcome.written.size(), 1);
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(Read(outcome.written[0]), Read(path));
        EXPECT_FALSE(Read(path).isEmpty());
    }
}

// At a start, the copies that came after the last start, oldest first; each is named once.
TEST_F(RecoveryCopiesTest, CopiesNewerThanTheLastStartAreNamedOnce)
{
    const QString folder = root + QStringLiteral("/Recovered");
    // No folder: nothing to name, and nothing is made.
    EXPECT_TRUE(RecoveryCopies::TakeUnannounced(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));

    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QDateTime now = QDateTime::currentDateTime();
    const auto copy = [&](const char* name, int secondsAgo) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        Write(path, "<r/>");
        SetModified(path, now.addSecs(-secondsAgo));
        return path;
    };
    // Never seen by a start: every copy is news.
    const QString second = copy("b-20261216-120000.xml", 8000);
    const QString first = copy("a-20261216-110000.xml", 9000);
    EXPECT_EQ(RecoveryCopies::TakeUnannounced(folder), (QStringList{first, second}));
    EXPECT_EQ(ModeOf(folder), mode_t(0700));
    EXPECT_TRUE(RecoveryCopies::TakeUnannounced(folder).isEmpty());

    // A start an hour ago; one copy before it, one after.
    const QString mark = folder + QStringLiteral("/.last-start");
    SetModified(mark, now.addSecs(-3600));
    copy("before-20261216-100000.xml", 7200);
    const QString after = copy("after-20261217-050000.xml", 60);
    EXPECT_EQ(RecoveryCopies::TakeUnannounced(folder), QStringList{after});
    EXPECT_TRUE(RecoveryCopies::TakeUnannounced(folder).isEmpty());
}

} // namespace
