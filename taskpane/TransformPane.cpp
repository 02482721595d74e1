#include "taskpane/TransformPane.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/xml/DomError.h"
#include "taskpane/PalettePane.h"
#include "taskpane/TaskPaneState.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"
#include "tools/TransformWatch.h"

using qrx::html::HtmlElement;
using qrx::xml::DomDocument;
using qrx::xml::DomNode;

namespace {

// From this many nodes on a transform shows the please-wait window.
constexpr int kLargeTree = 50000;
// The browser output: a temporary HTML file in the named window (mode 32 +
// 2), brought to the front.
constexpr qint32 kOutputToNamedBrowser = 34;
constexpr int kBringToFront = 1;

} // namespace

// The please-wait window from Show() until Hide() or the end of the scope;
// one window for a transform and the writing of its output. Showing it lets
// events run, so the documents are held from the start.
class TransformPane::PleaseWait
{
public:
    explicit PleaseWait(TaskPaneWindowServices& window)
        : m_window(window)
    { }
    ~PleaseWait() { Hide(); }
    PleaseWait(const PleaseWait&) = delete;
    PleaseWait& operator=(const PleaseWait&) = delete;
    void Show()
    {
        if (!m_shown)
            m_window.ShowPleaseWait();
        m_shown = true;
    }
    void Hide()
    {
        if (m_shown)
            m_window.HidePleaseWait();
        m_shown = false;
    }

private:
    DocumentHold m_hold{DocumentHold::EveryDocument{}};
    TaskPaneWindowServices& m_window;
    bool m_shown = false;
};

TransformPane::TransformPane(TaskPaneState& state, TaskPaneWindowServices& window, PalettePane& palette)
    : m_state(state)
    , m_window(window)
    , m_palette(palette)
{ }

void TransformPane::RefreshTransformPane()
{
    transformHasDocuments = FillStyleSheetList();
    HtmlElement* xslt = m_state.Element(QStringLiteral("paneTraXslt"));
    HtmlElement* blank = m_state.Element(QStringLiteral("paneTraBlank"));
    if (xslt)
        xslt->style().setDisplay(transformHasDocuments ? QStringLiteral("block") : QStringLiteral("none"));
    if (blank)
        blank->style().setDisplay(transformHasDocuments ? QStringLiteral("none") : QStringLiteral("block"));
}

bool TransformPane::FillStyleSheetList()
{
    HtmlElement* list = m_state.Element(QStringLiteral("traXsltSel"));
    if (!list)
        return false;
    // The document chosen before keeps its place when it is still open.
    QString chosen;
    if (HtmlElement* option = list->options().item(list->selectedIndex()))
        chosen = option->value();
    list->setInnerText(QString());
    int index = 0;
    int chosenIndex = -1;
    for (const auto& document : DocumentGlobals::DocumentList()) {
        const qrx::html::HtmlRef<HtmlElement> option =
            m_state.taskPaneDocument->createElement(QStringLiteral("OPTION"));
        option->setText(document->Title());
        option->setValue(document->Id);
        list->add(option);
        if (document->Id == chosen)
            chosenIndex = index;
        ++index;
    }
    if (chosenIndex > 0)
        list->setSelectedIndex(chosenIndex);
    return index > 0;
}

std::shared_ptr<Document> TransformPane::ChosenStyleSheet() const
{
    HtmlElement* list = m_state.Element(QStringLiteral("traXsltSel"));
    if (!list)
        return nullptr;
    HtmlElement* option = list->options().item(list->selectedIndex());
    if (!option)
        return nullptr;
    return DocumentGlobals::DocumentList().ItemById(option->value());
}

bool TransformPane::IsLarge(const DomNode& root)
{
    // Counts in document order and stops at the limit, so a large tree costs
    // no more than a small walk.
    int count = 0;
    DomNode node = root;
    while (node) {
        if (++count >= kLargeTree)
            return true;
        DomNode next = node.firstChild();
        while (!next && node && node != root) {
            next = node.nextSibling();
            if (!next)
                node = node.parentNode();
        }
        if (node == root && !next)
            break;
        node = next;
    }
    return false;
}

bool TransformPane::Transform(const DomNode& source, DomDocument& result, PleaseWait& wait)
{
    if (source.isNull() || !transformHasDocuments)
        return false;
    const std::shared_ptr<Document> styleSheet = ChosenStyleSheet();
    if (!styleSheet)
        return false;
    XmlTools& tools = DocumentGlobals::Tools();
    result = tools.CreateDomDocument(false, false, false);
    if (result.isNull())
        return false;
    if (IsLarge(source))
        wait.Show();
    bool transformed = false;
    bool cancelled = false;
    {
        // A transform that runs long gets the window with a Cancel. The watch
        // takes its Cancel away before the window can go below: once this wait
        // has ended, the clearing would land on an enclosing one (an open).
        TransformWatch watch(
            [&](std::function<void()> onCancel) {
                wait.Show();
                m_window.SetPleaseWaitCancel(std::move(onCancel));
            },
            [&] { m_window.SetPleaseWaitCancel({}); });
        transformed = tools.TransformNodeToObject(source, styleSheet->DomDocument(), result);
        cancelled = watch.Cancelled();
    }
    if (!transformed) {
        // The message box never stands behind the please-wait window.
        wait.Hide();
        if (cancelled) {
            // The user knows why: the status bar says it, no box.
            m_window.SetStatusText(UiText(UiTextId::TheTransformWasCancelled));
            return false;
        }
        m_window.TakeXmlToolsError();
        m_window.ShowLastError(false, false);
        return false;
    }
    return true;
}

void TransformPane::TransformToNewWindow()
{
    const std::shared_ptr<Document> active = m_window.GetActiveDocument();
    if (!active)
        return;
    DomDocument result;
    PleaseWait wait(m_window);
    if (!Transform(active->DomDocument(), result, wait))
        return;
    wait.Hide();
    m_window.OpenDomInNewWindow(result, QString());
}

void TransformPane::TransformSelectionToPalette()
{
    if (!m_window.GetActiveDocument())
        return;
    // The selected node; the whole document when nothing is selected.
    const DomNode source = m_window.GetViewNode(QString(), false, RelativeStep::Hit);
    DomDocument result;
    PleaseWait wait(m_window);
    if (!Transform(source, result, wait))
        return;
    const QString id = ManagerTools::Shared().CopyNodeToPalette(result);
    wait.Hide();
    if (!id.isEmpty())
        m_palette.ShowPaletteItem(id);
}

void TransformPane::TransformToBrowser()
{
    const std::shared_ptr<Document> active = m_window.GetActiveDocument();
    if (!active)
        return;
    DomDocument result;
    PleaseWait wait(m_window);
    if (!Transform(active->DomDocument(), result, wait) || result.documentElement().isNull())
        return;
    Manager* m = Controller();
    if (m)
        m->ClearStatus();
    // Writing a large result takes a while of its own.
    if (IsLarge(result))
        wait.Show();
    const QString shown =
        ManagerTools::Shared().TransformXslt(result, QString(), QString(), 0, QString(), QString(),
                                             kOutputToNamedBrowser, StandardWebWindow(), kBringToFront);
    wait.Hide();
    // An output that could not be written or shown is not dropped silently.
    if (shown.isEmpty() && m && !m->StatusOk())
        m_window.ShowLastError(false, false);
}

void TransformPane::SortElements()
{
    const std::shared_ptr<Document> active = m_window.GetActiveDocument();
    if (!active)
        return;
    HtmlElement* xpathBox = m_state.Element(QStringLiteral("traSrtXPathTxt"));
    HtmlElement* keyBox = m_state.Element(QStringLiteral("traSrtKeyXPathTxt"));
    HtmlElement* ascendingRadio = m_state.Element(QStringLiteral("traSortOdrA"));
    HtmlElement* kindList = m_state.Element(QStringLiteral("traSrtKeyTypeSel"));
    if (!xpathBox || !keyBox)
        return;
    const QString xpath = xpathBox->value();
    const QString keyXPath = keyBox->value();
    const bool ascending = ascendingRadio && ascendingRadio->checked();
    SortKey kind = SortKey::Text;
    if (kindList) {
        if (HtmlElement* option = kindList->options().item(kindList->selectedIndex()))
            kind = option->value() == QLatin1String("number") ? SortKey::Number : SortKey::Text;
    }
    if (xpath.isEmpty() || keyXPath.isEmpty())
        return;

    XmlTools& tools = DocumentGlobals::Tools();
    tools.SetLastSucceeded(true);
    const bool sorted = ManagerEdits::SortNodes(active.get(), xpath, keyXPath, kind, ascending);
    if (!sorted) {
        Manager* m = Controller();
        if (!tools.LastSucceeded() && tools.LastErrorNumber() == qrx::xml::hr::E_ABORT && m) {
            // The user's own Cancel: said on the status bar, as for a transform.
            m->SetStatusOk(false);
            m->SetStatusMessage(m->GetUiText(UiTextId::TheSortWasCancelled));
        } else if (!tools.LastSucceeded() && !tools.LastErrorDescription().isEmpty()) {
            // An invalid XPath: the reason the toolkit gave.
            m_window.TakeXmlToolsError();
        } else if (m) {
            m->SetStatusOk(false);
            m->SetStatusMessage(m->GetUiText(UiTextId::NoNodeFound));
        }
    }
    m_window.ReportCommandResult(sorted);
}
