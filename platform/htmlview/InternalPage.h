#pragma once

#include "platform/htmlview/EnginePage.h"

namespace qrx::html {

// The page of an internal view: it shows qrx: pages only and opens no windows,
// so the bridge it carries never talks to outside content.
class InternalPage : public EnginePage
{
    Q_OBJECT
public:
    explicit InternalPage(QWebEngineProfile* profile, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
};

} // namespace qrx::html
