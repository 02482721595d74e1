// DTDs, entities, style sheets and documents named by identifiers on the web resolve through the
// system's XML catalog to local files, as `xmllint --nonet` resolves them; the network is never
// asked, and what the catalog does not map is refused with its identifier named.

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"
#include "platform/xml/SystemCatalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace qrx::xml;

namespace {

// Builds a private XML catalog in a temporary directory, then loads documents and runs style
// sheets against it, so that a pass depends on local files alone. The fixture writes the DTD, its
// module, a style sheet, a data file, a named pipe and the catalog, and points the environment at
// that catalog before the test body runs. Outcomes are told apart by content: the text an entity
// expands to shows which DTD was read, and the error's code and wording show what was tried. Own
// copies set through SystemCatalog outlive a test, so tests that set them clear them at the end.
const QString kHead = QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>");

bool write(const QString& path, const QByteArray& bytes)
{
    // Opening for writing alone truncates, so a later call replaces an existing file, as the pipe
    // catalog test does with the catalog. The destructor closes the file, which hands over the
    // buffered bytes before the caller goes on.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A catalog made here, read in place of the machine's: libxml2 honours XML_CATALOG_FILES.
class SystemCatalogFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("dtd/ent")));
        // A DTD that reaches a module by a relative name, as DocBook's does.
        ASSERT_TRUE(write(dir.filePath(QStringLiteral("dtd/docbookx.dtd")),
                          "<!ENTITY % chars SYSTEM \"ent/chars.ent\">\n%chars;\n<!ELEMENT article ANY>\n"));
        // The entity is declared only in this module, so an em dash in a loaded text proves that
        // the relative name was followed from the DTD's local place.
        ASSERT_TRUE(write(dir.filePath(QStringLiteral("dtd/ent/chars.ent")), "<!ENTITY mdash \"&#x2014;\">\n"));
        ASSERT_TRUE(write(dir.filePath(QStringLiteral("sheet.xsl")),
                          (kHead + "<xsl:template match='/'>imported</xsl:template></xsl:stylesheet>").toUtf8()));
        ASSERT_TRUE(write(dir.filePath(QStringLiteral("data.xml")), "<data>from the catalog</data>"));
        pipe = dir.filePath(QStringLiteral("pipe.dtd"));
        // Opening a pipe to read blocks until a writer comes, and none ever does here; a load that
        // opened it without looking would hang the test.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Nothing is created under this name: the catalog entry leads to a missing file.
        gone = dir.filePath(QStringLiteral("gone.dtd"));
        // The uri values are relative and resolve against the catalog's own location, which is the
        // temporary directory.
        const QByteArray catalog =
            "<?xml version=\"1.0\"?>\n"
            "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
            " <public publicId=\"-//OASIS//DTD DocBook XML V4.5//EN\" uri=\"dtd/docbookx.dtd\"/>\n"
            " <system systemId=\"http://example.invalid/mapped.dtd\" uri=\"dtd/docbookx.dtd\"/>\n"
            " <public publicId=\"-//Quorix Test//DTD Pipe//EN\" uri=\"pipe.dtd\"/>\n"
            " <public publicId=\"-//Quorix Test//DTD Gone//EN\" uri=\"gone.dtd\"/>\n"
            " <system systemId=\"http://example.invalid/sheet.xsl\" uri=\"sheet.xsl\"/>\n"
            " <system systemId=\"http://example.invalid/data.xml\" uri=\"data.xml\"/>\n"
            "</catalog>\n";
        catalogPath = dir.filePath(QStringLiteral("catalog.xml"));
        ASSERT_TRUE(write(catalogPath, catalog));
        // Set for each test, since each fixture object has a directory of its own.
        qputenv("XML_CATALOG_FILES", QFile::encodeName(catalogPath));
    }

    QTemporaryDir dir;
    QString pipe, gone, catalogPath;
};

TEST_F(SystemCatalogFiles, DocumentTypesResolveThroughTheCatalogOrAreRefusedNamingTheIdentifier)
{
    struct Case
    {
        const char* what;
        QString doctype;
        bool loads;
        QStringList named; // what the refusal names
    };
    // When the catalog has an entry, the refusal is about the local file it leads to, so the last
    // two rows look for that path; without an entry it names both identifiers and the catalog.
    const Case cases[] = {
        {"DocBook 4.5 by its public identifier",
         "PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\"",
         true,
         {}},
        {"a system identifier the catalog maps", "SYSTEM \"http://example.invalid/mapped.dtd\"", true, {}},
        {"an identifier the catalog does not map",
         "PUBLIC \"-//Nobody//DTD None//EN\" \"http://example.invalid/none.dtd\"",
         false,
         {"http://example.invalid/none.dtd", "-//Nobody//DTD None//EN", "catalog.xml"}},
        {"a catalog entry naming a pipe",
         "PUBLIC \"-//Quorix Test//DTD Pipe//EN\" \"http://example.invalid/pipe.dtd\"",
         false,
         {pipe, "named pipe"}},
        {"a catalog entry naming a missing file",
         "PUBLIC \"-//Quorix Test//DTD Gone//EN\" \"http://example.invalid/gone.dtd\"",
         false,
         {gone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DomDocument d = DomDocument::create();
        d.setResolveExternals(true);
        const bool loaded = d.loadXML("<!DOCTYPE article " + c.doctype + "><article>a&mdash;b</article>");
        EXPECT_EQ(loaded, c.loads) << d.parseError().reason.toStdString();
        if (c.loads) {
            EXPECT_EQ(d.documentElement().text(), QString::fromUtf8("a\u2014b"));
            continue;
        }
        // Unmapped identifier, pipe and missing file share one code; only the reason tells them
        // apart.
        EXPECT_EQ(d.parseError().errorCode, hr::ObjectNotFound);
        for (const QString& name : c.named)
            EXPECT_TRUE(d.parseError().reason.contains(name)) << d.parseError().reason.toStdString();
    }
}

TEST_F(SystemCatalogFiles, StyleSheetsAndDocumentFunctionTargetsResolveThroughTheCatalog)
{
    DomDocument src = DomDocument::create();
    ASSERT_TRUE(src.loadXML(QStringLiteral("<r/>")));
    struct Case
    {
        const char* what;
        QString sheet;
        // Null means that the transform must throw.
        QString result;
    };
    // The brackets in the third sheet make a quiet failure visible: an empty node-set from
    // document() would give [] as the result instead of an exception.
    const Case cases[] = {
        {"xsl:import of a mapped system identifier",
         kHead + "<xsl:import href='http://example.invalid/sheet.xsl'/></xsl:stylesheet>", "imported"},
        {"document() of a mapped system identifier",
         kHead
             + "<xsl:template match='/'><xsl:value-of select=\"document('http://example.invalid/data.xml')\"/>"
               "</xsl:template></xsl:stylesheet>",
         "from the catalog"},
        {"document() of an identifier the catalog does not map",
         kHead
             + "<xsl:template match='/'>[<xsl:value-of select=\"document('http://example.invalid/none.xml')\"/>]"
               "</xsl:template></xsl:stylesheet>",
         QString()},
        {"xsl:include of an identifier the catalog does not map",
         kHead + "<xsl:include href='http://example.invalid/none.xsl'/></xsl:stylesheet>", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DomDocument sheet = DomDocument::create();
        // Loading only parses the sheet; its import or include is followed when the transform
        // runs, so this succeeds for the unmapped row too.
        ASSERT_TRUE(sheet.loadXML(c.sheet)) << sheet.parseError().reason.toStdString();
        // A null result: refused, naming what it refused.
        try {
            QString out = src.transformNode(sheet);
            // The declaration is cut off up to and including its closing mark, two characters
            // long, and trimming drops the line end after it, so that imported remains. Without
            // the check for the opening, a missing mark would give -1 + 2 = 1 and cost the first
            // character.
            if (out.startsWith(QLatin1String("<?xml")))
                out = out.mid(out.indexOf(QLatin1String("?>")) + 2);
            EXPECT_FALSE(c.result.isNull());
            EXPECT_EQ(out.trimmed(), c.result);
        } catch (const DomError& e) {
            EXPECT_TRUE(c.result.isNull()) << e.description().toStdString();
            // One handler serves both refusing rows, the include with none.xsl and document() with
            // none.xml, so either name will do.
            EXPECT_TRUE(e.description().contains(QLatin1String("http://example.invalid/none.xs"))
                        || e.description().contains(QLatin1String("http://example.invalid/none.xml")))
                << e.description().toStdString();
        }
    }
}

TEST_F(SystemCatalogFiles, WithoutResolutionNothingIsReadAndTheEditorsOwnCopiesComeFirst)
{
    // Loads that read no external resources read none through the catalog either.
    DomDocument plain = DomDocument::create();
    EXPECT_FALSE(
        plain.loadXML("<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                      "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\"><article>&mdash;</article>"));
    // The entity is unknown, rather than the DTD not found: the external subset was left alone,
    // not looked for in vain.
    EXPECT_EQ(plain.parseError().errorCode, hr::UndefinedEntity);

    // This DTD gives mdash another value, so the text own or an em dash tells which of the two
    // DTDs answered.
    ASSERT_TRUE(write(dir.filePath(QStringLiteral("own.dtd")), "<!ENTITY mdash \"own\">\n"));
    const QString docBook = QStringLiteral("-//OASIS//DTD DocBook XML V4.5//EN");
    struct Case
    {
        const char* what;
        QString ownCopy; // the editor's own copy of DocBook's DTD
        const char* text;
    };
    const Case cases[] = {
        {"the editor's own copy, as a path", dir.filePath(QStringLiteral("own.dtd")), "own"},
        {"the editor's own copy, as a file URL",
         QUrl::fromLocalFile(dir.filePath(QStringLiteral("own.dtd"))).toString(), "own"},
        {"an own copy that is missing leaves it to the system's catalog", dir.filePath(QStringLiteral("none.dtd")),
         "\u2014"},
        {"an own copy on the web is never fetched", QStringLiteral("http://example.invalid/own.dtd"), "\u2014"},
        {"no own copy", QString(), "\u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies are keyed by public identifier and the call replaces the whole table, so nothing
        // of the previous row is left; an empty path means an empty table.
        SystemCatalog::setOwnCopies(c.ownCopy.isEmpty() ? QHash<QString, QString>()
                                                        : QHash<QString, QString>{{docBook, c.ownCopy}});
        DomDocument d = DomDocument::create();
        d.setResolveExternals(true);
        ASSERT_TRUE(
            d.loadXML("<!DOCTYPE article PUBLIC \"" + docBook
                      + "\" \"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\"><article>&mdash;</article>"))
            << d.parseError().reason.toStdString();
        EXPECT_EQ(d.documentElement().text(), QString::fromUtf8(c.text));
        // What the document says stays as written.
        EXPECT_EQ(d.doctype().systemId(), QStringLiteral("http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd"));
    }
    // The table outlives the fixture, so it is emptied for the tests that follow.
    SystemCatalog::setOwnCopies({});
    EXPECT_EQ(SystemCatalog::files(), catalogPath);
}

// A refusal says what was looked at, and only that.
TEST_F(SystemCatalogFiles, ARefusalNamesWhatWasTried)
{
    const QString missingCopy = dir.filePath(QStringLiteral("none.dtd"));
    // Only one identifier is listed, and its copy does not exist; the first row's identifier is
    // not in the table at all.
    SystemCatalog::setOwnCopies({{QStringLiteral("-//Quorix Test//DTD Listed//EN"), missingCopy}});
    struct Case
    {
        const char* what;
        QString doctype;
        QStringList said;
        QStringList notSaid;
    };
    // Own copies are looked up by public identifier, so the refusal of a document type with a
    // system identifier alone must not mention the editor's catalog.
    const Case cases[] = {
        {"a public identifier nobody knows",
         "PUBLIC \"-//Nobody//DTD None//EN\" \"http://example.invalid/none.dtd\"",
         {"\"http://example.invalid/none.dtd\" (public identifier \"-//Nobody//DTD None//EN\")",
          "the editor's entity catalog does not list it", "the XML catalog (" + catalogPath + ") does not map it"},
         {"no local copy"}},
        {"a public identifier whose own copy is missing",
         "PUBLIC \"-//Quorix Test//DTD Listed//EN\" \"http://example.invalid/listed.dtd\"",
         {"the editor's entity catalog names \"" + missingCopy + "\", which does not exist",
          "the XML catalog (" + catalogPath + ") does not map it"},
         {}},
        {"a system identifier alone",
         "SYSTEM \"http://example.invalid/none.dtd\"",
         {"the XML catalog (" + catalogPath + ") does not map it"},
         {"entity catalog", "public identifier"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DomDocument d = DomDocument::create();
        d.setResolveExternals(true);
        // The body uses no entity, so only the DTD can make this load fail.
        EXPECT_FALSE(d.loadXML("<!DOCTYPE article " + c.doctype + "><article/>"));
        EXPECT_EQ(d.parseError().errorCode, hr::ObjectNotFound);
        const QString reason = d.parseError().reason;
        for (const QString& text : c.said)
            EXPECT_TRUE(reason.contains(text)) << reason.toStdString();
        for (const QString& text : c.notSaid)
            EXPECT_FALSE(reason.contains(text)) << reason.toStdString();
    }
    SystemCatalog::setOwnCopies({});
}

// A catalog that names a pipe as a further catalog is refused like any other such file: the load
// goes on to its answer instead of waiting for a writer.
TEST_F(SystemCatalogFiles, ACatalogFileThatIsAPipeIsNotWaitedOn)
{
    const QString pipeCatalog = dir.filePath(QStringLiteral("pipe-catalog.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeCatalog).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link-catalog.xml"));
    // A link to the pipe is a case of its own: what counts is the file at its end, not the link.
    ASSERT_TRUE(QFile::link(pipeCatalog, link));
    // The rewritten catalog has no direct entries, so the lookup has to go on to the further ones:
    // a pipe, a link to it, a device that never ends and a directory.
    ASSERT_TRUE(write(catalogPath, "<?xml version=\"1.0\"?>\n"
                                   "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
                                   " <nextCatalog catalog=\"pipe-catalog.xml\"/>\n"
                                   " <nextCatalog catalog=\"link-catalog.xml\"/>\n"
                                   " <nextCatalog catalog=\"/dev/zero\"/>\n"
                                   " <nextCatalog catalog=\".\"/>\n"
                                   "</catalog>\n"));
    DomDocument d = DomDocument::create();
    d.setResolveExternals(true);
    EXPECT_FALSE(d.loadXML("<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                           "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\"><article/>"));
    // Reaching this line shows that none of the four was waited on or read without end.
    EXPECT_EQ(d.parseError().errorCode, hr::ObjectNotFound);
}

} // namespace
