#include "platform/shell/EndSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>

#include <csignal>

using qrx::shell::EndSignals;

// The signals that end the program politely reach the event loop in the order
// they came, without killing the process; once the watcher is gone they do
// what they did before.
TEST(EndSignals, SignalsArriveAsEventsAndTheDefaultComesBack)
{
    {
        EndSignals watcher;
        ASSERT_TRUE(watcher.Installed());
        QList<int> received;
        QObject::connect(&watcher, &EndSignals::Received, [&](int s) { received << s; });
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        std::raise(SIGINT);
        for (int i = 0; i < 1000 && received.size() < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        EXPECT_EQ(received, (QList<int>{SIGTERM, SIGHUP, SIGINT}));
    }
    for (const int s : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction now = {};
        ASSERT_EQ(::sigaction(s, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << s;
    }
}
