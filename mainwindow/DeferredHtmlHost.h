#pragma once

#include "platform/html/HtmlHost.h"

#include <QPointer>

#include <optional>

class QWidget;

// A browser control made when it is first needed rather than with its window: the web
// engine's first view costs more than the rest of the frame. Until then it has no widget,
// no document and ready state 0; the page asked for is navigated to once the control exists.
class DeferredHtmlHost : public qrx::html::HtmlHost
{
    Q_OBJECT
public:
    // The control goes into the layout of `place`, as the only widget there.
    explicit DeferredHtmlHost(QWidget* place);

    // Makes the control (once).
    void Realize();
    bool IsRealized() const { return !m_host.isNull(); }
    // The control, once made.
    qrx::html::HtmlHost* Realized() const { return m_host.data(); }

    QWidget* widget() override;
    qrx::html::HtmlDocument* document() override;
    int readyState() const override;
    void navigateInternal(const qrx::html::HtmlPageTemplate& page) override;
    void setOffline(bool on) override;
    bool offline() const override;
    bool execWB(qrx::html::BrowserCommand command,
                qrx::html::BrowserCommandOption option = qrx::html::BrowserCommandOption::DoDefault,
                const QVariant& in = {}) override;
    void setFocus() override;
    int layoutQuery(const qrx::html::HtmlElement* element, qrx::html::LayoutProperty property) override;
    bool pullState() override;

private:
    QWidget* m_place;
    QPointer<qrx::html::HtmlHost> m_host;
    std::optional<qrx::html::HtmlPageTemplate> m_pending;
    bool m_offline = false;
};
