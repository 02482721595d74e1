// Start-up as a user sees it, black box: starts the editor as a process on a display of its own
// (Xvfb, with openbox when installed) and times, from the process start, the main window mapped,
// painted (frame, menus and document area drawn) and settled (no pixel changed for half a second,
// the task pane included). XML Copy Editor runs the same way in the same run, alternating with
// ours, when it is installed. Prints every run, the ranges, ours/theirs of the medians and the load.
//
// Usage: startup_window_bench [runs] [file to open from the command line]
// QRX_STARTUP_EDITOR names another build of the editor to time instead of this one's.

#include "BenchProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <unordered_set>

#include <unistd.h>
#include <vector>

namespace {

constexpr int kPollMs = 5;
constexpr qint64 kGiveUpMs = 60000;
constexpr qint64 kSettledMs = 500;

double MsOf(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

class Display
{
public:
    ~Display()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        for (QProcess* p : {&m_wm, &m_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    // Starts Xvfb on a free display number it picks itself, and openbox on it when installed.
    bool Start()
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-br"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return false;
        QByteArray number;
        QElapsedTimer t;
        t.start();
        while (!number.contains('\n') && t.elapsed() < 10000) {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
        }
        number = number.trimmed();
        if (number.isEmpty())
            return false;
        m_name = ":" + number;
        m_connection = xcb_connect(m_name.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_pidAtom = Atom("_NET_WM_PID");
        m_typeAtom = Atom("_NET_WM_WINDOW_TYPE");
        m_normalAtom = Atom("_NET_WM_WINDOW_TYPE_NORMAL");
        m_protocolsAtom = Atom("WM_PROTOCOLS");
        m_deleteAtom = Atom("WM_DELETE_WINDOW");
        if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
            m_wm.setProcessEnvironment(env);
            m_wm.start(QStringLiteral("openbox"), {});
            m_wm.waitForStarted(10000);
            QThread::msleep(500); // it takes the root window before the first client maps
        }
        return true;
    }

    QByteArray Name() const { return m_name; }
    QString WindowManager() const
    {
        return m_wm.state() == QProcess::Running ? QStringLiteral("openbox") : QStringLiteral("no window manager");
    }

    // The process's main window once it is viewable: a normal top-level window (splash screens
    // and menus are other types) at least 300 pixels wide.
    std::optional<xcb_window_t> MappedMainWindow(qint64 pid)
    {
        std::optional<xcb_window_t> found;
        Walk(m_root, 0, [&](xcb_window_t w) {
            if (found || Cardinal(w, m_pidAtom) != std::optional<quint32>(quint32(pid)))
                return;
            const std::optional<quint32> type = Cardinal(w, m_typeAtom);
            if (type && *type != m_normalAtom)
                return;
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect;
            std::free(a);
            xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, w), nullptr);
            const bool large = g && g->width >= 300 && g->height >= 200;
            std::free(g);
            if (viewable && large)
                found = w;
        });
        return found;
    }

    // The window's pixels, or nothing when it went away.
    std::optional<QByteArray> Pixels(xcb_window_t w)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, w), nullptr);
        if (!g)
            return std::nullopt;
        const quint16 width = g->width, height = g->height;
        std::free(g);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
        if (!image)
            return std::nullopt;
        QByteArray bytes(reinterpret_cast<const char*>(xcb_get_image_data(image)), xcb_get_image_data_length(image));
        std::free(image);
        return bytes;
    }

    // Asks the window to close as its close button would.
    void Close(xcb_window_t w)
    {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = m_protocolsAtom;
        e.data.data32[0] = m_deleteAtom;
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, false, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return atom;
    }

    std::optional<quint32> Cardinal(xcb_window_t w, xcb_atom_t property)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        std::optional<quint32> value;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            value = *static_cast<const quint32*>(xcb_get_property_value(r));
        std::free(r);
        return value;
    }

    // Top-level windows sit under the root, or under the window manager's frames.
    void Walk(xcb_window_t w, int depth, const std::function<void(xcb_window_t)>& visit)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, w), nullptr);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            visit(children[i]);
            if (depth < 2)
                Walk(children[i], depth + 1, visit);
        }
        std::free(tree);
    }

    QProcess m_server;
    QProcess m_wm;
    QByteArray m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0, m_typeAtom = 0, m_normalAtom = 0, m_protocolsAtom = 0, m_deleteAtom = 0;
};

// A window whose frame, menus and document area are drawn shows many colours; one not yet drawn
// shows its background only.
bool LooksPainted(const QByteArray& pixels)
{
    std::unordered_set<quint32> colours;
    const auto* p = reinterpret_cast<const quint32*>(pixels.constData());
    const qsizetype n = pixels.size() / 4;
    for (qsizetype i = 0; i < n && colours.size() < 16; i += 7)
        colours.insert(p[i] & 0xffffff);
    return colours.size() >= 16;
}

struct Run
{
    double mapped = -1;
    double painted = -1;
    double settled = -1;
};

struct Program
{
    QString label;
    QString executable;
    QTemporaryDir home;
    std::vector<Run> runs;
};

std::optional<Run> StartOnce(Display& display, Program& program, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.Name()));
    env.insert(QStringLiteral("HOME"), program.home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), program.home.filePath(QStringLiteral(".config")));
    // A runtime folder of its own: an editor already running elsewhere holds
    // the one-instance lock in the shared one.
    const QString runtime = program.home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The engine refuses its sandbox to root and ends the process once the
    // task pane starts it: as root the bench would time a run that dies.
    if (::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program.executable, arguments);
    if (!p.waitForStarted(10000))
        return std::nullopt;
    Run run;
    std::optional<xcb_window_t> window;
    QByteArray last;
    qint64 lastChange = 0;
    while (t.elapsed() < kGiveUpMs && p.state() == QProcess::Running) {
        if (!window) {
            window = display.MappedMainWindow(p.processId());
            if (window)
                run.mapped = MsOf(t);
        }
        if (window) {
            const std::optional<QByteArray> pixels = display.Pixels(*window);
            if (!pixels)
                break;
            if (*pixels != last) {
                last = *pixels;
                lastChange = t.elapsed();
                run.settled = MsOf(t);
                if (run.painted < 0 && LooksPainted(last))
                    run.painted = MsOf(t);
            } else if (run.painted >= 0 && t.elapsed() - lastChange >= kSettledMs) {
                break;
            }
        }
        QThread::msleep(kPollMs);
    }
    if (window)
        display.Close(*window);
    if (!p.waitForFinished(15000)) {
        p.terminate();
        if (!p.waitForFinished(5000))
            p.kill();
        p.waitForFinished(5000);
    }
    if (run.painted < 0)
        return std::nullopt;
    return run;
}

struct Range
{
    double min = 0, median = 0, max = 0;
};

Range RangeOf(const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> v;
    for (const Run& r : runs)
        v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    return v.empty() ? Range{} : Range{v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QStringList arguments =
        argc > 2 ? QStringList{QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath()} : QStringList{};
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::printf("startup_window_bench: Xvfb not installed; nothing measured\n");
        return 0;
    }
    Display display;
    if (!display.Start()) {
        std::printf("startup_window_bench: Xvfb did not start\n");
        return 1;
    }

    std::vector<Program*> programs;
    const QString editor = qEnvironmentVariableIsSet("QRX_STARTUP_EDITOR") ? qEnvironmentVariable("QRX_STARTUP_EDITOR")
                                                                           : QStringLiteral(QRX_PROGRAM_DIR "/Quorix");
    Program ours{QStringLiteral("Quorix"), editor, {}, {}};
    programs.push_back(&ours);
    Program theirs{
        QStringLiteral("XML Copy Editor"), QStandardPaths::findExecutable(QStringLiteral("xmlcopyeditor")), {}, {}};
    if (theirs.executable.isEmpty())
        std::printf("XML Copy Editor (xmlcopyeditor): not installed; Quorix alone\n");
    else
        programs.push_back(&theirs);

    std::printf("start-up to the main window, black box on Xvfb %s with %s%s; load average %s\n",
                display.Name().constData(), qPrintable(display.WindowManager()),
                arguments.isEmpty() ? "" : qPrintable(QStringLiteral(", opening ") + arguments.first()),
                qPrintable(qrx::bench::LoadAverage()));
    // A first start of each writes its settings and fills the caches; it is not counted.
    for (Program* program : programs)
        StartOnce(display, *program, arguments);
    for (int i = 0; i < runs; ++i) {
        for (Program* program : programs) {
            const std::optional<Run> run = StartOnce(display, *program, arguments);
            if (!run) {
                std::printf("  %-16s run %d: the main window was not painted\n", qPrintable(program->label), i + 1);
                continue;
            }
            program->runs.push_back(*run);
            std::printf("  %-16s run %d: mapped %7.0f ms  painted %7.0f ms  settled %7.0f ms  (load %s)\n",
                        qPrintable(program->label), i + 1, run->mapped, run->painted, run->settled,
                        qPrintable(qrx::bench::LoadAverage()));
            std::fflush(stdout);
        }
    }
    struct Figure
    {
        const char* name;
        double Run::*field;
        const char* target;
    };
    const Figure figures[] = {
        {"mapped", &Run::mapped, ""}, {"painted", &Run::painted, "target <= 1"}, {"settled", &Run::settled, ""}};
    for (const Figure& f : figures) {
        const Range a = RangeOf(ours.runs, f.field);
        std::printf("%-8s Quorix %.0f ms (%.0f-%.0f)", f.name, a.median, a.min, a.max);
        if (!theirs.runs.empty()) {
            const Range b = RangeOf(theirs.runs, f.field);
            std::printf("  XML Copy Editor %.0f ms (%.0f-%.0f)  ours/theirs %.2f %s", b.median, b.min, b.max,
                        a.median / b.median, f.target);
        }
        std::printf("\n");
    }
    std::printf("load average at the end %s\n", qPrintable(qrx::bench::LoadAverage()));
    return 0;
}
