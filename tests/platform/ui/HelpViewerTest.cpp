#include "platform/ui/HelpViewer.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

namespace {

using qrx::shell::HelpCommand;
using qrx::shell::HelpViewer;

QString HelpFile(const char* name)
{
    return QDir(QStringLiteral(QRX_PROGRAM_DIR)).filePath(QString::fromLatin1(name));
}

// The help files are built only where qhelpgenerator is installed; say so
// rather than fail on every topic.
#define REQUIRE_HELP_FILES() QRX_REQUIRE_TEST_DATA(HelpFile("Quorix.chm"), "The help files (built by qhelpgenerator)")

TEST(HelpViewer, TopicsByContextIdInEveryLanguage)
{
    REQUIRE_HELP_FILES();
    const struct
    {
        const char* file;
        int id;
        const char16_t* contains;
    } cases[] = {
        {"Quorix.chm", 0, u"Welcome to Quorix"},   {"Quorix.chm", 1101, u"Licence agreement"},
        {"Quorix.chm", 3901, u"First steps"},      {"QuorixJa.chm", 3901, u"最初に"},
        {"QuorixDe.chm", 3901, u"Erste Schritte"}, {"QuorixEs.chm", 0, u"Bienvenido"},
        {"QuorixKo.chm", 3901, u"처음 시작"},      {"QuorixZh.chm", 3901, u"入门"},
    };
    HelpViewer viewer;
    for (const auto& c : cases) {
        const QString html = viewer.TopicHtml(HelpFile(c.file), c.id);
        EXPECT_TRUE(html.contains(QString::fromUtf16(c.contains))) << c.file << " " << c.id;
    }
}

TEST(HelpViewer, UnknownIdOrFileGivesNothing)
{
    HelpViewer viewer;
    EXPECT_TRUE(viewer.TopicHtml(HelpFile("Quorix.chm"), 4242).isEmpty());
    EXPECT_TRUE(viewer.TopicHtml(HelpFile("QuorixXx.chm"), 3901).isEmpty());
    EXPECT_FALSE(viewer.Show(nullptr, HelpFile("Quorix.chm"), HelpCommand::ByContextId, 4242));
    EXPECT_EQ(viewer.Window(), nullptr);
}

TEST(HelpViewer, ShowsTheTopicInAWindowOwnedByTheCaller)
{
    REQUIRE_HELP_FILES();
    QWidget owner;
    HelpViewer viewer;
    ASSERT_TRUE(viewer.Show(&owner, HelpFile("Quorix.chm"), HelpCommand::ByContextId, 3901));
    ASSERT_NE(viewer.Window(), nullptr);
    EXPECT_TRUE(viewer.Window()->isVisible());
    EXPECT_TRUE(viewer.Window()->toPlainText().contains(QStringLiteral("first time")));
    EXPECT_EQ(viewer.Window()->parentWidget(), &owner);

    // The contents command ignores the id.
    ASSERT_TRUE(viewer.Show(&owner, HelpFile("Quorix.chm"), HelpCommand::Contents, 3901));
    EXPECT_TRUE(viewer.Window()->toPlainText().contains(QStringLiteral("Welcome to Quorix")));
}

TEST(HelpViewer, WindowGoesWithItsOwner)
{
    REQUIRE_HELP_FILES();
    HelpViewer viewer;
    {
        QWidget owner;
        ASSERT_TRUE(viewer.Show(&owner, HelpFile("Quorix.chm"), HelpCommand::ByContextId, 0));
    }
    EXPECT_EQ(viewer.Window(), nullptr);
    // And it can be shown again.
    EXPECT_TRUE(viewer.Show(nullptr, HelpFile("QuorixJa.chm"), HelpCommand::ByContextId, 3901));
    EXPECT_TRUE(viewer.Window()->toPlainText().contains(QStringLiteral("最初に")));
}

// The help window ("First steps" too) closes from the keyboard, with Escape
// or Ctrl+W, and opens again on the next topic; other keys stay its own.
TEST(HelpViewer, EscapeAndCtrlWCloseTheWindow)
{
    REQUIRE_HELP_FILES();
    QWidget owner;
    HelpViewer viewer;
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } keys[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_W, Qt::ControlModifier, true},
        {Qt::Key_W, Qt::NoModifier, false},
        {Qt::Key_Escape, Qt::ShiftModifier, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        ASSERT_TRUE(viewer.Show(&owner, HelpFile("Quorix.chm"), HelpCommand::ByContextId, 3901));
        QWidget* window = viewer.Window();
        ASSERT_TRUE(window->isVisible());
        QTest::keyClick(window, k.key, k.modifiers);
        EXPECT_EQ(window->isVisible(), !k.closes);
    }
    // The keys page says how to get back to the tree.
    ASSERT_TRUE(viewer.Show(&owner, HelpFile("Quorix.chm"), HelpCommand::Contents, 0));
    EXPECT_TRUE(viewer.Window()->toPlainText().contains(QStringLiteral("F6")));
}

} // namespace
