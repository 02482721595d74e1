/*
 * Places the task pane, its parts and the children's area beside it, reckoning in twips and
 * turning to pixels when a widget is placed. LayoutTaskPane limits the wanted width, keeps it as
 * the pane's width, sets the parts' geometry and then docks the children. A drag moves just the
 * bar; releasing it runs the same layout at the bar's last position. The shown flags are plain
 * state: changing one moves nothing until the next docking or layout.
 */
#include "mainwindow/FrameLayout.h"

#include "platform/ui/Twips.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>

namespace {

// The geometry of the task pane, in twips.
constexpr int kMinimumPaneWidth = 3000;
constexpr int kWindowBeyondPane = 1000;
constexpr int kSplitterWidth = 120;
// 2880 plus the splitter's 120 is 3000, so the leftmost bar position gives exactly the minimum
// pane width.
constexpr int kSplitterMinimumLeft = 2880;
constexpr int kTabTop = 30;
constexpr int kCloseButtonSize = 200;
constexpr int kCloseButtonMargin = 30;
constexpr int kScriptButtonGap = 30;
constexpr int kScriptTreeGap = 60;
constexpr int kSplitterBarInset = 20;

// Negative sizes, which a very small window can produce, become empty rectangles.
QRect Px(int left, int top, int width, int height)
{
    return Twips::ToPixels(QRect(left, top, qMax(0, width), qMax(0, height)));
}

} // namespace

FrameLayout::FrameLayout(const Parts& parts)
    : m_parts(parts)
{ }

int FrameLayout::VisibleBits() const
{
    return (m_statusBarShown ? kStatusBarBit : 0) + (m_toolbarShown ? kToolbarBit : 0)
           + (m_taskPaneShown ? kTaskPaneBit : 0);
}

void FrameLayout::SetVisibleBits(int bits)
{
    // 10 means status bar (2) and task pane (8) shown, toolbar hidden; other bits are ignored.
    m_statusBarShown = bits & kStatusBarBit;
    m_toolbarShown = bits & kToolbarBit;
    m_taskPaneShown = bits & kTaskPaneBit;
}

int FrameLayout::TaskPaneWidthFor(int wantedTwips, int windowWidthTwips)
{
    // Wanted 2000 in a window of 3500: raised to 3000, then cut to 2500 because 3500 is less than
    // 4000.
    int w = qMax(wantedTwips, kMinimumPaneWidth);
    // The window's own width wins over the minimum.
    if (windowWidthTwips < w + kWindowBeyondPane)
        w = windowWidthTwips - kWindowBeyondPane;
    return w;
}

int FrameLayout::SplitterPositionFor(double pTwips, int windowWidthTwips)
{
    // The left minimum is tested first, whatever the window's width. In a window of 10000, p =
    // 9500 gives 9000.
    const int p = int(std::floor(pTwips));
    if (p < kSplitterMinimumLeft)
        return kSplitterMinimumLeft;
    if (windowWidthTwips >= p + kWindowBeyondPane)
        return p;
    return windowWidthTwips - kWindowBeyondPane;
}

int FrameLayout::WindowWidthTwips() const
{
    return Twips::FromPixels(m_parts.window->width());
}

QRect FrameLayout::TaskPaneClientTwips(int paneWidth, int paneHeight) const
{
    const int tabHeight = Twips::FromPixels(m_parts.tabs->sizeHint().height());
    return QRect(0, kTabTop + tabHeight, paneWidth - kSplitterWidth, paneHeight - kTabTop - tabHeight);
}

void FrameLayout::LayoutTaskPane(int wantedTwips)
{
    // Returning here also keeps the stored width, so a minimised window's size never shrinks it.
    if (m_parts.window->isMinimized())
        return;
    const int w = TaskPaneWidthFor(wantedTwips, WindowWidthTwips());
    m_taskPaneWidth = w;
    const int h = Twips::FromPixels(m_parts.client->height());
    m_parts.pane->setGeometry(Px(0, 0, w, h));
    m_parts.splitterImage->setGeometry(Px(w - kSplitterWidth, 0, kSplitterWidth, h));
    // The tabs end where the close button begins; the tab strip's client
    // area below them spans the pane up to the splitter.
    const int closeLeft = w - kCloseButtonSize - kCloseButtonMargin;
    // For w = 4000 the close button starts at 3770 and the tabs are 3740 wide. The height of this
    // rectangle is not used.
    const QRect tabs = Px(0, kTabTop, closeLeft - kCloseButtonMargin, h - kTabTop);
    m_parts.tabs->setGeometry(tabs.x(), tabs.y(), tabs.width(), m_parts.tabs->sizeHint().height());
    const int closeTop = kTabTop + (Twips::FromPixels(m_parts.tabs->sizeHint().height()) - kCloseButtonSize) / 2;
    m_parts.closeButton->setGeometry(Px(closeLeft, qMax(0, closeTop), kCloseButtonSize, kCloseButtonSize));
    const QRect client = TaskPaneClientTwips(w, h);
    m_parts.page->setGeometry(Twips::ToPixels(client));
    const int buttonHeight = Twips::FromPixels(m_parts.scriptExecute->sizeHint().height());
    // Of the 60 twips kept free, 30 lie above the button and 30 below it.
    const QRect tree(client.x(), client.y(), client.width(), client.height() - buttonHeight - kScriptTreeGap);
    m_parts.scriptTree->setGeometry(
        Twips::ToPixels(QRect(tree.topLeft(), QSize(tree.width(), qMax(0, tree.height())))));
    m_parts.scriptExecute->setGeometry(
        Px(client.x(), tree.y() + qMax(0, tree.height()) + kScriptButtonGap, client.width(), buttonHeight));
    m_parts.closeButton->raise();
    // Must follow the pane's setGeometry, as docking reads the pane's width back in pixels.
    DockTaskPane();
}

void FrameLayout::DockTaskPane()
{
    const int left = m_taskPaneShown ? m_parts.pane->width() : 0;
    m_parts.children->setGeometry(left, 0, qMax(0, m_parts.client->width() - left), m_parts.client->height());
}

void FrameLayout::SplitterMouseDown()
{
    const int left = m_taskPaneWidth - kSplitterWidth;
    m_splitterBarLeft = left;
    const int h = Twips::FromPixels(m_parts.splitterImage->height());
    m_parts.splitterBar->setGeometry(Px(left, 0, kSplitterWidth - kSplitterBarInset, h - kSplitterBarInset));
    m_parts.splitterBar->show();
    m_parts.splitterBar->raise();
    m_splitterDragging = true;
}

void FrameLayout::SplitterMouseMove(double xTwips)
{
    if (!m_splitterDragging)
        return;
    // The splitter image stays put during the drag, so x is added to its left edge: width 4000 and
    // x = 500 put the bar at 4380.
    m_splitterBarLeft = SplitterPositionFor(m_taskPaneWidth - kSplitterWidth + xTwips, WindowWidthTwips());
    m_parts.splitterBar->move(Twips::ToPixels(m_splitterBarLeft), m_parts.splitterBar->y());
}

void FrameLayout::SplitterMouseUp()
{
    if (!m_splitterDragging)
        return;
    // From the bar's left edge back to a pane width: 4380 gives 4500, which is limited again.
    LayoutTaskPane(m_splitterBarLeft + kSplitterWidth);
    m_parts.splitterBar->hide();
    m_splitterDragging = false;
}
