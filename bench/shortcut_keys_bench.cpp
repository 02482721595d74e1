// Figures of the shortcut keys: keyboard.xml with 10,000 bindings read and
// its prefix entries derived, and a key press to the first line of the
// bound job in the script engine (the second key of a two-key sequence, with
// those 10,000 bindings in the table); and in the started editor with its
// shipped keys, Delete pressed in the view of a 10 MB document to the node
// gone and the view painted. Asserts nothing.
//
// Usage: shortcut_keys_bench [runs]   (default: 7)

#include "BenchView.h"
#include "BenchWait.h"

#include "app/EditorStartupHost.h"
#include "core/GlobalModule.h"
#include "document/Document.h"
#include "mainwindow/frmMain.h"
#include "platform/html/HtmlEventSimulator.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptModule.h"
#include "platform/xml/DomDocument.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "scripting/ShortcutScripts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void Line(const char* what, double ms, const char* target)
{
    std::printf("%-62s %10.3f ms   %s\n", what, ms, target);
    std::fflush(stdout);
}

// 10,000 bindings: two-key sequences under 26 first keys in both window
// kinds, and single keys.
QString KeyboardXml()
{
    QString xml = QStringLiteral("<keyboard>");
    int n = 0;
    for (int first = 65; first <= 90 && n < 10000; ++first) {
        for (int mods = 0; mods < 8 && n < 10000; ++mods) {
            for (int second = 65; second <= 90 && n < 10000; ++second) {
                for (const char* window : {"d", "g"}) {
                    xml += QStringLiteral("<shortcutkey window='%1' key='2,%2,%3,%4' package='p' job='j%5'/>")
                               .arg(QLatin1String(window))
                               .arg(first)
                               .arg(mods)
                               .arg(second)
                               .arg(n);
                    ++n;
                }
            }
        }
    }
    return xml + QStringLiteral("</keyboard>");
}

// The script engine's side: the job's first line calls the probe.
class Probe : public QObject
{
    Q_OBJECT
public:
    QElapsedTimer clock;
    double at = -1;
    Q_INVOKABLE void hit() { at = clock.nsecsElapsed() / 1e6; }
};

class EngineScripts : public ShortcutScripts
{
public:
    ScriptHost host;
    Probe probe;
    ScriptModule* module = nullptr;

    EngineScripts()
    {
        host.AddObject(QStringLiteral("probe"), &probe);
        module = host.Module(QStringLiteral("Keys"), true);
        module->AddCode(
            QStringLiteral("function job() { probe.hit(); var x = 0; for (var i = 0; i < 10; i++) x += i; }"));
    }
    QList<Package> Packages() const override { return {}; }
    void RunShortcut(const QString&, const QString&) override
    {
        if (const auto procedure = module->FindProcedure(QStringLiteral("job")))
            module->Run(*procedure, {});
    }
    bool IsFileLoaded(const QString&) const override { return false; }
    bool IsModuleLoaded(const QString&) const override { return false; }
    bool AddScriptFile(const QString&, const QString&) override { return false; }
    bool Remove(const QString&) override { return false; }
    void ReloadScripts() override { }
};

// The editor as it starts, from the built program folder, with its message
// boxes printed.
class BenchHost : public EditorStartupHost
{
public:
    QString ProgramFolder() override { return QStringLiteral(QRX_PROGRAM_DIR); }
    void MessageBox(const QString& text, const QString& title) override
    {
        std::printf("message: %s: %s\n", qPrintable(title), qPrintable(text));
    }
    QStringList CommandLineArguments() override { return {}; }
};

// About 10 MB: 10,000 items of about a kilobyte each.
QByteArray LargeDocument()
{
    QByteArray xml = "<r>";
    const QByteArray text = QByteArray("lorem ipsum dolor ").repeated(58);
    for (int i = 0; i < 10000; ++i)
        xml += "<item n='" + QByteArray::number(i) + "'>" + text + "</item>";
    return xml + "</r>";
}

// Delete as the view's page hands it on (its key-down event), through the
// shipped binding and its job, to the node gone and the page painted.
void DeleteKeyFigure(int runs)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    BenchHost host;
    // Every way out shuts the editor down as the program does: its objects
    // must not outlive the application object.
    struct ShutDown
    {
        BenchHost& host;
        ~ShutDown()
        {
            host.ReleaseMainWindow();
            GlobalModule::Shutdown();
        }
    } shutDown{host};
    if (!GlobalModule::Main(host) || !qrx::bench::WaitUntil([] { return GlobalModule::gUiReady; })) {
        std::printf("the editor did not start\n");
        return;
    }
    frmMain* window = host.MainWindow();
    const QString path = home.filePath(QStringLiteral("large.xml"));
    const QByteArray bytes = LargeDocument();
    if (QFile f(path); !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::printf("the document could not be written\n");
        return;
    }
    frmView* view = nullptr;
    window->OpenFile(path);
    if (!qrx::bench::WaitUntil([&] { return window->GetActiveView(view) && view->IsViewReady(); })) {
        std::printf("the view never rendered\n");
        return;
    }
    qrx::bench::ToPainted(*view);
    const auto items = [&] { return view->Document()->DomDocument().selectNodes(QStringLiteral("/r/item")).length(); };
    std::vector<double> deletes;
    for (int i = 0; i < runs; ++i) {
        const int before = items();
        view->SelectXmlNode(view->Document()->DomDocument().selectSingleNode(QStringLiteral("/r/item[5]")));
        qrx::bench::ToPainted(*view);
        QElapsedTimer t;
        t.start();
        qrx::html::HtmlEventSimulator(view->HtmlDocument()).keyDown(view->HtmlBody(), 46);
        qrx::bench::ToPainted(*view);
        deletes.push_back(t.nsecsElapsed() / 1e6);
        if (items() != before - 1) {
            std::printf("Delete removed %d items, not one\n", before - items());
            return;
        }
    }
    char what[80];
    std::snprintf(what, sizeof what, "Delete in the view to the node gone, painted (%.1f MB)",
                  bytes.size() / 1048576.0);
    Line(what, Median(deletes), "(target <= 16 ms)");
}

} // namespace

int main(int argc, char** argv)
{
    qrx::html::EngineSetup::beforeApplication();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString xml = KeyboardXml();

    std::vector<double> loads;
    for (int i = 0; i < runs; ++i) {
        qrx::xml::DomDocument doc = qrx::xml::DomDocument::create();
        QElapsedTimer t;
        t.start();
        doc.loadXML(xml);
        ShortcutKeyTable table;
        table.Load(doc);
        loads.push_back(t.nsecsElapsed() / 1e6);
        if (i == 0)
            std::printf("table: %d entries\n", table.Count());
    }
    Line("keyboard.xml, 10,000 bindings: parse, load, derive prefixes", Median(loads), "(target <= 100 ms)");

    std::vector<double> derives;
    {
        qrx::xml::DomDocument doc = qrx::xml::DomDocument::create();
        doc.loadXML(xml);
        ShortcutKeyTable table;
        table.Load(doc);
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            table.DerivePrefixBindings();
            derives.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    Line("prefix derivation alone, 10,000 bindings", Median(derives), "");

    EngineScripts scripts;
    ShortcutKeyDispatch::Window window;
    window.isDocumentViewActive = [] { return true; };
    window.setKeySequenceText = [](const QString&) {};
    ShortcutKeyDispatch keys(&scripts, window);
    {
        qrx::xml::DomDocument doc = qrx::xml::DomDocument::create();
        doc.loadXML(xml);
        keys.LoadKeyboardSettings(doc);
    }
    std::vector<double> presses;
    for (int i = 0; i < runs * 20; ++i) {
        keys.DispatchShortcutKey(75, false, true, false);
        scripts.probe.at = -1;
        scripts.probe.clock.start();
        const int result = keys.DispatchShortcutKey(67, false, false, false);
        if (result != 2 || scripts.probe.at < 0) {
            std::printf("the job did not run (result %d)\n", result);
            return 1;
        }
        presses.push_back(scripts.probe.at);
    }
    Line("key press to the bound job's first line (10,000 bindings)", Median(presses), "(target <= 5 ms)");

    DeleteKeyFigure(runs);
    return 0;
}

#include "shortcut_keys_bench.moc"
