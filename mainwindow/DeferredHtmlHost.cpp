/*
 * Stands in for a browser control that may not exist yet. Before Realize makes it, a call is
 * answered with an empty result, dropped, or, for the page and the offline flag, kept; afterwards
 * calls go to the real control. Realize hands over what was kept and repeats the control's signals
 * as its own, so listeners connect to this object once, at any time.
 */
#include "mainwindow/DeferredHtmlHost.h"

#include "platform/html/HtmlHostFactory.h"

#include <QLayout>
#include <QWidget>

using namespace qrx::html;

DeferredHtmlHost::DeferredHtmlHost(QWidget* place)
    : m_place(place)
{ }

void DeferredHtmlHost::Realize()
{
    // m_host is a QPointer: should the control be destroyed elsewhere, it reads null again and a
    // later call makes a new one.
    if (m_host)
        return;
    m_host = HtmlHostFactory::create(m_place);
    if (QWidget* control = m_host->widget()) {
        if (m_place->layout())
            m_place->layout()->addWidget(control);
        control->show();
    } else {
        // With no widget to lay out, the control becomes a child of this object and is deleted
        // with it.
        m_host->setParent(this);
    }
    m_host->setObjectName(objectName() + QStringLiteral("Engine"));
    // The signals are connected before the kept page is navigated to, so listeners also hear the
    // events of that first navigation.
    connect(m_host, &HtmlHost::beforeNavigate2, this, &HtmlHost::beforeNavigate2);
    connect(m_host, &HtmlHost::documentComplete, this, &HtmlHost::documentComplete);
    connect(m_host, &HtmlHost::gotFocus, this, &HtmlHost::gotFocus);
    connect(m_host, &HtmlHost::lostFocus, this, &HtmlHost::lostFocus);
    connect(m_host, &HtmlHost::titleChange, this, &HtmlHost::titleChange);
    m_host->setOffline(m_offline);
    if (m_pending) {
        // Copied and cleared first, so code that runs during the navigation finds no page still
        // waiting.
        const HtmlPageTemplate page = *m_pending;
        m_pending.reset();
        m_host->navigateInternal(page);
    }
}

QWidget* DeferredHtmlHost::widget()
{
    return m_host ? m_host->widget() : nullptr;
}

HtmlDocument* DeferredHtmlHost::document()
{
    return m_host ? m_host->document() : nullptr;
}

int DeferredHtmlHost::readyState() const
{
    return m_host ? m_host->readyState() : 0;
}

void DeferredHtmlHost::navigateInternal(const HtmlPageTemplate& page)
{
    // Before Realize only the last request counts: page A and then page B navigates to B alone.
    if (m_host)
        m_host->navigateInternal(page);
    else
        m_pending = page;
}

void DeferredHtmlHost::setOffline(bool on)
{
    m_offline = on;
    if (m_host)
        m_host->setOffline(on);
}

bool DeferredHtmlHost::offline() const
{
    return m_host ? m_host->offline() : m_offline;
}

bool DeferredHtmlHost::execWB(BrowserCommand command, BrowserCommandOption option, const QVariant& in)
{
    return m_host && m_host->execWB(command, option, in);
}

void DeferredHtmlHost::setFocus()
{
    if (m_host)
        m_host->setFocus();
}

int DeferredHtmlHost::layoutQuery(const HtmlElement* element, LayoutProperty property)
{
    return m_host ? m_host->layoutQuery(element, property) : 0;
}

bool DeferredHtmlHost::pullState()
{
    return m_host && m_host->pullState();
}
