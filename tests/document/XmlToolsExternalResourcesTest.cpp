// A document's external DTD as the toolkit's load reaches it with its retries and the DOCTYPE
// repair: through the system's XML catalog when it names one on the web, never from a pipe, a
// device or a folder.

#include "XmlToolsTestSupport.h"

#include "prolog/EntityCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace xmltools_test;

namespace {

// True only if the file opened and write() took every byte. The local QFile closes on return, so
// the content is flushed before a parser opens the path.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The system catalog's entry and the first two cases share this string, so the identifier in the
// DOCTYPE matches the catalog's exactly.
const char* kDocBook = "-//OASIS//DTD DocBook XML V4.5//EN";

// Gives each test a fresh folder with DTD copies, a named pipe and two catalogs. The environment
// variable and the shared entity catalog live outside the fixture, so SetUp has to point them at
// the new folder before a test loads anything.
class XmlToolsExternalResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("system")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("own")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("scratch")));
        // The system's copy and the editor's own copy of one DTD tell which was read.
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("system/docbookx.dtd")),
                              "<!ENTITY mdash \"&#x2014;\"><!ENTITY which \"system\">"));
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("own/t.dtd")),
                              "<!ENTITY mdash \"&#x2014;\"><!ENTITY which \"own\">"));
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("system/t.dtd")),
                              "<!ENTITY mdash \"&#x2014;\"><!ENTITY which \"system\">"));
        pipe = dir.filePath(QStringLiteral("pipe.dtd"));
        // Nothing ever writes to this pipe, so a plain blocking open for reading would wait
        // forever: a load that did not refuse it would hang the test rather than fail an
        // expectation.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        catalog = dir.filePath(QStringLiteral("catalog.xml"));
        // Relative URIs in a catalog resolve against the catalog's own location, so these entries
        // lead into the temporary folder.
        ASSERT_TRUE(WriteFile(catalog, QByteArray("<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
                                                  "<public publicId=\"")
                                           + kDocBook
                                           + "\" uri=\"system/docbookx.dtd\"/>"
                                             "<public publicId=\"-//Quorix Test//DTD T//EN\" uri=\"system/t.dtd\"/>"
                                             "<public publicId=\"-//Quorix Test//DTD Pipe//EN\" uri=\"pipe.dtd\"/>"
                                             "</catalog>"));
        qputenv("XML_CATALOG_FILES", QFile::encodeName(catalog));
        // The xml:base turns "t.dtd" into own/t.dtd. The system catalog maps the same public
        // identifier to system/t.dtd, so the value of the entity "which" shows which catalog won.
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("entity.xml")),
                              "<catalog xmlns:c=\"http://www.openhealth.org/XMLCatalog/\""
                              " xmlns:x=\"http://www.w3.org/1999/xlink\" xml:base=\"own/\">"
                              "<c:resource public=\"-//Quorix Test//DTD T//EN\" x:href=\"t.dtd\"/></catalog>"));
        ASSERT_TRUE(qrx::prolog::EntityCatalog::Shared().LoadFile(dir.filePath(QStringLiteral("entity.xml"))));
        tools.SetTempFolderProvider([this] { return dir.filePath(QStringLiteral("scratch")); });
    }

    // Numbers the files, doc1.xml first, so no case reuses another's. They lie at the top of the
    // folder because the relative system identifiers "pipe.dtd" and "own" resolve against the
    // document's location. EXPECT is used since ASSERT needs a function returning void.
    QString Document(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("doc%1.xml").arg(++documents));
        EXPECT_TRUE(WriteFile(path, text));
        return path;
    }

    QTemporaryDir dir;
    QString pipe, catalog;
    int documents = 0;
    XmlTools tools;
};

// Documents open with the options a user has by default: no external resolution at first, a
// reload with it after an undefined entity, and the repair through the editor's own catalog.
TEST_F(XmlToolsExternalResources, IdentifiersThroughTheLoadItsReloadAndTheRepair)
{
    struct Case
    {
        const char* what;
        QByteArray doctype;
        int retryMode;
        const char* text; // the root's text once loaded; null when it must fail
        // Strings that must all occur in the parse error's reason. They are read only after a
        // failed load, so they stay empty for cases that succeed.
        QStringList named;
    };
    const Case cases[] = {
        {"DocBook 4.5 through the system's catalog",
         QByteArray("PUBLIC \"") + kDocBook + "\" \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\"",
         2,
         "a\u2014b system",
         {}},
        {"the same without the repair's retry mode",
         QByteArray("PUBLIC \"") + kDocBook + "\" \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\"",
         1,
         "a\u2014b system",
         {}},
        {"the editor's own catalog comes first",
         "PUBLIC \"-//Quorix Test//DTD T//EN\" \"http://example.invalid/t.dtd\"",
         2,
         "a\u2014b own",
         {}},
        {"the editor's own catalog without the repair's retry mode",
         "PUBLIC \"-//Quorix Test//DTD T//EN\" \"http://example.invalid/t.dtd\"",
         1,
         "a\u2014b own",
         {}},
        {"an identifier no catalog maps",
         "PUBLIC \"-//Nobody//DTD N//EN\" \"http://example.invalid/n.dtd\"",
         2,
         nullptr,
         {"http://example.invalid/n.dtd", "-//Nobody//DTD N//EN"}},
        {"a system catalog entry naming a pipe",
         "PUBLIC \"-//Quorix Test//DTD Pipe//EN\" \"http://example.invalid/p.dtd\"",
         2,
         nullptr,
         {pipe}},
        {"a DTD that is a pipe, in the reload", "SYSTEM \"pipe.dtd\"", 1, nullptr, {pipe}},
        {"a DTD that is a pipe, before the repair", "SYSTEM \"pipe.dtd\"", 2, nullptr, {pipe}},
        {"a DTD that is a device", "SYSTEM \"/dev/zero\"", 3, nullptr, {QStringLiteral("/dev/zero")}},
        {"a DTD that is a folder", "SYSTEM \"own\"", 2, nullptr, {dir.filePath(QStringLiteral("own"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            Document("<?xml version=\"1.0\"?>\n<!DOCTYPE doc " + c.doctype + ">\n<doc>a&mdash;b &which;</doc>");
        DomDocument dom = tools.CreateDomDocument(false, false, false);
        const bool loaded = tools.LoadDocument(path, dom, false, false, false, c.retryMode);
        EXPECT_EQ(loaded, c.text != nullptr) << dom.parseError().reason.toStdString();
        if (loaded) {
            EXPECT_EQ(dom.documentElement().text(), QString::fromUtf8(c.text));
        } else {
            for (const QString& name : c.named)
                EXPECT_TRUE(dom.parseError().reason.contains(name)) << dom.parseError().reason.toStdString();
        }
        // Checked after successes and failures alike: no load may leave a file behind in the
        // folder the toolkit was given for temporary ones.
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("scratch"))).isEmpty());
    }
}

} // namespace
