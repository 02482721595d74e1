// Pages whose DOCTYPE names a DTD on the web open with every setting of the three DTD options:
// the DTD is read from the editor's own copy or the system's catalog, the document keeps its
// DOCTYPE as written, and what no catalog maps is refused saying what was looked at.

#include "DocumentTestSupport.h"

#include "prolog/EntityCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace doctest;

namespace {

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const QByteArray kXhtmlBody = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                              "<body><p>a&nbsp;b</p></body></html>\n";

struct Page
{
    const char* what;
    QByteArray doctype;
    QByteArray body;
    QStringList refusal; // what the message names; empty when the page opens
};

class DocumentDoctypeTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // DocBook through the system's catalog: a catalog of the test's own with a small DTD.
        Write(dir.filePath("docbookx.dtd"), "<!ELEMENT article (para)*><!ELEMENT para (#PCDATA)>"
                                            "<!ENTITY nbsp \"&#160;\">");
        catalog = dir.filePath("catalog.xml");
        Write(catalog, "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
                       "<public publicId=\"-//OASIS//DTD DocBook XML V4.5//EN\" uri=\"docbookx.dtd\"/></catalog>");
        qputenv("XML_CATALOG_FILES", QFile::encodeName(catalog));
        // The XHTML DTDs from the copies the program carries, as its entity catalog names them.
        ASSERT_TRUE(
            qrx::prolog::EntityCatalog::Shared().LoadFile(QStringLiteral(QRX_PROGRAM_DIR "/AppData/entity.xml")));
        ASSERT_FALSE(qrx::prolog::EntityCatalog::Shared()
                         .ResolvePublicId(QStringLiteral("-//W3C//DTD XHTML 1.0 Strict//EN"))
                         .isEmpty());
    }

    QTemporaryDir dir;
    QString catalog;
};

TEST_F(DocumentDoctypeTest, PagesOpenWithEveryDtdOptionAndSaveTheirDoctypeAsWritten)
{
    const Page pages[] = {
        {"XHTML 1.0 Strict",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n",
         kXhtmlBody,
         {}},
        {"XHTML 1.0 Transitional",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n",
         kXhtmlBody,
         {}},
        {"XHTML 1.0 Frameset",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">\n",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><frameset cols=\"*\">"
         "<frame src=\"f.html\"/><noframes><body><p>a&nbsp;b</p></body></noframes></frameset></html>\n",
         {}},
        {"XHTML 1.1",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n",
         kXhtmlBody,
         {}},
        {"DocBook 4.5",
         "<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
         "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n",
         "<article><para>a&nbsp;b</para></article>\n",
         {}},
        {"an identifier nobody maps",
         "<!DOCTYPE doc PUBLIC \"-//Nobody//DTD None//EN\" \"http://example.invalid/none.dtd\">\n",
         "<doc>a&nbsp;b</doc>\n",
         {"\"http://example.invalid/none.dtd\"", "\"-//Nobody//DTD None//EN\"",
          "the editor's entity catalog does not list it", "does not map it"}},
    };
    // Every setting of "Validate upon opening file", "Resolve external data" and "Modify
    // DOCTYPE's SYSTEM ID"; all off is the default.
    for (int setting = 0; setting < 8; ++setting) {
        options().Set("validateOnParse", setting & 1);
        options().Set("resolveExternals", (setting >> 1) & 1);
        options().Set("modifyDoctypeSystemId", (setting >> 2) & 1);
        for (const Page& page : pages) {
            SCOPED_TRACE(testing::Message() << page.what << ", validate " << (setting & 1) << ", resolve "
                                            << ((setting >> 1) & 1) << ", modify " << ((setting >> 2) & 1));
            const QString path = dir.filePath(QStringLiteral("page-%1.xml").arg(setting));
            const QByteArray written = kHead + page.doctype + page.body;
            Write(path, written);
            auto doc = std::make_shared<Document>();
            const bool opened = doc->OpenFile(path);
            const QString reason = doc->DomDocument().parseError().reason;
            EXPECT_EQ(opened, page.refusal.isEmpty()) << reason.toStdString();
            if (!opened) {
                for (const QString& named : page.refusal)
                    EXPECT_TRUE(reason.contains(named)) << reason.toStdString();
                continue;
            }
            const DomNode paragraph = doc->DomDocument().selectSingleNode("//*[local-name()='p' or self::para]");
            EXPECT_EQ(paragraph.text(), QString::fromUtf8("a\u00a0b"));
            ASSERT_TRUE(doc->Save()) << manager().StatusMessage().toStdString();
            EXPECT_EQ(QString::fromUtf8(Read(path)), QString::fromUtf8(written));
        }
    }
}

} // namespace
