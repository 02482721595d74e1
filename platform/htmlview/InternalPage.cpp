/*
 * Confines a view to the internal scheme: navigation to other schemes is refused, requests for
 * windows get no page, and of the page's console output only errors reach the log.
 */
#include "platform/htmlview/InternalPage.h"

#include "platform/htmlview/EngineSetup.h"

#include <QDebug>

namespace qrx::html {

InternalPage::InternalPage(QWebEngineProfile* profile, QObject* parent)
    : EnginePage(profile, parent)
{ }

bool InternalPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    // Host and path are not checked here; the scheme handler fails the ones it does not know.
    return url.scheme() == QLatin1String(EngineSetup::schemeName());
}

QWebEnginePage* InternalPage::createWindow(WebWindowType)
{
    return nullptr;
}

void InternalPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                            const QString& source)
{
    if (level == ErrorMessageLevel)
        qWarning().noquote() << "html page:" << message << source << line;
}

} // namespace qrx::html
