// Loading a document whose external DTD cannot be reached but whose public
// identifier the entity catalog knows: it opens through a repaired private copy.

#include "XmlToolsTestSupport.h"

#include "prolog/EntityCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace xmltools_test;

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(XmlToolsDoctypeRepair, UnreachableDtdKnownToTheCatalogLoadsThroughATemporaryCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("dtd"));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("dtd/t.dtd")),
                          "<!ELEMENT doc (#PCDATA)>\n<!ENTITY greeting \"hello\">\n"));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("entity.xml")),
                          "<catalog xmlns:c=\"http://www.openhealth.org/XMLCatalog/\""
                          " xmlns:x=\"http://www.w3.org/1999/xlink\" xml:base=\"dtd/\">"
                          "<c:resource public=\"-//Quorix Test//DTD T//EN\" x:href=\"t.dtd\"/></catalog>"));
    ASSERT_TRUE(qrx::prolog::EntityCatalog::Shared().LoadFile(dir.filePath(QStringLiteral("entity.xml"))));

    const QByteArray original = "<?xml version=\"1.0\"?>\r\n"
                                "<!DOCTYPE doc PUBLIC \"-//Quorix Test//DTD T//EN\" \"gone/t.dtd\">\r\n"
                                "<doc>&greeting; world</doc>\r\n";
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    ASSERT_TRUE(WriteFile(path, original));
    QDir(dir.path()).mkpath(QStringLiteral("scratch"));

    struct Case
    {
        const char* name;
        bool resolveExternals;
        int retryMode;
        bool loads;
    };
    const Case cases[] = {
        {"repair after the external object is not found", true, 2, true},
        {"repair after an undefined entity and a reload", false, 2, true},
        {"no repair without its retry mode", true, 1, false},
        {"no repair and no reload", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlTools tools;
        const QString scratch = dir.filePath(QStringLiteral("scratch"));
        tools.SetTempFolderProvider([scratch] { return scratch; });
        DomDocument dom = tools.CreateDomDocument(c.resolveExternals, false, false);
        EXPECT_EQ(tools.LoadDocument(path, dom, c.resolveExternals, false, false, c.retryMode), c.loads);
        if (c.loads) {
            EXPECT_EQ(dom.documentElement().text(), QStringLiteral("hello world"));
        }
        EXPECT_TRUE(FilesIn(dir.filePath(QStringLiteral("scratch"))).isEmpty()) << "the copy outlived the load";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), original) << "the document itself must stay untouched";
    }
}
