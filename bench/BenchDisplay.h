// A display of a bench's own for black-box runs of the editor: Xvfb on a free display number,
// openbox on it when installed, and what the benches watch of a process's windows through xcb.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <unordered_set>

#include <unistd.h>

namespace qrx::bench {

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

// The environment of a black-box run on the display: settings and runtime folder of its own under
// home (an editor already running elsewhere holds the one-instance lock in the shared one).
inline QProcessEnvironment BlackBoxEnvironment(const Display& display, const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.Name()));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    const QString runtime = home.filePath(QStringLiteral("run"));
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
    return env;
}

// A window whose frame, menus and document area are drawn shows many colours; one not yet drawn
// shows its background only.
inline bool LooksPainted(const QByteArray& pixels)
{
    std::unordered_set<quint32> colours;
    const auto* p = reinterpret_cast<const quint32*>(pixels.constData());
    const qsizetype n = pixels.size() / 4;
    for (qsizetype i = 0; i < n && colours.size() < 16; i += 7)
        colours.insert(p[i] & 0xffffff);
    return colours.size() >= 16;
}

// Milliseconds from the process start to its main window mapped, painted, and last changed; -1
// for what never happened.
struct WindowTimes
{
    double mapped = -1;
    double painted = -1;
    double settled = -1;
    std::optional<xcb_window_t> window;
};

// Watches the process's main window until it is painted and no pixel changed for settleMs, the
// process ends or giveUpMs passed since t started.
inline WindowTimes WatchUntilSettled(Display& display, const QProcess& p, const QElapsedTimer& t, qint64 settleMs,
                                     qint64 giveUpMs)
{
    const auto ms = [&t] { return double(t.nsecsElapsed()) / 1e6; };
    WindowTimes times;
    QByteArray last;
    qint64 lastChange = 0;
    while (t.elapsed() < giveUpMs && p.state() == QProcess::Running) {
        if (!times.window) {
            times.window = display.MappedMainWindow(p.processId());
            if (times.window)
                times.mapped = ms();
        }
        if (times.window) {
            const std::optional<QByteArray> pixels = display.Pixels(*times.window);
            if (!pixels)
                break;
            if (*pixels != last) {
                last = *pixels;
                lastChange = t.elapsed();
                times.settled = ms();
                if (times.painted < 0 && LooksPainted(last))
                    times.painted = ms();
            } else if (times.painted >= 0 && t.elapsed() - lastChange >= settleMs) {
                break;
            }
        }
        QThread::msleep(5);
    }
    return times;
}

// Waits for a process asked to close, then ends it if it does not.
inline void EndProcess(QProcess& p)
{
    if (!p.waitForFinished(15000)) {
        p.terminate();
        if (!p.waitForFinished(5000))
            p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace qrx::bench
