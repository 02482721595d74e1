#include "PrologTestUtil.h"

#include "platform/xml/DomDocument.h"
#include "prolog/DoctypeRepair.h"
#include "prolog/EntityCatalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

const char* kPublicId = "-//Quorix Test//DTD Repair//EN";

// A catalog that knows a DTD declaring the entity the documents use.
class DoctypeRepairFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("dtd"));
        ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("dtd/repair.dtd")),
                               "<!ELEMENT doc (#PCDATA)>\n<!ENTITY greeting \"hello\">\n"));
        const QByteArray catalog = QByteArray("<catalog xmlns:c=\"http://www.openhealth.org/XMLCatalog/\""
                                              " xmlns:x=\"http://www.w3.org/1999/xlink\" xml:base=\"dtd/\">"
                                              "<c:resource public=\"")
                                   + kPublicId + "\" x:href=\"repair.dtd\"/></catalog>";
        ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("entity.xml")), catalog));
        ASSERT_TRUE(EntityCatalog::Shared().LoadFile(dir.filePath(QStringLiteral("entity.xml"))));
        location = EntityCatalog::Shared().ResolvePublicId(QString::fromLatin1(kPublicId));
        ASSERT_FALSE(location.isEmpty());
    }

    static QString Document(const QString& systemId, const QString& encoding)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<!DOCTYPE doc PUBLIC \"%2\" '%3'>\r\n"
                              "<doc>&greeting; \u00E9\u00E8</doc>\r\n")
            .arg(encoding, QString::fromLatin1(kPublicId), systemId);
    }

    const DoctypeRepair::Resolver resolve = [](const QString& id) {
        return EntityCatalog::Shared().ResolvePublicId(id);
    };
    QTemporaryDir dir;
    QString location;
};

QByteArray Encode(const QString& text, const char* codec, bool bom)
{
    QStringEncoder e(codec, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return e.encode(text);
}

TEST_F(DoctypeRepairFiles, CopyDiffersOnlyBetweenTheQuotesAndLoadsWithTheCatalogDtd)
{
    const QString missing = QStringLiteral("no/such/folder/repair.dtd");
    const struct
    {
        const char* declared;
        const char* codec;
        bool bom;
    } cases[] = {
        {"UTF-8", "UTF-8", false},
        {"UTF-8", "UTF-8", true},
        {"UTF-16", "UTF-16LE", true},
        {"ISO-8859-1", "ISO-8859-1", false},
        {"windows-1252", "windows-1252", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + (c.bom ? " with BOM" : ""));
        const QString path = dir.filePath(QStringLiteral("doc.xml"));
        const QByteArray original = Encode(Document(missing, QString::fromLatin1(c.declared)), c.codec, c.bom);
        ASSERT_TRUE(WriteBytes(path, original));

        qrx::xml::DomDocument failing = qrx::xml::DomDocument::create();
        failing.setResolveExternals(true);
        EXPECT_FALSE(failing.load(path));

        const QString copy = dir.filePath(QStringLiteral("copy.xml"));
        ASSERT_TRUE(DoctypeRepair::WriteRepairedCopy(path, copy, resolve));
        EXPECT_EQ(ReadBytes(copy), Encode(Document(location, QString::fromLatin1(c.declared)), c.codec, c.bom));
        EXPECT_EQ(ReadBytes(path), original);

        qrx::xml::DomDocument dom = qrx::xml::DomDocument::create();
        dom.setResolveExternals(true);
        ASSERT_TRUE(dom.load(copy)) << dom.parseError().reason.toStdString();
        EXPECT_EQ(dom.documentElement().text(), QString::fromUtf16(u"hello \u00E9\u00E8"));
        QFile::remove(copy);
    }
}

TEST_F(DoctypeRepairFiles, NothingIsWrittenWithoutSomethingToRepairOrWhenBytesWouldChange)
{
    const struct
    {
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"<!DOCTYPE doc SYSTEM 'no/such.dtd'><doc>&greeting;</doc>", "SYSTEM only"},
        {"<!DOCTYPE doc PUBLIC 'unknown' 'no/such.dtd'><doc>&greeting;</doc>", "unknown identifier"},
        {QByteArray("<!DOCTYPE doc PUBLIC '") + kPublicId + "'><doc/>", "no system literal"},
        {"<doc>&greeting;</doc>", "no document type"},
        {Document(QStringLiteral("x.dtd"), QStringLiteral("UTF-8")).toUtf8() + "\xC0\xAF", "overlong UTF-8"},
        {Document(QStringLiteral("x.dtd"), QStringLiteral("UTF-8")).toUtf8() + QByteArray(1, '\0') + "tail",
         "zero byte"},
        {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><doc/>", "unknown encoding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = dir.filePath(QStringLiteral("plain.xml"));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        const QString copy = dir.filePath(QStringLiteral("copy.xml"));
        EXPECT_FALSE(DoctypeRepair::WriteRepairedCopy(path, copy, resolve));
        EXPECT_FALSE(QFile::exists(copy));
    }
    EXPECT_FALSE(DoctypeRepair::WriteRepairedCopy(dir.filePath(QStringLiteral("missing.xml")),
                                                  dir.filePath(QStringLiteral("copy.xml")), resolve));
    const QString path = dir.filePath(QStringLiteral("good.xml"));
    ASSERT_TRUE(WriteBytes(path, Document(QStringLiteral("x.dtd"), QStringLiteral("UTF-8")).toUtf8()));
    EXPECT_FALSE(DoctypeRepair::WriteRepairedCopy(path, dir.filePath(QStringLiteral("no/folder/copy.xml")), resolve));
    EXPECT_FALSE(DoctypeRepair::WriteRepairedCopy(path, dir.filePath(QStringLiteral("copy.xml")), {}));
}

} // namespace
