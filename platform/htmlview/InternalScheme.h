#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace qrx::html {

// Serves internal pages: qrx://view/<n> and qrx://taskpane/<n> (page markup
// registered by the views) and qrx://appdata/<name>.css (style sheets of the
// program's AppData folder, by plain file name only).
class InternalScheme : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // Registers page markup; returns its URL. Pages stay until released.
    static QString registerPage(const QString& host, const QByteArray& markup);
    static void releasePage(const QString& url);
    // URL of a style sheet file when it lies in the AppData folder, else empty.
    static QString styleSheetUrl(const QString& pathOrName);
    static QString appDataDir();
};

} // namespace qrx::html
