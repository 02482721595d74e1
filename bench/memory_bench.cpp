// Memory as the system sees it, black box: starts the editor as a process on a display of its own
// (Xvfb, with openbox when installed), waits until its window, task pane included, has settled and
// its memory has stopped moving, and prints for each of its processes (the editor and the web
// engine's zygotes, renderers and GPU or utility processes) the resident set (RSS), the
// proportional set (PSS: each shared page divided among the processes that map it) and the private
// pages, from /proc/<pid>/smaps_rollup, with the sums. A sum of RSS counts the engine's library,
// mapped by every one of its processes, once per process. PSS also shares a page with processes
// outside the set (another editor running on the machine), so its sum may read lower than what the
// set costs; "every page once" counts the set's physical pages themselves (root only).
// XML Copy Editor is measured the same way in the same run, alternating with ours, when installed.
//
// Each file given is then opened and closed twice in the last editor started, through its
// automation interface on a private session bus, with the editor's figures after each step.
//
// Usage: memory_bench [runs] [file...]      (runs: 3 by default)
// QRX_STARTUP_EDITOR names another build of the editor to measure instead of this one's.

#include "BenchDisplay.h"
#include "BenchProcess.h"

#include "platform/automation/AutomationNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

using qrx::bench::Display;

constexpr qint64 kGiveUpMs = 60000;
// A text box's caret blinks: the window is taken as settled after half a second without change,
// and the memory is waited for on its own (SettledTree).
constexpr qint64 kWindowSettledMs = 500;

// kB figures of one process.
struct Figures
{
    long rss = 0;
    long pss = 0;
    long privateKb = 0;
    long onceKb = -1; // sums only: every page once (OnceKb)
};

struct Member
{
    qint64 pid = 0;
    QString kind; // "editor" for the process started, else the engine's --type= (zygote, renderer...)
    Figures figures;
};

Figures FiguresOf(qint64 pid)
{
    Figures f;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return f;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        const long kb = line.mid(colon + 1).trimmed().split(' ').first().toLong();
        if (key == "Rss")
            f.rss = kb;
        else if (key == "Pss")
            f.pss = kb;
        else if (key == "Private_Clean" || key == "Private_Dirty")
            f.privateKb += kb;
    }
    return f;
}

qint64 ParentOf(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The name in parentheses may hold spaces; the parent follows the state after the last ')'.
    const QByteArray stat = file.readAll();
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 1 ? rest[1].toLongLong() : 0;
}

QString KindOf(qint64 pid, qint64 root)
{
    if (pid == root)
        return QStringLiteral("editor");
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The engine's processes may rewrite their command line as one string with spaces.
    const QByteArray cmdline = file.readAll();
    for (const QByteArray& argument : QByteArray(cmdline).replace('\0', ' ').split(' '))
        if (argument.startsWith("--type="))
            return QString::fromLatin1(argument.mid(7));
    return QFileInfo(QString::fromLocal8Bit(cmdline.left(cmdline.indexOf('\0')))).fileName();
}

// The process and all its descendants, the process first.
std::vector<Member> TreeOf(qint64 root)
{
    QMap<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok)
            parents.insert(pid, ParentOf(entry));
    }
    std::vector<Member> tree{{root, QString(), {}}};
    for (size_t i = 0; i < tree.size(); ++i)
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == tree[i].pid)
                tree.push_back({it.key(), QString(), {}});
    for (Member& m : tree) {
        m.kind = KindOf(m.pid, root);
        m.figures = FiguresOf(m.pid);
    }
    return tree;
}

// The physical pages of the processes, each counted once however many of them map it: what the
// set costs the machine. From /proc/<pid>/pagemap, whose frame numbers only root may read; -1
// otherwise. Only areas with resident pages are read (the engine reserves tens of gigabytes).
long OnceKb(const std::vector<Member>& tree)
{
    std::unordered_set<quint64> frames;
    for (const Member& m : tree) {
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(m.pid));
        QFile pagemap(QStringLiteral("/proc/%1/pagemap").arg(m.pid));
        if (!smaps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            continue;
        quint64 start = 0, end = 0;
        for (const QByteArray& line : smaps.readAll().split('\n')) {
            // An area's first line starts with its address; its figures with a capitalised name.
            const qsizetype dash = line.indexOf('-');
            const qsizetype space = line.indexOf(' ');
            if (!line.isEmpty() && std::isxdigit(uchar(line[0])) && !std::isupper(uchar(line[0])) && dash > 0
                && space > dash) {
                start = line.left(dash).toULongLong(nullptr, 16);
                end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
                continue;
            }
            if (!line.startsWith("Rss:") || line.mid(4).trimmed().split(' ').first().toLong() == 0)
                continue;
            std::vector<quint64> entries((end - start) / 4096);
            if (!pagemap.seek(qint64(start / 4096 * 8)))
                continue;
            const qint64 read = pagemap.read(reinterpret_cast<char*>(entries.data()), qint64(entries.size() * 8));
            for (qint64 i = 0; i < read / 8; ++i) {
                if (!(entries[size_t(i)] >> 63))
                    continue; // not present
                const quint64 frame = entries[size_t(i)] & ((quint64(1) << 55) - 1);
                if (frame == 0)
                    return -1; // frame numbers withheld
                frames.insert(frame);
            }
        }
    }
    return long(frames.size() * 4);
}

Figures Sum(const std::vector<Member>& tree)
{
    Figures s;
    for (const Member& m : tree) {
        s.rss += m.figures.rss;
        s.pss += m.figures.pss;
        s.privateKb += m.figures.privateKb;
    }
    s.onceKb = OnceKb(tree);
    return s;
}

// Waits until the tree's summed PSS moved by less than 1 MB over two seconds (at most 30 s), then
// gives the tree as it is.
std::vector<Member> SettledTree(qint64 root)
{
    QElapsedTimer t;
    t.start();
    long last = -1;
    int quiet = 0;
    std::vector<Member> tree;
    while (t.elapsed() < 30000) {
        tree = TreeOf(root);
        long pss = 0;
        for (const Member& m : tree)
            pss += m.figures.pss;
        quiet = last >= 0 && std::labs(pss - last) < 1024 ? quiet + 1 : 0;
        if (quiet >= 4)
            break;
        last = pss;
        QThread::msleep(500);
    }
    return tree;
}

double Mb(long kb)
{
    return double(kb) / 1024.0;
}

void PrintTree(const std::vector<Member>& tree)
{
    for (const Member& m : tree)
        std::printf("    %-22s pid %-7lld RSS %6.0f MB  PSS %6.0f MB  private %6.0f MB\n", qPrintable(m.kind), m.pid,
                    Mb(m.figures.rss), Mb(m.figures.pss), Mb(m.figures.privateKb));
    const Figures s = Sum(tree);
    std::printf("    %-22s %-11s RSS %6.0f MB  PSS %6.0f MB  private %6.0f MB  every page once %6.0f MB\n", "sum", "",
                Mb(s.rss), Mb(s.pss), Mb(s.privateKb), Mb(s.onceKb));
}

struct Program
{
    QString label;
    QString executable;
    QTemporaryDir home;
    std::vector<Figures> sums;
    std::vector<Figures> main; // the process started, alone
};

// The bench's own session bus: the editor's automation object goes on it and nowhere else.
class PrivateBus
{
public:
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("memory-bench"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    bool Start()
    {
        QFile config(QDir(m_dir.path()).filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("<busconfig><include>/usr/share/dbus-1/session.conf</include></busconfig>\n");
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(5000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }

    QString Address() const { return m_address; }

    // Calls a member of the editor's automation object; nothing when the call failed.
    std::optional<QVariant> Call(const QString& member, const QVariantList& arguments, int timeoutMs = 10000)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("memory-bench"));
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString(qrx::automation::BusName), QString(qrx::automation::ObjectPath),
                                           QString(qrx::automation::InterfaceName), member);
        call.setArguments(arguments);
        const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().first();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// Opens and closes each file twice through the automation interface and prints the editor's
// figures (and the sums over its processes) idle, with the document shown and after each close.
void OpenAndClose(PrivateBus& bus, qint64 editor, const QStringList& files)
{
    // A client opens its own gate for file opens first; a fresh editor knows the default number.
    bus.Call(QStringLiteral("FileCommand"), {0, qrx::automation::DefaultHandshakeNumber});
    const auto line = [editor](const char* step) {
        const std::vector<Member> tree = SettledTree(editor);
        const Figures e = tree.front().figures;
        const Figures s = Sum(tree);
        std::printf("  %-14s editor RSS %6.0f MB  PSS %6.0f MB | all %zu processes: RSS %6.0f MB  PSS %6.0f MB  "
                    "every page once %6.0f MB  (load %s)\n",
                    step, Mb(e.rss), Mb(e.pss), tree.size(), Mb(s.rss), Mb(s.pss), Mb(s.onceKb),
                    qPrintable(qrx::bench::LoadAverage()));
        std::fflush(stdout);
        return e;
    };
    for (const QString& file : files) {
        std::printf("open and close %s (%.0f MB), twice\n", qPrintable(file),
                    double(QFileInfo(file).size()) / (1024.0 * 1024.0));
        const Figures idle = line("idle");
        Figures closed[2];
        for (int round = 0; round < 2; ++round) {
            const std::optional<QVariant> opened = bus.Call(QStringLiteral("FileOpen"), {file}, 600000);
            if (!opened || !opened->toBool()) {
                std::printf("  the editor did not open the file\n");
                return;
            }
            line(round == 0 ? "open" : "open again");
            // Mode 1 closes the active window; the document is unchanged, so nothing asks.
            bus.Call(QStringLiteral("WindowCommand"), {1});
            closed[round] = line(round == 0 ? "closed" : "closed again");
        }
        std::printf("  after closing: editor RSS +%.0f MB over idle (target <= +50 MB); the second round "
                    "%+.0f MB over the first (target: no growth)\n",
                    Mb(closed[0].rss - idle.rss), Mb(closed[1].rss - closed[0].rss));
    }
}

// Starts the program, waits until it has settled, prints its processes and keeps their sums; with
// files (the editor only), opens and closes them before asking it to close.
bool MeasureOnce(Display& display, Program& program, PrivateBus* bus, const QStringList& files, bool print)
{
    QProcess p;
    QProcessEnvironment env = qrx::bench::BlackBoxEnvironment(display, program.home);
    if (bus)
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->Address());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program.executable, {});
    if (!p.waitForStarted(10000))
        return false;
    const qrx::bench::WindowTimes times = qrx::bench::WatchUntilSettled(display, p, t, kWindowSettledMs, kGiveUpMs);
    bool measured = false;
    if (times.painted >= 0) {
        const std::vector<Member> tree = SettledTree(p.processId());
        program.sums.push_back(Sum(tree));
        program.main.push_back(tree.front().figures);
        if (print) {
            std::printf("  %s, settled %.1f s after the start (load %s):\n", qPrintable(program.label),
                        times.settled / 1000.0, qPrintable(qrx::bench::LoadAverage()));
            PrintTree(tree);
        } else {
            const Figures s = Sum(tree);
            std::printf("  %-16s %zu processes: RSS %6.0f MB  PSS %6.0f MB  private %6.0f MB  every page once "
                        "%6.0f MB  (load %s)\n",
                        qPrintable(program.label), tree.size(), Mb(s.rss), Mb(s.pss), Mb(s.privateKb), Mb(s.onceKb),
                        qPrintable(qrx::bench::LoadAverage()));
        }
        std::fflush(stdout);
        if (bus && !files.isEmpty())
            OpenAndClose(*bus, p.processId(), files);
        measured = true;
    }
    if (times.window)
        display.Close(*times.window);
    qrx::bench::EndProcess(p);
    return measured;
}

long MedianOf(const std::vector<Figures>& figures, long Figures::*field)
{
    std::vector<long> v;
    for (const Figures& f : figures)
        v.push_back(f.*field);
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void PrintMedians(const Program& program)
{
    if (program.sums.empty())
        return;
    std::printf("%-16s median of %zu: all processes RSS %4.0f MB, PSS %4.0f MB, every page once %4.0f MB; the "
                "process started alone RSS %4.0f MB, PSS %4.0f MB\n",
                qPrintable(program.label), program.sums.size(), Mb(MedianOf(program.sums, &Figures::rss)),
                Mb(MedianOf(program.sums, &Figures::pss)), Mb(MedianOf(program.sums, &Figures::onceKb)),
                Mb(MedianOf(program.main, &Figures::rss)), Mb(MedianOf(program.main, &Figures::pss)));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QStringList files;
    for (int i = 2; i < argc; ++i)
        files << QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::printf("memory_bench: Xvfb not installed; nothing measured\n");
        return 0;
    }
    Display display;
    if (!display.Start()) {
        std::printf("memory_bench: Xvfb did not start\n");
        return 1;
    }
    PrivateBus bus;
    if (!bus.Start()) {
        std::printf("memory_bench: no dbus-daemon\n");
        return 1;
    }

    const QString editor = qEnvironmentVariableIsSet("QRX_STARTUP_EDITOR") ? qEnvironmentVariable("QRX_STARTUP_EDITOR")
                                                                           : QStringLiteral(QRX_PROGRAM_DIR "/Quorix");
    Program ours{QStringLiteral("Quorix"), editor, {}, {}, {}};
    Program theirs{
        QStringLiteral("XML Copy Editor"), QStandardPaths::findExecutable(QStringLiteral("xmlcopyeditor")), {}, {}, {}};
    std::vector<Program*> programs{&ours};
    if (theirs.executable.isEmpty())
        std::printf("XML Copy Editor (xmlcopyeditor): not installed; Quorix alone\n");
    else
        programs.push_back(&theirs);

    std::printf("idle memory with one empty window, black box on Xvfb %s with %s; load average %s\n",
                display.Name().constData(), qPrintable(display.WindowManager()), qPrintable(qrx::bench::LoadAverage()));
    // A first start of each writes its settings and fills the caches; it is not counted.
    for (Program* program : programs) {
        MeasureOnce(display, *program, nullptr, {}, false);
        program->sums.clear();
        program->main.clear();
    }
    for (int i = 0; i < runs; ++i)
        for (Program* program : programs)
            if (!MeasureOnce(display, *program, program == &ours ? &bus : nullptr,
                             program == &ours && i == runs - 1 ? files : QStringList{}, i == 0))
                std::printf("  %-16s run %d: the main window was not painted\n", qPrintable(program->label), i + 1);
    for (const Program* program : programs)
        PrintMedians(*program);
    if (!ours.sums.empty()) {
        const auto verdict = [&](long Figures::*field) {
            const long kb = MedianOf(ours.sums, field);
            return kb < 0 ? "unknown" : kb <= 250 * 1024 ? "met" : "not met";
        };
        std::printf("target <= 250 MB idle for all processes: by summed RSS %s, by summed PSS %s, by every page "
                    "once %s\n",
                    verdict(&Figures::rss), verdict(&Figures::pss), verdict(&Figures::onceKb));
    }
    std::printf("load average at the end %s\n", qPrintable(qrx::bench::LoadAverage()));
    return 0;
}
