#include "view/frmView.h"

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "platform/html/HtmlConsumedKeys.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlHost.h"
#include "platform/html/HtmlHostFactory.h"
#include "platform/html/HtmlPagePolicy.h"
#include "platform/html/HtmlPageTemplate.h"
#include "platform/ui/CloseDeferral.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMdiSubWindow>

namespace {

// The browser control stands 10 twips in from every edge.
const int kBrowserMargin = Twips::ToPixels(10);

// One text line in the application font, as tall as a combo box in it: the
// height every status bar of the editor takes.
int StatusBarLineHeight()
{
    QComboBox probe;
    probe.setFont(GlobalModule::gAppFont);
    return probe.sizeHint().height();
}

} // namespace

frmView::frmView(QWidget* parent)
    : QWidget(parent)
    , m_edit(std::make_unique<InPlaceEditSession>(*this))
    , m_lazy(std::make_unique<LazyRenderer>(*this))
{
    setObjectName(QStringLiteral("frmView"));
    setWindowTitle(QStringLiteral("Untitled"));
    resize(Twips::ToPixels(9135), Twips::ToPixels(5100));
    if (GlobalModule::gNodeDivClass[1].isEmpty())
        GlobalModule::InitNodeTypeTables();

    m_loaded = true;
    m_status = new PanelStatusBar(1, this);
    m_status->setObjectName(QStringLiteral("staViewStatusBar"));
    m_status->SetStyle(PanelStatusBar::Simple);
    m_status->setSizeGripEnabled(false);
    connect(m_status, &PanelStatusBar::Clicked, this, [this] { FocusView(); });
    Manager* manager = GlobalModule::gManager.get();
    if (manager)
        manager->LocalizeForm(this, nullptr, false);

    m_web = qrx::html::HtmlHostFactory::create(this);
    // The engine host is owned by its widget; the headless host has none.
    if (!m_web->widget())
        m_web->setParent(this);
    m_web->setObjectName(QStringLiteral("WebBrowser1"));
    connect(m_web, &qrx::html::HtmlHost::documentComplete, this, &frmView::OnDocumentComplete);
    connect(m_web, &qrx::html::HtmlHost::lostFocus, this, &frmView::OnBrowserLostFocus);
    // Told from the event loop, not from inside the engine's report.
    connect(m_web, &qrx::html::HtmlHost::rendererGaveUp, this, &frmView::OnRendererGaveUp, Qt::QueuedConnection);
    // The browser's own accelerator keys are switched off by the page's
    // default-action policy, which travels with the page template.
    m_web->setOffline(true);
    qrx::html::HtmlPageTemplate page =
        qrx::html::HtmlPageTemplate::view(manager ? manager->ViewStyleSheetPath() : QString());
    page.setInlineCss(page.inlineCss() + NodeLabelCss());
    m_web->navigateInternal(page);
    LayoutControls();
    // The page learns which keys and sequences are the shortcuts' whenever that
    // changes, so that a binding changed elsewhere holds from its next key on.
    m_keysListener = qrx::html::HtmlConsumedKeys::AddListener([this] {
        if (qrx::html::HtmlDocument* shown = m_unloaded ? nullptr : HtmlDocument())
            shown->setPagePolicy(qrx::html::HtmlPagePolicy::documentView());
    });
}

frmView::~frmView()
{
    // Closing the widget below moves the focus, and the page reports that:
    // no slot of this half-destroyed view may run for it.
    if (m_web)
        m_web->disconnect(this);
    Unload();
}

void frmView::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    qrx::html::HtmlConsumedKeys::RemoveListener(m_keysListener);
    m_loaded = false;
    mHtmlWindow.clear();
    mHtmlBody.clear();
    ForgetSelection();
    ResetEditState();
    m_lazy->Reset();
    if (m_document) {
        // The document may go with its last view: keep it alive until the
        // view has let go of everything that refers into it.
        const std::shared_ptr<::Document> document = std::move(m_document);
        document->RemoveView(this);
    }
}

void frmView::OnRendererGaveUp()
{
    emit RendererGaveUp();
    Manager* manager = GlobalModule::gManager.get();
    MainWindowServices* window = manager ? manager->MainWindow() : nullptr;
    if (!window)
        return;
    window->ShowMessage(manager->GetUiText(UiTextId::ThePageThatShowsThisDocument),
                        m_document ? m_document->Title() : windowTitle());
}

void frmView::AttachDocument(const std::shared_ptr<::Document>& document)
{
    if (m_document) {
        const std::shared_ptr<::Document> old = std::move(m_document);
        old->RemoveView(this);
    }
    m_document = document;
    if (m_document)
        m_document->AddView(this);
    if (m_pageLoaded)
        RenderDocument();
}

void frmView::RefreshCaption()
{
    if (!m_document)
        return;
    const qsizetype n = m_document->Views().size();
    if (n == 0)
        return;
    if (n == 1)
        setWindowTitle(m_document->Title());
    else
        setWindowTitle(m_document->Title() + QStringLiteral(" : ") + QString::number(m_document->ViewIndex(this)));
}

void frmView::LayoutControls()
{
    const int statusHeight = StatusBarLineHeight();
    m_status->setGeometry(0, qMax(0, height() - statusHeight), width(), statusHeight);
    if (FrameWindow()->isMinimized())
        return;
    if (QWidget* browser = m_web->widget()) {
        browser->setGeometry(kBrowserMargin, kBrowserMargin, qMax(0, width() - 2 * kBrowserMargin),
                             qMax(0, height() - statusHeight - 2 * kBrowserMargin));
    }
}

void frmView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void frmView::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded && CloseDeferral::Defer(event, FrameWindow()))
        return;
    if (!m_unloaded && !QueryUnload()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Unload();
}

QWidget* frmView::FrameWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void frmView::OnDocumentComplete()
{
    if (m_web->readyState() != 4 || m_unloaded)
        return;
    m_pageLoaded = true;
    RenderDocument();
}

qrx::html::HtmlDocument* frmView::HtmlDocument() const
{
    return m_web ? m_web->document() : nullptr;
}

frmView::HtmlElement* frmView::HtmlBody() const
{
    return static_cast<HtmlElement*>(mHtmlBody.node());
}

QString frmView::ViewStatusText() const
{
    return m_status->SimpleText();
}

void frmView::SetViewStatusText(const QString& text)
{
    m_status->SetSimpleText(text);
}

void frmView::ForgetSelection()
{
    m_selectedDiv = nullptr;
    m_selectedNode = DomNode();
}
