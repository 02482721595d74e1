// Prints what the script host costs: an engine reset followed by loading 50
// script files of 2,000 lines each (target 300 ms); a call of an automation
// member from a script (target 5 us); and selectNodes through the script-side
// DOM wrappers on a 10 MB document against the same call made natively
// (target: within 1.5 times).

#include "BenchDocuments.h"

#include "platform/script/JsDeclarationScanner.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptText.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomNodeList.h"
#include "scripting/Application.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qrx::xml;
using qrx::bench::Ms;
using qrx::bench::ScriptFile;

namespace {

// Takes the list by value, so the caller's order stays as it was. It needs at least one value:
// seven times give index 3, the fourth smallest, and an even count gives the upper of the two
// middle ones.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each run gets a timer of its own, so one slow run moves one entry of the list and hardly touches
// the median. The count of runs must be at least 1.
double MedianMs(int runs, const std::function<void()>& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(Ms(t));
    }
    return Median(times);
}

// Script statements as a procedure, added once; each call runs it.
std::function<bool()> Prepare(ScriptHost& host, const QString& body, const QJSValueList& args = {})
{
    // Counts over all hosts, so two bodies added to the same Bench module get names of their own,
    // benchBody1 and benchBody2, and the first stays callable beside the second.
    static int serial = 0;
    const QString name = QStringLiteral("benchBody%1").arg(++serial);
    ScriptModule* m = host.Module(QStringLiteral("Bench"), true);
    // The two texts go in with one arg call, which fills both places in a single pass, so a
    // percent mark in the body is not taken for a place. The line break after the body keeps a
    // closing line comment from swallowing the brace.
    if (!m->AddCode(QStringLiteral("function %1(doc) {\n%2\n}").arg(name, body))) {
        std::printf("script error: %s\n", qPrintable(host.LastError.description));
        return [] { return false; };
    }
    const Procedure p = *m->FindProcedure(name);
    // Holds the module by bare pointer, and the procedure and arguments as copies, so call the
    // result only while the host is alive.
    return [m, p, args] { return m->Run(p, args); };
}

void LoadFiles()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int f = 0; f < 50; ++f) {
        const QString path = dir.filePath(QStringLiteral("script%1.js").arg(f));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The file is closed, and its bytes flushed, when the variable goes out of scope at the
        // end of the turn, before any load reads it.
        file.write(ScriptFile(f, 2000));
        paths << path;
    }
    ScriptHost host;
    bool ok = true;
    auto load = [&] {
        host.Reset();
        for (int f = 0; f < paths.size(); ++f) {
            QFile file(paths[f]);
            if (!file.open(QIODevice::ReadOnly)) {
                ok = false;
                continue;
            }
            // Half the files go to the global module, half to named modules.
            ScriptModule* m = host.Module(f % 2 ? QStringLiteral("M%1").arg(f) : QString(), true);
            // AddCode stands left of the && so that it still runs after an earlier failure, and
            // each load does the same work. One failure in any run keeps the flag false.
            ok = m->AddCode(ScriptText::DecodeFile(file.readAll())) && ok;
        }
    };
    load(); // warm
    const double ms = MedianMs(7, load);
    std::printf("reset + load 50 files x 2000 lines: %8.1f ms   (target <= 300 ms)%s\n", ms,
                ok ? "" : "   LOAD FAILED");
    // Looks at what the last timed load left behind, so it stays ahead of the bare resets further
    // down. File 1 is odd and therefore went to the named module M1.
    const std::optional<Procedure> p =
        host.Module(QStringLiteral("M1"), false)->FindProcedure(QStringLiteral("proc1_0"));
    std::printf("  procedures found after the load: %s\n", p ? "yes" : "NO");
    // Where the time goes: the engine's own compilation is what remains.
    QStringList texts;
    // Read and decoded ahead of the timing, so the scan figure holds neither.
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            texts << ScriptText::DecodeFile(file.readAll());
    }
    const double scan = MedianMs(7, [&] {
        for (const QString& t : texts)
            JsDeclarationScanner::Scan(t);
    });
    // Only the first of these resets meets a loaded host; the other six follow another reset, and
    // the median is one of theirs or close to it.
    const double reset = MedianMs(7, [&] { host.Reset(); });
    std::printf("  of which: engine reset %.1f ms, declaration scan %.1f ms, the rest is the engine compiling\n", reset,
                scan);
}

void MemberCalls()
{
    ScriptHost host;
    Application app;
    host.AddObject(QStringLiteral("qrx"), &app);
    const int n = 200000;
    auto perCall = [&](const QString& call) {
        // The number fills the lowest place, which leaves the second one open for the statement: a
        // bare 0 for the empty loop, the member call for the other.
        const QString loop = QStringLiteral("for (var i = 0; i < %1; ++i) { %2; }").arg(n);
        const auto emptyLoop = Prepare(host, loop.arg(QStringLiteral("0")));
        const auto callLoop = Prepare(host, loop.arg(call));
        // One untimed run of each loop keeps first-call costs out of the medians.
        emptyLoop();
        callLoop();
        const double empty = MedianMs(5, emptyLoop);
        const double full = MedianMs(5, callLoop);
        // Taking off the empty loop leaves the calls alone. A difference of 1,000 ms over 200,000
        // turns is 5 us per call, exactly the target.
        return (full - empty) * 1000.0 / n;
    };
    std::printf("host member call, qrx.FileCommand(5, 0):    %6.2f us   (target <= 5 us)\n",
                perCall(QStringLiteral("qrx.FileCommand(5, 0)")));
    std::printf("host member call, qrx.prompt('a', 'b'):     %6.2f us\n",
                perCall(QStringLiteral("qrx.prompt('a', 'b')")));
}

void SelectNodes()
{
    DomDocument doc = DomDocument::create();
    if (!doc.loadXML(qrx::bench::MixedDocument(3650))) {
        std::printf("selectNodes: the document did not load\n");
        return;
    }
    ScriptHost host;
    const QJSValue docValue = host.NodeValue(doc);
    const struct
    {
        const char* label;
        QString expression;
    } queries[] = {
        {"//item", QStringLiteral("//item")},
        {"//leaf[. = 'y']", QStringLiteral("//leaf[. = 'y']")},
        {"/root/section[7]/item[3]", QStringLiteral("/root/section[7]/item[3]")},
    };
    std::printf("selectNodes on a %.1f MB document, native and through the wrappers (target ratio <= 1.5):\n",
                double(doc.xml().size()) / 1e6);
    for (const auto& q : queries) {
        int count = 0;
        // The length is read on both sides, so native and script do the same work; the count
        // printed is the native one.
        const double native = MedianMs(9, [&] { count = doc.selectNodes(q.expression).length(); });
        // The expression lands between double quotes in the script, so expressions in the table
        // may use single quotes only.
        const auto run =
            Prepare(host, QStringLiteral("return doc.selectNodes(\"%1\").length;").arg(q.expression), {docValue});
        run();
        const double wrapped = MedianMs(9, run);
        std::printf("  %-26s %7d hits  native %8.2f ms  script %8.2f ms  ratio %.2f\n", q.label, count, native, wrapped,
                    wrapped / native);
    }
    // Walking the hits too: a wrapper per node.
    const double native = MedianMs(5, [&] {
        const DomNodeList l = doc.selectNodes(QStringLiteral("//item"));
        qsizetype total = 0;
        for (const DomNode& n : l)
            total += n.nodeName().size();
        (void)total;
    });
    const QString walk = QStringLiteral("var l = doc.selectNodes('//item'), total = 0; for (var i = 0; i < l.length; "
                                        "++i) total += l.item(i).nodeName.length; return total;");
    const double wrapped = MedianMs(5, Prepare(host, walk, {docValue}));
    std::printf("  //item, reading every hit's name: native %8.2f ms  script %8.2f ms\n", native, wrapped);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when it is
    // constructed. A value already set in the environment wins.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    LoadFiles();
    MemberCalls();
    SelectNodes();
    return 0;
}
