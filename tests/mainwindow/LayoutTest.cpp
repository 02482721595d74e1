#include "MainWindowFixture.h"

#include "core/GlobalModule.h"
#include "mainwindow/FrameLayout.h"

#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using Layout = MainWindowFixture;

TEST_F(Layout, TaskPaneWidthLimits)
{
    struct Case
    {
        int wanted, window, expected;
    } cases[] = {
        {4000, 9000, 4000}, {100, 9000, 3000}, {2999, 9000, 3000}, {8000, 9000, 8000},
        {8001, 9000, 8000}, {100, 3500, 2500}, {4000, 3500, 2500}, {20000, 12000, 11000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameLayout::TaskPaneWidthFor(c.wanted, c.window), c.expected) << c.wanted << " in " << c.window;
}

TEST_F(Layout, SplitterBarLimits)
{
    struct Case
    {
        double p;
        int window, expected;
    } cases[] = {
        {-500, 9000, 2880}, {2879.9, 9000, 2880}, {2880, 9000, 2880}, {5000.7, 9000, 5000},
        {8000, 9000, 8000}, {8001, 9000, 8000},   {4000, 3500, 2500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameLayout::SplitterPositionFor(c.p, c.window), c.expected) << c.p << " in " << c.window;
}

TEST_F(Layout, ThePaneIsLaidOutFromItsWidth)
{
    m().SetParamLong(m().GetChildSettingsObject(Form(), QStringLiteral("TaskPane"), true), QStringLiteral("Width"),
                     100);
    Start();
    EXPECT_EQ(window->Layout().TaskPaneWidth(), 3000);
    const int w = Twips::ToPixels(3000);
    const int h = frmMainTestAccess::TaskPane(*window)->height();
    EXPECT_EQ(frmMainTestAccess::TaskPane(*window)->geometry(), QRect(0, 0, w, window->centralWidget()->height()));
    EXPECT_EQ(frmMainTestAccess::SplitterImage(*window)->geometry(),
              QRect(Twips::ToPixels(3000 - 120), 0, Twips::ToPixels(120), h));
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabs(*window)->x(), 0);
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabs(*window)->y(), Twips::ToPixels(30));
    const QRect close = frmMainTestAccess::TaskPaneCloseButton(*window)->geometry();
    EXPECT_EQ(close.left(), Twips::ToPixels(3000 - 200 - 30));
    EXPECT_EQ(close.width(), Twips::ToPixels(200));
    EXPECT_LT(frmMainTestAccess::TaskPaneTabs(*window)->geometry().right(), close.left())
        << "the tabs stay clear of the close button";
    const QRect page = frmMainTestAccess::TaskPanePage(*window)->geometry();
    EXPECT_EQ(page.top(), frmMainTestAccess::TaskPaneTabs(*window)->geometry().bottom() + 1);
    EXPECT_EQ(page.left(), 0);
    EXPECT_EQ(page.width(), Twips::ToPixels(3000 - 120));
    EXPECT_EQ(page.bottom(), h - 1);
    // The children's area starts where the pane ends.
    EXPECT_EQ(window->MdiArea()->geometry().left(), w);
    EXPECT_EQ(window->MdiArea()->geometry().right(), window->centralWidget()->width() - 1);
}

TEST_F(Layout, TheScriptTabShowsTheTreeAndItsButton)
{
    Start();
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(5);
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 6);
    EXPECT_FALSE(frmMainTestAccess::TaskPanePage(*window)->isVisible());
    ASSERT_TRUE(frmMainTestAccess::ScriptTree(*window)->isVisible());
    ASSERT_TRUE(frmMainTestAccess::ScriptExecuteButton(*window)->isVisible());
    const QRect tree = frmMainTestAccess::ScriptTree(*window)->geometry();
    const QRect button = frmMainTestAccess::ScriptExecuteButton(*window)->geometry();
    EXPECT_EQ(button.left(), tree.left());
    EXPECT_EQ(button.width(), tree.width());
    EXPECT_NEAR(button.top() - tree.bottom() - 1, Twips::ToPixels(30), 1);
    EXPECT_EQ(frmMainTestAccess::ScriptExecuteButton(*window)->text(), QStringLiteral("Execute"));
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(1);
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 2);
    EXPECT_TRUE(frmMainTestAccess::TaskPanePage(*window)->isVisible());
    EXPECT_FALSE(frmMainTestAccess::ScriptTree(*window)->isVisible());
}

TEST_F(Layout, DraggingTheSplitter)
{
    Start();
    QWidget* splitter = frmMainTestAccess::SplitterImage(*window);
    // Released without moving: the width stays.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(2, 5));
    EXPECT_TRUE(window->Layout().SplitterDragging());
    EXPECT_TRUE(frmMainTestAccess::SplitterBar(*window)->isVisible());
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(2, 5));
    EXPECT_FALSE(window->Layout().SplitterDragging());
    EXPECT_FALSE(frmMainTestAccess::SplitterBar(*window)->isVisible());
    EXPECT_EQ(window->Layout().TaskPaneWidth(), 4000);

    // To the far left: the narrowest pane.
    window->Layout().SplitterMouseDown();
    window->Layout().SplitterMouseMove(-100000);
    EXPECT_EQ(window->Layout().SplitterBarLeft(), 2880);
    window->Layout().SplitterMouseUp();
    EXPECT_EQ(window->Layout().TaskPaneWidth(), 3000);

    // To the right by 600 twips, then beyond the window.
    window->Layout().SplitterMouseDown();
    window->Layout().SplitterMouseMove(600);
    window->Layout().SplitterMouseUp();
    EXPECT_EQ(window->Layout().TaskPaneWidth(), 3600);
    window->Layout().SplitterMouseDown();
    window->Layout().SplitterMouseMove(100000);
    window->Layout().SplitterMouseUp();
    EXPECT_EQ(window->Layout().TaskPaneWidth(), Twips::FromPixels(window->width()) - 1000);
}

TEST_F(Layout, ANarrowerWindowNarrowsThePane)
{
    m().SetParamLong(m().GetChildSettingsObject(Form(), QStringLiteral("TaskPane"), true), QStringLiteral("Width"),
                     7000);
    Start();
    EXPECT_EQ(window->Layout().TaskPaneWidth(), 7000);
    window->resize(Twips::ToPixels(7500), window->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Layout().TaskPaneWidth(), 6500);
}

TEST_F(Layout, TheTaskPaneFlagFollowsEveryWayOfChangingIt)
{
    Start();
    QAction* button = Item(QStringLiteral("TaskPane"));
    QAction* item = Item(QStringLiteral("mnuViewTaskPane"));
    button->trigger();
    EXPECT_FALSE(frmMainTestAccess::TaskPane(*window)->isVisible());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(window->MdiArea()->x(), 0);
    button->trigger();
    EXPECT_TRUE(frmMainTestAccess::TaskPane(*window)->isVisible());
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(item->isChecked());
    frmMainTestAccess::TaskPaneCloseButton(*window)->click();
    EXPECT_FALSE(window->Layout().TaskPaneShown());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(frmMainTestAccess::TaskPane(*window)->isVisible());
    EXPECT_TRUE(button->isChecked());
}

TEST_F(Layout, ToolbarAndStatusBarToggleFromTheViewMenuAndAreStored)
{
    Start();
    Item(QStringLiteral("mnuViewToolbar"))->trigger();
    EXPECT_FALSE(frmMainTestAccess::ToolBar(*window)->isVisible());
    Item(QStringLiteral("mnuViewStatusBar"))->trigger();
    EXPECT_FALSE(frmMainTestAccess::MainStatusBar(*window)->isVisible());
    Item(QStringLiteral("TaskPane"))->trigger();
    window->close();
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("WindowVisible"), -1), 0);
}

TEST_F(Layout, StatusBarTakesTheHeightOfOneTextLine)
{
    Start();
    EXPECT_FALSE(frmMainTestAccess::HiddenCombo(*window)->isVisible());
    EXPECT_FALSE(frmMainTestAccess::HiddenCombo(*window)->isEnabled());
    EXPECT_EQ(frmMainTestAccess::MainStatusBar(*window)->height(),
              frmMainTestAccess::HiddenCombo(*window)->sizeHint().height());
}

TEST_F(Layout, CtrlTabCyclesTheTaskPaneTabs)
{
    Start();
    QTabBar* tabs = frmMainTestAccess::TaskPaneTabs(*window);
    tabs->setCurrentIndex(5);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 1);
    QTest::keyClick(tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 5);
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 6);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QTest::keyClick(tabs, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// Ctrl+F, when no binding takes it, shows the Search tab, and the pane
// first when it is hidden; other F combinations are left alone.
TEST_F(Layout, CtrlFShowsTheSearchTab)
{
    Start();
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalModule::gUiReady; }));
    QTabBar* tabs = frmMainTestAccess::TaskPaneTabs(*window);
    constexpr int F = 70;
    const struct
    {
        bool shift, ctrl, alt, taken;
    } cases[] = {
        {false, false, false, false},
        {true, true, false, false},
        {false, true, true, false},
        {false, true, false, true},
    };
    for (const auto& c : cases) {
        tabs->setCurrentIndex(3);
        Item(QStringLiteral("mnuViewTaskPane"))->trigger();
        ASSERT_FALSE(window->Layout().TaskPaneShown());
        EXPECT_EQ(window->TaskPaneShortcutKey(F, c.shift, c.ctrl, c.alt), c.taken);
        EXPECT_EQ(window->Layout().TaskPaneShown(), c.taken);
        EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), c.taken ? 2 : 4);
        if (!window->Layout().TaskPaneShown())
            Item(QStringLiteral("mnuViewTaskPane"))->trigger();
    }
    // On the Search tab already, it stays there.
    EXPECT_TRUE(window->TaskPaneShortcutKey(F, false, true, false));
    EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(Layout, TilingArrangesTheVisibleChildren)
{
    Start();
    OpenView();
    OpenView();
    FakeBrowserWindow* browser = OpenBrowser();
    const QRect area = window->MdiArea()->viewport()->rect();
    Item(QStringLiteral("WinTileH"))->trigger();
    QList<QMdiSubWindow*> children = window->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(children[i]->width(), area.width());
        EXPECT_NEAR(children[i]->y(), area.height() * i / 3, 1);
    }
    Item(QStringLiteral("WinTileV"))->trigger();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(children[i]->height(), area.height());
        EXPECT_NEAR(children[i]->x(), area.width() * i / 3, 1);
    }
    window->LayoutChildWindows();
    EXPECT_EQ(browser->Calls, QStringList{QStringLiteral("ArrangeControls")});
    Item(QStringLiteral("WebStop"))->trigger();
    EXPECT_EQ(browser->Calls.last(), QStringLiteral("StopNavigation"));
}

} // namespace
