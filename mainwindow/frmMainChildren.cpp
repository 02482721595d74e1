// The frame's child windows: finding the active document view or browser
// window, arranging, focusing and closing them.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/Documents.h"
#include "platform/html/HtmlDocument.h"
#include "platform/ui/CloseDeferral.h"
#include "platform/ui/KeysStayPut.h"
#include "view/frmView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// The control Tab (or Shift+Tab) moves to from `from` in the window, found as
// the window's own traversal finds it: along the chain forward, backward
// being the last match before it comes round; a control with a focus proxy
// counts by its proxy, and a child window once reached keeps the walk inside.
QWidget* NextTabStop(QWidget* window, QWidget* from, bool next)
{
    const Qt::FocusPolicy wanted =
        QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls ? Qt::TabFocus : Qt::StrongFocus;
    QWidget* found = from;
    for (QWidget* test = from->nextInFocusChain(); test && test != from; test = test->nextInFocusChain()) {
        QWidget* proxy = test->focusProxy();
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        const QWidget* taker = proxy ? proxy : test;
        const bool takesFocus = taker->isEnabled() && (taker->focusPolicy() & wanted) == wanted;
        const bool composite = proxy && (next ? proxy->isAncestorOf(test) : test->isAncestorOf(proxy));
        if (takesFocus && !composite && test->isVisibleTo(window) && test->isEnabled() && proxy != from
            && !(found->windowType() == Qt::SubWindow && !found->isAncestorOf(test))) {
            found = test;
            if (next)
                break;
        }
    }
    return found == from ? nullptr : found;
}

} // namespace

QMdiSubWindow* frmMain::AddChildWindow(QWidget* child)
{
    QMdiSubWindow* window = m_mdi->addSubWindow(child);
    // A usable normal size before the first show: views and browser windows
    // give no size hint, so a child maximised as it opens (or when another
    // child maximises) would otherwise be restored to a bare title bar.
    const QSize area = m_mdi->viewport()->size();
    if (area.width() > 0 && area.height() > 0) {
        window->resize(window->size().expandedTo(area * 3 / 4).boundedTo(area));
        // One title bar below and right of the child before, inside the area.
        const int step = qMax(8, m_mdi->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
        const int k = int(m_mdi->subWindowList().size()) - 1;
        const QSize room = area - window->size();
        window->move((k * step) % (room.width() + 1), (k * step) % (room.height() + 1));
    }
    // A close asked while a dialog, a message box or a page read is open waits
    // until it has ended: the code that opened it resumes on this child.
    CloseDeferral::GuardFrame(window);
    // The command state follows the children that close.
    connect(window, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { RefreshCommandState(nullptr); }); });
    return window;
}

frmView* frmMain::ViewOf(QMdiSubWindow* window)
{
    return window ? qobject_cast<frmView*>(window->widget()) : nullptr;
}

BrowserWindowServices* frmMain::BrowserOf(QMdiSubWindow* window)
{
    return window ? dynamic_cast<BrowserWindowServices*>(window->widget()) : nullptr;
}

bool frmMain::ActiveWindowHeld() const
{
    QMdiSubWindow* active = m_mdi->currentSubWindow();
    if (frmView* view = ViewOf(active))
        return DocumentHold::Held(view->Document().get());
    if (active && BrowserOf(active))
        return DocumentHold::WindowHeld(active->widget());
    return DocumentHold::Held(nullptr);
}

QList<QMdiSubWindow*> frmMain::ChildWindows() const
{
    return m_mdi->subWindowList(QMdiArea::CreationOrder);
}

int frmMain::CountChildWindows(ChildWindowCount mode) const
{
    int n = 0;
    for (QMdiSubWindow* w : ChildWindows()) {
        if (mode == ChildWindowCount::All) {
            ++n;
        } else {
            const frmView* view = ViewOf(w);
            const BrowserWindowServices* browser = BrowserOf(w);
            if ((view && view->IsLoaded()) || (browser && browser->IsAlive()))
                ++n;
        }
    }
    return n;
}

bool frmMain::GetActiveView(frmView*& view)
{
    // The current child, also while the frame itself is not the active window.
    frmView* active = ViewOf(m_mdi->currentSubWindow());
    if (!active)
        return false;
    view = active;
    // Commands read what the user typed into the page's fields; only an open form has any, and
    // reading them is a round trip to the page.
    if (active->EditSession().IsOpen()) {
        if (qrx::html::HtmlDocument* page = active->HtmlDocument())
            page->syncFromPage();
    }
    return active->IsLoaded();
}

void frmMain::WhenActiveViewShown(std::function<void()> then)
{
    frmView* view = ViewOf(m_mdi->currentSubWindow());
    if (!view || !view->IsLoaded() || view->IsViewReady()) {
        then();
        return;
    }
    // Whichever comes first: the first drawing, the renderer giving up, the window going.
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    auto* watch = new QObject(view);
    const auto fire = [pending, watch] {
        if (!*pending)
            return;
        const std::function<void()> call = std::exchange(*pending, nullptr);
        watch->deleteLater();
        call();
    };
    connect(view, &frmView::Rendered, watch, fire);
    connect(view, &frmView::RendererGaveUp, watch, fire);
    connect(watch, &QObject::destroyed, this, [pending] {
        if (*pending)
            std::exchange(*pending, nullptr)();
    });
}

frmView* frmMain::LoadedActiveView() const
{
    frmView* active = ViewOf(m_mdi->currentSubWindow());
    return active && active->IsLoaded() ? active : nullptr;
}

bool frmMain::GetActiveBrowser(BrowserWindowServices*& browser, ActiveBrowserMode mode)
{
    QMdiSubWindow* active = m_mdi->currentSubWindow();
    if (!active)
        return false;
    if (BrowserWindowServices* b = BrowserOf(active)) {
        browser = b;
        return b->IsAlive();
    }
    if (mode != ActiveBrowserMode::OrFirstLive)
        return false;
    for (QMdiSubWindow* w : ChildWindows()) {
        if (BrowserWindowServices* b = BrowserOf(w)) {
            browser = b;
            if (b->IsAlive())
                return true;
        }
    }
    return false;
}

void frmMain::FocusView(frmView* view)
{
    if (!view)
        return;
    for (QMdiSubWindow* w : ChildWindows()) {
        if (ViewOf(w) == view) {
            m_mdi->setActiveSubWindow(w);
            break;
        }
    }
    view->setFocus();
}

void frmMain::BringForwardLeavingKeys(frmView* view)
{
    for (QMdiSubWindow* w : ChildWindows()) {
        if (ViewOf(w) == view) {
            const KeysStayPut stay;
            if (w->isVisible())
                m_mdi->setActiveSubWindow(w);
            else
                w->show();
            return;
        }
    }
}

void frmMain::JumpLeavingTheKeys(const std::function<void()>& jump)
{
    const QScopedValueRollback<bool> leave(m_jumpLeavesKeys, true);
    jump();
}

bool frmMain::FocusActiveView()
{
    frmView* view = nullptr;
    if (!GetActiveView(view))
        return false;
    FocusView(view);
    view->FocusView();
    return true;
}

bool frmMain::FocusActiveWindow()
{
    // The page inside a view: its body, or the field of an open edit form.
    if (FocusActiveView())
        return true;
    BrowserWindowServices* browser = nullptr;
    if (!GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild))
        return false;
    browser->FocusContent();
    return true;
}

// Tab within a child window stays in it; from the frame's own controls (the
// task pane) it runs along a chain through every child window, and would
// bring forward whichever comes next. It enters the active one instead.
bool frmMain::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (from && !m_mdi->isAncestorOf(from) && m_mdi->isAncestorOf(NextTabStop(this, from, next)) && FocusActiveWindow())
        return true;
    return QMainWindow::focusNextPrevChild(next);
}

void frmMain::ShowHiddenChildWindows()
{
    for (QMdiSubWindow* w : ChildWindows())
        if ((ViewOf(w) || BrowserOf(w)) && !w->isVisible())
            w->show();
}

bool frmMain::CloseAllWindows(bool prompt)
{
    // As the close of one document: running work is cancelled first.
    if (CancelWorkThen([this, prompt] { CloseAllWindows(prompt); }))
        return false;
    const QList<QMdiSubWindow*> windows = ChildWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (frmView* view = ViewOf(*it)) {
            view->AppIsClosingUrgent = !prompt;
            // A Cancel on one document's question keeps the windows not yet closed open.
            if (!(*it)->close() && prompt)
                break;
        } else if (BrowserOf(*it)) {
            (*it)->close();
        }
    }
    return DocumentGlobals::DocumentList().Count() == 0;
}

namespace {

// The children that take part in tiling: shown and not minimised.
QList<QMdiSubWindow*> Tileable(const QList<QMdiSubWindow*>& windows)
{
    QList<QMdiSubWindow*> result;
    for (QMdiSubWindow* w : windows)
        if (w->isVisible() && !w->isMinimized())
            result << w;
    return result;
}

} // namespace

namespace {

// Splits the area into equal bands, one per child: stacked one above the
// other, or side by side.
void Tile(const QList<QMdiSubWindow*>& windows, const QRect& area, bool stacked)
{
    const int n = int(windows.size());
    const int length = stacked ? area.height() : area.width();
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        const int from = length * i / n;
        const int size = length * (i + 1) / n - from;
        windows[i]->setGeometry(stacked ? QRect(0, from, area.width(), size) : QRect(from, 0, size, area.height()));
    }
}

} // namespace

void frmMain::TileHorizontal()
{
    Tile(Tileable(ChildWindows()), m_mdi->viewport()->rect(), true);
}

void frmMain::TileVertical()
{
    Tile(Tileable(ChildWindows()), m_mdi->viewport()->rect(), false);
}

// Each child one title bar below and right of the one before, all the same usable size: the
// area less the steps, never below three quarters of it. Qt's own cascade sizes the children
// by their size hints, which the views and browser windows do not give, and leaves stubs.
void frmMain::Cascade()
{
    const QList<QMdiSubWindow*> windows = Tileable(ChildWindows());
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int step =
        qMax(8, m_mdi->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first())
                    + 2 * m_mdi->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.first()));
    QMdiSubWindow* current = m_mdi->currentSubWindow();
    const int n = int(windows.size());
    const QSize size(qMax(area.width() * 3 / 4, area.width() - step * (n - 1)),
                     qMax(area.height() * 3 / 4, area.height() - step * (n - 1)));
    // When the steps would leave the area, they start again at the top.
    const int room = qMax(1, qMin((area.width() - size.width()) / step, (area.height() - size.height()) / step) + 1);
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        const int k = i % room;
        windows[i]->setGeometry(QRect(QPoint(area.left() + k * step, area.top() + k * step), size));
        windows[i]->raise();
    }
    if (current)
        m_mdi->setActiveSubWindow(current);
}

void frmMain::ArrangeIcons()
{
    // Minimised children line up along the bottom edge, row by row upwards.
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    int y = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow* w : ChildWindows()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = qMax(rowHeight, s.height());
        w->move(x, y - s.height());
        x += s.width();
    }
}

void frmMain::StopAllBrowserWindows()
{
    for (QMdiSubWindow* w : ChildWindows())
        if (BrowserWindowServices* browser = BrowserOf(w))
            browser->StopNavigation();
}
