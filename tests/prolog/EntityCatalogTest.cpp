/*
 * Loads catalogs from XML files and checks which public identifiers they map to which paths. One
 * catalog written to a temporary folder mixes valid entries with near misses, and damaged versions
 * of it must load nothing. The last test reads the catalog that ships with the program and follows
 * its entries to real files. LoadEntityCatalog also reports, through its first argument, which
 * file it settled on.
 */
#include "PrologTestUtil.h"

#include "prolog/EntityCatalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

// Bases nest: sub/ and deeper/ with ../b.dtd give sub/b.dtd. Of the entries from noHref down, two
// hrefs alone counts, because it has an unprefixed public and an href in the XLink namespace,
// which wins over the other one although that comes first.
const char* kCatalog = R"(<?xml version="1.0"?>
<root xmlns:c="http://www.openhealth.org/XMLCatalog/" xmlns:xl="http://www.w3.org/1999/xlink"
      xmlns:other="urn:other">
  <c:resource public="top" xl:href="top.dtd"/>
  <div xml:base="sub/">
    <c:resource public="inSub" xl:href="a.dtd"/>
    <p xml:base="deeper/">
      <c:resource public="inDeeper" xl:href="../b.dtd"/>
    </p>
    <c:resource public="absolute" xl:href="/opt/dtd/./x.dtd"/>
    <c:resource public="top" xl:href="second.dtd"/>
  </div>
  <c:resource public="noHref"/>
  <c:resource public="emptyHref" xl:href=""/>
  <c:resource xl:href="noPublic.dtd"/>
  <resource public="noNamespace" xl:href="n.dtd"/>
  <other:resource public="otherNamespace" xl:href="o.dtd"/>
  <c:Resource public="upperCase" xl:href="u.dtd"/>
  <c:resource public="hrefElsewhere" other:href="e.dtd"/>
  <c:resource c:public="prefixedPublic" xl:href="p.dtd"/>
  <c:resource public="two hrefs" other:href="first.dtd" xl:href="xlink.dtd"/>
</root>
)";

TEST(EntityCatalog, WalkResolvesBasesKeepsTheFirstEntryAndIgnoresEverythingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalog.xml"));
    ASSERT_TRUE(WriteBytes(path, kCatalog));
    EntityCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(path));
    const QString d = dir.path();
    // Entries keep document order, and the second top, second.dtd, is dropped in favour of the
    // first.
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("top"), d + QStringLiteral("/top.dtd")},
        {QStringLiteral("inSub"), d + QStringLiteral("/sub/a.dtd")},
        {QStringLiteral("inDeeper"), d + QStringLiteral("/sub/b.dtd")},
        {QStringLiteral("absolute"), QStringLiteral("/opt/dtd/x.dtd")},
        {QStringLiteral("two hrefs"), d + QStringLiteral("/xlink.dtd")},
    };
    EXPECT_EQ(catalog.Entries(), expected);
    EXPECT_EQ(catalog.ResolvePublicId(QStringLiteral("inSub")), d + QStringLiteral("/sub/a.dtd"));
    EXPECT_EQ(catalog.ResolvePublicId(QStringLiteral("unknown")), QString());
    // Identifiers are compared with case, so TOP doesn't find top.
    EXPECT_EQ(catalog.ResolvePublicId(QStringLiteral("TOP")), QString());
    // The failed lookups above must not have added entries.
    EXPECT_EQ(catalog.Entries().size(), expected.size());
}

TEST(EntityCatalog, MissingOrBrokenFilesLeaveTheTableEmpty)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    // Without its end tag the root is no longer well-formed XML.
    ASSERT_TRUE(WriteBytes(broken, QByteArray(kCatalog).replace("</root>", "")));
    EntityCatalog catalog;
    EXPECT_FALSE(catalog.LoadFile(broken));
    const QString invalid = dir.filePath(QStringLiteral("invalid.xml"));
    // This one is well-formed but breaks its own DTD, which declares root EMPTY, so loading has to
    // validate as well as parse.
    ASSERT_TRUE(
        WriteBytes(invalid, QByteArray(kCatalog).replace("<root ", "<!DOCTYPE root [<!ELEMENT root EMPTY>]>\n<root ")));
    EXPECT_FALSE(catalog.LoadFile(invalid));
    EXPECT_FALSE(catalog.LoadFile(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_TRUE(catalog.Entries().isEmpty());

    // Neither the option's file nor the program folder's default exists.
    QString option = dir.filePath(QStringLiteral("missing.xml"));
    catalog.LoadEntityCatalog(option, dir.filePath(QStringLiteral("program")));
    // The argument is overwritten with the default path even though that file is missing too.
    EXPECT_EQ(option, dir.filePath(QStringLiteral("program/AppData/entity.xml")));
    EXPECT_TRUE(catalog.Entries().isEmpty());
}

TEST(EntityCatalog, ShippedCatalogPointsAtTheXhtmlDtdsBesideTheProgram)
{
    const QString programFolder = QStringLiteral(QRX_PROGRAM_DIR);
    // An empty option and one naming a missing file both fall back to the default.
    for (const QString& option : {QString(), QStringLiteral("/no/such/entity.xml")}) {
        // LoadEntityCatalog changes its argument, so it gets a copy of the constant loop value.
        QString file = option;
        EntityCatalog catalog;
        catalog.LoadEntityCatalog(file, programFolder);
        EXPECT_EQ(file, programFolder + QStringLiteral("/AppData/entity.xml"));
        const char* ids[] = {"-//W3C//DTD XHTML 1.0 Strict//EN", "-//W3C//DTD XHTML 1.0 Transitional//EN",
                             "-//W3C//DTD XHTML 1.0 Frameset//EN", "-//W3C//DTD XHTML 1.1//EN"};
        for (const char* id : ids) {
            const QString location = catalog.ResolvePublicId(QString::fromLatin1(id));
            EXPECT_TRUE(QFileInfo(location).isFile()) << id << " -> " << location.toStdString();
        }
        // Four entries for the four identifiers above, so an addition to the shipped catalog has
        // to be matched here.
        EXPECT_EQ(catalog.Entries().size(), 4);
    }
}

} // namespace
