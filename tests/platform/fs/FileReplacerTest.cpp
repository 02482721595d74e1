// What a replace keeps of the file it replaces, and what is on disk at every
// step of a save into the file itself, a save stopped at any of them included.
#include "platform/fs/FileReplacer.h"
#include "platform/fs/FsFaults.h"
#include "PosixAcl.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using qrx::test::Acl;
using qrx::test::kAccessAcl;
using qrx::test::kDefaultAcl;
constexpr quint16 kUserObj = qrx::test::kAclUserObj, kUser = qrx::test::kAclUser, kGroupObj = qrx::test::kAclGroupObj,
                  kMask = qrx::test::kAclMask, kOther = qrx::test::kAclOther;
constexpr quint32 kNoId = qrx::test::kAclNoId;

// A grant of reading to nobody, with a mask that lets the owning group write
// too while the group's own entry only reads: the mode's group bits show the
// mask (rw), not the group's right (r).
const QByteArray kGrantToNobody =
    Acl({{kUserObj, 6, kNoId}, {kUser, 4, 65534}, {kGroupObj, 4, kNoId}, {kMask, 6, kNoId}, {kOther, 0, kNoId}});

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat StatOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(Encoded(path).constData(), &st);
    return st;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every extended attribute of a file, by name, its value in hexadecimal.
std::map<std::string, std::string> Attributes(const QString& path)
{
    std::map<std::string, std::string> found;
    const QByteArray file = Encoded(path);
    char names[4096];
    const ssize_t size = ::listxattr(file.constData(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const QByteArray name(names + at);
        at += name.size() + 1;
        char value[4096];
        const ssize_t got = ::getxattr(file.constData(), name.constData(), value, sizeof value);
        found[name.toStdString()] = got >= 0 ? QByteArray(value, int(got)).toHex().toStdString() : "<unreadable>";
    }
    return found;
}

// Sets an attribute; the errno when the file system refuses it.
int SetAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(Encoded(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0 ? 0 : errno;
}

bool Refused(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

FileReplacer::Writer Writing(const QByteArray& text)
{
    return [text](const QString& temporary) {
        QFile f(temporary);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() && f.flush();
    };
}

class FileReplacerTest : public ::testing::Test
{
protected:
    void TearDown() override { FsFaults::SetHook({}); }
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

struct KeepCase
{
    const char* name;
    // Makes what a.xml is (its attributes, links, rights); the name to save
    // through, relative to the folder. Sets *refused to the errno of a
    // file-system refusal, which skips the test.
    std::function<QString(const QString& folder, int* refused)> arrange;
    bool superuserOnly;
    QStringList files; // the folder afterwards
};

TEST_F(FileReplacerTest, AReplaceKeepsAttributesAclsOwnerModeAndLinks)
{
    const bool superuser = ::geteuid() == 0;
    const KeepCase cases[] = {
        {"user attributes and a narrow mode",
         [](const QString& f, int* refused) {
             ::chmod(Encoded(f + "/a.xml"), 0640);
             *refused = SetAttribute(f + "/a.xml", "user.origin", "the user's own");
             return QStringLiteral("a.xml");
         },
         false,
         {"a.xml"}},
        {"an ACL grant whose mask is wider than the owning group",
         [](const QString& f, int* refused) {
             *refused = SetAttribute(f + "/a.xml", kAccessAcl, kGrantToNobody);
             return QStringLiteral("a.xml");
         },
         false,
         {"a.xml"}},
        {"an ACL and user attributes behind a hard link",
         [](const QString& f, int* refused) {
             *refused = SetAttribute(f + "/a.xml", kAccessAcl, kGrantToNobody);
             if (!*refused)
                 *refused = SetAttribute(f + "/a.xml", "user.origin", "linked");
             EXPECT_EQ(::link(Encoded(f + "/a.xml"), Encoded(f + "/b.xml")), 0);
             return QStringLiteral("a.xml");
         },
         false,
         {"a.xml", "b.xml"}},
        {"an ACL reached through a symbolic link",
         [](const QString& f, int* refused) {
             *refused = SetAttribute(f + "/a.xml", kAccessAcl, kGrantToNobody);
             EXPECT_TRUE(QFile::link(f + "/a.xml", f + "/l.xml"));
             return QStringLiteral("l.xml");
         },
         false,
         {"a.xml", "l.xml"}},
        {"a file without an ACL in a folder whose default ACL would give one",
         [](const QString& f, int* refused) {
             ::chmod(Encoded(f + "/a.xml"), 0600);
             *refused = SetAttribute(f, kDefaultAcl, kGrantToNobody);
             return QStringLiteral("a.xml");
         },
         false,
         {"a.xml"}},
        {"another owner and group with an ACL and a trusted attribute",
         [](const QString& f, int* refused) {
             const QByteArray a = Encoded(f + "/a.xml");
             EXPECT_EQ(::chown(a.constData(), 4242, 4343), 0);
             ::chmod(a.constData(), 0604);
             *refused = SetAttribute(f + "/a.xml", kAccessAcl, kGrantToNobody);
             if (!*refused)
                 *refused = SetAttribute(f + "/a.xml", "trusted.mark", "kept");
             return QStringLiteral("a.xml");
         },
         true,
         {"a.xml"}},
    };
    int n = 0;
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.superuserOnly && !superuser)
            continue;
        const QString folder = path(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        Write(folder + "/a.xml", "<r>old</r>");
        int refused = 0;
        const QString name = c.arrange(folder, &refused);
        if (Refused(refused))
            GTEST_SKIP() << "the file system of " << folder.toStdString() << " refuses ACLs or extended attributes ("
                         << std::strerror(refused) << ")";
        ASSERT_EQ(refused, 0) << std::strerror(refused);
        const struct stat before = StatOf(folder + "/a.xml");
        const std::map<std::string, std::string> attributes = Attributes(folder + "/a.xml");

        FsoError error;
        ASSERT_EQ(FileReplacer::Replace(folder + "/" + name, Writing("<r>new</r>"), &error),
                  FileReplacer::Result::Replaced)
            << error.Description.toStdString();

        EXPECT_EQ(Read(folder + "/a.xml"), "<r>new</r>");
        const struct stat after = StatOf(folder + "/a.xml");
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(Attributes(folder + "/a.xml"), attributes);
        if (before.st_nlink > 1) {
            EXPECT_EQ(StatOf(folder + "/b.xml").st_ino, after.st_ino);
            EXPECT_EQ(Read(folder + "/b.xml"), "<r>new</r>");
        }
        if (name != "a.xml") {
            EXPECT_TRUE(QFileInfo(folder + "/" + name).isSymLink());
        }
        EXPECT_EQ(FilesIn(folder), c.files);
    }
}

// Stops a save at one step, as a kill there would.
struct Killed
{
    FsFaults::Step step;
};

enum class Holds { Old, New, Mixed };

struct StepCase
{
    FsFaults::Step step;
    const char* name;
    Holds file;    // what a.xml holds once the save stopped there
    bool newCopy;  // the whole new text is kept under a name of its own
    bool oldCopy;  // the whole old text is kept under a name of its own
    bool finished; // the file holds the new text: the copies may go unsaid
};

// A save into a hard-linked file, stopped at each step: at that moment, and
// afterwards, a whole old or new text is on disk under a name the next open
// finds, and putting it back leaves both names holding the new text.
TEST_F(FileReplacerTest, AnInPlaceSaveStoppedAtAnyStepLeavesAWholeTextToRestore)
{
    // Longer than the new text, so a copy stopped after its first part
    // leaves a file of neither text.
    const QByteArray oldText = "<r>" + QByteArray(100000, 'o') + "</r>";
    const QByteArray newText = "<r>" + QByteArray(70000, 'n') + "</r>";
    const StepCase cases[] = {
        {FsFaults::Step::KeepOld, "the new text kept, the old not yet copied", Holds::Old, true, false, false},
        {FsFaults::Step::Reserve, "both copies made, the file untouched", Holds::Old, true, true, false},
        {FsFaults::Step::CopyInPlace, "part of the new text in the file", Holds::Mixed, true, true, false},
        {FsFaults::Step::DropCopies, "the file synced, the copies not yet gone", Holds::New, true, true, true},
    };
    int n = 0;
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString a = folder + "/a.xml";
        Write(a, oldText);
        ASSERT_EQ(::link(Encoded(a).constData(), Encoded(folder + "/b.xml").constData()), 0);
        const ino_t inode = StatOf(a).st_ino;

        // Whatever the step, a whole text is there by a name of its own.
        const auto wholeTextOnDisk = [&] {
            const QByteArray now = Read(a);
            if (now == oldText || now == newText)
                return true;
            for (const QString& name : FilesIn(folder))
                if (name.startsWith("a.xml~quorix~saving~") && Read(folder + "/" + name) == newText)
                    return true;
            return false;
        };
        QList<FsFaults::Step> seen;
        FsFaults::SetHook([&](FsFaults::Step step, const QString&) {
            seen << step;
            EXPECT_TRUE(wholeTextOnDisk()) << "at step " << int(step);
            if (step == c.step)
                throw Killed{step};
            return 0;
        });
        bool stopped = false;
        try {
            FileReplacer::Replace(a, Writing(newText));
        } catch (const Killed&) {
            stopped = true; // the save ends here, as a killed editor's would
        }
        FsFaults::SetHook({});
        ASSERT_TRUE(stopped) << "steps seen: " << seen.size();

        const QByteArray now = Read(a);
        switch (c.file) {
        case Holds::Old:
            EXPECT_EQ(now, oldText);
            break;
        case Holds::New:
            EXPECT_EQ(now, newText);
            break;
        case Holds::Mixed:
            EXPECT_NE(now, oldText);
            EXPECT_NE(now, newText);
            break;
        }
        const FileReplacer::InterruptedSave found = FileReplacer::FindInterruptedSave(a);
        EXPECT_EQ(!found.newText.isEmpty(), c.newCopy);
        EXPECT_EQ(!found.oldText.isEmpty(), c.oldCopy);
        EXPECT_EQ(found.finished, c.finished);
        if (c.newCopy) {
            EXPECT_EQ(QFileInfo(found.newText).absolutePath(), folder);
            EXPECT_EQ(Read(found.newText), newText);
        }
        if (c.oldCopy) {
            EXPECT_EQ(Read(found.oldText), oldText);
        }

        // Another editor saving there now holds its copies: not told of.
        {
            std::vector<std::unique_ptr<QFile>> held;
            for (const QString& copy : {found.newText, found.oldText}) {
                if (copy.isEmpty())
                    continue;
                held.push_back(std::make_unique<QFile>(copy));
                ASSERT_TRUE(held.back()->open(QIODevice::ReadOnly));
                ASSERT_EQ(::flock(held.back()->handle(), LOCK_EX | LOCK_NB), 0);
            }
            EXPECT_FALSE(FileReplacer::FindInterruptedSave(a).Found());
        }

        FsoError error;
        ASSERT_EQ(FileReplacer::Restore(found, a, &error), FileReplacer::Result::Replaced)
            << error.Description.toStdString();
        EXPECT_EQ(Read(a), newText);
        EXPECT_EQ(Read(folder + "/b.xml"), newText);
        EXPECT_EQ(StatOf(a).st_ino, inode);
        EXPECT_EQ(FilesIn(folder), (QStringList{"a.xml", "b.xml"}));
        EXPECT_FALSE(FileReplacer::FindInterruptedSave(a).Found());
    }
}

// A save into the file that fails half-way (not killed) says where the whole
// texts are, and keeps them for the next open; one that fails before the file
// was touched leaves nothing but the old file.
TEST_F(FileReplacerTest, AFailedInPlaceSaveNamesItsCopiesOnlyWhenTheFileWasTouched)
{
    const struct
    {
        FsFaults::Step step;
        bool copiesKept;
    } cases[] = {
        {FsFaults::Step::KeepOld, false},
        {FsFaults::Step::Reserve, false},
        {FsFaults::Step::CopyInPlace, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        const QString folder = path(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString a = folder + "/a.xml";
        Write(a, "<r>the old text, longer than the new</r>");
        ASSERT_EQ(::link(Encoded(a).constData(), Encoded(folder + "/b.xml").constData()), 0);
        FsFaults::SetHook([&c](FsFaults::Step step, const QString&) { return step == c.step ? EIO : 0; });
        FsoError error;
        EXPECT_EQ(FileReplacer::Replace(a, Writing("<r>new</r>"), &error), FileReplacer::Result::Failed);
        FsFaults::SetHook({});

        const FileReplacer::InterruptedSave found = FileReplacer::FindInterruptedSave(a);
        EXPECT_EQ(found.Found(), c.copiesKept);
        if (c.copiesKept) {
            EXPECT_TRUE(error.Description.contains(found.newText)) << error.Description.toStdString();
            EXPECT_TRUE(error.Description.contains(found.oldText)) << error.Description.toStdString();
            EXPECT_EQ(Read(found.newText), "<r>new</r>");
            EXPECT_EQ(Read(found.oldText), "<r>the old text, longer than the new</r>");
        } else {
            EXPECT_EQ(Read(a), "<r>the old text, longer than the new</r>");
            EXPECT_EQ(FilesIn(folder), (QStringList{"a.xml", "b.xml"}));
        }
    }
}

enum class Plant { Link, ForeignFile };

struct PlantCase
{
    const char* name;
    bool hardLinked;     // the file has a second name: its text is copied into it
    FsFaults::Step step; // when the other account acts
    bool target;         // it swaps the document itself, else what the save made
    Plant plant;
};

// What another account in the folder sees of it: every entry, its kind and,
// for files, the text.
std::map<std::string, std::string> Snapshot(const QString& folder)
{
    std::map<std::string, std::string> seen;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const struct stat st = StatOf(entry.absoluteFilePath());
        const std::string modeAndOwner =
            " mode " + std::to_string(st.st_mode & 07777) + " owner " + std::to_string(st.st_uid);
        seen[entry.fileName().toStdString()] = entry.isSymLink() ? "link to " + entry.symLinkTarget().toStdString()
                                               : entry.isDir()
                                                   ? "folder" + modeAndOwner
                                                   : Read(entry.absoluteFilePath()).toStdString() + modeAndOwner;
    }
    return seen;
}

// Another account that may write the folder swaps, at each step of a save,
// what the save made there (or the document itself) for a link to a file of
// its choosing, or for a file or folder of its own. The save goes on through
// what it holds open, or refuses; the file it was pointed at and what the
// other account put there stay as they were, and the document holds the old
// or the new text, never another.
TEST_F(FileReplacerTest, WhatIsPlantedInTheSavesWayIsNeverFollowedNorTaken)
{
    using S = FsFaults::Step;
    std::vector<PlantCase> cases;
    for (const Plant plant : {Plant::Link, Plant::ForeignFile}) {
        for (const S step : {S::MadeRoom, S::WriteTemporary, S::Held, S::Place})
            cases.push_back({"a plain file", false, step, false, plant});
        for (const S step : {S::WriteTemporary, S::Held, S::KeepOld, S::Reserve, S::CopyInPlace, S::DropCopies})
            cases.push_back({"a hard-linked file", true, step, false, plant});
        cases.push_back({"a plain file swapped itself", false, S::Held, true, plant});
        cases.push_back({"a hard-linked file swapped itself", true, S::Held, true, plant});
    }
    const bool superuser = ::geteuid() == 0;
    const QByteArray oldText = "<r>the old text, longer than the new one</r>";
    const QByteArray newText = "<r>new</r>";
    int n = 0;
    for (const PlantCase& c : cases) {
        // Only the superuser can make a file another account's.
        if (c.plant == Plant::ForeignFile && !superuser)
            continue;
        SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(int(c.step)) + ", "
                     + (c.plant == Plant::Link ? "links" : "foreign files"));
        const QString folder = path(QString::number(++n));
        const QString outside = path(QStringLiteral("outside") + QString::number(n));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(outside + "/inner"));
        Write(outside + "/secret", "the root-only text");
        ASSERT_EQ(::chmod(Encoded(outside + "/secret"), 0600), 0);
        const auto outsideBefore = Snapshot(outside);
        const ino_t secretInode = StatOf(outside + "/secret").st_ino;
        const QString a = folder + "/a.xml";
        Write(a, oldText);
        if (c.hardLinked) {
            ASSERT_EQ(::link(Encoded(a).constData(), Encoded(folder + "/b.xml").constData()), 0);
        }

        std::map<std::string, std::string> planted;
        bool acted = false;
        FsFaults::SetHook([&](FsFaults::Step step, const QString&) {
            if (step != c.step || acted)
                return 0;
            acted = true;
            for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (c.target ? name != "a.xml" : !name.contains("~quorix~"))
                    continue;
                const QString entry = folder + "/" + name;
                const bool isFolder = QFileInfo(entry).isDir();
                EXPECT_EQ(std::rename(Encoded(entry), Encoded(entry + ".moved")), 0);
                if (c.plant == Plant::Link) {
                    EXPECT_TRUE(QFile::link(isFolder ? outside + "/inner" : outside + "/secret", entry));
                } else if (isFolder) {
                    EXPECT_TRUE(QDir().mkdir(entry));
                    Write(entry + "/a.xml", "the other account's");
                    EXPECT_EQ(::chown(Encoded(entry + "/a.xml"), 4242, 4242), 0);
                    EXPECT_EQ(::chown(Encoded(entry), 4242, 4242), 0);
                } else {
                    Write(entry, "the other account's");
                    EXPECT_EQ(::chown(Encoded(entry), 4242, 4242), 0);
                }
            }
            for (const auto& [name, what] : Snapshot(folder))
                if (c.target ? name == "a.xml" : QString::fromStdString(name).contains("~quorix~"))
                    planted[name] = what;
            return 0;
        });
        FsoError error;
        const FileReplacer::Result result = FileReplacer::Replace(a, Writing(newText), &error);
        FsFaults::SetHook({});
        ASSERT_TRUE(acted) << "the save never reached the step";

        EXPECT_EQ(Snapshot(outside), outsideBefore);
        EXPECT_EQ(StatOf(outside + "/secret").st_ino, secretInode);
        const auto after = Snapshot(folder);
        for (const auto& [name, what] : planted) {
            if (c.target && c.plant == Plant::ForeignFile && !c.hardLinked && result == FileReplacer::Result::Replaced)
                continue; // the document's name is the document's again
            if (c.target && c.plant == Plant::Link && !c.hardLinked)
                continue; // replaced by the new text, never followed (outside is unchanged)
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_EQ(after.at(name), what) << name;
        }
        // The document, as the save found it when it held it.
        const QString document = c.target ? a + ".moved" : a;
        const QByteArray now =
            c.target && !c.hardLinked && result == FileReplacer::Result::Replaced ? Read(a) : Read(document);
        if (result == FileReplacer::Result::Replaced) {
            EXPECT_EQ(now, newText);
        } else {
            EXPECT_EQ(Read(document), oldText) << error.Description.toStdString();
        }
        // With its own folder taken away before it could open it, a save has nowhere to write.
        if (c.step == S::MadeRoom) {
            EXPECT_EQ(result, FileReplacer::Result::Failed);
            EXPECT_TRUE(error.Description.contains("another program put something else in place of the folder"))
                << error.Description.toStdString();
        }
        if (c.hardLinked) {
            EXPECT_EQ(Read(folder + "/b.xml"), Read(document));
        }
    }
}

// Another account renames the user's own folders (it may rename them in a
// folder it can write, not empty them) into the place of each folder a save
// makes, at each step. The save goes on through what it made, or refuses;
// the user's folder keeps its mode, its ACL and all it holds.
TEST_F(FileReplacerTest, AFolderOfTheUsersOwnPutInTheSavesWayIsNeitherNarrowedNorEmptied)
{
    using S = FsFaults::Step;
    const std::pair<bool, std::vector<S>> saves[] = {
        {false, {S::MadeRoom, S::WriteTemporary, S::Held, S::Place}},
        {true, {S::MadeRoom, S::WriteTemporary, S::Held, S::KeepOld}},
    };
    int n = 0;
    for (const auto& [hardLinked, steps] : saves) {
        for (const S step : steps) {
            SCOPED_TRACE(std::string(hardLinked ? "hard-linked, " : "plain, ") + "step " + std::to_string(int(step)));
            const QString folder = path(QString::number(++n));
            ASSERT_TRUE(QDir().mkpath(folder + "/proj/inner"));
            Write(folder + "/proj/notes.txt", "the user's notes");
            Write(folder + "/proj/inner/deep.txt", "deeper");
            ASSERT_EQ(::chmod(Encoded(folder + "/proj"), 0755), 0);
            const int aclRefused = SetAttribute(folder + "/proj", kAccessAcl, Acl({{kUserObj, 7, kNoId},
                                                                                  {kUser, 5, 65534},
                                                                                  {kGroupObj, 5, kNoId},
                                                                                  {kMask, 5, kNoId},
                                                                                  {kOther, 5, kNoId}}));
            const auto projAttributes = Attributes(folder + "/proj");
            const QString a = folder + "/a.xml";
            Write(a, "<r>old</r>");
            if (hardLinked) {
                ASSERT_EQ(::link(Encoded(a).constData(), Encoded(folder + "/b.xml").constData()), 0);
            }
            QString planted;
            FsFaults::SetHook([&](FsFaults::Step at, const QString&) {
                if (at != step || !planted.isEmpty())
                    return 0;
                for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
                    if (!name.contains("~quorix~"))
                        continue;
                    planted = folder + "/" + name;
                    EXPECT_EQ(std::rename(Encoded(planted), Encoded(planted + ".moved")), 0);
                    EXPECT_EQ(std::rename(Encoded(folder + "/proj"), Encoded(planted)), 0);
                }
                return 0;
            });
            FsoError error;
            const FileReplacer::Result result = FileReplacer::Replace(a, Writing("<r>new</r>"), &error);
            FsFaults::SetHook({});
            ASSERT_FALSE(planted.isEmpty()) << "the save made no folder of its own";

            EXPECT_EQ(Read(planted + "/notes.txt"), "the user's notes");
            EXPECT_EQ(Read(planted + "/inner/deep.txt"), "deeper");
            EXPECT_EQ(StatOf(planted).st_mode & 07777, 0755u);
            if (!Refused(aclRefused)) {
                EXPECT_EQ(Attributes(planted), projAttributes);
            }
            if (step == S::MadeRoom) {
                EXPECT_EQ(result, FileReplacer::Result::Failed);
                EXPECT_EQ(Read(a), "<r>old</r>");
            } else {
                EXPECT_EQ(result, FileReplacer::Result::Replaced) << error.Description.toStdString();
                EXPECT_EQ(Read(a), "<r>new</r>");
            }
            // Nor is it taken later for a killed save's leftover.
            FileReplacer::RemoveStaleTemporaries(a);
            EXPECT_EQ(Read(planted + "/inner/deep.txt"), "deeper");
        }
    }
}

// A file another account renamed to the name of a save's whole copy (or of
// its mark) is no copy: it is not offered, and no later save removes it.
TEST_F(FileReplacerTest, AFileRenamedToACopysNameIsNeitherOfferedNorRemoved)
{
    const QString a = path("a.xml");
    Write(a, "<r>old</r>");
    const QStringList forged{"a.xml~quorix~saving~ABCDEFGH", "a.xml~quorix~before-save~ABCDEFGH",
                             "a.xml~quorix~journal~ABCDEFGH", "a.xml~quorix~saving~Zz012345"};
    for (const QString& name : forged)
        Write(path(name), "the user's own text");
    // A mark that names the copies but not itself is no mark either.
    const struct stat copy = StatOf(path(forged[0]));
    Write(path("a.xml~quorix~journal~Zz012345"),
          QByteArray("quorix journal\nmark 1:2\nnew ") + QByteArray::number(quint64(copy.st_dev)) + ':'
              + QByteArray::number(quint64(copy.st_ino)) + "\nold 1:3\n");
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    for (const QString& name : FilesIn(dir.path())) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
    }

    EXPECT_FALSE(FileReplacer::FindInterruptedSave(a).Found());
    ASSERT_EQ(FileReplacer::Replace(a, Writing("<r>new</r>")), FileReplacer::Result::Replaced);
    for (const QString& name : forged)
        EXPECT_EQ(Read(path(name)), "the user's own text") << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("a.xml~quorix~journal~Zz012345")));
}

// Two saves of one file: the one that comes second, having read the file
// before the first wrote it, finds it changed once it holds it (whatever
// way the first wrote it) and writes nothing; while another holds the file,
// a save tries a little, then says so and writes nothing.
TEST_F(FileReplacerTest, ASecondSaverFindsTheFileChangedAndAHeldFileIsNotWritten)
{
    const struct
    {
        const char* name;
        bool hardLinked;
        std::function<void(const QString& a)> meanwhile; // while the second save writes its text
    } cases[] = {
        {"another save replaced it", false,
         [](const QString& a) { FileReplacer::Replace(a, Writing("<r>first</r>")); }},
        {"another save wrote into it", true,
         [](const QString& a) { FileReplacer::Replace(a, Writing("<r>first</r>")); }},
        {"another program wrote the same size", false,
         [](const QString& a) {
             Write(a, "<r>OLD</r>");
             // Apart from the first write, however coarse the file system's clock.
             QFile file(a);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(
                 file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
         }},
        {"another program replaced it with an empty file", false,
         [](const QString& a) {
             QFile::remove(a);
             Write(a, "");
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString a = folder + "/a.xml";
        Write(a, "<r>old</r>");
        if (c.hardLinked) {
            ASSERT_EQ(::link(Encoded(a).constData(), Encoded(folder + "/b.xml").constData()), 0);
        }
        const FileStamp read = FileStamp::Of(a);
        bool once = false;
        FsFaults::SetHook([&](FsFaults::Step step, const QString&) {
            if (step == FsFaults::Step::WriteTemporary && !once) {
                once = true;
                c.meanwhile(a);
            }
            return 0;
        });
        FileStamp written;
        EXPECT_EQ(FileReplacer::Replace(a, Writing("<r>second</r>"), nullptr, &read, &written),
                  FileReplacer::Result::Changed);
        FsFaults::SetHook({});
        EXPECT_NE(Read(a), "<r>second</r>");
        if (c.hardLinked) {
            EXPECT_EQ(Read(folder + "/b.xml"), "<r>first</r>");
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter("~quorix~"),
                  QStringList());
        // Told and agreed, the second save writes, and says what it wrote.
        ASSERT_EQ(FileReplacer::Replace(a, Writing("<r>second</r>"), nullptr, nullptr, &written),
                  FileReplacer::Result::Replaced);
        EXPECT_EQ(written, FileStamp::Of(a));
        EXPECT_EQ(Read(a), "<r>second</r>");
    }

    // Held by another program: a short wait, then a failure that says why.
    const QString a = path("held.xml");
    Write(a, "<r>old</r>");
    QFile other(a);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    FsoError error;
    EXPECT_EQ(FileReplacer::Replace(a, Writing("<r>new</r>"), &error), FileReplacer::Result::Failed);
    EXPECT_EQ(error.Number, EWOULDBLOCK);
    EXPECT_TRUE(error.Description.contains("another program")) << error.Description.toStdString();
    EXPECT_EQ(Read(a), "<r>old</r>");
    other.close();
    EXPECT_EQ(FileReplacer::Replace(a, Writing("<r>new</r>"), &error), FileReplacer::Result::Replaced);
    EXPECT_EQ(Read(a), "<r>new</r>");
}

// A replacement's text is on disk with the file's mode before it takes the
// file's place, and the rename is on disk (its folder synced) before the save
// answers; a sync that fails stops the save with the old text in place.
TEST_F(FileReplacerTest, TheTextIsSyncedBeforeItTakesThePlaceAndTheFolderAfter)
{
    const QString a = path("a.xml");
    Write(a, "<r>old</r>");
    ASSERT_EQ(::chmod(Encoded(a).constData(), 0640), 0);
    struct Seen
    {
        FsFaults::Step step;
        QString path;
        QByteArray target; // what a.xml held then
        mode_t mode;       // the mode of what path named then
    };
    std::vector<Seen> seen;
    FsFaults::SetHook([&](FsFaults::Step step, const QString& p) {
        if (step == FsFaults::Step::Synced || step == FsFaults::Step::Place)
            seen.push_back({step, p, Read(a), StatOf(p).st_mode & 07777});
        return 0;
    });
    FsoError error;
    ASSERT_EQ(FileReplacer::Replace(a, Writing("<r>new</r>"), &error), FileReplacer::Result::Replaced)
        << error.Description.toStdString();
    FsFaults::SetHook({});
    const auto place =
        std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.step == FsFaults::Step::Place; });
    ASSERT_NE(place, seen.end());
    ASSERT_NE(place, seen.begin());
    const Seen& text = *(place - 1);
    EXPECT_EQ(text.step, FsFaults::Step::Synced);
    EXPECT_NE(text.path, a) << "the text is synced in the save's own folder";
    EXPECT_EQ(text.mode, mode_t(0640)) << "synced with the file's mode already given";
    EXPECT_EQ(text.target, "<r>old</r>");
    ASSERT_EQ(seen.end() - place, 2) << "one sync after the rename";
    const Seen& folder = *(place + 1);
    EXPECT_EQ(folder.step, FsFaults::Step::Synced);
    EXPECT_EQ(QFileInfo(folder.path).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(folder.target, "<r>new</r>") << "the folder is synced after the rename";

    // The text's last sync fails: the file keeps its old text and nothing is left beside it.
    Write(a, "<r>old</r>");
    int syncs = 0;
    FsFaults::SetHook(
        [&](FsFaults::Step step, const QString&) { return step == FsFaults::Step::Synced && ++syncs == 2 ? EIO : 0; });
    EXPECT_EQ(FileReplacer::Replace(a, Writing("<r>new</r>"), &error), FileReplacer::Result::Failed);
    FsFaults::SetHook({});
    EXPECT_EQ(Read(a), "<r>old</r>");
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"a.xml"});
}

} // namespace
