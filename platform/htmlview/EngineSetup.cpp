#include "platform/htmlview/EngineSetup.h"

#include "platform/html/HtmlHostFactory.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/htmlview/InternalScheme.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <cstdlib>

namespace qrx::html {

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
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--process-per-site")) {
        if (!flags.isEmpty())
            flags += ' ';
        flags += "--process-per-site";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    HtmlHostFactory::setCreator([](QWidget* parent) -> HtmlHost* { return new HtmlView(parent); });
}

QWebEngineProfile* EngineSetup::profile()
{
    QWebEngineProfile* p = QWebEngineProfile::defaultProfile();
    // Asks the profile, not a flag of ours: the helper library carries its own
    // copy of this code into the same process.
    if (!p->urlSchemeHandler(schemeName()))
        p->installUrlSchemeHandler(schemeName(), new InternalScheme(p));
    return p;
}

} // namespace qrx::html
