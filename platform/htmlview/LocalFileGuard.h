#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace qrx::html {

// Keeps a local page (a document or a transform's output opened in the browser)
// to its own folder: file: loads of such a page outside the folder of the page
// itself are blocked. Navigations of the main frame, which the user asks for,
// are not touched.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    static bool allowed(const QUrl& page, const QUrl& request);

    // Pages the program itself wrote into this folder (documents and
    // transform outputs shown in the browser) run none of their scripts.
    static void setScriptFreeFolder(const QString& folder);
    static bool runsScripts(const QUrl& page);
};

} // namespace qrx::html
