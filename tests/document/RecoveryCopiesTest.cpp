// The copies an unattended end keeps of unsaved documents: the user's alone, named with their
// time, written as a save writes, and named once at the next start.
#include "DocumentTestSupport.h"

#include "document/HtmlCompatibleWriter.h"
#include "document/RecoveryCopies.h"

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
        QStringList files = FilesIn(folder);
        files.removeAll(QStringLiteral(".written")); // the next start's notice
        EXPECT_EQ(files.size(), outcome.written.size()) << files.join(u' ').toStdString();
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
    QStringList expected{QStringLiteral(".written"), QFileInfo(outcome.written[0]).fileName(),
                         QFileInfo(outcome.written[1]).fileName()};
    expected.sort();
    QStringList files = FilesIn(folder);
    files.sort();
    EXPECT_EQ(files, expected);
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

// At a start, the copies written since the last start that are still there,
// oldest first; each is named once. Nothing else in the folder is ever named:
// a copy the user opened and saved, its backup, files the user put there.
TEST_F(RecoveryCopiesTest, OnlyCopiesWrittenSinceTheLastStartAreNamedOnce)
{
    const QString folder = root + QStringLiteral("/Recovered");
    // No folder: nothing to name, and nothing is made.
    EXPECT_TRUE(RecoveryCopies::TakeUnannounced(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));

    const QString sources = root + QStringLiteral("/sources");
    ASSERT_TRUE(QDir().mkpath(sources));
    const auto writeCopies = [&](QStringList names) {
        Documents list;
        for (const QString& name : names)
            list.Add(Changed(name, 0644, sources));
        return RecoveryCopies::Write(list, folder).written;
    };
    const QStringList first = writeCopies({QStringLiteral("a.xml"), QStringLiteral("b.xml")});
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(RecoveryCopies::TakeUnannounced(folder), first);
    EXPECT_EQ(ModeOf(folder), mode_t(0700));
    EXPECT_TRUE(RecoveryCopies::TakeUnannounced(folder).isEmpty());

    // The user opens a copy and saves it, with a backup; and puts a file there.
    options().Set("XmlSaveBackup", 1);
    {
        auto doc = std::make_shared<Document>();
        ASSERT_TRUE(doc->OpenFile(first[0]));
        doc->DomDocument().documentElement().setAttribute(QStringLiteral("edited"), QStringLiteral("1"));
        doc->MarkModified();
        ASSERT_TRUE(doc->Save());
    }
    options().Set("XmlSaveBackup", 0);
    Write(folder + QStringLiteral("/mine.xml"), "<mine/>");
    EXPECT_TRUE(RecoveryCopies::TakeUnannounced(folder).isEmpty());

    // Copies of a later end, one of them removed by the user before the start.
    const QStringList later = writeCopies({QStringLiteral("c.xml"), QStringLiteral("d.xml")});
    ASSERT_EQ(later.size(), 2);
    ASSERT_TRUE(QFile::remove(later[0]));
    EXPECT_EQ(RecoveryCopies::TakeUnannounced(folder), QStringList{later[1]});
    EXPECT_TRUE(RecoveryCopies::TakeUnannounced(folder).isEmpty());
}

} // namespace
