// Loads off the calling thread: cancelled at each stage they leave nothing behind, and what they
// load or refuse is what a load on the calling thread gives.

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomParseError.h"
#include "platform/xml/LoadWatch.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/StartTagBudget.h"
#include "platform/xml/ThreadedLoad.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qrx::xml;

namespace {

// Compares loads run through ThreadedLoad with loads on the calling thread. A LoadWatch is both
// the progress report and the cancel switch: hooks on it cancel at a chosen stage, and the
// callback given to Run ticks during the load and gets true once the load has finished. Cancelled
// loads are checked by error code, by an empty document and by the count of live nodes; the others
// by equal text, errors and positions. The last test drives the screen before the parse on its
// own, over bytes in memory.
QString dataFile(const char* name)
{
    return QStringLiteral(QRX_TEST_DATA_DIR "/") + QString::fromUtf8(name);
}

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    // An expectation and not an assertion, since gtest's fatal assertions need a function that
    // returns nothing.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Enough elements for many progress reports; attributes that keep their written form, so that
// the side tables hold entries of the document too.
QByteArray manyElements()
{
    QByteArray b = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>\n";
    // Each line is about 60 bytes, so the file comes to some 2.4 MB: large enough for a report to
    // fall inside the parse.
    for (int i = 0; i < 40000; ++i)
        b += "  <item n=\"" + QByteArray::number(i) + "\" a=\"&e;&amp;\">text &e; " + QByteArray::number(i)
             + "<!--c--></item>\n";
    return b + "</r>\n";
}

} // namespace

TEST(ThreadedLoad, CancelAtEachStageLeavesNoDocumentAndNoNodes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, "many.xml", manyElements());
    const qint64 size = QFileInfo(path).size();

    // Points in the order a load passes them; the last comes after the thread has done its work
    // but before Run returns.
    enum class Stage { BeforeTheLoad, WhileReading, WhileChecking, MidParse, AfterTheParse, AfterTheThread };
    for (const Stage stage : {Stage::BeforeTheLoad, Stage::WhileReading, Stage::WhileChecking, Stage::MidParse,
                              Stage::AfterTheParse, Stage::AfterTheThread}) {
        SCOPED_TRACE(int(stage));
        DomDocument d = DomDocument::create();
        // One element to lose: the load drops it, and the count of live nodes shows that.
        ASSERT_TRUE(d.loadXML("<old/>"));
        // The last round's large tree goes on a thread of its own.
        detail::awaitFreedTrees();
        // Counted with the old element in place, hence one less at the end: the document node
        // itself stays.
        const qint64 before = detail::liveNodeCount();
        LoadWatch watch;
        bool cancelledMidParse = false;
        bool cancelledAtTheEnd = false;
        switch (stage) {
        case Stage::BeforeTheLoad:
            watch.cancel();
            break;
        case Stage::WhileReading:
            watch.setOnReport([](LoadWatch& w) {
                if (w.stage() == LoadWatch::Stage::Reading)
                    w.cancel();
            });
            break;
        case Stage::WhileChecking:
            // The screen before the parse: nothing of the parse has started.
            watch.setOnReport([&](LoadWatch& w) {
                EXPECT_NE(w.stage(), LoadWatch::Stage::Parsing);
                if (w.stage() == LoadWatch::Stage::Checking)
                    w.cancel();
            });
            break;
        case Stage::MidParse:
            watch.setOnReport([&](LoadWatch& w) {
                // Strictly inside the parse, and only once, even if further reports come after the
                // cancel.
                if (w.stage() == LoadWatch::Stage::Parsing && w.bytesRead() > 0 && w.bytesRead() < w.bytesTotal()
                    && !w.cancelled()) {
                    cancelledMidParse = true;
                    w.cancel();
                }
            });
            break;
        case Stage::AfterTheParse:
            watch.setOnReport([&](LoadWatch& w) {
                // The whole file has been taken in, yet a cancel here must still win.
                if (w.stage() == LoadWatch::Stage::Parsing && w.bytesRead() == size) {
                    cancelledAtTheEnd = true;
                    w.cancel();
                }
            });
            break;
        case Stage::AfterTheThread:
            break;
        }
        bool finishedTick = false;
        const bool loaded = ThreadedLoad::Run(d, path, watch, [&](bool finished) {
            if (finished) {
                finishedTick = true;
                // The finished tick is the last chance to cancel; the loaded tree must then be
                // dropped all the same.
                if (stage == Stage::AfterTheThread)
                    watch.cancel();
            }
        });
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(finishedTick);
        // Each flag has to be set in its own round and in no other, which proves that the cancel
        // came at the stage it names.
        EXPECT_EQ(cancelledMidParse, stage == Stage::MidParse);
        EXPECT_EQ(cancelledAtTheEnd, stage == Stage::AfterTheParse);
        EXPECT_EQ(d.parseError().errorCode, hr::E_ABORT);
        EXPECT_EQ(d.parseError().reason, "The load was cancelled.");
        EXPECT_FALSE(d.hasChildNodes());
        // The old tree went as a load's does; nothing of the new one stays.
        EXPECT_EQ(detail::liveNodeCount(), before - 1);
        // The document loads again, on either thread.
        LoadWatch again;
        // Externals are not resolved here, so the missing DTD does not stop the load.
        EXPECT_TRUE(ThreadedLoad::Run(d, dataFile("retry/missing-dtd.xml"), again, {}));
        EXPECT_TRUE(d.load(path));
    }
}

TEST(ThreadedLoad, GivesWhatALoadGivesAndItsErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        QString path;
        bool resolveExternals;
    };
    // The accented name takes two bytes a letter in UTF-8, so positions counted in bytes and in
    // characters differ there, and the two loads must agree on them. The last path is never
    // written.
    const Case cases[] = {
        {writeFile(dir, "many.xml", manyElements()), false},
        {writeFile(dir, "mismatch.xml", "<a>\n<b></a>"), false},
        {writeFile(dir, "twice.xml", "<a>\n  <\xc3\xa9\xc3\xa9 x='1' x='2'/></a>"), false},
        {writeFile(dir, "undefined.xml", "<a>&u;</a>"), false},
        {writeFile(dir, "unbound.xml", "<a>\n<p:b/></a>"), false},
        {writeFile(dir, "empty.xml", ""), false},
        {writeFile(dir, "latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>\xe9</b>"), false},
        {dataFile("retry/undefined-with-dtd.xml"), true},
        {dataFile("retry/missing-dtd.xml"), true},
        {dir.filePath("absent.xml"), false},
    };
    // Documents the calling thread uses while the load runs.
    DomDocument other = DomDocument::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        DomDocument here = DomDocument::create();
        DomDocument there = DomDocument::create();
        for (DomDocument* d : {&here, &there})
            d->setResolveExternals(c.resolveExternals);
        const bool loadedHere = here.load(c.path);
        LoadWatch watch;
        int ticks = 0;
        const bool loadedThere = ThreadedLoad::Run(there, c.path, watch, [&](bool) {
            ++ticks;
            // An assertion that fails in the lambda ends this tick alone, not the test.
            ASSERT_TRUE(other.loadXML(QStringLiteral("<o a='&amp;\n'>%1</o>").arg(ticks)));
            other.documentElement().setAttribute("b", QString::number(ticks));
        });
        EXPECT_EQ(loadedThere, loadedHere);
        const DomParseError& a = here.parseError();
        const DomParseError& b = there.parseError();
        EXPECT_EQ(b.errorCode, a.errorCode);
        EXPECT_EQ(b.reason, a.reason);
        EXPECT_EQ(b.line, a.line);
        EXPECT_EQ(b.linepos, a.linepos);
        EXPECT_EQ(b.filepos, a.filepos);
        EXPECT_EQ(b.srcText, a.srcText);
        EXPECT_EQ(b.url, a.url);
        EXPECT_EQ(there.xml(), here.xml());
        // Holds for the absent file too: Run ticks at least once whatever the outcome.
        EXPECT_GE(ticks, 1);
        if (loadedHere) {
            EXPECT_GT(watch.bytesTotal(), 0);
            EXPECT_EQ(watch.bytesRead(), watch.bytesTotal());
        }
    }
}

// The screen before the parse reads the whole file once: a large one tells how far it has come.
TEST(ThreadedLoad, TheScreenBeforeTheParseReportsItsProgress)
{
    QByteArray bytes = "<r>";
    // At 30 bytes an item this makes about 1.4 million items.
    while (bytes.size() < 40 * 1024 * 1024)
        bytes += "<item n=\"1\" m=\"2\">text</item>\n";
    bytes += "</r>";
    QList<qint64> reports;
    // The check tests false for a document it has nothing against.
    EXPECT_FALSE(detail::StartTagBudget::check(bytes.constData(), bytes.size(), [&](qint64 done) { reports << done; }));
    ASSERT_GE(reports.size(), 2);
    for (int i = 0; i < reports.size(); ++i) {
        // Reports must rise strictly from above zero and stop short of the full size, so the end
        // itself is not reported.
        EXPECT_GT(reports[i], i > 0 ? reports[i - 1] : 0);
        EXPECT_LT(reports[i], bytes.size());
    }
}
