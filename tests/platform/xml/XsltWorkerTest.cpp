// Transforms run in a worker process: stopping one (a Cancel, a memory bound) anywhere never
// harms the process that asked for it, and the worker never outlives it.

#include "platform/xml/DomDocument.h"
#include "tests/support/DomErrorCode.h"
#include "platform/xml/LibxmlMemory.h"
#include "platform/xml/Xslt.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>

#include <sys/types.h>

using namespace qrx::xml;
using qrx::test::codeOf;

namespace {

const char* const kDocBookHtml = "/usr/share/xml/docbook/stylesheet/docbook-xsl/html/docbook.xsl";

// A DocBook article with `sections` sections, every one with an id (the output then names no
// generated ids, which differ from run to run).
DomDocument article(int sections)
{
    QString text = QStringLiteral("<article id='a'><title>Sweep</title>");
    for (int i = 0; i < sections; ++i) {
        text += QStringLiteral("<section id='s%1'><title>Section %1</title><para>Text of <emphasis>section</emphasis> "
                               "%1, see <xref linkend='s0'/>.</para><itemizedlist><listitem><para>one</para>"
                               "</listitem><listitem><para>two</para></listitem></itemizedlist></section>")
                    .arg(i);
    }
    text += QStringLiteral("</article>");
    DomDocument d = DomDocument::create();
    EXPECT_TRUE(d.loadXML(text)) << d.parseError().reason.toStdString();
    return d;
}

// A small transform whose answer is known: what the next transform after a stop must give.
void expectASmallTransformWorks()
{
    DomDocument src = DomDocument::create();
    DomDocument sheet = DomDocument::create();
    ASSERT_TRUE(src.loadXML("<r><a/><a/></r>"));
    ASSERT_TRUE(sheet.loadXML("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                              "<xsl:output method='text'/><xsl:template match='/'>n=<xsl:value-of "
                              "select='count(//a)'/></xsl:template></xsl:stylesheet>"));
    EXPECT_EQ(src.transformNode(sheet), "n=2");
}

class DocBookSweep : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QLatin1String(kDocBookHtml)))
            GTEST_SKIP() << "DocBook XSL (Debian's docbook-xsl) is not installed: " << kDocBookHtml;
        sheet = DomDocument::create();
        ASSERT_TRUE(sheet.load(QLatin1String(kDocBookHtml))) << sheet.parseError().reason.toStdString();
        source = article(60);
        full = source.transformNode(sheet);
        instructions = xslt::lastInstructionCount();
        ASSERT_TRUE(full.contains(QLatin1String("Section 59")));
        ASSERT_GT(instructions, 1000);
        before = LibxmlMemory::liveBytes();
    }

    DomDocument sheet;
    DomDocument source;
    QString full;
    qint64 instructions = 0;
    qint64 before = 0;
};

// DocBook's HTML style sheet stopped at points from its first instruction to its last: every stop
// ends as cancelled with its message, leaves nothing behind here, and the next transforms (a
// small one, and at the end the same one) give what they give unstopped.
TEST_F(DocBookSweep, StoppingAnywhereLeavesTheNextTransformCorrect)
{
    QList<qint64> points = {1, 10, 100, 1000};
    for (int i = 1; i < 12; ++i)
        points << instructions * i / 12;
    points << instructions - 1;
    const xslt::StepHook previous = xslt::exchangeStepHook([] { return !xslt::workerPaused(); });
    for (const qint64 at : points) {
        SCOPED_TRACE(testing::Message() << "stopped before instruction " << at << " of " << instructions);
        xslt::setPauseAt(at);
        QString text;
        EXPECT_EQ(codeOf([&] { source.transformNode(sheet); }, &text), xslt::kTransformCancelled);
        EXPECT_EQ(text, "The transform was cancelled.");
        xslt::setPauseAt(0);
        EXPECT_EQ(LibxmlMemory::liveBytes(), before);
        expectASmallTransformWorks();
    }
    xslt::exchangeStepHook(previous);
    EXPECT_EQ(source.transformNode(sheet), full);
    DomDocument output = DomDocument::create();
    source.transformNodeToObject(sheet, output);
    EXPECT_EQ(output.documentElement().nodeName(), "html");
}

// The same transform under memory limits from 48 KB to 8 MB: each run either ends with the
// message that names the limit or gives the full result, never anything else; the next
// transform is correct.
TEST_F(DocBookSweep, MemoryLimitsEndItWithTheirMessage)
{
    const qint64 kKB = 1024;
    for (const qint64 limit : {48 * kKB, 64 * kKB, 128 * kKB, 256 * kKB, 512 * kKB, 1024 * kKB, 2048 * kKB,
                               4096 * kKB, 8192 * kKB}) {
        const QString named = limit >= 1024 * kKB ? QStringLiteral("%1 MB").arg(limit / (1024 * kKB))
                                                  : QStringLiteral("%1 KB").arg(limit / kKB);
        SCOPED_TRACE(named.toStdString());
        const qint64 previous = xslt::setMemoryLimit(limit);
        QString text;
        QString result;
        const HResult code = codeOf([&] { result = source.transformNode(sheet); }, &text);
        xslt::setMemoryLimit(previous);
        // DocBook's templates need far more than the smallest limit.
        if (limit == 48 * kKB) {
            EXPECT_NE(code, 0);
        }
        if (code == 0) {
            EXPECT_EQ(result, full);
        } else {
            EXPECT_EQ(code, hr::E_OUTOFMEMORY);
            EXPECT_EQ(text, QStringLiteral("The transform needed more than %1 of memory and was stopped.").arg(named));
        }
        EXPECT_EQ(LibxmlMemory::liveBytes(), before);
        expectASmallTransformWorks();
    }
    EXPECT_EQ(source.transformNode(sheet), full);
}

// The processes whose parent is `pid`, found from /proc.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool isPid = false;
        const qint64 child = e.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces, so read after its last ')'.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == pid)
            children << child;
    }
    return children;
}

// Gone, or a zombie that nobody has reaped yet: no longer running either way.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.isEmpty() || line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

// An editor killed while its transform runs takes the worker with it: nothing is left running.
TEST(XsltWorker, TheWorkerDoesNotOutliveTheEditor)
{
    QProcess host;
    host.start(QStringLiteral(QRX_XSLT_HOST), {QStringLiteral(QRX_XSLT_WORKER_PROGRAM)});
    ASSERT_TRUE(host.waitForStarted(30000));
    QByteArray said;
    while (!said.contains('\n') && host.waitForReadyRead(30000))
        said += host.readAllStandardOutput();
    ASSERT_TRUE(said.startsWith("paused ")) << said.toStdString();
    const QList<qint64> workers = childrenOf(host.processId());
    ASSERT_EQ(workers.size(), 1);
    const qint64 worker = workers.first();
    EXPECT_TRUE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(worker)).endsWith("QuorixXslt"));
    ::kill(pid_t(host.processId()), SIGKILL);
    ASSERT_TRUE(host.waitForFinished(30000));
    // The signal reaches the worker as its parent ends; this only waits for the system to
    // deliver it (the deadline only ends a faulty run).
    const QDeadlineTimer guard(30000);
    while (!ended(worker) && !guard.hasExpired())
        QThread::yieldCurrentThread();
    EXPECT_TRUE(ended(worker));
}
