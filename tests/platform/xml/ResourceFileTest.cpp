// Files read on a document's behalf (external DTDs and entities, style sheets and what they
// import, document() targets, what the system's XML catalog names) that are not regular files
// or are too large: every path that reads one refuses it at once, with a reason naming it,
// instead of waiting on a pipe or reading a device for ever.

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"
#include "platform/xml/ResourceFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <functional>
#include <vector>

#include <sys/stat.h>

using namespace qrx::xml;

namespace {

const QString kHead = QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>");

struct Resource
{
    const char* what;
    QString path;
};

// What a path answered: whether it loaded, and the reason it gave when it did not.
struct Outcome
{
    bool loaded = false;
    QString reason;
};

Outcome loadText(const QString& text, bool validate)
{
    DomDocument d = DomDocument::create();
    d.setResolveExternals(true);
    d.setValidateOnParse(validate);
    const bool loaded = d.loadXML(text);
    return {loaded, d.parseError().reason};
}

Outcome transform(const QString& sheetText)
{
    DomDocument src = DomDocument::create();
    src.loadXML(QStringLiteral("<r/>"));
    DomDocument sheet = DomDocument::create();
    if (!sheet.loadXML(sheetText))
        return {false, sheet.parseError().reason};
    try {
        src.transformNode(sheet);
        return {true, QString()};
    } catch (const DomError& e) {
        return {false, e.description()};
    }
}

class NonRegularResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString pipe = dir.filePath(QStringLiteral("pipe.dtd"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString folder = dir.filePath(QStringLiteral("folder.dtd"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString big = dir.filePath(QStringLiteral("big.dtd"));
        {
            QFile f(big);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::resize(big, ResourceFile::kMaxBytes + 1)); // sparse: nothing is written
        resources = {
            {"named pipe", pipe},
            {"folder", folder},
            {"device", QStringLiteral("/dev/zero")},
            {"file over the bound", big},
        };
        const std::vector<Resource> targets = resources;
        for (const Resource& r : targets) {
            const QString link = dir.filePath(QStringLiteral("link-to-") + QFileInfo(r.path).fileName());
            ASSERT_TRUE(QFile::link(r.path, link));
            resources.push_back({r.what, link});
        }
    }

    QTemporaryDir dir;
    std::vector<Resource> resources;
};

TEST_F(NonRegularResources, EveryPathThatReadsOneRefusesItNamingIt)
{
    struct Path
    {
        const char* what;
        std::function<Outcome(const QString&)> read;
    };
    const Path paths[] = {
        {"external DTD", [](const QString& p) { return loadText("<!DOCTYPE r SYSTEM '" + p + "'><r>&e;</r>", false); }},
        {"external parameter entity",
         [](const QString& p) { return loadText("<!DOCTYPE r [<!ENTITY % p SYSTEM '" + p + "'> %p;]><r/>", false); }},
        {"external general entity",
         [](const QString& p) {
             return loadText("<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e SYSTEM '" + p + "'>]><r>&e;</r>", true);
         }},
        {"document()",
         [](const QString& p) {
             return transform(kHead + "<xsl:template match='/'><xsl:value-of select=\"document('" + p
                              + "')\"/></xsl:template></xsl:stylesheet>");
         }},
        {"xsl:import",
         [](const QString& p) { return transform(kHead + "<xsl:import href='" + p + "'/></xsl:stylesheet>"); }},
        {"xsl:include",
         [](const QString& p) { return transform(kHead + "<xsl:include href='" + p + "'/></xsl:stylesheet>"); }},
    };
    for (const Path& path : paths) {
        for (const Resource& r : resources) {
            SCOPED_TRACE(std::string(path.what) + " naming a " + r.what + ": " + r.path.toStdString());
            const Outcome outcome = path.read(r.path);
            EXPECT_FALSE(outcome.loaded);
            EXPECT_TRUE(outcome.reason.contains(r.path)) << outcome.reason.toStdString();
        }
    }
}

TEST_F(NonRegularResources, ADocumentOrStyleSheetLoadedByNameIsRefusedTheSameWay)
{
    // A document is held whole up to 2 GB: that is its bound, not the resources' one.
    const QString huge = dir.filePath(QStringLiteral("huge.xml"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::resize(huge, qint64(INT_MAX) + 1));
    const QString hugeLink = dir.filePath(QStringLiteral("link-to-huge.xml"));
    ASSERT_TRUE(QFile::link(huge, hugeLink));
    std::vector<Resource> documents = {{"document over 2 GB", huge}, {"document over 2 GB", hugeLink}};
    for (const Resource& r : resources) {
        if (!QFileInfo(r.path).isFile())
            documents.push_back(r);
    }
    for (const Resource& r : documents) {
        SCOPED_TRACE(std::string(r.what) + ": " + r.path.toStdString());
        DomDocument d = DomDocument::create();
        EXPECT_FALSE(d.load(r.path));
        EXPECT_EQ(d.parseError().errorCode, hr::AccessDenied);
        const QString reason = d.parseError().reason;
        EXPECT_TRUE(reason.contains(r.path) || reason.contains(QLatin1String("larger than 2 GB")))
            << reason.toStdString();
    }
}

TEST(ResourceFile, ReadsARegularFileWholeAndSaysWhyItReadsNoOther)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.dtd"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<!ENTITY e 'x'>");
    }
    const QString pipe = dir.filePath(QStringLiteral("p"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case
    {
        QString path;
        qint64 bound;
        ResourceFile::Refusal refusal;
        const char* reason; // a part of it
    };
    const Case cases[] = {
        {file, 100, ResourceFile::Refusal::None, ""},
        {file, 15, ResourceFile::Refusal::None, ""},
        {file, 14, ResourceFile::Refusal::TooLarge, "is larger than"},
        {pipe, 100, ResourceFile::Refusal::NotRegular, "is a named pipe"},
        {dir.path(), 100, ResourceFile::Refusal::NotRegular, "is a folder"},
        {QStringLiteral("/dev/null"), 100, ResourceFile::Refusal::NotRegular, "is a device"},
        {dir.filePath(QStringLiteral("gone.dtd")), 100, ResourceFile::Refusal::Missing, "does not exist"},
        {QString(), 100, ResourceFile::Refusal::Missing, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " bound " + std::to_string(c.bound));
        const ResourceFile::Read read = ResourceFile::read(c.path, c.bound);
        EXPECT_EQ(read.refusal, c.refusal);
        if (c.refusal == ResourceFile::Refusal::None) {
            EXPECT_EQ(read.bytes, QByteArray("<!ENTITY e 'x'>"));
            EXPECT_TRUE(read.reason.isEmpty());
        } else {
            EXPECT_TRUE(read.bytes.isEmpty());
            EXPECT_TRUE(read.reason.contains(QLatin1String(c.reason))) << read.reason.toStdString();
            EXPECT_TRUE(read.reason.contains(QLatin1Char('"') + c.path + QLatin1Char('"')))
                << read.reason.toStdString();
        }
    }
}

} // namespace
