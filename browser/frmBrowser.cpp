#include "browser/frmBrowser.h"

#include "platform/htmlview/WebBrowserControl.h"

#include <QCloseEvent>
#include <QVBoxLayout>

using qrx::html::BrowserCommand;
using qrx::html::BrowserCommandOption;
using qrx::html::WebBrowserControl;

namespace {
constexpr int kAutomationTimeoutMs = 10000;
}

frmBrowser::frmBrowser(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_web = new WebBrowserControl(this);
    m_web->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(m_web);
    connect(m_web, &WebBrowserControl::BeforeNavigate2, this, [this](const QString& url, bool top) {
        if (top)
            m_currentUrl = url;
    });
    connect(m_web, &WebBrowserControl::NavigateComplete2, this, [this](const QString& url, bool top) {
        if (top)
            m_currentUrl = url;
    });
    connect(m_web, &WebBrowserControl::TitleChange, this, [this](const QString& title) {
        m_pageTitle = title;
        setWindowTitle(title);
    });
    connect(m_web, &WebBrowserControl::DocumentComplete, this, &frmBrowser::DocumentComplete);
}

frmBrowser::~frmBrowser() { m_alive = false; }

void frmBrowser::NavigateTo(const QString& url)
{
    if (url.isEmpty())
        return;
    // The window opens on no page of its own, so nothing that loads later
    // can replace this address: it is visited at once.
    m_web->Navigate(url);
}

void frmBrowser::StopNavigation()
{
    m_scriptModule.clear();
    m_scriptFunction.clear();
    m_web->Stop();
}

void frmBrowser::PrintPage() { m_web->ExecWB(BrowserCommand::Print, BrowserCommandOption::DoDefault); }
void frmBrowser::PrintPreviewPage() { m_web->ExecWB(BrowserCommand::PrintPreview, BrowserCommandOption::DoDefault); }

void frmBrowser::SavePageAs() { m_web->ExecWB(BrowserCommand::SaveAs, BrowserCommandOption::DoDefault); }

void frmBrowser::SetTextSize(int size)
{
    if (size >= 0 && size <= 4)
        m_web->ExecWB(BrowserCommand::Zoom, BrowserCommandOption::DoDefault, size);
}

bool frmBrowser::FocusContent()
{
    m_web->FocusPage();
    return true;
}

void frmBrowser::ArrangeControls()
{
    // The layout places the control; nothing to do while minimised.
}

QString frmBrowser::PageCharset() const
{
    return m_web->pageIsHtml() ? m_web->pageCharset() : QString();
}

void frmBrowser::SetPageCharset(const QString& name)
{
    if (m_web->pageIsHtml())
        m_web->setPageCharset(name);
}

bool frmBrowser::HtmlSet(int elementMode, const QString& element, int index, const QString& text)
{
    const auto r = m_web->htmlSet(elementMode, element, index, text, kAutomationTimeoutMs);
    return r.ok && r.value.toBool();
}

bool frmBrowser::HtmlMethod(int elementMode, const QString& element, int index, int method)
{
    const auto r = m_web->htmlMethod(elementMode, element, index, method, kAutomationTimeoutMs);
    return r.ok && r.value.toBool();
}

bool frmBrowser::HtmlGet(int elementMode, const QString& element, int index, int textMode,
                         const QString& attribute, QString& text)
{
    const auto r = m_web->htmlGet(elementMode, element, index, textMode, attribute, kAutomationTimeoutMs);
    text = r.ok ? r.value.toString() : QString();
    return r.ok;
}

void frmBrowser::closeEvent(QCloseEvent* event)
{
    m_alive = false;
    m_web->Stop();
    event->accept();
}
