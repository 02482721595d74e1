// The frame's layout: the task pane docked at the left edge with its tab
// strip, page, script tree and splitter; the visibility of the bars.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "core/GlobalModule.h"
#include "core/ManagerUtil.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "mainwindow/DeferredHtmlHost.h"
#include "mainwindow/FrameLayout.h"
#include "core/UiTextNames.h"
#include "mainwindow/ScriptTabCommands.h"
#include "platform/html/HtmlHost.h"
#include "platform/html/HtmlHostFactory.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/Twips.h"
#include "taskpane/TaskPane.h"
#include "view/frmView.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace {

// How much of a window a screen must show for the user to grab it (pixels).
constexpr int kGrabbable = 48;

// The row order is the tab order: a row's position is its tab index, and that position plus one is
// the tab number SetTaskPaneTabNumber accepts. Moving or inserting a row therefore shifts the
// numbers of the rows after it.
struct TabStripEntry
{
    const char16_t* caption;
    const char16_t* key;
    UiTextId text;
};

constexpr TabStripEntry kTabs[] = {
    {u"Palette", u"panePalette", UiTextId::TabPalette},       {u"Search", u"paneSearch", UiTextId::TabSearch},
    {u"Procedure", u"paneProcedure", UiTextId::TabProcedure}, {u"Transform", u"paneTransform", UiTextId::TabTransform},
    {u"Bookmark", u"paneBookmark", UiTextId::TabBookmark},    {u"Script", u"tabKeyMacro", UiTextId::TabScript},
};

} // namespace

// An index outside the table gives a null string, including the -1 that QTabBar reports when no
// tab is current. Index 1 gives "paneSearch", and index 6 is already past the six rows.
QString frmMain::TaskPaneTabKey(int index)
{
    return index >= 0 && index < int(std::size(kTabs)) ? QString::fromUtf16(kTabs[index].key) : QString();
}

// Builds the widgets first, then the TaskPane and the FrameLayout that work on them. The event
// filters go in earlier than m_layout, so eventFilter has to cope with a null m_layout until the
// last statement here.
void frmMain::BuildTaskPane()
{
    m_picTaskPane = new QWidget(m_client);
    m_picTaskPane->setObjectName(QStringLiteral("picTaskPane"));
    m_picTaskPane->setAutoFillBackground(true);

    m_tabTaskPane = new QTabBar(m_picTaskPane);
    m_tabTaskPane->setObjectName(QStringLiteral("tabTaskPane"));
    m_tabTaskPane->setExpanding(false);
    m_tabTaskPane->setUsesScrollButtons(true);
    for (const TabStripEntry& t : kTabs) {
        const int i = m_tabTaskPane->addTab(QString::fromUtf16(t.caption));
        // The text number travels with the tab in the same "c=" form that AssignMenuTextNumbers
        // puts on menu items.
        m_tabTaskPane->setTabData(i, QStringLiteral("c=") + QString::number(UiTextNumber(t.text)));
    }
    m_tabTaskPane->installEventFilter(this);
    // Connected only after the tabs are added: QTabBar makes the first added tab current and emits
    // currentChanged, which would otherwise reach TaskPaneTabClick while m_taskPane is still null.
    connect(m_tabTaskPane, &QTabBar::currentChanged, this, &frmMain::TaskPaneTabClick);

    // The browser control that shows the task pane's page fills the page's
    // place; the page is built once the control has loaded it.
    m_webTaskPane = new QWidget(m_picTaskPane);
    m_webTaskPane->setObjectName(QStringLiteral("webTaskPane"));
    m_webTaskPane->setAutoFillBackground(true);
    m_webTaskPane->setBackgroundRole(QPalette::Base);
    auto* pageLayout = new QVBoxLayout(m_webTaskPane);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The web engine's first view costs more than the rest of the frame: it is made once the
    // frame has been painted (eventFilter). The headless host of tests is made at once.
    if (qrx::html::HtmlHostFactory::hasCreator())
        m_webTaskPaneHost = new DeferredHtmlHost(m_webTaskPane);
    else
        m_webTaskPaneHost = qrx::html::HtmlHostFactory::create(m_webTaskPane);
    // The engine host is owned by its widget; the headless host has none.
    if (QWidget* control = m_webTaskPaneHost->widget())
        pageLayout->addWidget(control);
    else
        m_webTaskPaneHost->setParent(m_webTaskPane);
    m_webTaskPaneHost->setObjectName(QStringLiteral("webTaskPaneControl"));
    // The page can finish loading before startup does. In that case only the flag is set here, and
    // TaskPaneLoaded is not called from this handler.
    connect(m_webTaskPaneHost, &qrx::html::HtmlHost::documentComplete, this, [this] {
        m_taskPanePageComplete = true;
        if (m_startupComplete)
            TaskPaneLoaded();
    });

    m_treScriptMacro = new QTreeWidget(m_picTaskPane);
    m_treScriptMacro->setObjectName(QStringLiteral("treScriptMacro"));
    m_treScriptMacro->setHeaderHidden(true);
    m_treScriptMacro->hide();
    m_cmdScriptExecute = new QPushButton(QStringLiteral("Execute"), m_picTaskPane);
    m_cmdScriptExecute->setObjectName(QStringLiteral("cmdScriptExecute"));
    m_cmdScriptExecute->setProperty("tag", QStringLiteral("c=2201"));
    m_cmdScriptExecute->hide();
    connect(m_cmdScriptExecute, &QPushButton::clicked, this,
            [this] { ScriptTabCommands::ScriptExecuteClick(*this, m_treScriptMacro); });
    // A job runs on a double-click too; a package node only opens or closes.
    connect(m_treScriptMacro, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent())
            ScriptTabCommands::ScriptExecuteClick(*this, m_treScriptMacro);
    });
    // Receives the host, the page, the tree and the button, so it can be made only once all four
    // exist.
    m_taskPane =
        std::make_unique<::TaskPane>(*m_webTaskPaneHost, m_webTaskPane, m_treScriptMacro, m_cmdScriptExecute, *this);

    m_cmdTaskPaneClose = new QToolButton(m_picTaskPane);
    m_cmdTaskPaneClose->setObjectName(QStringLiteral("cmdTaskPaneClose"));
    m_cmdTaskPaneClose->setAutoRaise(true);
    m_cmdTaskPaneClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_cmdTaskPaneClose->setToolTip(QStringLiteral("Close"));
    connect(m_cmdTaskPaneClose, &QToolButton::clicked, this, [this] {
        m_layout->SetTaskPaneShown(false);
        ApplyTaskPaneVisibility();
    });

    m_imgSplitter = new QWidget(m_picTaskPane);
    m_imgSplitter->setObjectName(QStringLiteral("imgSplitter"));
    m_imgSplitter->setCursor(Qt::SplitHCursor);
    // The splitter has no handlers of its own: its press, move and release are turned into
    // FrameLayout calls in eventFilter.
    m_imgSplitter->installEventFilter(this);

    // The drag bar floats over the whole client area while the splitter moves.
    m_picSplitter = new QWidget(m_client);
    m_picSplitter->setObjectName(QStringLiteral("picSplitter"));
    m_picSplitter->setAutoFillBackground(true);
    m_picSplitter->setBackgroundRole(QPalette::Dark);
    m_picSplitter->hide();
    // Ctrl+Tab from anywhere in the pane (the page, the script tree) that
    // nothing there takes.
    m_picTaskPane->installEventFilter(this);
    m_layout = std::make_unique<FrameLayout>(FrameLayout::Parts{
        .window = this,
        .client = m_client,
        .children = m_mdi,
        .pane = m_picTaskPane,
        .tabs = m_tabTaskPane,
        .closeButton = m_cmdTaskPaneClose,
        .page = m_webTaskPane,
        .scriptTree = m_treScriptMacro,
        .scriptExecute = m_cmdScriptExecute,
        .splitterImage = m_imgSplitter,
        .splitterBar = m_picSplitter,
    });
}

void frmMain::ApplyVisibility()
{
    ApplyTaskPaneVisibility();
    // Number 1 stands for the first tab, and 0 ends up as TaskPaneTab::None. This changes the
    // pane's state only; the tab strip keeps its current tab.
    SetTaskPaneTabNumber(m_layout->TaskPaneShown() ? 1 : 0);
    ApplyMenuState();
}

void frmMain::ApplyMenuState()
{
    // BuildMenus hides the Filter menu, and this shows it. There is no branch that hides it again
    // when the flag is off.
    if (GlobalModule::gHiddenFeatures)
        if (QAction* filter = Item(QStringLiteral("mnuEditFilter")))
            filter->setVisible(true);
    UpdateCommandState();
    ApplyBarVisibility();
}

// FrameLayout's flag is the one source: the pane, the menu tick and the toolbar button are all set
// from it, whichever of them was clicked. setChecked does not emit triggered, so the menu handler
// is not run again.
void frmMain::ApplyTaskPaneVisibility()
{
    const bool shown = m_layout->TaskPaneShown();
    m_picTaskPane->setVisible(shown);
    if (QAction* item = Item(QStringLiteral("mnuViewTaskPane")))
        item->setChecked(shown);
    if (QAction* button = Item(QStringLiteral("TaskPane")))
        button->setChecked(shown);
    m_layout->DockTaskPane();
}

// Shows and ticks the bars but does not lay out the frame; the menu handlers that flip a bar call
// LayoutFrame afterwards.
void frmMain::ApplyBarVisibility()
{
    m_toolbar->setVisible(m_layout->ToolbarShown());
    if (QAction* item = Item(QStringLiteral("mnuViewToolbar")))
        item->setChecked(m_layout->ToolbarShown());
    m_status->setVisible(m_layout->StatusBarShown());
    if (QAction* item = Item(QStringLiteral("mnuViewStatusBar")))
        item->setChecked(m_layout->StatusBarShown());
}

void frmMain::LayoutFrame()
{
    // The bar's height is settled before the pane is laid out with the width it already has.
    FitStatusBarHeight();
    LayoutTaskPane(m_layout->TaskPaneWidth());
}

void frmMain::FitStatusBarHeight()
{
    // The height is taken from a combo box's size hint, so it follows the font and style in use
    // instead of a fixed pixel count.
    m_status->setFixedHeight(m_cboHidden->sizeHint().height());
}

void frmMain::LayoutTaskPane(int wantedTwips)
{
    m_layout->LayoutTaskPane(wantedTwips);
}

void frmMain::LayoutChildWindows()
{
    // A child window is either a document view or a browser; one that is neither is left as it is.
    for (QMdiSubWindow* w : ChildWindows()) {
        if (frmView* view = ViewOf(w))
            view->LayoutControls();
        else if (BrowserWindowServices* browser = BrowserOf(w))
            browser->ArrangeControls();
    }
}

void frmMain::RefreshAll()
{
    DocumentGlobals::DocumentList().UpdateAllTitles();
    ApplyMenuState();
    LayoutFrame();
    LayoutChildWindows();
    ActivateTaskPane();
}

// Returns the window unchanged if one screen shows enough of it, otherwise moves it onto the first
// screen. With one 1920 by 1040 screen at 0,0, an 800 by 600 window at 3000,100 comes back at
// 1120,100.
QRect frmMain::PullOntoScreen(const QRect& window, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return window;
    for (const QRect& s : screens) {
        // Width and height must both suffice on the same screen: 30 pixels showing on each of two
        // screens do not add up.
        const QRect seen = s.intersected(window);
        if (seen.width() >= kGrabbable && seen.height() >= kGrabbable)
            return window;
    }
    const QRect& s = screens.first();
    // Cutting the size down to the screen first keeps the upper bounds below from falling under
    // the lower ones, which qBound requires.
    QRect r(window.topLeft(), window.size().boundedTo(s.size()));
    // Uses left plus width because QRect::right() is one pixel less than that.
    r.moveLeft(qBound(s.left(), r.left(), s.left() + s.width() - r.width()));
    r.moveTop(qBound(s.top(), r.top(), s.top() + s.height() - r.height()));
    return r;
}

void frmMain::ShowTaskPaneTab(const QString& key)
{
    m_taskPane->ShowTaskPaneTab(key);
}

int frmMain::TaskPaneTabNumber() const
{
    return int(m_taskPane->State().taskPaneState);
}

// Any number outside 1 to the count of tabs becomes None, so the cast never sees a number without
// a row in kTabs.
void frmMain::SetTaskPaneTabNumber(int number)
{
    m_taskPane->State().taskPaneState =
        number >= 1 && number <= int(std::size(kTabs)) ? TaskPaneTab(number) : TaskPaneTab::None;
}

void frmMain::ActivateTaskPane()
{
    m_taskPane->ActivateTaskPane(TaskPaneTabKey(m_tabTaskPane->currentIndex()));
}

void frmMain::RefreshScriptTree()
{
    ScriptTabCommands::FillScriptTree(m_treScriptMacro, false);
}

void frmMain::TaskPaneTabClick()
{
    ShowTaskPaneTab(TaskPaneTabKey(m_tabTaskPane->currentIndex()));
}

void frmMain::TaskPaneTabKeyDown(int keyCode, int shift)
{
    // CycleTabs is given numbers counted from 1, while QTabBar counts from 0. From index 2 the
    // current number is 3, and an answer of 4 selects index 3. The change itself shows the tab,
    // through currentChanged.
    const int current = m_tabTaskPane->currentIndex() + 1;
    const int next = ManagerUtil::CycleTabs(m_tabTaskPane->count(), current, keyCode, shift);
    if (next != current)
        m_tabTaskPane->setCurrentIndex(next - 1);
}

// Returns true when the key has been used up here, and false to let it go on.
bool frmMain::TaskPaneShortcutKey(int keyCode, bool shift, bool ctrl, bool alt)
{
    constexpr int kKeyF = 70;
    constexpr int kKeyF6 = 117;
    // The one key that always leads out of the pane: to the active
    // document's tree (nothing, and the key goes on, without one).
    if (keyCode == kKeyF6 && !ctrl && !shift && !alt)
        return FocusActiveView();
    if (keyCode != kKeyF || !ctrl || shift || alt || !GlobalModule::gUiReady)
        return false;
    if (!m_layout->TaskPaneShown()) {
        m_layout->SetTaskPaneShown(true);
        ApplyTaskPaneVisibility();
    }
    // The string_view makes this compare the characters; two plain pointers would compare
    // addresses.
    const auto search = std::find_if(std::begin(kTabs), std::end(kTabs), [](const TabStripEntry& t) {
        return t.key == std::u16string_view(u"paneSearch");
    });
    const int index = int(search - std::begin(kTabs));
    // A change of tab shows it; on the Search tab already, showing it again
    // puts the focus back into its keyword box.
    if (m_tabTaskPane->currentIndex() != index)
        m_tabTaskPane->setCurrentIndex(index);
    else
        TaskPaneTabClick();
    return true;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_layout)
        return QMainWindow::eventFilter(watched, event);
    if (watched == m_client && event->type() == QEvent::Resize) {
        if (!isMinimized())
            LayoutFrame();
    } else if (watched == m_imgSplitter) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_layout->SplitterMouseDown();
            return true;
        case QEvent::MouseMove:
            // The position is in pixels relative to the splitter and may be fractional; it is
            // scaled to twips, the unit FrameLayout works in.
            m_layout->SplitterMouseMove(Twips::FromPixels(1) * static_cast<QMouseEvent*>(event)->position().x());
            return true;
        case QEvent::MouseButtonRelease:
            m_layout->SplitterMouseUp();
            return true;
        default:
            break;
        }
    } else if ((watched == m_tabTaskPane || watched == m_picTaskPane) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
            // Bit 1 is Shift and bit 2 is Ctrl, so Ctrl+Tab gives 2 and Ctrl+Shift+Tab gives 3. Qt
            // usually reports Shift+Tab as Key_Backtab, hence the test for either.
            const int shift = ((key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab ? 1 : 0) | 2;
            TaskPaneTabKeyDown(9, shift);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Catches up on the layout that eventFilter skips for resizes while the frame is minimized.
    if (event->type() == QEvent::WindowStateChange && m_layout && !isMinimized())
        LayoutFrame();
}
