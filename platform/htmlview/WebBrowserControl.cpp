/*
 * Wraps a web engine page in a widget that offers navigation, commands, page scripts and form
 * automation, and turns engine events into its own signals. A load passes from onLoadStarted
 * through onLoadFinished, which asks the page for its content type, to completeLoad, which sets
 * ready state 4 and announces the document. Calls that need an answer from the page go through
 * evaluateBlockingVariant, which waits with a time limit. The htmlSet, htmlMethod and htmlGet
 * calls add automate on top, and do nothing until an HTML page is complete.
 */
#include "platform/htmlview/WebBrowserControl.h"

#include "platform/fs/RegularFile.h"
#include "platform/htmlview/BlockingCall.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/LocalFileGuard.h"
#include "platform/htmlview/PrintSupport.h"
#include "platform/htmlview/WebBrowserPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <limits>
#include <memory>

namespace qrx::html {

WebBrowserControl::WebBrowserControl(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    layout->addWidget(m_view);
    m_page = new WebBrowserPage(EngineSetup::profile(), this);
    // Local pages (transform output) must not reach out to remote addresses.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // ...nor read local files outside their own folder.
    m_page->setUrlRequestInterceptor(new LocalFileGuard(m_page));
    m_view->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadStarted, this, &WebBrowserControl::onLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebBrowserControl::onLoadFinished);
    // A frame's navigation is reported as complete at once, because urlChanged speaks for the main
    // page only. A top navigation gets its NavigateComplete2 from the handler below.
    connect(m_page, &WebBrowserPage::navigationRequested, this, [this](const QUrl& url, bool top) {
        emit BeforeNavigate2(url.toString(), top);
        if (!top)
            emit NavigateComplete2(url.toString(), false);
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        m_certificateError = false;
        emit NavigateComplete2(url.toString(), true);
    });
    connect(m_page, &QWebEnginePage::linkHovered, this, &WebBrowserControl::StatusTextChange);
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebBrowserControl::TitleChange);
    // Takes the lock away at once; the flag keeps completeLoad from showing it again while it is
    // set.
    connect(m_page, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError&) {
        m_certificateError = true;
        emit SetSecureLockIcon(0);
    });
    // A renderer gone before it told the type still completes the load, as no page.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_completing)
            completeLoad(QString());
    });
    // Closing is the window's business; the page's request is ignored.
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, [] {});
}

WebBrowserControl::~WebBrowserControl() = default;

// Starts a load and returns without waiting. The address may be typed loosely, as fromUserInput
// adds a missing scheme. A request to bypass the cache wins over offline mode, which otherwise
// accepts stale cached copies.
void WebBrowserControl::Navigate(const QString& url, int flags)
{
    QWebEngineHttpRequest req{QUrl::fromUserInput(url)};
    if (flags & NavNoReadFromCache)
        req.setHeader("Cache-Control", "no-cache");
    else if (m_offline)
        req.setHeader("Cache-Control", "max-stale");
    // The override described the page being left; kept, it would be returned by pageCharset for
    // the new one.
    m_charsetOverride.clear();
    m_page->load(req);
}

QString WebBrowserControl::LocationURL() const
{
    return m_page->url().toString();
}

QString WebBrowserControl::LocationName() const
{
    return m_page->title();
}

void WebBrowserControl::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

// True means that the step back was started, not that the earlier page has loaded; without history
// nothing is triggered.
bool WebBrowserControl::GoBack()
{
    if (!m_page->history()->canGoBack())
        return false;
    m_page->triggerAction(QWebEnginePage::Back);
    return true;
}

bool WebBrowserControl::GoForward()
{
    if (!m_page->history()->canGoForward())
        return false;
    m_page->triggerAction(QWebEnginePage::Forward);
    return true;
}

void WebBrowserControl::Refresh()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebBrowserControl::GoHome()
{
    Navigate(m_home.isEmpty() ? QStringLiteral("about:blank") : m_home);
}

// No beforePrint is given, so a print takes the page as it stands.
bool WebBrowserControl::ExecWB(BrowserCommand command, BrowserCommandOption option, const QVariant& in)
{
    return PrintSupport::exec(m_view, command, option, in);
}

void WebBrowserControl::FocusPage()
{
    // Focus is needed twice: the widget must receive the keys, and the body must hold the focus
    // inside the document. The script runs in a world apart from the page's own variables but on
    // the same document, and a document without a body is left alone.
    m_view->setFocus();
    m_page->runJavaScript(QStringLiteral("document.body && document.body.focus()"), QWebEngineScript::ApplicationWorld);
}

// The new number makes answers still due for earlier loads stale. Clearing the HTML flag stops the
// automation calls until this load's type is known.
void WebBrowserControl::onLoadStarted()
{
    ++m_loadNumber;
    m_completing = false;
    m_readyState = 1;
    m_pageIsHtml = false;
}

// The success flag is ignored, so a failed load completes too and listeners still get
// DocumentComplete.
void WebBrowserControl::onLoadFinished(bool)
{
    // Asked, not waited for: a page in its own dialog (an alert from onload) answers once the
    // dialog is answered, and the engine shows such a dialog only outside nested loops, so a
    // wait here would hold it back. The document is complete when its type is known.
    m_completing = true;
    // If load 7 is asked and load 8 starts and finishes before the answer comes, m_completing is
    // true again; only 7 against 8 shows that the answer is out of date.
    const quint64 load = m_loadNumber;
    // The answer may come after the control was destroyed, so the callback checks this before it
    // touches a member.
    const QPointer<WebBrowserControl> self(this);
    m_page->runJavaScript(QStringLiteral("document.contentType"), QWebEngineScript::ApplicationWorld,
                          [self, load](const QVariant& type) {
                              if (self && self->m_completing && self->m_loadNumber == load)
                                  self->completeLoad(type.toString());
                          });
}

// Reached from the type's answer or from the renderer's end, whichever comes first. Clearing
// m_completing at the top keeps the other from completing the same load again. The state is set
// before the signals, because a handler may call htmlGet or htmlSet straight away and those
// require state 4.
void WebBrowserControl::completeLoad(const QString& t)
{
    m_completing = false;
    m_pageIsHtml = t == QLatin1String("text/html") || t == QLatin1String("application/xhtml+xml");
    m_readyState = 4;
    // Read once before any signal, so DocumentComplete still names this page if a lock icon
    // handler navigates away.
    const QUrl url = m_page->url();
    if (url.scheme() == QLatin1String("https") && !m_certificateError)
        emit SetSecureLockIcon(1);
    emit DocumentComplete(url.toString());
    emit DownloadComplete();
}

// Runs a script and waits for its value. ok tells a script that returned nothing from one that did
// not answer in time, since both can give an invalid QVariant.
QVariant WebBrowserControl::evaluateBlockingVariant(const QString& js, int timeoutMs, bool* ok)
{
    struct Result
    {
        bool done = false;
        QVariant value;
    };
    // Shared with the callback, which may run after the wait timed out and this call returned; a
    // plain local would be gone by then.
    auto r = std::make_shared<Result>();
    m_page->runJavaScript(js, QWebEngineScript::ApplicationWorld, [r](const QVariant& v) {
        r->value = v;
        r->done = true;
        BlockingCall::wake();
    });
    const bool done = BlockingCall::wait([r] { return r->done; }, timeoutMs, m_page);
    if (ok)
        *ok = done;
    return done ? r->value : QVariant();
}

// No answer gives Undefined, while a script result without a value converts to Null, so the two
// differ even when ok is not passed.
QJsonValue WebBrowserControl::evaluateBlocking(const QString& js, int timeoutMs, bool* ok)
{
    bool done = false;
    const QVariant v = evaluateBlockingVariant(js, timeoutMs, &done);
    if (ok)
        *ok = done;
    return done ? QJsonValue::fromVariant(v) : QJsonValue(QJsonValue::Undefined);
}

// Without an answer in time the caller gets a default-constructed snapshot.
PageSnapshot WebBrowserControl::snapshot(int timeoutMs)
{
    bool ok = false;
    const QVariant v = evaluateBlockingVariant(PageSnapshot::script(), timeoutMs, &ok);
    return ok ? PageSnapshot::fromVariant(v) : PageSnapshot();
}

// Browsers treat the label iso-8859-1 as windows-1252 and report the latter for both, so the two
// cannot be told apart here and the older name is given. Other names are only lowered: "UTF-8"
// becomes "utf-8".
QString WebBrowserControl::reportedCharset(const QString& engineName)
{
    const QString n = engineName.toLower();
    return n == QLatin1String("windows-1252") ? QStringLiteral("iso-8859-1") : n;
}

// A charset chosen through setPageCharset wins and costs no script call. Otherwise the page is
// asked, and no answer within 5 seconds gives an empty name.
QString WebBrowserControl::pageCharset()
{
    if (!m_charsetOverride.isEmpty())
        return m_charsetOverride;
    bool ok = false;
    const QJsonValue v = evaluateBlocking(QStringLiteral("document.characterSet"), 5000, &ok);
    return ok ? reportedCharset(v.toString()) : QString();
}

// Shows the current page decoded with another charset: its bytes are fetched again, decoded in the
// page and written over the document. True means that the name was accepted and the rewrite begun;
// the text itself is replaced later, when the promise resolves. Pages that are neither local files
// nor http or https are refused.
bool WebBrowserControl::setPageCharset(const QString& name)
{
    const QString charset = name.trimmed().toLower();
    if (charset.isEmpty())
        return false;
    const QUrl url = m_page->url();
    QJsonObject args{{QStringLiteral("charset"), charset}};
    QString source;
    if (url.isLocalFile()) {
        // The page's file is read again as any file the editor reads by name: a pipe put at
        // the name since the page loaded is refused rather than waited on.
        const RegularFile::Read f = RegularFile::read(url.toLocalFile(), std::numeric_limits<qint64>::max());
        if (!f.ok())
            return false;
        // JSON cannot carry raw bytes, so they travel as base64. atob yields one character per
        // byte, and the loop turns each back into its number: byte 0xE4 arrives as character 228
        // and is stored as 228.
        args.insert(QStringLiteral("b64"), QString::fromLatin1(f.bytes.toBase64()));
        source = QStringLiteral("var bin = atob(a.b64), bytes = new Uint8Array(bin.length);"
                                "for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);"
                                "return Promise.resolve(bytes);");
    } else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        // force-cache takes a cached copy whatever its age and asks the network only if there is
        // none, so the bytes are most likely those already shown.
        source = QStringLiteral("return fetch(location.href, {cache: 'force-cache'})"
                                ".then(function (r) { return r.arrayBuffer(); });");
    } else {
        return false;
    }
    // Arguments travel as JSON, never spliced into the script as text.
    const QString js =
        QStringLiteral("(function (a) { var dec; try { dec = new TextDecoder(a.charset); } catch (e) { return false; }"
                       "(function () {")
        + source
        + QStringLiteral("})().then(function (buf) { var text = dec.decode(buf);"
                         "document.open(); document.write(text); document.close(); });"
                         "return true; })(")
        + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)) + QLatin1Char(')');
    bool ok = false;
    const QJsonValue v = evaluateBlocking(js, 10000, &ok);
    if (!ok || !v.toBool())
        return false;
    // Remembered only once the page accepted the name, so a refused one leaves the earlier answer
    // of pageCharset in place.
    m_charsetOverride = charset;
    return true;
}

// Finds one element and runs body on it. Body is script text that sees a (the arguments), el and
// tag, and must return an object with ok and value. Mode 1 takes the element at a.index among
// those named a.name, mode 2 looks up an id, and another mode finds none. With two matches, index
// 2 is past the end and el is null, so body has to test it. An exception in the script becomes ok
// false with its text as error.
WebBrowserControl::AutomationResult WebBrowserControl::automate(const QString& body, const QJsonObject& args,
                                                                int timeoutMs)
{
    AutomationResult res;
    const QString js =
        QStringLiteral("(function (a) { try {"
                       "var el = null;"
                       "if (a.mode === 1) { var c = document.getElementsByName(a.name);"
                       "  el = c && c.length && a.index >= 0 && a.index < c.length ? c[a.index] : null; }"
                       "else if (a.mode === 2) el = document.getElementById(a.name);"
                       "var tag = el ? el.tagName.toLowerCase() : '';")
        + body + QStringLiteral("} catch (e) { return {ok: false, error: String(e)}; } })(")
        + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)) + QLatin1Char(')');
    bool ok = false;
    // Without an answer this is an empty object, so ok must be tested before its fields are read.
    // The local ok says that the page answered, res.ok that the script succeeded.
    const QJsonObject o = evaluateBlocking(js, timeoutMs, &ok).toObject();
    if (!ok) {
        res.error = QStringLiteral("The page did not answer.");
        return res;
    }
    res.ok = o.value(QStringLiteral("ok")).toBool();
    res.value = o.value(QStringLiteral("value")).toVariant();
    res.error = o.value(QStringLiteral("error")).toString();
    return res;
}

// Fills in a form field. A page not ready, a missing element or an unsupported input type is no
// error: ok is true and value false. An input without a type counts as text. For a checkbox
// "false", "False" and empty text clear it and anything else ticks it, even "0". A radio button is
// selected whatever the text. Values set by script raise no input or change events in the page.
WebBrowserControl::AutomationResult WebBrowserControl::htmlSet(int mode, const QString& name, int index,
                                                               const QString& text, int timeoutMs)
{
    if (!m_pageIsHtml || m_readyState != 4)
        return {true, false, {}};
    return automate(
        QStringLiteral(
            "if (!el) return {ok: true, value: false};"
            "if (tag === 'input') { var t = (el.getAttribute('type') || '').toLowerCase();"
            "  if (t === 'text' || t === '') { el.value = a.text; return {ok: true, value: true}; }"
            "  if (t === 'checkbox') { el.checked = !(a.text === 'false' || a.text === 'False' || a.text === '');"
            "    return {ok: true, value: true}; }"
            "  if (t === 'radio') { el.checked = true; return {ok: true, value: el.checked === true}; }"
            "  return {ok: true, value: false}; }"
            "if (tag === 'textarea') { el.value = a.text; return {ok: true, value: true}; }"
            "return {ok: true, value: false};"),
        QJsonObject{{QStringLiteral("mode"), mode},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("index"), index},
                    {QStringLiteral("text"), text}},
        timeoutMs);
}

// On a form, method 1 submits and 2 resets; another number does nothing yet still gives true.
// Script submission skips the page's submit handlers and field validation. Buttons and inputs are
// clicked whatever the method, and other elements give false.
WebBrowserControl::AutomationResult WebBrowserControl::htmlMethod(int mode, const QString& name, int index, int method,
                                                                  int timeoutMs)
{
    if (!m_pageIsHtml || m_readyState != 4)
        return {true, false, {}};
    return automate(
        QStringLiteral("if (!el) return {ok: true, value: false};"
                       "if (tag === 'form') { if (a.method === 1) el.submit(); else if (a.method === 2) el.reset();"
                       "  return {ok: true, value: true}; }"
                       "if (tag === 'button' || tag === 'input') { el.click(); return {ok: true, value: true}; }"
                       "return {ok: true, value: false};"),
        QJsonObject{{QStringLiteral("mode"), mode},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("index"), index},
                    {QStringLiteral("method"), method}},
        timeoutMs);
}

// Reads text, markup or an attribute by kind. A missing element or unknown kind gives empty text
// with ok true, but a missing attribute gives ok false and a message. So an attribute that is
// present but empty can be told from one that is absent.
WebBrowserControl::AutomationResult WebBrowserControl::htmlGet(int mode, const QString& name, int index, int kind,
                                                               const QString& attribute, int timeoutMs)
{
    if (!m_pageIsHtml || m_readyState != 4)
        return {true, QString(), {}};
    return automate(
        QStringLiteral("if (!el) return {ok: true, value: ''};"
                       "switch (a.kind) {"
                       "case 1: return {ok: true, value: el.innerText};"
                       "case 2: return {ok: true, value: el.innerHTML};"
                       "case 3: return {ok: true, value: el.outerText};"
                       "case 4: return {ok: true, value: el.outerHTML};"
                       "case 5: var v = el.getAttribute(a.attr);"
                       "  if (v === null) return {ok: false, error: 'The element has no attribute ' + a.attr + '.'};"
                       "  return {ok: true, value: String(v)};"
                       "}"
                       "return {ok: true, value: ''};"),
        QJsonObject{{QStringLiteral("mode"), mode},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("index"), index},
                    {QStringLiteral("kind"), kind},
                    {QStringLiteral("attr"), attribute}},
        timeoutMs);
}

// Supplies the control that takes a page opened in a new window; the result is not null.
WebBrowserControl* WebBrowserControl::createNewWindow()
{
    WebBrowserControl* target = nullptr;
    // target is passed by reference, so a handler must fill it in during the emit; a queued one
    // would come too late.
    emit NewWindow2(target);
    if (!target) {
        // Nobody opened a window: a plain one takes the page rather than dropping it.
        target = new WebBrowserControl(nullptr);
        // This window has no parent to free it, so closing it does.
        target->setAttribute(Qt::WA_DeleteOnClose);
        target->resize(800, 600);
        target->show();
    }
    return target;
}

} // namespace qrx::html
