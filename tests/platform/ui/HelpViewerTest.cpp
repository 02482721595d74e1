#include "platform/ui/HelpViewer.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FolderClaim.h"
#include "platform/fs/Leftovers.h"
#include "platform/fs/OwnNames.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

#include <fcntl.h>

#include <memory>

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

// The help viewer's copy is made under the editor's marked name and carries
// its mark; a new viewer removes what a killed one left (marked, held by
// nobody) and leaves every look-alike as it is: a folder of that name the
// editor did not make, one holding a mark copied from another folder, and one
// a running viewer holds.
TEST(HelpViewer, OnlyACopyLeftByAKilledViewerIsRemoved)
{
    const QDir temp(QDir::tempPath());
    const auto make = [&temp](const QString& name, bool marked) {
        const QString folder = temp.filePath(name);
        EXPECT_TRUE(temp.mkdir(name));
        QFile inside(QDir(folder).filePath(QStringLiteral("help.qhc")));
        EXPECT_TRUE(inside.open(QIODevice::WriteOnly));
        if (marked) {
            const FileDescriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            EXPECT_TRUE(Leftovers::Mark(fd.get()));
        }
        return folder;
    };
    const QString left = make(QStringLiteral("~quorix~help~AAAAAA"), true);
    const QString lookAlike = make(QStringLiteral("~quorix~help~BBBBBB"), false);
    const QString copiedMark = make(QStringLiteral("~quorix~help~CCCCCC"), false);
    ASSERT_TRUE(
        QFile::copy(QDir(left).filePath(OwnNames::FolderMark()), QDir(copiedMark).filePath(OwnNames::FolderMark())));
    const QString running = make(QStringLiteral("~quorix~help~DDDDDD"), true);
    const FolderClaim held(running, FolderClaim::Kind::Sole);
    ASSERT_TRUE(held.Held());
    const QStringList before = temp.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);

    // Any file starts the viewer; one that is no help file gives no topic.
    const QString notHelp = temp.filePath(QStringLiteral("not-help.chm"));
    {
        QFile f(notHelp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto viewer = std::make_unique<HelpViewer>();
    EXPECT_TRUE(viewer->TopicHtml(notHelp, 0).isEmpty());

    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString& kept : {lookAlike, copiedMark, running})
        EXPECT_TRUE(QFileInfo::exists(QDir(kept).filePath(QStringLiteral("help.qhc")))) << kept.toStdString();
    QStringList made = temp.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : before)
        made.removeAll(name);
    ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
    EXPECT_TRUE(OwnNames::IsHelpFolder(made.first())) << made.first().toStdString();
    {
        const FileDescriptor own(
            ::open(QFile::encodeName(temp.filePath(made.first())).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        EXPECT_TRUE(Leftovers::Marked(own.get()));
    }
    viewer.reset();
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(made.first())));
}

} // namespace
