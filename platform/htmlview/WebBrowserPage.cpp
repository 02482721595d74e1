#include "platform/htmlview/WebBrowserPage.h"

#include "platform/htmlview/WebBrowserControl.h"

namespace qrx::html {

WebBrowserPage::WebBrowserPage(QWebEngineProfile* profile, WebBrowserControl* control)
    : QWebEnginePage(profile, control), m_control(control)
{
}

bool WebBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    emit navigationRequested(url, isMainFrame);
    return true;
}

QWebEnginePage* WebBrowserPage::createWindow(WebWindowType)
{
    WebBrowserControl* target = m_control->createNewWindow();
    return target ? target->page() : nullptr;
}

} // namespace qrx::html
