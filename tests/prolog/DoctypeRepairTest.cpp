/*
 * Checks that a document whose system literal leads nowhere can be copied with that literal
 * replaced by the place a catalog gives for its public identifier. The fixture writes a small DTD
 * and a catalog naming it, loads the catalog into the shared instance and keeps the resolved
 * location. The tests encode documents made from a template and call WriteRepairedCopy with a
 * resolver that asks the same instance. An expected copy comes from the same template with the
 * location filled in, so a stray byte anywhere shows. Refusals, progress reports, a stop by
 * exception and paths that are not regular files are covered too.
 */
#include "PrologTestUtil.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/SystemCatalog.h"
#include "prolog/DoctypeRepair.h"
#include "prolog/EntityCatalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

// The catalog entry and the documents must carry this same text, since the lookup that joins them
// goes by the public identifier.
const char* kPublicId = "-//Quorix Test//DTD Repair//EN";

// A catalog that knows a DTD declaring the entity the documents use.
class DoctypeRepairFiles : public ::testing::Test
{
protected:
    // The order matters: the DTD's folder has to exist before the file is written, and the catalog
    // has to be loaded before the location is looked up. A failed ASSERT here keeps the test body
    // from running.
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
        // A load reads the catalog's copies by itself; here it knows none, so that only the
        // repaired copy reaches the DTD.
        qrx::xml::SystemCatalog::setOwnCopies({});
        // The xml:base dtd/ and the href repair.dtd are joined to the catalog's own folder, which
        // gives the path of the DTD written above.
        location = EntityCatalog::Shared().ResolvePublicId(QString::fromLatin1(kPublicId));
        ASSERT_FALSE(location.isEmpty());
    }

    // Line ends are CRLF and the system literal stands in single quotes, so a copy that normalised
    // either would differ from the expected bytes. The three values go in with one arg call, which
    // doesn't search inserted text for further place markers.
    static QString Document(const QString& systemId, const QString& encoding)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<!DOCTYPE doc PUBLIC \"%2\" '%3'>\r\n"
                              "<doc>&greeting; \u00E9\u00E8</doc>\r\n")
            .arg(encoding, QString::fromLatin1(kPublicId), systemId);
    }

    // Built with the fixture, before SetUp has loaded the catalog; that works because the lookup
    // happens when the resolver is called, not when it is made.
    const DoctypeRepair::Resolver resolve = [](const QString& id) {
        return EntityCatalog::Shared().ResolvePublicId(id);
    };
    // Each test gets a fixture and so a folder of its own, removed with its contents when the
    // fixture is destroyed.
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
        // The name written in the XML declaration. It differs from the codec for UTF-16, where the
        // declaration leaves the byte order to the mark and the codec has to spell it out as LE.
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

        // The unrepaired document has to fail first. Without this, the later load could succeed
        // for some reason other than the new literal.
        qrx::xml::DomDocument failing = qrx::xml::DomDocument::create();
        failing.setResolveExternals(true);
        EXPECT_FALSE(failing.load(path));

        const QString copy = dir.filePath(QStringLiteral("copy.xml"));
        ASSERT_TRUE(DoctypeRepair::WriteRepairedCopy(path, copy, resolve));
        // Same template, encoding and mark, with location in place of missing: everything outside
        // the quotes must match byte for byte.
        EXPECT_EQ(ReadBytes(copy), Encode(Document(location, QString::fromLatin1(c.declared)), c.codec, c.bom));
        EXPECT_EQ(ReadBytes(path), original);

        qrx::xml::DomDocument dom = qrx::xml::DomDocument::create();
        dom.setResolveExternals(true);
        ASSERT_TRUE(dom.load(copy)) << dom.parseError().reason.toStdString();
        // The word hello can come only from the DTD's greeting entity, and the two accented
        // letters show that the copy still fits its declared encoding: they take one byte each in
        // ISO-8859-1 and two in UTF-8.
        EXPECT_EQ(dom.documentElement().text(), QString::fromUtf16(u"hello \u00E9\u00E8"));
        // The next case uses the same name, so it starts without a copy and compares what its own
        // call wrote.
        QFile::remove(copy);
    }
}

// A refusal means two things together: the result is false and no file appears at the target.
TEST_F(DoctypeRepairFiles, NothingIsWrittenWithoutSomethingToRepairOrWhenBytesWouldChange)
{
    const struct
    {
        // The overlong and zero-byte rows put their odd bytes after a prolog that could be
        // repaired, so they are refused only if the body is checked as well.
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
    // From here the document itself is repairable; what fails is first the target, whose folder
    // doesn't exist, and then the empty resolver.
    const QString path = dir.filePath(QStringLiteral("good.xml"));
    ASSERT_TRUE(WriteBytes(path, Document(QStringLiteral("x.dtd"), QStringLiteral("UTF-8")).toUtf8()));
    EXPECT_FALSE(DoctypeRepair::WriteRepairedCopy(path, dir.filePath(QStringLiteral("no/folder/copy.xml")), resolve));
    EXPECT_FALSE(DoctypeRepair::WriteRepairedCopy(path, dir.filePath(QStringLiteral("copy.xml")), {}));
}

// Only the prolog is read as text: a prolog longer than the first piece read, and a body much
// larger than one piece of the copy, come out the same but for the literal, the body copied a
// piece at a time with the progress of each. A pipe or a folder is never read.
TEST_F(DoctypeRepairFiles, LongProloguesAndLargeBodiesAreCopiedAPieceAtATime)
{
    const QString missing = QStringLiteral("no/such/folder/repair.dtd");
    const QString longComment = QStringLiteral("<!--") + QString(200 * 1024, QLatin1Char('c')) + QStringLiteral("-->");
    QString largeBody = QStringLiteral("<doc>&greeting; ");
    // A round adds ten bytes in UTF-8 (2 + 3 + 4 + 1) and ten in UTF-16 (2 + 2 + 4 + 2), so
    // 614,400 rounds make 6,144,000 bytes. The mixed widths let the edge of a piece fall inside a
    // character.
    for (int i = 0; i < 600 * 1024; ++i)
        largeBody += QStringLiteral("\u00E9\u4E2D\U0001F600 ");
    largeBody += QStringLiteral("</doc>\n");
    // The arg call belongs to the DOCTYPE literal alone. The %1 in the XML declaration stays open
    // and is filled by the arg(declared) that callers apply to the whole text.
    const auto document = [](const QString& before, const QString& systemId, const QString& body) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n") + before
               + QStringLiteral("<!DOCTYPE doc PUBLIC \"%1\" \"%2\">\n").arg(QString::fromLatin1(kPublicId), systemId)
               + body;
    };
    const struct
    {
        const char* what;
        QString before;
        QString body;
        const char* codec;
    } cases[] = {
        {"a long comment before the document type", longComment, QStringLiteral("<doc>&greeting;</doc>"), "UTF-8"},
        {"a large UTF-8 body", QString(), largeBody, "UTF-8"},
        {"a large UTF-16 body", QString(), largeBody, "UTF-16LE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString declared = QString::fromLatin1(c.codec).startsWith(QLatin1String("UTF-16"))
                                     ? QStringLiteral("UTF-16")
                                     : QString::fromLatin1(c.codec);
        const QString path = dir.filePath(QStringLiteral("doc.xml"));
        const QByteArray original = Encode(document(c.before, missing, c.body).arg(declared), c.codec, true);
        ASSERT_TRUE(WriteBytes(path, original));
        const QString copy = dir.filePath(QStringLiteral("copy.xml"));
        QList<qint64> reported;
        qint64 total = 0;
        ASSERT_TRUE(DoctypeRepair::WriteRepairedCopy(path, copy, resolve, [&](qint64 done, qint64 size) {
            reported << done;
            total = size;
        }));
        EXPECT_EQ(ReadBytes(copy), Encode(document(c.before, location, c.body).arg(declared), c.codec, true));
        // Progress is measured against the source file, not the copy, whose length changes with
        // the new literal.
        EXPECT_EQ(total, original.size());
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_EQ(reported.last(), original.size());
        // Progress may repeat a value but must not go back.
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
        if (original.size() > 8 * 1024 * 1024) {
            EXPECT_GE(reported.size(), 3) << "the body was not copied in pieces";
        }
        QFile::remove(copy);
    }

    // A stop asked for between two pieces leaves no copy behind.
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    ASSERT_TRUE(
        WriteBytes(path, Encode(document(QString(), missing, largeBody).arg(QStringLiteral("UTF-8")), "UTF-8", false)));
    // A type of its own, so that EXPECT_THROW can't be satisfied by an exception from elsewhere.
    struct Stop
    {
    };
    const QString copy = dir.filePath(QStringLiteral("stopped.xml"));
    int pieces = 0;
    // The exception has to travel out of WriteRepairedCopy unchanged, and the part already written
    // has to be gone afterwards.
    EXPECT_THROW(DoctypeRepair::WriteRepairedCopy(path, copy, resolve,
                                                  [&](qint64, qint64) {
                                                      if (++pieces == 2)
                                                          throw Stop();
                                                  }),
                 Stop);
    EXPECT_FALSE(QFile::exists(copy));

    const QString pipe = dir.filePath(QStringLiteral("pipe.xml"));
    // Opening a pipe for reading blocks until a writer comes, and none does here, so a plain
    // blocking open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The device /dev/zero never reports an end, so reading it to the end would not finish either.
    for (const QString& notAFile : {pipe, dir.path(), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(notAFile.toStdString());
        EXPECT_FALSE(DoctypeRepair::WriteRepairedCopy(notAFile, copy, resolve));
        EXPECT_FALSE(QFile::exists(copy));
    }
}

} // namespace
