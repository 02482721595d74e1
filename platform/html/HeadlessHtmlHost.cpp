/*
 * Runs an HtmlDocument with no widget or browser behind it. A navigation builds the document in a
 * zero-delay timer and makes this object its patch sink. The document then asks for flushes, which
 * another timer runs, and each batch comes back through applyPatch(). Commands and focus requests
 * are logged, and layout questions are answered from set numbers and element order.
 */
#include "platform/html/HeadlessHtmlHost.h"

#include "platform/html/HtmlDocument.h"

#include <QTimer>

namespace qrx::html {

HeadlessHtmlHost::HeadlessHtmlHost(QObject* parent)
    : HtmlHost(parent)
{ }

HeadlessHtmlHost::~HeadlessHtmlHost() = default;

HtmlDocument* HeadlessHtmlHost::document()
{
    // While a new navigation is pending, m_doc still holds the previous page, which is hidden
    // here.
    return m_readyState == 4 ? m_doc.get() : nullptr;
}

void HeadlessHtmlHost::navigateInternal(const HtmlPageTemplate& page)
{
    m_navigations.append(page);
    emit beforeNavigate2(page.kind() == HtmlPageTemplate::Kind::View ? QStringLiteral("qrx://view/")
                                                                     : QStringLiteral("qrx://taskpane/"));
    m_readyState = 1;
    // Two navigations in one turn take numbers 1 and 2; the first callback then sees 2 and leaves,
    // so the page completes once.
    const quint64 nav = ++m_navigation;
    QTimer::singleShot(0, this, [this, nav, page] {
        if (nav != m_navigation)
            return; // a later navigation replaced this one
        m_doc = std::make_unique<HtmlDocument>();
        m_doc->setTitle(page.title());
        // The sink is set before the policy, since the document drops operations added without
        // one.
        m_doc->setPatchSink(this);
        m_doc->setPagePolicy(page.policy());
        m_readyState = 4;
        emit titleChange(page.title());
        emit documentComplete();
    });
}

bool HeadlessHtmlHost::execWB(BrowserCommand command, BrowserCommandOption, const QVariant& in)
{
    m_commands.append({command, in});
    if (command == BrowserCommand::Zoom) {
        bool ok = false;
        const int level = in.toInt(&ok);
        if (!ok || level < 0 || level > 4)
            return false;
        if (m_commandResult)
            m_zoom = level;
    }
    return m_commandResult;
}

void HeadlessHtmlHost::setFocus()
{
    ++m_focusRequests;
    emit gotFocus();
}

int HeadlessHtmlHost::layoutQuery(const HtmlElement* element, LayoutProperty property)
{
    if (!m_doc || !element)
        return 0;
    const bool isBody = element == m_doc->body();
    switch (property) {
    case LayoutProperty::OffsetTop: {
        if (isBody)
            return 0;
        int index = 0;
        // Counting starts at 1, so the third element is at 60.
        for (HtmlElement* e : m_doc->body()->getElementsByTagName(QStringLiteral("*"))) {
            ++index;
            if (e == element)
                return 20 * index;
        }
        return 0;
    }
    case LayoutProperty::OffsetHeight:
        return isBody ? m_bodyHeight : 20;
    case LayoutProperty::OffsetLeft:
        return 0;
    case LayoutProperty::OffsetWidth:
        return 800;
    case LayoutProperty::ViewportHeight:
        return m_viewportHeight;
    }
    return 0;
}

void HeadlessHtmlHost::applyPatch(quint64 seq, const QByteArray& opsJson)
{
    if (m_record)
        m_patches.append({seq, opsJson});
}

void HeadlessHtmlHost::scheduleFlush()
{
    if (m_flushPending)
        return;
    m_flushPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the flush, so that operations added during it can schedule another.
        m_flushPending = false;
        if (m_doc)
            m_doc->flush();
    });
}

} // namespace qrx::html
