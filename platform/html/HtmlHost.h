#pragma once

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlPageTemplate.h"

#include <QObject>
#include <QVariant>

class QWidget;

namespace qrx::html {

class HtmlDocument;

// ExecWB command numbers and options of the browser control.
enum class BrowserCommand { SaveAs = 4, Print = 6, PrintPreview = 7, Zoom = 19 };
enum class BrowserCommandOption { DoDefault = 0, PromptUser = 1, DontPromptUser = 2, ShowHelp = 3 };

// The browser control of internal pages, as the windows see it. A real view
// (HtmlView) and the headless host implement it.
class HtmlHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QWidget* widget() = 0;        // null for the headless host
    virtual HtmlDocument* document() = 0; // null until documentComplete
    virtual int readyState() const = 0;   // 0 uninitialized ... 4 complete
    virtual void navigateInternal(const HtmlPageTemplate& page) = 0;
    virtual void setOffline(bool on) = 0; // kept for parity; no effect here
    virtual bool offline() const = 0;
    // False when the command failed or the user cancelled it.
    virtual bool execWB(BrowserCommand command, BrowserCommandOption option = BrowserCommandOption::DoDefault,
                        const QVariant& in = {}) = 0;
    virtual void setFocus() = 0;
    virtual int layoutQuery(const HtmlElement* element, LayoutProperty property) = 0;
    virtual bool pullState() = 0;

signals:
    void beforeNavigate2(const QString& url);
    void documentComplete();
    void gotFocus();
    void lostFocus();
    void titleChange(const QString& text);
    // The page's renderer ended again soon after the page was rebuilt from
    // the model: the host keeps the model but no longer shows it.
    void rendererGaveUp();
};

} // namespace qrx::html
