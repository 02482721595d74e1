#include "platform/htmlview/EngineSetup.h"

#include "platform/html/HtmlHostFactory.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/htmlview/InternalScheme.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <cstdlib>

#if QRX_HAVE_XCB
#include <xcb/xcb.h>
#endif

// In no installed header, but exported by QtGui: the engine's own set-up calls it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace qrx::html {

namespace {

QOpenGLContext* g_shareContext = nullptr;

// The engine reads its switches from the environment when it starts; one the user
// gave already stays as given.
void addEngineSwitch(const QByteArray& name)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains(name))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + name);
}

void deleteShareContext()
{
    qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}

#if QRX_HAVE_XCB
// An X display with neither DRI3 nor DRI2 has OpenGL drawn on the processor
// (Xvfb, most remote displays).
bool drawsGlInSoftware(xcb_connection_t* c)
{
    auto has = [c](const char* name) {
        xcb_query_extension_reply_t* r =
            xcb_query_extension_reply(c, xcb_query_extension(c, quint16(qstrlen(name)), name), nullptr);
        const bool present = r && r->present;
        std::free(r);
        return present;
    };
    return !has("DRI3") && !has("DRI2");
}

bool displayDrawsGlInSoftware()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && drawsGlInSoftware(c);
}

// Before the application object, when it will draw on X: the display it will
// open, asked over a connection of its own.
bool defaultDisplayDrawsGlInSoftware()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((!platform.isEmpty() && !platform.startsWith("xcb")) || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool software = !xcb_connection_has_error(c) && drawsGlInSoftware(c);
    xcb_disconnect(c);
    return software;
}
#else
bool displayDrawsGlInSoftware()
{
    return false;
}
bool defaultDisplayDrawsGlInSoftware()
{
    return false;
}
#endif

constexpr char kGlIntegration[] = "QT_XCB_GL_INTEGRATION";
bool g_glIntegrationLeftOut = false;

// The context the engine shares its pictures with the widgets through, made on first use.
void createShareContext()
{
    static bool tried = false;
    if (tried || !g_shareContext)
        return;
    tried = true;
    if (g_glIntegrationLeftOut) {
        // The X integration reads the setting when OpenGL is first asked
        // about; once it has, programs the editor starts get the user's own.
        QOpenGLContext::supportsThreadedOpenGL();
        qunsetenv(kGlIntegration);
    }
    // Left out only where the display was found to draw OpenGL in software: not asked again.
    if (g_glIntegrationLeftOut || displayDrawsGlInSoftware()) {
        // There OpenGL is a rasteriser on the processor that costs the
        // process some 60 MB and the engine's start some time: the engine
        // composes its pages in software and the views show them without it.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        addEngineSwitch("--disable-gpu");
        return;
    }
    g_shareContext->setScreen(QGuiApplication::primaryScreen());
    g_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    // Without one (no GL on the display) the engine draws in software, as
    // after its own set-up's failed attempt.
    g_shareContext->create();
}

} // namespace

void EngineSetup::beforeApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(schemeName());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);

    // Internal pages of one profile share one renderer: later pages are ready
    // sooner and cost less. Document views have a profile, and so a renderer,
    // each (HtmlView), so that closing one gives its memory back.
    addEngineSwitch("--process-per-site");
    HtmlHostFactory::setCreator([](QWidget* parent) -> HtmlHost* { return new HtmlView(parent); });

    // The engine would make its shared OpenGL context while the application
    // object is made, loading the GL driver then: that held the first window
    // back by most of a second. This context object, not yet created, takes
    // its place and is created when the first page needs the engine.
    g_shareContext = new QOpenGLContext;
    qt_gl_set_global_share_context(g_shareContext);
    qAddPostRoutine(deleteShareContext);

    // Where OpenGL runs on the processor the engine composes in software
    // (createShareContext), yet asking whether OpenGL can run on threads made
    // a context and loaded the software rasteriser, some 55 MB the editor
    // then held for nothing. Without the X OpenGL integration nothing loads it.
    if (!qEnvironmentVariableIsSet(kGlIntegration) && defaultDisplayDrawsGlInSoftware()) {
        qputenv(kGlIntegration, "none");
        g_glIntegrationLeftOut = true;
    }
}

QWebEngineProfile* EngineSetup::profile()
{
    createShareContext();
    QWebEngineProfile* p = QWebEngineProfile::defaultProfile();
    // Asks the profile, not a flag of ours: the helper library carries its own
    // copy of this code into the same process.
    if (!p->urlSchemeHandler(schemeName()))
        p->installUrlSchemeHandler(schemeName(), new InternalScheme(p));
    return p;
}

} // namespace qrx::html
