/*
 * Checks that the main window shows its title and has the MDI area as its central widget, and that
 * the test process uses its own configuration and runtime folders.
 */
#include "mainwindow/frmMain.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QStandardPaths>

TEST(frmMain, ShowsAnMdiFrameWithTheProductTitle)
{
    frmMain w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorix XML Editor"));
    ASSERT_NE(w.MdiArea(), nullptr);
    EXPECT_EQ(w.centralWidget(), w.MdiArea());
    EXPECT_TRUE(w.isVisible());
}

// Every test process must run against its own empty per-user folders.
TEST(TestHarness, PerUserFoldersAreFreshAndPrivate)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(config, qrx::test::ConfigHome());
    // Leftover entries would let earlier settings influence the tests.
    EXPECT_TRUE(QDir(config).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
              qrx::test::RuntimeDir());
}
