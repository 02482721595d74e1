#include "platform/htmlview/HtmlView.h"

#include "platform/html/HtmlPatch.h"
#include "platform/htmlview/BlockingCall.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlBridge.h"
#include "platform/htmlview/InternalPage.h"
#include "platform/htmlview/InternalScheme.h"
#include "platform/htmlview/PrintSupport.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineProfile>
#include <QWebEngineView>

static void initHtmlViewResources()
{
    Q_INIT_RESOURCE(htmlview);
}

namespace qrx::html {
namespace {

// Two ends of the renderer this close together are one fault that repeats.
constexpr qint64 kRendererRepeatWindowMs = 10 * 60 * 1000;

QString readResource(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// qwebchannel.js and the bridge, in the main world at DocumentReady.
QWebEngineScript bridgeScript()
{
    static const QString source = [] {
        initHtmlViewResources();
        return readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QStringLiteral("\n")
               + readResource(QStringLiteral(":/qrx/htmlview/bridge.js"));
    }();
    QWebEngineScript s;
    s.setName(QStringLiteral("qrx-bridge"));
    s.setSourceCode(source);
    s.setInjectionPoint(QWebEngineScript::DocumentReady);
    s.setRunsOnSubFrames(false);
    s.setWorldId(QWebEngineScript::MainWorld); // not the default
    return s;
}

const char* layoutName(LayoutProperty p)
{
    switch (p) {
    case LayoutProperty::OffsetTop:
        return "offsetTop";
    case LayoutProperty::OffsetLeft:
        return "offsetLeft";
    case LayoutProperty::OffsetHeight:
        return "offsetHeight";
    case LayoutProperty::OffsetWidth:
        return "offsetWidth";
    case LayoutProperty::ViewportHeight:
        return "viewportHeight";
    }
    return "offsetTop";
}

QList<HtmlControlState> parseState(const QJsonArray& a)
{
    QList<HtmlControlState> out;
    for (const QJsonValue& v : a) {
        const QJsonArray s = v.toArray();
        out.append({quint32(s.at(0).toDouble()), s.at(1).toString(), s.at(2).toBool(), s.at(3).toInt(-1)});
    }
    return out;
}

} // namespace

HtmlView::HtmlView(QWidget* parent)
{
    m_container = new QWidget(parent);
    setParent(m_container);
    auto* layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(m_container);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_view);
    m_bridge = new HtmlBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("qrx"), m_bridge);
    usePage(EngineSetup::profile());
    connect(m_bridge, &HtmlBridge::pageReady, this, &HtmlView::onPageReady);
    connect(m_bridge, &HtmlBridge::pageEvent, this, &HtmlView::onPageEvent);
    connect(qApp, &QApplication::focusChanged, this, &HtmlView::onFocusChanged);
    // A timer rather than a posted event, as the bridge's events: the engine's
    // own work arrives as posted events.
    m_completeTimer = new QTimer(this);
    m_completeTimer->setSingleShot(true);
    m_completeTimer->setInterval(0);
    connect(m_completeTimer, &QTimer::timeout, this, &HtmlView::complete);
}

void HtmlView::usePage(QWebEngineProfile* profile)
{
    InternalPage* old = m_page;
    m_page = new InternalPage(profile, m_view);
    m_page->scripts().insert(bridgeScript());
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    m_view->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadFinished, this, &HtmlView::onLoadFinished);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        const BlockingCall::EngineReport report;
        onRendererGone();
    });
    if (old) {
        old->disconnect(this);
        old->setWebChannel(nullptr);
        delete old;
    }
}

HtmlView::~HtmlView()
{
    // The page outlives this object by a moment (its widget goes after us).
    if (m_page)
        m_page->setWebChannel(nullptr);
    if (m_doc)
        m_doc->setPatchSink(nullptr);
    if (!m_url.isEmpty())
        InternalScheme::releasePage(m_url);
}

QWidget* HtmlView::widget()
{
    return m_container;
}

QWebEnginePage* HtmlView::page() const
{
    return m_page;
}

HtmlDocument* HtmlView::document()
{
    return m_readyState == 4 || m_recovering ? m_doc.get() : nullptr;
}

void HtmlView::navigateInternal(const HtmlPageTemplate& page)
{
    const QString host =
        page.kind() == HtmlPageTemplate::Kind::View ? QStringLiteral("view") : QStringLiteral("taskpane");
    const QByteArray markup = page.markup([](const QString& s) { return InternalScheme::styleSheetUrl(s); }).toUtf8();
    if (page.kind() == HtmlPageTemplate::Kind::View && !m_ownRenderer) {
        // A document view gets a renderer of its own (a profile of its own:
        // the engine never shares a renderer between profiles), so closing
        // it ends that process and gives back everything its page used; a
        // shared renderer keeps the memory of closed pages.
        auto* profile = new QWebEngineProfile();
        profile->installUrlSchemeHandler(EngineSetup::schemeName(), new InternalScheme(profile));
        usePage(profile);
        connect(m_page, &QObject::destroyed, profile, &QObject::deleteLater);
        m_ownRenderer = true;
    }
    const QString old = m_url;
    m_url = InternalScheme::registerPage(host, markup);
    if (!old.isEmpty())
        InternalScheme::releasePage(old);
    emit beforeNavigate2(m_url);
    m_template = page;
    if (m_doc)
        m_doc->setPatchSink(nullptr);
    m_doc.reset();
    m_recovering = false;
    m_gaveUp = false;
    m_lastRendererEnd.invalidate();
    m_readyState = 1;
    m_loaded = false;
    m_completeTimer->stop();
    m_bridge->reset();
    m_page->load(QUrl(m_url));
}

void HtmlView::onLoadFinished(bool ok)
{
    const BlockingCall::EngineReport report;
    m_loaded = ok;
    if (!ok)
        qWarning() << "html: internal page failed to load" << m_url;
    maybeComplete();
}

void HtmlView::onPageReady()
{
    maybeComplete();
}

void HtmlView::maybeComplete()
{
    if (!m_loaded || !m_bridge->isReady() || m_readyState == 4)
        return;
    if (m_recovering && m_doc) {
        // A new renderer: send the whole model again. The new page knows none
        // of the shapes the old one was sent.
        m_doc->flush();
        m_doc->setPatchSink(this);
        QByteArray ops = "[" + HtmlPatch::encode(HtmlPatch::policy(m_doc->pagePolicy().toJson()));
        for (HtmlNode* c = m_doc->body()->firstChild(); c; c = c->nextSibling())
            ops += "," + HtmlPatch::encodeInsert(1, 0, c);
        m_bridge->sendBatch(m_doc->lastFlushedSeq(), ops + "]");
        m_recovering = false;
        m_readyState = 4;
        return;
    }
    // The page is the program's from the next turn of its own event loop: this
    // runs inside the engine's report of the load or of the bridge, where the
    // engine answers no read of the page, and the page's first user (a view
    // showing a bookmarked node) reads its layout at once.
    m_completeTimer->start();
}

void HtmlView::complete()
{
    if (!m_loaded || !m_bridge->isReady() || m_readyState == 4 || m_recovering)
        return;
    m_doc = std::make_unique<HtmlDocument>();
    m_doc->setTitle(m_template.title());
    m_doc->setPatchSink(this);
    m_doc->setPagePolicy(m_template.policy());
    m_doc->flush();
    m_readyState = 4;
    emit titleChange(m_template.title());
    emit documentComplete();
}

void HtmlView::onRendererGone()
{
    if (m_url.isEmpty() || m_gaveUp)
        return;
    const bool repeated = m_lastRendererEnd.isValid() && m_lastRendererEnd.elapsed() < kRendererRepeatWindowMs;
    m_lastRendererEnd.start();
    if (repeated) {
        // The model stays the author and takes every change; it is not sent. A page that never
        // came up is not loaded again either: a renderer that cannot start would only be
        // started without end.
        qWarning() << "html: renderer of an internal page ended again; not sending the page again";
        m_gaveUp = true;
        m_recovering = m_doc != nullptr;
        m_readyState = 1;
        m_loaded = false;
        m_bridge->reset();
        emit rendererGaveUp();
        return;
    }
    qWarning() << "html: renderer of an internal page ended; reloading it";
    m_recovering = m_doc != nullptr;
    m_readyState = 1;
    m_loaded = false;
    m_bridge->reset();
    QTimer::singleShot(0, this, [this] { m_page->load(QUrl(m_url)); });
}

void HtmlView::applyPatch(quint64 seq, const QByteArray& opsJson)
{
    // While the page is reloading after a crash the model keeps the changes and
    // the whole tree is sent again when the page is back.
    if (m_bridge->isReady() && !m_recovering)
        m_bridge->sendBatch(seq, opsJson);
}

void HtmlView::scheduleFlush()
{
    if (m_flushPending)
        return;
    m_flushPending = true;
    QTimer::singleShot(0, this, [this] {
        m_flushPending = false;
        if (m_doc)
            m_doc->flush();
    });
}

quint64 HtmlView::appliedSeq() const
{
    return m_bridge->appliedSeq();
}

bool HtmlView::isBlocked() const
{
    return BlockingCall::active();
}

int HtmlView::layoutQuery(const HtmlElement* element, LayoutProperty property)
{
    if (!element || !m_doc)
        return 0;
    QJsonObject args{{QStringLiteral("h"), double(element->pageHandle())},
                     {QStringLiteral("prop"), QLatin1String(layoutName(property))}};
    const QJsonValue v = m_bridge->pullBlocking(QStringLiteral("layout"), args, m_page);
    return v.toObject().value(QStringLiteral("value")).toInt();
}

bool HtmlView::pullState()
{
    if (!m_doc)
        return false;
    const QJsonValue v = m_bridge->pullBlocking(QStringLiteral("state"), QJsonObject(), m_page);
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    m_doc->applyPageState(quint64(o.value(QStringLiteral("seq")).toDouble()),
                          parseState(o.value(QStringLiteral("state")).toArray()));
    m_doc->applyPageView(quint32(o.value(QStringLiteral("active")).toDouble()),
                         o.value(QStringLiteral("scrollTop")).toInt(-1));
    return true;
}

QJsonValue HtmlView::pullMirror()
{
    if (m_doc)
        m_doc->flush();
    return m_bridge->pullBlocking(QStringLiteral("mirror"), QJsonObject(), m_page);
}

bool HtmlView::ping()
{
    return !m_bridge->pullBlocking(QStringLiteral("ping"), QJsonObject(), m_page).isUndefined();
}

void HtmlView::onPageEvent(const QJsonArray& m)
{
    if (!m_doc || m_readyState != 4)
        return;
    HtmlPageEvent ev;
    if (!htmlEventTypeFromName(m.at(0).toString(), &ev.type))
        return;
    ev.target = quint32(m.at(1).toDouble());
    ev.related = quint32(m.at(2).toDouble());
    ev.keyCode = m.at(3).toInt();
    ev.shift = m.at(4).toBool();
    ev.ctrl = m.at(5).toBool();
    ev.alt = m.at(6).toBool();
    ev.button = m.at(7).toInt();
    ev.x = m.at(8).toInt();
    ev.y = m.at(9).toInt();
    ev.pageSeq = quint64(m.at(10).toDouble());
    ev.state = parseState(m.at(11).toArray());
    ev.activeElement = quint32(m.at(12).toDouble());
    ev.scrollTop = m.at(13).toInt(-1);
    m_doc->dispatchPageEvent(ev);
}

bool HtmlView::execWB(BrowserCommand command, BrowserCommandOption option, const QVariant& in)
{
    return PrintSupport::exec(m_view, command, option, in, [this] { return readyForPrint(); });
}

bool HtmlView::readyForPrint()
{
    if (!m_doc)
        return false;
    // The window takes no input while the page builds its rows: say so.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_doc->flush();
    const QJsonValue v = m_bridge->pullBlocking(QStringLiteral("print"), QJsonObject(), m_page, m_printTimeoutMs);
    QGuiApplication::restoreOverrideCursor();
    if (v.toObject().value(QStringLiteral("built")).toBool())
        return true;
    qWarning() << "html: the page did not build its rows for printing" << v;
    return false;
}

void HtmlView::setFocus()
{
    m_view->setFocus();
}

void HtmlView::onFocusChanged(QWidget* old, QWidget* now)
{
    if (!m_container)
        return;
    const bool inside = now && (now == m_container || m_container->isAncestorOf(now));
    const bool wasInside = old && (old == m_container || m_container->isAncestorOf(old));
    if (inside && !m_hasFocus) {
        m_hasFocus = true;
        emit gotFocus();
    } else if (!inside && wasInside && m_hasFocus) {
        m_hasFocus = false;
        emit lostFocus();
    }
}

} // namespace qrx::html
