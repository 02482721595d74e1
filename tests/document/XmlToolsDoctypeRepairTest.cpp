// Loading a document whose external DTD cannot be reached but whose public
// identifier the entity catalog knows: it opens through a repaired private copy.

#include "XmlToolsTestSupport.h"

#include "platform/xml/LoadWatch.h"
#include "platform/xml/SystemCatalog.h"
#include "platform/xml/ThreadedLoad.h"
#include "prolog/EntityCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace xmltools_test;
using qrx::xml::LoadWatch;
using qrx::xml::ThreadedLoad;

namespace {

// True only when all bytes were written, so a short write stops the setup instead of leaving a
// truncated file for the test.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Hidden files are listed as well, so a leftover copy cannot escape the check through its name.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class XmlToolsDoctypeRepair : public ::testing::Test
{
protected:
    // Sets up a document whose system identifier points into a folder "gone" that is never
    // created, and a catalog that maps its public identifier to a DTD that does exist. The catalog
    // is thus the one way to the entity the document uses.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("dtd"));
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("dtd/t.dtd")),
                              "<!ELEMENT doc (#PCDATA)>\n<!ENTITY greeting \"hello\">\n"));
        // The base "dtd/" is relative to the catalog file, so "t.dtd" resolves to the DTD written
        // just above.
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("entity.xml")),
                              "<catalog xmlns:c=\"http://www.openhealth.org/XMLCatalog/\""
                              " xmlns:x=\"http://www.w3.org/1999/xlink\" xml:base=\"dtd/\">"
                              "<c:resource public=\"-//Quorix Test//DTD T//EN\" x:href=\"t.dtd\"/></catalog>"));
        ASSERT_TRUE(qrx::prolog::EntityCatalog::Shared().LoadFile(dir.filePath(QStringLiteral("entity.xml"))));
        // A load reads the catalog's copies by itself (XmlToolsExternalResources); here it knows
        // none, so that only the repair reaches the DTD.
        qrx::xml::SystemCatalog::setOwnCopies({});
        path = dir.filePath(QStringLiteral("doc.xml"));
        ASSERT_TRUE(WriteFile(path, original));
        QDir(dir.path()).mkpath(QStringLiteral("scratch"));
        scratch = dir.filePath(QStringLiteral("scratch"));
        tools.SetTempFolderProvider([this] { return scratch; });
    }
    // Holds after a failed or cancelled load as much as after a successful one, so both tests call
    // it at the end of each round.
    void ExpectNoCopyAndTheFileUntouched()
    {
        EXPECT_TRUE(FilesIn(scratch).isEmpty()) << "the copy outlived the load";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), original) << "the document itself must stay untouched";
    }

    // The entity greeting is declared only in the DTD, so the text "hello world" proves that the
    // DTD was read. The CRLF line ends would reveal a rewrite that normalised them, because the
    // file is compared byte by byte.
    const QByteArray original = "<?xml version=\"1.0\"?>\r\n"
                                "<!DOCTYPE doc PUBLIC \"-//Quorix Test//DTD T//EN\" \"gone/t.dtd\">\r\n"
                                "<doc>&greeting; world</doc>\r\n";
    QTemporaryDir dir;
    QString path;
    QString scratch;
    // Declared after scratch, so it is destroyed before the string that its folder provider reads.
    XmlTools tools;
};

TEST_F(XmlToolsDoctypeRepair, UnreachableDtdKnownToTheCatalogLoadsThroughATemporaryCopy)
{
    struct Case
    {
        const char* name;
        bool resolveExternals;
        int retryMode;
        bool loads;
    };
    // With externals on, the first load already misses the DTD. With them off, it stops at the
    // undefined greeting, the reload with resolution misses the DTD, and then the repair follows.
    // Mode 1 does not repair, and mode 0 neither reloads nor repairs.
    const Case cases[] = {
        {"repair after the external object is not found", true, 2, true},
        {"repair after an undefined entity and a reload", false, 2, true},
        {"no repair without its retry mode", true, 1, false},
        {"no repair and no reload", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DomDocument dom = tools.CreateDomDocument(c.resolveExternals, false, false);
        EXPECT_EQ(tools.LoadDocument(path, dom, c.resolveExternals, false, false, c.retryMode), c.loads);
        if (c.loads) {
            EXPECT_EQ(dom.documentElement().text(), QStringLiteral("hello world"));
        }
        ExpectNoCopyAndTheFileUntouched();
    }
}

// Writing the repaired copy reads the whole file: on another thread, with the load of the copy,
// reporting its own stage and heeding a cancel there.
TEST_F(XmlToolsDoctypeRepair, TheCopyIsWrittenAndLoadedWhereTheLoadsRun)
{
    for (const bool cancelAtTheCopy : {false, true}) {
        SCOPED_TRACE(cancelAtTheCopy);
        LoadWatch watch;
        QList<LoadWatch::Stage> stages;
        watch.setOnReport([&](LoadWatch& w) {
            // A stage may be reported many times in a row. Keeping only the changes makes the last
            // entry the stage in which the load ended.
            if (stages.isEmpty() || stages.last() != w.stage())
                stages << w.stage();
            if (cancelAtTheCopy && w.stage() == LoadWatch::Stage::Copying)
                w.cancel();
        });
        int steps = 0;
        // Steps are counted before the cancel is looked at, so a step that is refused or cut short
        // counts as well. The cancel is checked again after the work, so one that arrives late
        // still makes the step fail.
        const XmlTools::OffThread offThread = [&](const std::function<bool()>& step) {
            ++steps;
            return !watch.cancelled() && ThreadedLoad::RunWork(step, watch, {}) && !watch.cancelled();
        };
        DomDocument dom = tools.CreateDomDocument(true, false, false);
        EXPECT_EQ(tools.LoadDocument(path, dom, true, false, false, 2, offThread), !cancelAtTheCopy);
        // The first load, then the copy's.
        EXPECT_EQ(steps, 2);
        ASSERT_GE(stages.size(), 2);
        EXPECT_EQ(stages.first(), LoadWatch::Stage::Reading);
        EXPECT_TRUE(stages.contains(LoadWatch::Stage::Copying));
        // The cancel is raised at the first report of Copying, so no Parsing stage may follow it;
        // without a cancel the parse of the copy comes last.
        if (cancelAtTheCopy) {
            EXPECT_EQ(stages.last(), LoadWatch::Stage::Copying);
        } else {
            EXPECT_EQ(stages.last(), LoadWatch::Stage::Parsing);
            EXPECT_EQ(dom.documentElement().text(), QStringLiteral("hello world"));
        }
        ExpectNoCopyAndTheFileUntouched();
    }
}
