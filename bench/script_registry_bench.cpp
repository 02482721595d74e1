// Prints what the script registry costs on top of the engine:
// - reset and load of a script list of 50 files of 2,000 lines each through
//   the registry, against the engine alone doing the same reset and the same
//   code (target: the registry's share <= 30 ms);
// - a job run from the Script tab's call until its procedure's first line
//   (target <= 5 ms);
// - a document procedure walking every node of a 10 MB document through the
//   DOM wrappers against the same walk in C++ (target ratio <= 1.5), with the
//   engine's unit costs that bound it from below.
// "walk" as the only argument runs the last alone.

#include "BenchDocuments.h"
#include "BenchProcess.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "platform/script/JsDeclarationScanner.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptModule.h"
#include "platform/script/ScriptText.h"
#include "platform/xml/DomDocument.h"
#include "scripting/ScriptPackages.h"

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

double MedianMs(int runs, const std::function<void()>& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(Ms(t));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void ReloadList(const QString& program)
{
    const QString scripts = QDir(program).filePath(QStringLiteral("Script"));
    QDir().mkpath(scripts);
    QString list = QStringLiteral("<scriptSetting xmlns=\"uri://quorixxmleditor/script/1.0\">");
    QStringList texts;
    for (int f = 0; f < 50; ++f) {
        const QByteArray bytes = ScriptFile(f, 2000);
        Write(QDir(scripts).filePath(QStringLiteral("s%1.js").arg(f)), bytes);
        texts << ScriptText::DecodeFile(bytes);
        // Half the files go to the global module, half to named modules.
        list += QStringLiteral("<script type=\"plain\" module=\"%1\" folder=\"\" fileName=\"s%2.js\"/>")
                    .arg(f % 2 ? QStringLiteral("M%1").arg(f) : QStringLiteral("Global"))
                    .arg(f);
    }
    list += QStringLiteral("</scriptSetting>");
    const QString listPath = QDir(program).filePath(QStringLiteral("script.xml"));
    Write(listPath, list.toUtf8());

    ScriptHost host;
    ScriptPackages packages(*GlobalModule::gManager, host);
    packages.SetFilePath(listPath);
    packages.Load();
    const int loaded = packages.Packages().Count();
    packages.ReloadAll(); // warm
    const double registry = MedianMs(7, [&] { packages.ReloadAll(); });
    // The engine alone: the same reset and the same code into the same modules.
    ScriptHost bare;
    auto engineOnly = [&] {
        bare.Reset();
        for (int f = 0; f < texts.size(); ++f)
            bare.Module(f % 2 ? QStringLiteral("M%1").arg(f) : QString(), true)->AddCode(texts[f]);
    };
    engineOnly();
    const double engine = MedianMs(7, engineOnly);
    // The parts of the engine-alone figure: a fresh engine with the host's
    // support code, and our scan of each file for its procedures (done in
    // AddCode); the rest is the engine compiling and running the code.
    const double fresh = MedianMs(7, [&] { bare.Reset(); });
    const double scan = MedianMs(7, [&] {
        for (const QString& t : std::as_const(texts))
            (void)JsDeclarationScanner::Scan(t);
    });
    std::printf("reload of 50 files x 2000 lines (%d registered): registry %8.1f ms, engine alone %8.1f ms\n", loaded,
                registry, engine);
    std::printf(
        "  of which: new engine %6.1f ms, procedure scan %6.1f ms (ours), compile and run %8.1f ms (the engine's)\n",
        fresh, scan, engine - fresh - scan);
    std::printf("  our part: list, files, decoding %6.1f ms + scan %6.1f ms = %6.1f ms   (target <= 30 ms)\n",
                registry - engine, scan, registry - engine + scan);
    std::printf("  whole reset and load %8.1f ms   (target <= 300 ms)\n", registry);
    std::printf("  compile skipped for unchanged files: no, and it cannot be with Qt's public API. Each reset makes\n"
                "  a new QJSEngine, and QJSEngine cannot keep or reuse compiled code of evaluated text across\n"
                "  engines (its compilation cache serves files imported as modules, which run in strict mode\n"
                "  and so would change what the scripts mean). Keeping one engine and clearing its global state\n"
                "  instead is not sound: functions and variables a script declares at global scope cannot be\n"
                "  deleted, and changes to built-ins cannot be undone, so a removed script's code would stay\n"
                "  callable after the reload.\n");
}

void JobCall(const QString& program)
{
    const QString scripts = QDir(program).filePath(QStringLiteral("Script"));
    QDir().mkpath(scripts);
    Write(QDir(scripts).filePath(QStringLiteral("job.xml")),
          "<package publicId=\"pjob\" name=\"Bench\" moduleName=\"B\">"
          "<script><![CDATA[function exec() { }]]></script>"
          "<job id=\"j\" name=\"job\" onExec=\"exec\"/></package>");
    const QString listPath = QDir(program).filePath(QStringLiteral("script-job.xml"));
    Write(listPath, "<scriptSetting><script type=\"package\" folder=\"\" fileName=\"job.xml\"/></scriptSetting>");
    ScriptHost host;
    ScriptPackages packages(*GlobalModule::gManager, host);
    packages.SetFilePath(listPath);
    packages.Load();
    // An empty procedure: the time to its return bounds the time to its
    // first line from above.
    QElapsedTimer clock;
    clock.start();
    std::vector<double> whole;
    for (int i = 0; i < 2001; ++i) {
        const qint64 start = clock.nsecsElapsed();
        packages.RunShortcut(QStringLiteral("pjob"), QStringLiteral("j"));
        const qint64 end = clock.nsecsElapsed();
        if (i > 0)
            whole.push_back(double(end - start) / 1e6);
    }
    std::sort(whole.begin(), whole.end());
    std::printf("job run, registry lookup to the procedure's return: median %.3f ms, 99th %.3f ms   (target <= 5 ms "
                "to the first line)\n",
                whole[whole.size() / 2], whole[whole.size() * 99 / 100]);
}

void DocumentWalk()
{
    DomDocument doc = DomDocument::create();
    if (!doc.loadXML(qrx::bench::MixedDocument(3650))) {
        std::printf("document walk: the document did not load\n");
        return;
    }
    ScriptHost host;
    ScriptPackages packages(*GlobalModule::gManager, host);
    ScriptModule* m = packages.GetModule(QStringLiteral("W"), true);
    m->AddCode(
        QStringLiteral("var count = 0;\n"
                       "function walk(doc) {\n"
                       "  var n = doc.documentElement, c = 0;\n"
                       "  while (n) {\n"
                       "    c += n.nodeName.length;\n"
                       "    if (n.firstChild) { n = n.firstChild; continue; }\n"
                       "    while (n && !n.nextSibling) n = n.parentNode;\n"
                       "    if (n) n = n.nextSibling;\n"
                       "  }\n"
                       "  count = c;\n"
                       "}\n"
                       // The same walk over plain script objects shaped as
                       // the document: what the engine needs for the loop
                       // alone, with no node to reach.
                       "var copied = null;\n"
                       "function copy(n, parent) {\n"
                       "  var o = { nodeName: n.nodeName, firstChild: null, nextSibling: null, parentNode: parent "
                       "}, prev = null;\n"
                       "  for (var k = n.firstChild; k; k = k.nextSibling) {\n"
                       "    var c = copy(k, o);\n"
                       "    if (prev) prev.nextSibling = c; else o.firstChild = c;\n"
                       "    prev = c;\n"
                       "  }\n"
                       "  return o;\n"
                       "}\n"
                       "function makeCopy(doc) {\n"
                       "  var top = { nodeName: '#document', firstChild: null, nextSibling: null, parentNode: null "
                       "};\n"
                       "  top.firstChild = copy(doc.documentElement, top);\n"
                       "  copied = { documentElement: top.firstChild };\n"
                       "}\n"
                       "function walkCopy() { walk(copied); }\n"
                       // The same nodes through child lists, as many
                       // scripts go: a list per parent, an item call per child.
                       "function walkLists(doc) {\n"
                       "  var c = 0;\n"
                       "  function visit(n) {\n"
                       "    c += n.nodeName.length;\n"
                       "    var l = n.childNodes;\n"
                       "    for (var i = 0; i < l.length; ++i) visit(l.item(i));\n"
                       "  }\n"
                       "  visit(doc.documentElement);\n"
                       "  count = c;\n"
                       "}\n"
                       "function dropCopy() { copied = null; }\n"
                       // One read through the meta-object of a wrapper
                       // kept, and one plain object made, per turn.
                       "function reads(doc) { var r = doc.documentElement, c = 0;"
                       " for (var i = 0; i < 1000000; ++i) c += r.nodeType; count = c; }\n"
                       "function objects() { var c = 0;"
                       " for (var i = 0; i < 1000000; ++i) { var o = { n: i, f: null }; c += o.n; } count = c; }\n"
                       "function loop() { var c = 0; for (var i = 0; i < 1000000; ++i) c += i; count = c; }\n"));
    // The member reads the script makes, counted as it makes them.
    qsizetype nativeCount = 0, nodes = 0, reads = 0;
    const double native = MedianMs(5, [&] {
        qsizetype c = 0;
        nodes = 0;
        reads = 1;
        DomNode n = doc.documentElement();
        while (!n.isNull()) {
            ++nodes;
            c += n.nodeName().size();
            reads += 2;
            if (DomNode f = n.firstChild(); !f.isNull()) {
                ++reads;
                n = f;
                continue;
            }
            while (!n.isNull() && n.nextSibling().isNull()) {
                reads += 2;
                n = n.parentNode();
            }
            reads += n.isNull() ? 0 : 2;
            if (!n.isNull())
                n = n.nextSibling();
            if (!n.isNull() && n.nodeType() == DomNodeType::Document)
                n = DomNode();
        }
        nativeCount = c;
    });
    const double script = MedianMs(5, [&] {
        packages.Run(false, QStringLiteral("W"), QStringLiteral("walk"), ScriptRunMode::Document, nullptr, doc);
    });
    std::printf("document procedure walking every node of a %.1f MB document: C++ %8.1f ms, script %8.1f ms, ratio "
                "%.2f   (target <= 1.5)   load %s\n",
                double(doc.xml().size()) / 1e6, native, script, script / native, qPrintable(qrx::bench::LoadAverage()));
    (void)nativeCount;
    // Where the floor is. Reaching a node from a script takes an object the
    // engine makes for it (the same object while a script holds it, which
    // only the engine's own table of wrapped QObjects can tell with Qt's public
    // API: there are no weak references), and every member read is a call
    // through the meta-object. The loop over plain objects is what remains
    // with neither.
    const QJSValue docValue = host.NodeValue(doc);
    auto run = [&](const char* name, const QJSValueList& args = {}) {
        const std::optional<Procedure> p = m->FindProcedure(QString::fromLatin1(name));
        if (p && m->Run(*p, args))
            return true;
        std::printf("  %s failed: %s\n", name, qPrintable(host.LastError.description));
        return false;
    };
    run("makeCopy", {docValue});
    run("walkCopy");
    const double copyWalk = MedianMs(5, [&] { run("walkCopy"); });
    run("dropCopy");
    const double loop = MedianMs(5, [&] { run("loop"); });
    const double read = MedianMs(5, [&] { run("reads", {docValue}); });
    const double objects = MedianMs(5, [&] { run("objects"); });
    const double lists = MedianMs(3, [&] { run("walkLists", {docValue}); });
    std::printf("  the same nodes through child lists: script %8.1f ms, ratio %.2f   load %s\n", lists, lists / native,
                qPrintable(qrx::bench::LoadAverage()));
    const double perNode = 1e6 / double(std::max<qsizetype>(nodes, 1));
    std::printf("  per node (%lld nodes): C++ %6.1f ns, script %7.1f ns; the same loop over plain script objects "
                "%6.1f ns (ratio %.2f to C++)\n",
                static_cast<long long>(nodes), native * perNode, script * perNode, copyWalk * perNode,
                copyWalk / native);
    const double readNs = (read - loop) * 1e6 / 1e6;
    std::printf("  the engine's unit costs: a member read through the meta-object %6.1f ns, a plain object made %6.1f "
                "ns, an empty turn of a loop %4.1f ns\n",
                readNs, (objects - loop) * 1e6 / 1e6, loop * 1e6 / 1e6);
    // A floor below any wrapper design on the meta-object: the member reads
    // alone, with no wrapper made and no collection.
    const double floor = double(reads) * readNs / 1e6;
    std::printf("  the walk's %lld member reads alone: %8.1f ms, ratio %.1f to C++\n", static_cast<long long>(reads),
                floor, floor / native);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    GlobalModule::gManager = std::make_unique<Manager>(dir.path());
    // "walk" as the only argument runs the document walk alone.
    const bool walkOnly = app.arguments().value(1) == QLatin1String("walk");
    if (!walkOnly) {
        ReloadList(dir.path());
        JobCall(dir.path());
    }
    DocumentWalk();
    GlobalModule::Shutdown();
    return 0;
}
