#include "platform/htmlview/WebBrowserPage.h"

#include "platform/htmlview/LocalFileGuard.h"
#include "platform/htmlview/WebBrowserControl.h"

#include <QWebEngineSettings>

namespace qrx::html {

WebBrowserPage::WebBrowserPage(QWebEngineProfile* profile, WebBrowserControl* control)
    : EnginePage(profile, control)
    , m_control(control)
{ }

bool WebBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // Set before the document loads, so it holds for the whole page (page
    // scripts only: the program's own reads run in their isolated world).
    if (isMainFrame)
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, LocalFileGuard::runsScripts(url));
    emit navigationRequested(url, isMainFrame);
    return true;
}

QWebEnginePage* WebBrowserPage::createWindow(WebWindowType)
{
    WebBrowserControl* target = m_control->createNewWindow();
    return target ? target->page() : nullptr;
}

} // namespace qrx::html
