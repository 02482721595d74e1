#include "FileFixture.h"
#include "CommonDialogDouble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Files that are not what an XML editor expects: each is refused with a
// message that says what is wrong and where, opens no window, reads nothing
// from the network and pulls no other file's content into a document.
class HostileFiles : public FileFixture
{
protected:
    void SetUp() override
    {
        FileFixture::SetUp();
        elsewhere = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("elsewhere"));
        secret = Write(elsewhere + "/secret.txt", "SECRET-CONTENT");
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        Start();
    }
    QString Here(const char* name, const QByteArray& bytes) { return Write(QLatin1String(name), bytes); }
    QByteArray Url(const char* file) const
    {
        return "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + '/' + file;
    }
    // Whatever text the document holds, entity content included.
    static QString AllText(const std::shared_ptr<Document>& doc)
    {
        return doc->DomDocument().documentElement().isNull() ? QString() : doc->DomDocument().documentElement().text();
    }

    QString elsewhere, secret;
    QTcpServer server;
};

TEST_F(HostileFiles, EachIsRefusedWithWhatAndWhere)
{
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) & 0xFF);
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        const QByteArray previous = "&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ';';
        bomb += " <!ENTITY lol" + QByteArray::number(i) + " \"" + previous.repeated(10) + "\">\n";
    }
    bomb += "]>\n<lolz>&lol9;</lolz>";

    const QString huge = Here("huge.xml", "<a/>");
    ASSERT_TRUE(QFile::resize(huge, qint64(2) * 1024 * 1024 * 1024)); // sparse: nothing is written
    const QString fifo = folder + "/pipe.xml";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(folder + "/folder.xml");

    struct Case
    {
        QString path;
        const char* what; // the start of the message text
        bool place;       // line and column are given
    };
    std::vector<Case> cases = {
        {Here("text.xml", "just some words\n"), "", true},
        {Here("binary.xml", binary), "", true},
        {Here("empty.xml", ""), "", true},
        {folder + "/folder.xml", "This is a folder, not a file.", false},
        {fifo, "This is not a regular file.", false},
        {huge, "The file is larger than 2 GB", false},
        {Here("bomb.xml", bomb), "", false},
    };
    // A file without read permission cannot be read, except by root, who
    // reads anything; a write-only control file of the kernel is unreadable
    // even for root.
    const QString denied = Here("denied.xml", "<a/>");
    ASSERT_TRUE(QFile::setPermissions(denied, QFileDevice::WriteOwner));
    if (::geteuid() != 0)
        cases.push_back({denied, "The file cannot be read.", false});
    const QString writeOnly = QStringLiteral("/proc/sys/vm/drop_caches");
    if (QFileInfo(writeOnly).isFile() && !QFileInfo(writeOnly).isReadable())
        cases.push_back({writeOnly, "The file cannot be read.", false});
    for (const auto& c : cases) {
        messages.clear();
        frmView* view = nullptr;
        EXPECT_FALSE(window->OpenFile(c.path, view)) << c.path.toStdString();
        ASSERT_EQ(messages.size(), 1) << c.path.toStdString();
        const QStringList parts = messages[0].split('\r');
        // What was refused before any parse is an error, not a parse error.
        const QString title = *c.what ? QStringLiteral("Error|") : QStringLiteral("Parse error|");
        EXPECT_TRUE(parts[0].startsWith(title + c.what)) << messages[0].toStdString();
        EXPECT_GT(parts[0].size(), title.size()) << "no reason given for " << c.path.toStdString();
        ASSERT_GE(parts.size(), 2) << messages[0].toStdString();
        EXPECT_EQ(parts[1], "File : " + c.path);
        if (c.place) {
            ASSERT_EQ(parts.size(), 4) << messages[0].toStdString();
            EXPECT_TRUE(parts[2].startsWith("Line : ")) << messages[0].toStdString();
            EXPECT_TRUE(parts[3].startsWith("Column : ")) << messages[0].toStdString();
        }
        EXPECT_EQ(window->MdiArea()->subWindowList().size(), 0) << c.path.toStdString();
        EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0) << c.path.toStdString();
    }

    // A document nested far deeper than any real one either opens or is
    // refused with its place; it never takes the editor down.
    messages.clear();
    const QString nested = Here("deep.xml", deep);
    frmView* view = nullptr;
    if (!window->OpenFile(nested, view)) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("Parse error|")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("\rFile : " + nested + "\rLine : ")) << messages[0].toStdString();
    } else {
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(HostileFiles, ExternalEntitiesAndDtdsReadNoNetworkAndNoOtherFile)
{
    const QByteArray secretUrl = "file://" + QFile::encodeName(secret);
    const QString dtd = Write(elsewhere + "/evil.dtd", "<!ENTITY leak SYSTEM \"secret.txt\">\n<!ENTITY nice \"fine\">");
    const QString remoteDtd = Write(elsewhere + "/remote.dtd", "<!ENTITY leak SYSTEM \"" + Url("e") + "\">");
    const QByteArray inputs[] = {
        "<!DOCTYPE r [<!ENTITY leak SYSTEM \"" + Url("entity") + "\">]><r>&leak;</r>",
        "<!DOCTYPE r SYSTEM \"" + Url("r.dtd") + "\"><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY leak SYSTEM \"" + QFile::encodeName(secret) + "\">]><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY leak SYSTEM \"" + secretUrl + "\">]><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + QFile::encodeName(dtd) + "\"> %p;]><r>&leak;&nice;</r>",
        "<!DOCTYPE r SYSTEM \"" + QFile::encodeName(dtd) + "\"><r>&leak;&nice;</r>",
        "<!DOCTYPE r SYSTEM \"" + QFile::encodeName(remoteDtd) + "\"><r>&leak;</r>",
    };
    int n = 0;
    for (const QByteArray& input : inputs) {
        messages.clear();
        const QString path = Here(QByteArray("ext" + QByteArray::number(++n) + ".xml").constData(), input);
        frmView* view = nullptr;
        const bool opened = window->OpenFile(path, view);
        QCoreApplication::processEvents();
        EXPECT_FALSE(server.hasPendingConnections()) << input.constData();
        if (opened) {
            EXPECT_FALSE(AllText(view->Document()).contains("SECRET")) << input.constData();
            window->CloseAllWindows(false);
        } else {
            ASSERT_EQ(messages.size(), 1) << input.constData();
            EXPECT_TRUE(messages[0].startsWith("Parse error|")) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains("\rFile : " + path)) << messages[0].toStdString();
        }
    }
}

// After a failed File > Open the status bar still names the file and says why, on one line,
// however many lines the message box had.
TEST_F(HostileFiles, AFailedOpenLeavesTheFileAndTheReasonOnTheStatusBarInOneLine)
{
    const QString fifo = folder + "/pipe.xml";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString pipeDtd = folder + "/pipe.dtd";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeDtd).constData(), 0600), 0);
    QDir().mkpath(folder + "/folder.xml");
    struct Case
    {
        QString path;
        QString reason; // what the status bar says besides the file
    };
    const Case cases[] = {
        {folder + "/gone.xml", QString()},
        {folder + "/folder.xml", QStringLiteral("This is a folder, not a file.")},
        {fifo, QStringLiteral("This is not a regular file.")},
        {Here("bad.xml", "<r>\n  <a></r>"), QStringLiteral("Line : 2")},
        {Here("dtd.xml", "<!DOCTYPE r SYSTEM \"pipe.dtd\"><r>&e;</r>"), pipeDtd},
    };
    qrx::test::CommonDialogDouble dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        messages.clear();
        window->SetStatusText(QString());
        dialogs.ChooseFile(c.path);
        Item(QStringLiteral("mnuFileOpen"))->trigger();
        ASSERT_EQ(messages.size(), 1);
        const QString status = StatusText();
        EXPECT_NE(status, QStringLiteral("Error"));
        EXPECT_TRUE(status.contains(QStringLiteral("File : ") + c.path)) << status.toStdString();
        EXPECT_TRUE(status.contains(c.reason)) << status.toStdString();
        EXPECT_FALSE(status.contains(QLatin1Char('\r')) || status.contains(QLatin1Char('\n'))) << status.toStdString();
        // The first line of the message leads the status.
        const QString firstLine = messages[0].section(QLatin1Char('|'), 1).section(QLatin1Char('\r'), 0, 0);
        EXPECT_TRUE(status.startsWith(firstLine)) << status.toStdString() << " / " << firstLine.toStdString();
    }
}

} // namespace
