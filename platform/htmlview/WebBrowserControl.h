#pragma once

#include "platform/html/HtmlHost.h"
#include "platform/htmlview/PageSnapshot.h"

#include <QJsonValue>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class QWebEngineView;

namespace qrx::html {

class WebBrowserPage;

// The browser control of real web pages. Members and signals carry the
// control's names. Nothing is injected into pages: the program's reads run as
// short scripts in an isolated world.
class WebBrowserControl : public QWidget
{
    Q_OBJECT
public:
    enum NavigateFlag { NavNoHistory = 2, NavNoReadFromCache = 4 };

    struct AutomationResult
    {
        bool ok = false; // false: a page error, the call fails
        QVariant value;  // the operation's result (Boolean or text)
        QString error;
    };

    explicit WebBrowserControl(QWidget* parent = nullptr);
    ~WebBrowserControl() override;

    void Navigate(const QString& url, int flags = 0);
    void Navigate2(const QString& url, int flags = 0) { Navigate(url, flags); }
    bool Offline() const { return m_offline; }
    void setOffline(bool on) { m_offline = on; }
    int ReadyState() const { return m_readyState; }
    bool Busy() const { return m_readyState != 0 && m_readyState != 4; }
    QString LocationURL() const;
    QString LocationName() const;
    void Stop();
    bool GoBack();
    bool GoForward();
    void Refresh();
    void GoHome();
    void setHomePage(const QString& url) { m_home = url; }
    QString homePage() const { return m_home; }
    bool ExecWB(BrowserCommand command, BrowserCommandOption option = BrowserCommandOption::DoDefault,
                const QVariant& in = {});
    void FocusPage();

    // HTML (or XHTML) page, as found out when the page completed.
    bool pageIsHtml() const { return m_pageIsHtml; }
    PageSnapshot snapshot(int timeoutMs = 10000);
    // Runs a script in the isolated world and waits for its value; ok false on
    // timeout. The script's own exceptions come back as an undefined value.
    QJsonValue evaluateBlocking(const QString& js, int timeoutMs, bool* ok = nullptr);
    // The same, with the engine's own result (no JSON conversion).
    QVariant evaluateBlockingVariant(const QString& js, int timeoutMs, bool* ok = nullptr);
    // Lower-case character set; windows-1252 reads as iso-8859-1; a null
    // string when the page gave no answer.
    // Virtual so that tests can stand in for a page's answer.
    virtual QString pageCharset();
    // Decodes the page's bytes again with the named character set.
    virtual bool setPageCharset(const QString& name);

    // Page automation: mode 1 getElementsByName(name)[index], mode 2 getElementById(name).
    AutomationResult htmlSet(int mode, const QString& name, int index, const QString& text, int timeoutMs = 10000);
    AutomationResult htmlMethod(int mode, const QString& name, int index, int method, int timeoutMs = 10000);
    AutomationResult htmlGet(int mode, const QString& name, int index, int kind, const QString& attribute,
                             int timeoutMs = 10000);

    WebBrowserPage* page() const { return m_page; }
    QWebEngineView* view() const { return m_view; }
    // Called by the page for target=_blank and window.open.
    WebBrowserControl* createNewWindow();

    // Maps the engine's canonical name to the names the program compares with.
    static QString reportedCharset(const QString& engineName);

signals:
    void BeforeNavigate2(const QString& url, bool isTop);
    void NavigateComplete2(const QString& url, bool isTop);
    void DocumentComplete(const QString& url);
    void DownloadComplete();
    void StatusTextChange(const QString& text);
    void TitleChange(const QString& text);
    void WindowClosing();
    void SetSecureLockIcon(int state);
    // A receiver that opens a window sets target to its control; left null, a
    // plain top-level window takes the page so that it is never dropped.
    void NewWindow2(qrx::html::WebBrowserControl*& target);

private:
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void completeLoad(const QString& contentType);
    AutomationResult automate(const QString& body, const QJsonObject& args, int timeoutMs);

    QWebEngineView* m_view = nullptr;
    WebBrowserPage* m_page = nullptr;
    int m_readyState = 0;
    // Counts the loads started: the answer about an earlier one is dropped.
    quint64 m_loadNumber = 0;
    bool m_completing = false;
    bool m_offline = false;
    bool m_pageIsHtml = false;
    bool m_certificateError = false;
    QString m_home = QStringLiteral("about:blank");
    QString m_charsetOverride;
};

} // namespace qrx::html
