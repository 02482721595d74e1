/*
 * Checks that the watch reports a window exactly once, either at its first paint or when its time
 * limit runs out. Both tests count the Painted signal with a spy and run the event loop afterwards
 * to catch a second one.
 */
#include "platform/ui/FirstPaintWatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A window whose own widget is covered by its child, as the main window's is.
struct CoveredWindow
{
    QWidget window;
    CoveredWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        // With no margins and a filled background, the label leaves nothing of the window
        // uncovered.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* child = new QLabel(QStringLiteral("text"), &window);
        child->setAutoFillBackground(true);
        layout->addWidget(child);
        window.resize(200, 100);
    }
};

void RunEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(FirstPaintWatch, TellsOnceOnTheFirstPaintOfTheWindow)
{
    CoveredWindow w;
    CoveredWindow other;
    // The limit is far longer than the waits below, so a signal in this test has to come from a
    // paint.
    auto* watch = new FirstPaintWatch(&w.window, 600000);
    QSignalSpy painted(watch, &FirstPaintWatch::Painted);
    // Another window's paint is not this one's.
    other.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other.window));
    RunEvents();
    EXPECT_EQ(painted.count(), 0);

    w.window.show();
    // The count is looked at first because wait only notices signals that arrive after it starts.
    ASSERT_TRUE(painted.count() == 1 || painted.wait(10000));
    w.window.repaint();
    RunEvents();
    EXPECT_EQ(painted.count(), 1);
}

TEST(FirstPaintWatch, TellsAtTheLatestWhenTheWindowIsNotPainted)
{
    CoveredWindow w;
    auto* watch = new FirstPaintWatch(&w.window, 10);
    QSignalSpy painted(watch, &FirstPaintWatch::Painted);
    ASSERT_TRUE(painted.wait(10000));
    // A paint after that tells nothing more.
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    RunEvents();
    EXPECT_EQ(painted.count(), 1);
}
