/*
 * Checks that one holder at a time gets the lock file in a folder, and that the lock passes on
 * when its holder ends, whether by destruction or by a process exit that skips the unlocking.
 * Holders given the same folder compete for the same file; without a folder the runtime folder is
 * used. A last test checks the form of the command-line switch.
 */
#include "platform/automation/AutomationNames.h"
#include "platform/automation/SingleInstance.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using qrx::automation::SingleInstance;

TEST(SingleInstance, LockFileLivesInTheUsersRuntimeFolder)
{
    SingleInstance one;
    EXPECT_EQ(one.LockFilePath(), QDir(qrx::test::RuntimeDir()).filePath(QStringLiteral("Quorix.lock")));
    ASSERT_TRUE(one.TryAcquire());
    EXPECT_TRUE(QFileInfo::exists(one.LockFilePath()));
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    // Held by pointer so that reset() can end the first holder while the second still exists.
    auto first = std::make_unique<SingleInstance>(dir.path());
    SingleInstance second(dir.path());
    ASSERT_TRUE(first->TryAcquire());
    EXPECT_TRUE(first->TryAcquire()); // asking again keeps it
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_FALSE(second.IsHeld());
    first.reset();
    EXPECT_TRUE(second.TryAcquire());
}

// A crashed editor leaves its lock file behind; the next start must not be
// refused for ever.
TEST(SingleInstance, StaleLockOfAProcessThatIsGoneIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Quorix.lock"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(path);
        const bool ok = lock.tryLock(0);
        // A normal return would run the QLockFile destructor, which removes the file, and would
        // also continue the test run in the child.
        _exit(ok ? 0 : 1); // leaves without unlocking, like a crash
    }
    int status = 0;
    // Until it is waited for, an ended child still occupies its process id and could pass for a
    // living owner of the lock.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(path));

    SingleInstance next(dir.path());
    EXPECT_TRUE(next.TryAcquire());
}

TEST(AutomationNames, SwitchIsADashAndEightLowerCaseLetters)
{
    const QString sw = qrx::automation::AutomationSwitch;
    ASSERT_EQ(sw.size(), 9);
    EXPECT_EQ(sw.at(0), QLatin1Char('-'));
    for (int i = 1; i < sw.size(); ++i)
        EXPECT_TRUE(sw.at(i) >= QLatin1Char('a') && sw.at(i) <= QLatin1Char('z')) << i;
}

} // namespace
