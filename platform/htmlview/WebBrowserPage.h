#pragma once

#include "platform/htmlview/EnginePage.h"

namespace qrx::html {

class WebBrowserControl;

// The page of a browser control: reports navigations of every frame and hands
// new windows to the control.
class WebBrowserPage : public EnginePage
{
    Q_OBJECT
public:
    WebBrowserPage(QWebEngineProfile* profile, WebBrowserControl* control);

signals:
    void navigationRequested(const QUrl& url, bool isMainFrame);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    WebBrowserControl* m_control;
};

} // namespace qrx::html
