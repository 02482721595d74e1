#pragma once

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlHost.h"
#include "platform/html/HtmlPatchSink.h"

#include <QElapsedTimer>
#include <QJsonValue>
#include <QPointer>

#include <memory>

class QTimer;
class QWebChannel;
class QWebEngineView;
class QWebEnginePage;
class QWebEngineProfile;

namespace qrx::html {

class HtmlBridge;
class InternalPage;

// The host of an internal page on the web engine. Its widget() (a container
// holding the engine view) owns it: deleting the widget deletes the host. The
// document model is the author; the page mirrors it through the bridge.
class HtmlView : public HtmlHost, public HtmlPatchSink
{
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);
    ~HtmlView() override;

    QWidget* widget() override;
    HtmlDocument* document() override;
    int readyState() const override { return m_readyState; }
    void navigateInternal(const HtmlPageTemplate& page) override;
    void setOffline(bool on) override { m_offline = on; }
    bool offline() const override { return m_offline; }
    bool execWB(BrowserCommand command, BrowserCommandOption option, const QVariant& in) override;
    void setFocus() override;
    int layoutQuery(const HtmlElement* element, LayoutProperty property) override;
    bool pullState() override;

    void applyPatch(quint64 seq, const QByteArray& opsJson) override;
    void scheduleFlush() override;
    quint64 appliedSeq() const override;
    bool isBlocked() const override;

    QWebEngineView* engineView() const { return m_view; }
    QWebEnginePage* page() const;
    // The page's own normalized serialization of its body (tests, debugging).
    QJsonValue pullMirror();
    // Round trip to the page; false when it gave no answer.
    bool ping();
    // Sends what the model holds and has the page build every row it keeps
    // waiting, so that the engine prints the page as it stands; false when
    // the page did not finish within the print timeout.
    bool readyForPrint();
    // How long a print waits for the page to build its rows (tests shorten it).
    void setPrintTimeout(int ms) { m_printTimeoutMs = ms; }

private:
    void onLoadFinished(bool ok);
    void onPageReady();
    void maybeComplete();
    void complete();
    void onPageEvent(const QJsonArray& msg);
    void onRendererGone();
    void onFocusChanged(QWidget* old, QWidget* now);
    // Puts a new page of the profile in the engine view, in place of the old.
    void usePage(QWebEngineProfile* profile);
    QPointer<QWidget> m_container;
    QWebEngineView* m_view = nullptr;
    InternalPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    HtmlBridge* m_bridge = nullptr;
    std::unique_ptr<HtmlDocument> m_doc;
    HtmlPageTemplate m_template;
    QString m_url;
    int m_readyState = 0;
    bool m_loaded = false;
    bool m_offline = false;
    bool m_flushPending = false;
    bool m_recovering = false;
    // When the renderer last ended; a second end soon after it means the
    // model itself ends it, and sending it again would only repeat that.
    QElapsedTimer m_lastRendererEnd;
    bool m_gaveUp = false;
    // Building tens of thousands of waiting rows takes the page seconds.
    int m_printTimeoutMs = 120000;
    bool m_hasFocus = false;
    bool m_ownRenderer = false;
    QTimer* m_completeTimer = nullptr;
};

} // namespace qrx::html
