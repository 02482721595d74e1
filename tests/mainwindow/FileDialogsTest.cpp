#include "CommonDialogDouble.h"
#include "mainwindow/FileDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

using qrx::test::CommonDialogDouble;

const QString kLast = QStringLiteral("/data/last/a.xml");

// Where a dialog starts, after one that chose kLast (or none, on a first run).
struct StartCase
{
    const char* name;
    bool save;
    bool afterChoice;
    const char* folder;
    // Open: start on the file chosen last; save: join folder and name.
    bool flag;
    const char* given; // the path (open) or name (save) passed in
    const char* fileName;
    const char* initDir;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

const StartCase kStartCases[] = {
    {"open: a given path is the file it starts on", false, true, "/x", true, "/p/q.xml", "/p/q.xml", ""},
    {"open: asked to start in the last folder, on the last file", false, true, "/data/last", true, "",
     "/data/last/a.xml", ""},
    {"open: asked to start elsewhere, in that folder", false, true, "/x", true, "", "", "/x"},
    {"open: the last file only when asked for it", false, true, "/data/last", false, "", "", "/data/last"},
    {"open: no folder, the last one", false, true, "", false, "", "", "/data/last"},
    {"open: first run, nothing to start from", false, false, "", true, "", "", ""},
    {"save: no name, in the folder", true, true, "/x", false, "", "", "/x"},
    {"save: no name and no folder, the last folder", true, true, "", true, "", "", "/data/last"},
    {"save: a name joined to the folder", true, true, "/x", true, "n.xml", "/x/n.xml", "/x"},
    {"save: a name kept as it is", true, true, "/x", false, "/y/n.xml", "/y/n.xml", ""},
};

class DialogStart : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(DialogStart, StartsWhereTheRulesSay)
{
    const StartCase& c = GetParam();
    FileDialogs dialogs(nullptr);
    CommonDialogDouble user;
    if (c.afterChoice) {
        user.ChooseFile(kLast);
        QString chosen;
        ASSERT_TRUE(dialogs.ShowOpen(QString(), false, FileFilterKind::Xml, 1, false, chosen));
    }
    user.Cancel();
    QString given = QString::fromUtf8(c.given);
    const QString folder = QString::fromUtf8(c.folder);
    const bool chosen = c.save ? dialogs.ShowSave(folder, false, FileFilterKind::Xml, 1, c.flag, given)
                               : dialogs.ShowOpen(folder, false, FileFilterKind::Xml, 1, c.flag, given);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(given, QString::fromUtf8(c.given)) << "a cancel returns what was passed in";
    const CommonDialogDouble::Call& call = user.calls.last();
    EXPECT_EQ(call.kind, c.save ? CommonDialog::Kind::Save : CommonDialog::Kind::Open);
    EXPECT_EQ(call.fileName, QString::fromUtf8(c.fileName));
    EXPECT_EQ(call.initDir, QString::fromUtf8(c.initDir));
    EXPECT_EQ(dialogs.Place().Path(), c.afterChoice ? kLast : QString()) << "a cancel remembers nothing";
}

INSTANTIATE_TEST_SUITE_P(FileDialogs, DialogStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& instance) { return "case" + std::to_string(instance.index); });

TEST(FileDialogs, TheChosenFileComesBackAbsoluteAndIsRemembered)
{
    FileDialogs dialogs(nullptr);
    CommonDialogDouble user;
    user.ChooseFile(QStringLiteral("rel/b.xml"));
    QString name = QStringLiteral("proposed.xml");
    ASSERT_TRUE(dialogs.ShowSave(QString(), false, FileFilterKind::Xml, 1, false, name));
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("rel/b.xml"));
    EXPECT_EQ(name, absolute);
    EXPECT_EQ(dialogs.Place().Path(), absolute);
    EXPECT_EQ(dialogs.Place().Folder(), QDir::current().absoluteFilePath(QStringLiteral("rel")));

    // An empty choice is no choice; a filter kind without a filter shows no dialog.
    user.ChooseFile(QString());
    QString path;
    EXPECT_FALSE(dialogs.ShowOpen(QString(), false, FileFilterKind::Xml, 1, false, path));
    EXPECT_FALSE(dialogs.ShowOpen(QString(), false, FileFilterKind::None, 1, false, path));
    EXPECT_EQ(user.calls.size(), 2);
    EXPECT_EQ(dialogs.Place().Path(), absolute);
}

// A name proposed in a save dialog is checked against the folder the dialog then opens in: the
// one asked for, else the folder of the file chosen last, else the working folder; a folder that
// is gone is passed over, as the dialog could not open there.
TEST(FileDialogs, TheSaveStartFolderIsOneThatExists)
{
    QTemporaryDir root;
    const QString asked = QDir(root.path()).filePath(QStringLiteral("asked"));
    const QString last = QDir(root.path()).filePath(QStringLiteral("last"));
    const QString gone = QDir(root.path()).filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(asked) && QDir().mkpath(last));
    const struct
    {
        const char* name;
        QString chosenBefore; // a file chosen in an earlier dialog, "" for none
        QString initial;
        QString opensIn;
    } cases[] = {
        {"the folder asked for", last + "/a.xml", asked, asked},
        {"none asked for: where the last dialog left off", last + "/a.xml", QString(), last},
        {"the folder asked for is gone", last + "/a.xml", gone, last},
        {"nothing chosen yet", QString(), QString(), QDir::currentPath()},
        {"every folder gone", gone + "/a.xml", gone, QDir::currentPath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialogs dialogs(nullptr);
        CommonDialogDouble user;
        if (!c.chosenBefore.isEmpty()) {
            user.ChooseFile(c.chosenBefore);
            QString chosen;
            ASSERT_TRUE(dialogs.ShowOpen(QString(), false, FileFilterKind::Xml, 1, false, chosen));
        }
        EXPECT_EQ(dialogs.SaveStartFolder(c.initial), c.opensIn);
    }
}

} // namespace
