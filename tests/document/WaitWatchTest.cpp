// The please-wait side of work that asks now and then whether to go on: no
// window event runs before its window shows; once it has, events run while
// the work asks, and after a Cancel too, for as long as work that cannot stop
// at once (a transform inside one long library call) goes on asking.

#include "document/WaitWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Asks as work does until the event posted now has run (true), or the guard
// against a watch that never runs it ends (false); every answer must be `go`.
bool AskUntilAPostedEventRuns(WaitWatch& watch, qint64 showAfterMs, bool go)
{
    const auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(0, [ran] { *ran = true; });
    const QDeadlineTimer guard(10000);
    while (!*ran && !guard.hasExpired())
        EXPECT_EQ(watch.Step(showAfterMs), go);
    return *ran;
}

TEST(WaitWatch, EventsRunOnceTheWindowShowsAndAfterItsCancel)
{
    int shown = 0;
    int hidden = 0;
    std::function<void()> cancel;
    {
        WaitWatch watch(
            [&](std::function<void()> onCancel) {
                ++shown;
                cancel = std::move(onCancel);
            },
            [&] { ++hidden; });
        // Not yet shown: the work goes on and nothing else runs.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        for (int i = 0; i < 1000; ++i)
            EXPECT_TRUE(watch.Step(1000000));
        EXPECT_FALSE(ran);
        EXPECT_EQ(shown, 0);

        EXPECT_TRUE(AskUntilAPostedEventRuns(watch, 0, true));
        EXPECT_EQ(shown, 1);
        ASSERT_TRUE(cancel);

        cancel();
        EXPECT_TRUE(watch.Cancelled());
        EXPECT_TRUE(AskUntilAPostedEventRuns(watch, 0, false));
        EXPECT_TRUE(AskUntilAPostedEventRuns(watch, 0, false));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(hidden, 0);
    }
    EXPECT_EQ(hidden, 1);
}

// Work cancelled before its window showed never lets events run.
TEST(WaitWatch, ACancelBeforeTheWindowRunsNoEvents)
{
    WaitWatch watch([](std::function<void()>) { ADD_FAILURE() << "the window showed"; }, nullptr);
    watch.Cancel();
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(watch.Step(0));
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents(); // the posted event must not outlive `ran`
}

} // namespace
