// Figures of the browser window: a 4 MB page's snapshot taken through the
// engine and converted to XHTML (target <= 300 ms), the same page through
// `tidy -asxhtml` in the same run (reading and writing, against our snapshot,
// conversion and the result written to text), the delay from a completed page
// to its per-page procedure (target <= 50 ms) and the size of the history
// after more addresses than it keeps. Figures only; nothing is asserted.
#include "BenchProcess.h"
#include "BenchWait.h"

#include "browser/BrowserScripts.h"
#include "browser/frmBrowser.h"
#include "browser/xhtml/XhtmlTools.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/PageSnapshot.h"
#include "platform/htmlview/WebBrowserControl.h"
#include "platform/htmlview/WebBrowserPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using qrx::bench::WaitUntil;

namespace {

double Ms(qint64 ns)
{
    return ns / 1e6;
}

QByteArray GeneratedPage(qint64 targetBytes)
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Generated</title>"
                      "<script>var x = 1 < 2 && 3 > 2;</script></head><body>";
    int n = 0;
    while (html.size() < targetBytes) {
        ++n;
        html += "<div class=\"article\" id=\"a" + QByteArray::number(n) + "\"><h2>Heading " + QByteArray::number(n)
                + "</h2><p>The council plans a new bridge; caf\xc3\xa9 prices &amp; r\xc3\xa9sum\xc3\xa9 results"
                  " <a href=\"/item/"
                + QByteArray::number(n)
                + "\">more</a> <b>bold</b> <i>it</i><br>"
                  "second line</p><ul><li>one</li><li>two<li>three</ul><table><tr><td>a</td><td colspan=\"2\">b"
                  "</td></tr></table><img src=\"i.png\" alt=\"pic\"></div>\n";
    }
    return html + "</body></html>";
}

struct Timing : BrowserScripts
{
    QElapsedTimer sinceComplete;
    qint64 startNs = -1;
    void RunBrowserProcedure(BrowserScriptType, BrowserWindowServices*, const qrx::xml::DomDocument&, const QString&,
                             const QString&, const QString&) override
    {
        startNs = sinceComplete.nsecsElapsed();
    }
    bool RunMatchingJobs(const qrx::xml::DomDocument&, BrowserWindowServices*) override { return false; }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long MinorFaults(int who)
{
    rusage r{};
    getrusage(who, &r);
    return r.ru_minflt;
}

// One conversion taken in the window's own steps, each timed: the engine
// serializing the page (timed inside the page), the markup handed over into
// the program, the snapshot read, the conversion input built, the conversion
// itself. Fresh memory touched beside each side, as page faults (a 2 MB page
// of the DOM's node pools counts once, as a 4 KB page does).
struct Split
{
    double call = 0, inPage = 0, read = 0, input = 0, tokenize = 0, cleanUp = 0, move = 0;
    long snapshotFaults = 0, conversionFaults = 0;
    // The heap's growth during the conversion, and what stays in use after it
    // (the DOM's node pools keep their blocks: a warm run reuses them).
    double heapGrownMb = 0, heapKeptMb = 0;
    double Snapshot() const { return call + read; }
    double Conversion() const { return input + tokenize + cleanUp + move; }
};

bool ConvertInSteps(frmBrowser& window, Split& s)
{
    // The snapshot's own script, run inside a timer of the page's clock.
    static const QString timed = QStringLiteral("(function () { var t = performance.now(); var r = ")
                                 + qrx::html::PageSnapshot::script()
                                 + QStringLiteral("; r.ms = performance.now() - t; return r; })()");
    const long f0 = MinorFaults(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    bool ok = false;
    const QVariant v = window.WebBrowser1()->evaluateBlockingVariant(timed, 60000, &ok);
    s.call = Ms(t.nsecsElapsed());
    s.inPage = v.toMap().value(QStringLiteral("ms")).toDouble();
    t.restart();
    const qrx::html::PageSnapshot snapshot = qrx::html::PageSnapshot::fromVariant(v);
    s.read = Ms(t.nsecsElapsed());
    const long f1 = MinorFaults(RUSAGE_SELF);
    // The conversion runs on this thread alone; the engine's threads stay out of its count.
    const long g0 = MinorFaults(RUSAGE_THREAD);
    const struct mallinfo2 m0 = mallinfo2();
    t.restart();
    const PageConversionInput input = frmBrowser::ConversionInput(snapshot);
    s.input = Ms(t.nsecsElapsed());
    // The window's own call, ConvertPage, in its steps.
    XhtmlTools tools;
    tools.SetBaseUrl(window.CurrentUrl());
    t.restart();
    const qrx::xml::DomNode read = tools.ReadPage(input);
    s.tokenize = Ms(t.nsecsElapsed());
    t.restart();
    const qrx::xml::DomNode cleaned = tools.CleanUpPage(read);
    s.cleanUp = Ms(t.nsecsElapsed());
    t.restart();
    (void)tools.MakeResultDocument(cleaned);
    s.move = Ms(t.nsecsElapsed());
    const struct mallinfo2 m1 = mallinfo2();
    s.heapGrownMb = (double(m1.arena + m1.hblkhd) - double(m0.arena + m0.hblkhd)) / 1e6;
    s.heapKeptMb = (double(m1.uordblks + m1.hblkhd) - double(m0.uordblks + m0.hblkhd)) / 1e6;
    s.snapshotFaults = f1 - f0;
    s.conversionFaults = MinorFaults(RUSAGE_THREAD) - g0;
    return ok && snapshot.isValid() && !tools.ResultDocument().isNull();
}

void PrintSplit(const char* label, const Split& s)
{
    std::printf("%-44s %10.1f ms\n", label, s.Snapshot() + s.Conversion());
    std::printf("%-44s %10.1f ms   %6ld faults\n", "  snapshot", s.Snapshot(), s.snapshotFaults);
    std::printf("%-44s %10.1f ms\n", "    engine serializing (in the page)", s.inPage);
    std::printf("%-44s %10.1f ms\n", "    handover (call less the serializing)", s.call - s.inPage);
    std::printf("%-44s %10.1f ms\n", "    snapshot read", s.read);
    std::printf("%-44s %10.1f ms   %6ld faults\n", "  conversion", s.Conversion(), s.conversionFaults);
    std::printf("%-44s %10.1f ms\n", "    input built", s.input);
    std::printf("%-44s %10.1f ms\n", "    tokenize and build the tree", s.tokenize);
    std::printf("%-44s %10.1f ms\n", "    wrap and clean up", s.cleanUp);
    std::printf("%-44s %10.1f ms\n", "    move into the result document", s.move);
    std::printf("%-44s %10.1f MB   %6.1f MB in use after\n", "    heap grown", s.heapGrownMb, s.heapKeptMb);
}

} // namespace

int main(int argc, char** argv)
{
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray big = GeneratedPage(4'000'000);
    const QString bigPath = dir.filePath(QStringLiteral("big.html"));
    {
        QFile f(bigPath);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(big);
    }
    frmBrowser window;
    window.resize(1000, 700);
    window.show();
    if (!WaitUntil([&] { return window.FirstPageComplete(); })) {
        std::printf("the browser window did not start\n");
        return 1;
    }
    window.NavigateTo(QUrl::fromLocalFile(bigPath).toString());
    if (!WaitUntil([&] {
            return window.PageTitle() == QLatin1String("Generated") && window.WebBrowser1()->ReadyState() == 4;
        })) {
        std::printf("the generated page did not load\n");
        return 1;
    }

    std::printf("Browser window figures (software rendering; targets are for an 8-core machine)\n");
    std::printf("page: %.2f MB\n", big.size() / 1e6);
    // The first conversion in the process is what a user's first Convert
    // costs, before the node pools and the heap have grown; the warm ones
    // after it show what is one-time.
    Split first;
    if (!ConvertInSteps(window, first)) {
        std::printf("no conversion\n");
        return 1;
    }
    std::vector<Split> warm(5);
    for (Split& s : warm) {
        if (!ConvertInSteps(window, s)) {
            std::printf("no conversion\n");
            return 1;
        }
    }
    // The warm run of median total stands for them all.
    std::sort(warm.begin(), warm.end(), [](const Split& a, const Split& b) {
        return a.Snapshot() + a.Conversion() < b.Snapshot() + b.Conversion();
    });
    std::vector<double> snapshots, totals, written;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        const qrx::html::PageSnapshot snapshot = window.WebBrowser1()->snapshot(60000);
        const qint64 snapped = t.nsecsElapsed();
        const qrx::xml::DomDocument dom = window.GetXhtmlDocument();
        const qint64 whole = t.nsecsElapsed() - snapped;
        if (!snapshot.isValid() || dom.isNull()) {
            std::printf("no conversion\n");
            return 1;
        }
        // The result written out, as tidy writes its output.
        t.restart();
        const QString xml = dom.xml();
        written.push_back(Ms(t.nsecsElapsed()));
        snapshots.push_back(Ms(snapped));
        totals.push_back(Ms(whole));
        if (xml.isEmpty())
            return 1;
    }
    // The snapshot's floor: the engine serializing the page, timed inside the
    // page; the rest of "snapshot alone" is moving the text into the program.
    std::vector<double> serializing;
    for (int run = 0; run < 5; ++run) {
        bool ok = false;
        const QVariant v = window.WebBrowser1()->evaluateBlockingVariant(
            QStringLiteral("(function () { var t = performance.now(); var h = document.documentElement.outerHTML;"
                           " return [performance.now() - t, h.length]; })()"),
            60000, &ok);
        if (ok)
            serializing.push_back(v.toList().value(0).toDouble());
    }
    // Ways to move the page's markup into the program, taken in turns so that
    // the load falls on all alike; the snapshot uses the first (a string).
    struct Handover
    {
        const char* label;
        std::vector<double> ms;
    } handovers[] = {{"  markup as a string (the snapshot's way)", {}},
                     {"  markup as UTF-8 bytes", {}},
                     {"  QWebEnginePage::toHtml", {}}};
    for (int run = 0; run < 5; ++run) {
        for (int k = 0; k < 3; ++k) {
            QElapsedTimer t;
            t.start();
            qsizetype size = 0;
            if (k == 2) {
                bool done = false;
                window.WebBrowser1()->page()->toHtml([&](const QString& html) {
                    size = html.size();
                    done = true;
                });
                WaitUntil([&] { return done; });
            } else {
                bool ok = false;
                const QVariant v = window.WebBrowser1()->evaluateBlockingVariant(
                    k == 0 ? QStringLiteral("document.documentElement.outerHTML")
                           : QStringLiteral("new TextEncoder().encode(document.documentElement.outerHTML)"),
                    60000, &ok);
                size = k == 0 ? v.toString().size() : QString::fromUtf8(v.toByteArray()).size();
            }
            if (size > 0)
                handovers[k].ms.push_back(Ms(t.nsecsElapsed()));
        }
    }
    std::printf("load average: %s\n", qPrintable(qrx::bench::LoadAverage()));
    std::printf("%-44s %10.1f ms\n", "engine's own serialization (in the page)", Median(serializing));
    std::printf("handing the markup over (median of 5, best):\n");
    for (const Handover& h : handovers)
        std::printf("%-44s %10.1f ms %8.1f ms\n", h.label, Median(h.ms),
                    h.ms.empty() ? 0.0 : *std::min_element(h.ms.begin(), h.ms.end()));
    std::printf("%-44s %10.1f ms\n", "snapshot alone (median of 5)", Median(snapshots));
    std::printf("%-44s %10.1f ms   target <= 300 ms\n", "snapshot + conversion (median of 5)", Median(totals));
    std::printf("%-44s %10.1f ms\n", "  best of 5", *std::min_element(totals.begin(), totals.end()));
    std::printf("in steps, first in the process and warm (median of 5):\n");
    PrintSplit("  first in the process", first);
    PrintSplit("  warm", warm[warm.size() / 2]);
    std::printf("%-44s %10.1f ms\n", "  of which conversion (difference)", Median(totals) - Median(snapshots));
    std::printf("%-44s %10.1f ms\n", "result written to text (median of 5)", Median(written));

    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (tidy.isEmpty()) {
        std::printf("tidy is not installed: no reference figure\n");
    } else {
        std::vector<double> runs;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.start(tidy, {QStringLiteral("-asxhtml"), QStringLiteral("-quiet"), QStringLiteral("-utf8"),
                           QStringLiteral("--show-warnings"), QStringLiteral("no"), QStringLiteral("--force-output"),
                           QStringLiteral("yes"), QStringLiteral("-output"), dir.filePath(QStringLiteral("tidy.html")),
                           bigPath});
            p.waitForFinished(-1);
            runs.push_back(Ms(t.nsecsElapsed()));
        }
        const double t = Median(runs);
        // Both sides read the page and write the result.
        const double ours = Median(totals) + Median(written);
        std::printf("%-44s %10.1f ms   throughput ratio %.2f (target >= 2)\n", "tidy -asxhtml, same page (median of 5)",
                    t, ours > 0 ? t / ours : 0.0);
    }

    // Per-page procedure: from the page's completion to the procedure's start.
    {
        Timing timing;
        BrowserScripts::Install(&timing);
        const QString small = dir.filePath(QStringLiteral("small.html"));
        QFile f(small);
        if (f.open(QIODevice::WriteOnly))
            f.write("<html><head><title>Small</title></head><body><p>x</p></body></html>");
        f.close();
        std::vector<double> delays;
        for (int run = 0; run < 5; ++run) {
            timing.startNs = -1;
            const auto c =
                QObject::connect(&window, &frmBrowser::DocumentComplete, [&] { timing.sinceComplete.start(); });
            window.ScriptModuleName(QStringLiteral("M"));
            window.ScriptFunctionName(QStringLiteral("F"));
            window.ScriptType(BrowserScriptType::WithoutDocument);
            window.RunScriptOnComplete(true);
            window.NavigateTo(QUrl::fromLocalFile(small).toString() + QStringLiteral("?run=") + QString::number(run));
            WaitUntil([&] { return timing.startNs >= 0; }, 20000);
            QObject::disconnect(c);
            if (timing.startNs >= 0)
                delays.push_back(Ms(timing.startNs));
        }
        BrowserScripts::Install(nullptr);
        std::printf("%-44s %10.2f ms   target <= 50 ms\n", "page complete -> per-page procedure (median)",
                    Median(delays));
        // History: more addresses than it keeps.
        const int visits = frmBrowser::kHistoryLimit + 20;
        for (int k = 0; k < visits; ++k) {
            window.NavigateTo(QUrl::fromLocalFile(small).toString() + QStringLiteral("?h=") + QString::number(k));
            const QString expected = QStringLiteral("?h=") + QString::number(k);
            WaitUntil([&] { return window.CurrentUrl().endsWith(expected) && window.WebBrowser1()->ReadyState() == 4; },
                      20000);
        }
        std::printf("%-44s %10lld entries after %d addresses (bound %d)\n", "history list",
                    static_cast<long long>(window.History().size()), visits, frmBrowser::kHistoryLimit);
    }
    return 0;
}
