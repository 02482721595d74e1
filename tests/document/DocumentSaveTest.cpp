// What a save does when the file it replaces is not as the document left it,
// or the disk cannot take the new text: the old or the new file is whole, and
// the user is asked or told.
#include "DocumentTestSupport.h"
#include "PosixAcl.h"

#include "core/MainWindowServices.h"
#include "core/TempFolder.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FsFaults.h"
#include "platform/fs/Leftovers.h"
#include "platform/xml/DomError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace doctest;

namespace {

constexpr int kYes = 6;
constexpr int kNo = 7;

// Answers every question the same way and keeps the questions.
class AskingWindow : public MainWindowServices
{
public:
    int answer = kNo;
    QStringList asked;
    bool OpenFile(const QString&) override { return false; }
    void ShowHelp(const QString&, qrx::shell::HelpCommand, int) override { }
    void ShowMessage(const QString&, const QString&) override { }
    int ShowMessageBox(const QString& text, int, const QString&) override
    {
        asked << text;
        return answer;
    }
};

struct stat StatOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Fails the given steps of the file-system layer with errno.
void FailSteps(std::initializer_list<FsFaults::Step> steps, int error)
{
    const QList<FsFaults::Step> failing(steps);
    FsFaults::SetHook(
        [failing, error](FsFaults::Step step, const QString&) { return failing.contains(step) ? error : 0; });
}

class DocumentSaveTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        manager().SetMainWindow(&asking);
    }
    void TearDown() override
    {
        FsFaults::SetHook({});
        manager().SetMainWindow(nullptr);
        DocumentFixture::TearDown();
    }

    // A fresh folder holding a.xml with "<r>old</r>".
    QString NewFolder(const QString& name)
    {
        const QString folder = qrx::test::TempRoot() + "/save/" + name;
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Write(folder + "/a.xml", "<r>old</r>");
        return folder;
    }

    // The document of a file, its text changed to "new".
    std::shared_ptr<Document> OpenedAndEdited(const QString& path)
    {
        auto doc = std::make_shared<Document>();
        EXPECT_TRUE(doc->OpenFile(path));
        doc->AddView(&view);
        At(doc, "/r/text()").setNodeValue("new");
        doc->MarkModified();
        return doc;
    }

    AskingWindow asking;
    RecordingView view;
};

enum class Holds { Old, New, Other };

struct SaveCase
{
    const char* name;
    // Runs before the document is opened; the file to open, relative to the folder.
    std::function<QString(const QString& folder)> arrange;
    // Runs after the document was opened and edited.
    std::function<void(const QString& folder)> meddle;
    int answer;        // to any question
    const char* asked; // what the question says, "" when none is expected
    bool saved;
    Holds a;          // what a.xml holds after the save
    qint32 code;      // the status code after the save
    const char* told; // what the status says, "" when it is cleared
    // Further checks on the folder after the save.
    std::function<void(const QString& folder)> verify;
};

QString OpenA(const QString&)
{
    return QStringLiteral("a.xml");
}

void Untouched(const QString&) { }

constexpr qint32 kNone = 0;
constexpr const char* kChanged = "changed by another program";
constexpr const char* kReadOnly = "read-only";
constexpr const char* kDiskFull = "not enough free space";

TEST_F(DocumentSaveTest, SaveConditionsEndWithAWholeFileAndTheUserTold)
{
    const bool superuser = ::geteuid() == 0;
    const SaveCase cases[] = {
        {"nothing in the way", OpenA, Untouched, kNo, "", true, Holds::New, kNone, "", Untouched},
        {"changed on disk, kept", OpenA, [](const QString& f) { Write(f + "/a.xml", "<r>another program's</r>"); }, kNo,
         kChanged, false, Holds::Other, Document::SaveCancelled, "not saved", Untouched},
        {"changed on disk, overwritten", OpenA,
         [](const QString& f) { Write(f + "/a.xml", "<r>another program's</r>"); }, kYes, kChanged, true, Holds::New,
         kNone, "", Untouched},
        {"replaced on disk by a file of the same size", OpenA,
         [](const QString& f) {
             Write(f + "/b.xml", "<r>OLD</r>");
             ASSERT_EQ(std::rename(QFile::encodeName(f + "/b.xml"), QFile::encodeName(f + "/a.xml")), 0);
         },
         kNo, kChanged, false, Holds::Other, Document::SaveCancelled, "not saved", Untouched},
        {"read-only, no other name", OpenA, [](const QString& f) { ::chmod(QFile::encodeName(f + "/a.xml"), 0444); },
         kNo, kReadOnly, false, Holds::Old, Document::SaveCancelled, kReadOnly,
         [](const QString& f) { EXPECT_EQ(StatOf(f + "/a.xml").st_mode & 07777, 0444u); }},
        {"owner and group differ", OpenA,
         [superuser](const QString& f) {
             const QByteArray a = QFile::encodeName(f + "/a.xml");
             if (superuser) {
                 ASSERT_EQ(::chown(a, 4242, 4343), 0);
             }
             ::chmod(a, 0640);
         },
         kNo, "", true, Holds::New, kNone, "",
         [superuser](const QString& f) {
             const struct stat st = StatOf(f + "/a.xml");
             if (superuser) {
                 EXPECT_EQ(st.st_uid, 4242u);
                 EXPECT_EQ(st.st_gid, 4343u);
             }
             EXPECT_EQ(st.st_mode & 07777, 0640u);
         }},
        {"hard link",
         [](const QString& f) {
             EXPECT_EQ(::link(QFile::encodeName(f + "/a.xml"), QFile::encodeName(f + "/b.xml")), 0);
             return QStringLiteral("a.xml");
         },
         Untouched, kNo, "", true, Holds::New, kNone, "",
         [](const QString& f) {
             EXPECT_TRUE(Read(f + "/b.xml").contains("<r>new</r>"));
             EXPECT_EQ(StatOf(f + "/a.xml").st_ino, StatOf(f + "/b.xml").st_ino);
             EXPECT_EQ(FilesIn(f), (QStringList{"a.xml", "b.xml"}));
         }},
        {"symbolic link",
         [](const QString& f) {
             EXPECT_TRUE(QFile::link(f + "/a.xml", f + "/l.xml"));
             return QStringLiteral("l.xml");
         },
         Untouched, kNo, "", true, Holds::New, kNone, "",
         [](const QString& f) {
             EXPECT_TRUE(QFileInfo(f + "/l.xml").isSymLink());
             EXPECT_EQ(FilesIn(f), (QStringList{"a.xml", "l.xml"}));
         }},
        {"full disk", OpenA, [](const QString&) { FailSteps({FsFaults::Step::WriteTemporary}, ENOSPC); }, kNo, "",
         false, Holds::Old, qrx::xml::hr::DiskFull, kDiskFull,
         [](const QString& f) { EXPECT_EQ(FilesIn(f), QStringList{"a.xml"}); }},
        {"full disk with the backup option on",
         [this](const QString& f) {
             options().Set("XmlSaveBackup", 1);
             Write(f + "/a.bak", "previous backup");
             return QStringLiteral("a.xml");
         },
         [](const QString&) {
             FailSteps({FsFaults::Step::CopyFile, FsFaults::Step::WriteTemporary}, ENOSPC);
         },
         kNo, "", false, Holds::Old, qrx::xml::hr::DiskFull, kDiskFull,
         [](const QString& f) {
             EXPECT_EQ(Read(f + "/a.bak"), "previous backup");
             EXPECT_EQ(FilesIn(f), (QStringList{"a.bak", "a.xml"}));
         }},
        {"full disk behind a hard link",
         [](const QString& f) {
             EXPECT_EQ(::link(QFile::encodeName(f + "/a.xml"), QFile::encodeName(f + "/b.xml")), 0);
             return QStringLiteral("a.xml");
         },
         [](const QString&) { FailSteps({FsFaults::Step::Reserve}, ENOSPC); }, kNo, "", false, Holds::Old,
         qrx::xml::hr::DiskFull, kDiskFull,
         [](const QString& f) {
             EXPECT_EQ(FilesIn(f), (QStringList{"a.xml", "b.xml"}));
         }},
        {"rename refused", OpenA, [](const QString&) { FailSteps({FsFaults::Step::Place}, EACCES); }, kNo, "", false,
         Holds::Old, qint32(0x80070000u | EACCES), "a.xml",
         [](const QString& f) { EXPECT_EQ(FilesIn(f), QStringList{"a.xml"}); }},
        {"folder gone", OpenA, [](const QString& f) { QDir(f).removeRecursively(); }, kNo, "", false, Holds::Old,
         qrx::xml::hr::PathNotFound, "folder", [](const QString& f) { EXPECT_FALSE(QFileInfo::exists(f)); }},
    };
    int n = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = NewFolder(QString::number(++n));
        const QString opened = c.arrange(folder);
        auto doc = OpenedAndEdited(folder + "/" + opened);
        const QByteArray before = Read(folder + "/a.xml");
        c.meddle(folder);
        const QByteArray other = Read(folder + "/a.xml");
        asking.answer = c.answer;
        asking.asked.clear();

        EXPECT_EQ(doc->Save(), c.saved);
        FsFaults::SetHook({});
        options().Set("XmlSaveBackup", 0);

        if (*c.asked) {
            ASSERT_EQ(asking.asked.size(), 1);
            EXPECT_TRUE(asking.asked[0].contains(c.asked)) << asking.asked[0].toStdString();
            EXPECT_TRUE(asking.asked[0].contains(folder + "/")) << "the question names the file";
        } else {
            EXPECT_EQ(asking.asked, QStringList());
        }
        const QByteArray now = Read(folder + "/a.xml");
        switch (c.a) {
        case Holds::Old:
            EXPECT_TRUE(!QFileInfo::exists(folder) || now == before) << now.toStdString();
            break;
        case Holds::New:
            EXPECT_TRUE(now.contains("<r>new</r>")) << now.toStdString();
            break;
        case Holds::Other:
            EXPECT_EQ(now, other);
            break;
        }
        EXPECT_EQ(doc->Unchanged(), c.saved);
        EXPECT_EQ(manager().StatusOk(), c.saved);
        if (!c.saved) {
            EXPECT_EQ(manager().StatusCode(), c.code);
        }
        EXPECT_TRUE(manager().StatusMessage().contains(c.told)) << manager().StatusMessage().toStdString();
        // The user hears of the document, never of a temporary file beside it.
        EXPECT_FALSE(manager().StatusMessage().contains("~quorix~")) << manager().StatusMessage().toStdString();
        EXPECT_FALSE(manager().StatusMessage().contains("/proc/")) << manager().StatusMessage().toStdString();
        if (!c.saved) {
            EXPECT_TRUE(manager().StatusMessage().contains(folder + "/" + opened))
                << "the failure names the document: " << manager().StatusMessage().toStdString();
        }
        c.verify(folder);
        doc->RemoveView(&view);
    }
}

// Once saved, the file is the document's again: the next save asks nothing.
TEST_F(DocumentSaveTest, AnAgreedOverwriteIsNotAskedAgain)
{
    const QString folder = NewFolder("again");
    auto doc = OpenedAndEdited(folder + "/a.xml");
    Write(folder + "/a.xml", "<r>another program's</r>");
    asking.answer = kYes;
    ASSERT_TRUE(doc->Save());
    doc->MarkModified();
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(asking.asked.size(), 1);
    doc->RemoveView(&view);
}

// A read-only file offers Save As; the other ways of writing over a file
// refuse it without asking.
TEST_F(DocumentSaveTest, ReadOnlyFilesAreNeverReplaced)
{
    const QString folder = NewFolder("readonly");
    const QByteArray a = QFile::encodeName(folder + "/a.xml");
    auto doc = OpenedAndEdited(folder + "/a.xml");
    Write(folder + "/b.xml", "<b/>");
    ASSERT_EQ(::chmod(a, 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "/b.xml"), 0444), 0);

    asking.answer = kYes;
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(window.savesAs, 1);
    EXPECT_EQ(manager().StatusCode(), Document::SaveCancelled);

    const struct
    {
        const char* name;
        std::function<bool()> save;
    } ways[] = {
        {"Save As onto it", [&] { return doc->SaveAs(folder + "/b.xml"); }},
        {"a search writing back", [&] { return Document::SaveDomToFile(doc->DomDocument(), folder + "/b.xml"); }},
        {"a document without a window",
         [&] {
             manager().SetMainWindow(nullptr);
             return doc->Save();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        asking.asked.clear();
        EXPECT_FALSE(way.save());
        EXPECT_EQ(asking.asked, QStringList());
        EXPECT_EQ(manager().StatusCode(), qint32(0x80070005u));
        EXPECT_TRUE(manager().StatusMessage().contains(kReadOnly));
    }
    EXPECT_EQ(Read(folder + "/a.xml"), "<r>old</r>");
    EXPECT_EQ(Read(folder + "/b.xml"), "<b/>");
    EXPECT_EQ(window.savesAs, 1);
    doc->RemoveView(&view);
}

// What killed saves of the document (and of its backup) left beside it goes
// on its next save and its next open: names of ours only, the user's own,
// held by nobody, and left alone for a while. A user's backups, another
// program's temporary files, other users' files, links and what a running
// save holds stay; and a hold someone keeps on the folder stops nothing.
TEST_F(DocumentSaveTest, OnlyTheEditorsOwnDeadLeftoversAreRemoved)
{
    const bool superuser = ::geteuid() == 0;
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Folders, but for Unmarked, carry the mark an editor writes into the
    // folders it makes.
    enum class Kind { File, Folder, Held, OtherUser, Link, Unmarked, ForeignInside };
    const struct
    {
        const char* name;
        Kind kind;
        bool old;
        bool stays;
    } entries[] = {
        {".a.xml~quorix~Room12ab", Kind::Folder, true, false},
        {".a.bak~quorix~Room12ab", Kind::Folder, true, false},
        // A folder of the user's own that another account renamed to our name.
        {".a.xml~quorix~ABCDEFGH", Kind::Unmarked, true, true},
        // Marked, holding what is not the editor's: that stays, and so does the folder.
        {".a.xml~quorix~Foreign1", Kind::ForeignInside, true, true},
        {".a.xml~quorix~File12ab", Kind::File, true, true}, // a save makes no such file
        {".a.xml~quorix~Fresh123", Kind::File, false, true},
        {".a.xml~quorix~Fresh456", Kind::Folder, false, true},
        {".a.xml~quorix~Held1234", Kind::Held, true, true},
        {".a.xml~quorix~Other123", Kind::OtherUser, true, true},
        {".a.xml~quorix~Link1234", Kind::Link, true, true},
        {".a.xml.backup", Kind::File, true, true},
        {".a.xml.Before", Kind::File, true, true},
        {".a.xml.backup.v2copy", Kind::File, true, true},
        {".a.xml.h8YISL", Kind::File, false, true}, // rsync's, in flight
        {".a.xml.Ab3dE9", Kind::File, true, true},
        {".a.xml.tmp", Kind::File, true, true},
        {".b.xml~quorix~Ab3dE9x1", Kind::File, true, true},
        {".a.xml~quorix~Ab3dE9", Kind::File, true, true},
        {"a.xml~quorix~Ab3dE9x1", Kind::File, true, true},
    };
    const struct
    {
        const char* name;
        bool folderHeld; // another process holds the folder alone
        std::function<void(const QString& folder)> occasion;
    } occasions[] = {
        {"a save", false,
         [this](const QString& folder) {
             options().Set("XmlSaveBackup", 1);
             auto doc = OpenedAndEdited(folder + "/a.xml");
             EXPECT_TRUE(doc->Save());
             doc->RemoveView(&view);
             options().Set("XmlSaveBackup", 0);
         }},
        {"an open", false, [](const QString& folder) { EXPECT_TRUE(Document().OpenFile(folder + "/a.xml")); }},
        {"a save while another process holds the folder", true,
         [this](const QString& folder) {
             auto doc = OpenedAndEdited(folder + "/a.xml");
             EXPECT_TRUE(doc->Save());
             doc->RemoveView(&view);
         }},
    };
    for (const auto& occasion : occasions) {
        SCOPED_TRACE(occasion.name);
        const QString folder = NewFolder(QStringLiteral("stale-") + occasion.name);
        const QString elsewhere = NewFolder(QStringLiteral("stale-target-") + occasion.name);
        std::vector<FileDescriptor> holds;
        for (const auto& e : entries) {
            const QString entry = folder + "/" + e.name;
            switch (e.kind) {
            case Kind::Folder:
            case Kind::Held:
            case Kind::OtherUser:
            case Kind::Unmarked:
            case Kind::ForeignInside: {
                ASSERT_TRUE(QDir().mkdir(entry));
                Write(entry + "/a.xml", "");
                if (e.kind == Kind::Unmarked) {
                    ASSERT_TRUE(QDir().mkdir(entry + "/project"));
                    Write(entry + "/project/notes.txt", "the user's notes");
                    break;
                }
                const FileDescriptor made(::open(QFile::encodeName(entry).constData(), O_RDONLY | O_DIRECTORY));
                ASSERT_TRUE(Leftovers::Mark(made.get()));
                if (e.kind == Kind::ForeignInside) {
                    // A folder in it that the editor did not make, and, with
                    // the superuser to give it away, another account's file.
                    ASSERT_TRUE(QDir().mkdir(entry + "/project"));
                    Write(entry + "/project/notes.txt", "the user's notes");
                    Write(entry + "/theirs.txt", "another account's");
                    if (superuser) {
                        ASSERT_EQ(::chown(QFile::encodeName(entry + "/theirs.txt"), 4242, 4242), 0);
                    }
                }
                break;
            }
            case Kind::Link:
                ASSERT_TRUE(QFile::link(elsewhere + "/a.xml", entry));
                break;
            default:
                Write(entry, "");
                break;
            }
            if (e.kind == Kind::OtherUser && superuser) {
                ASSERT_EQ(::chown(QFile::encodeName(entry), 4242, 4242), 0);
            }
            if (e.kind == Kind::Held) {
                // A running save holds its folder.
                holds.emplace_back(::open(QFile::encodeName(entry).constData(), O_RDONLY | O_DIRECTORY));
                ASSERT_TRUE(holds.back().tryHoldAlone());
            }
            if (e.old) {
                const timespec times[2] = {{hourAgo.toSecsSinceEpoch(), 0}, {hourAgo.toSecsSinceEpoch(), 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
            }
        }
        {
            // flock -x on the folder, as any local user can take it.
            FileDescriptor folderHold;
            if (occasion.folderHeld) {
                folderHold = FileDescriptor(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY));
                ASSERT_TRUE(folderHold.tryHoldAlone());
            }
            occasion.occasion(folder);
        }
        const QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const auto& e : entries) {
            if (e.kind == Kind::OtherUser && !superuser)
                continue; // the user's own without the superuser to give it away
            EXPECT_EQ(left.contains(e.name), e.stays) << e.name;
        }
        EXPECT_EQ(Read(elsewhere + "/a.xml"), "<r>old</r>");
        // Never entered: what the user's renamed folder holds is all there.
        EXPECT_EQ(Read(folder + "/.a.xml~quorix~ABCDEFGH/a.xml"), "");
        EXPECT_TRUE(QFileInfo::exists(folder + "/.a.xml~quorix~ABCDEFGH/a.xml"));
        EXPECT_EQ(Read(folder + "/.a.xml~quorix~ABCDEFGH/project/notes.txt"), "the user's notes");
        // The editor's own went; the rest stays.
        EXPECT_FALSE(QFileInfo::exists(folder + "/.a.xml~quorix~Foreign1/a.xml"));
        EXPECT_EQ(Read(folder + "/.a.xml~quorix~Foreign1/project/notes.txt"), "the user's notes");
        EXPECT_EQ(QFileInfo::exists(folder + "/.a.xml~quorix~Foreign1/theirs.txt"), superuser);
        // Nothing of the save's own is left behind.
        QStringList known{"a.xml", "a.bak"};
        for (const auto& e : entries)
            known << e.name;
        for (const QString& name : left)
            EXPECT_TRUE(known.contains(name)) << name.toStdString();
    }
}

// A save never waits on a hold it does not need: not on the folder's, held
// for good by the running editor's private folder when the file is in it.
TEST_F(DocumentSaveTest, AFileInTheEditorsOwnTemporaryFolderIsSaved)
{
    const QString own = TempFolder::Path();
    ASSERT_FALSE(own.isEmpty());
    Write(own + "/a.xml", "<r>old</r>");
    auto doc = OpenedAndEdited(own + "/a.xml");
    EXPECT_TRUE(doc->Save());
    EXPECT_TRUE(Read(own + "/a.xml").contains("<r>new</r>"));
    doc->RemoveView(&view);
    TempFolder::Remove();
}

// Stops a save at one step, as a kill there would.
struct Killed
{
};

// A save into a hard-linked file stopped half-way: the next open says so,
// names the whole copy, and puts it back when the user agrees; otherwise the
// copies stay, and the open after asks again. A save stopped after the file
// was whole leaves nothing to tell.
TEST_F(DocumentSaveTest, AnInterruptedSaveIsToldOnTheNextOpen)
{
    const struct
    {
        const char* name;
        FsFaults::Step step;
        int answer;
        bool asked;
        const char* loads; // what the open loads; "" when it cannot
        bool copiesLeft;
    } cases[] = {
        {"stopped half-way, put back", FsFaults::Step::CopyInPlace, kYes, true, "<r>new</r>", false},
        {"stopped half-way, opened as it is", FsFaults::Step::CopyInPlace, kNo, true, "", true},
        {"stopped before the file was touched, put back", FsFaults::Step::Reserve, kYes, true, "<r>new</r>", false},
        {"stopped before the file was touched, opened as it is", FsFaults::Step::Reserve, kNo, true,
         "<r>the old text, longer than the new one</r>", true},
        {"stopped with the file whole", FsFaults::Step::DropCopies, kNo, false, "<r>new</r>", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = NewFolder(QStringLiteral("interrupted") + QString::number(++n));
        Write(folder + "/a.xml", "<r>the old text, longer than the new one</r>");
        ASSERT_EQ(::link(QFile::encodeName(folder + "/a.xml"), QFile::encodeName(folder + "/b.xml")), 0);
        auto doc = OpenedAndEdited(folder + "/a.xml");
        FsFaults::SetHook([&c](FsFaults::Step step, const QString&) -> int {
            if (step == c.step)
                throw Killed{};
            return 0;
        });
        bool stopped = false;
        try {
            doc->Save();
        } catch (const Killed&) {
            stopped = true; // the editor ends here, as a killed one would
        }
        FsFaults::SetHook({});
        ASSERT_TRUE(stopped);
        doc->RemoveView(&view);

        asking.answer = c.answer;
        asking.asked.clear();
        Document next;
        EXPECT_EQ(next.OpenFile(folder + "/a.xml"), *c.loads != 0);
        if (c.asked) {
            ASSERT_EQ(asking.asked.size(), 1);
            EXPECT_TRUE(asking.asked[0].contains("interrupted")) << asking.asked[0].toStdString();
            EXPECT_TRUE(asking.asked[0].contains(folder + "/a.xml~quorix~saving~")) << asking.asked[0].toStdString();
            EXPECT_TRUE(asking.asked[0].contains(folder + "/a.xml~quorix~before-save~"))
                << asking.asked[0].toStdString();
            EXPECT_TRUE(asking.asked[0].contains("newer than the text now in the file"))
                << asking.asked[0].toStdString();
        } else {
            EXPECT_EQ(asking.asked, QStringList());
        }
        if (*c.loads) {
            EXPECT_EQ(Read(folder + "/a.xml"), Read(folder + "/b.xml"));
            EXPECT_TRUE(Read(folder + "/a.xml").contains(c.loads)) << Read(folder + "/a.xml").toStdString();
        }
        // The file, its second name, the two copies and the mark that proves them a save's.
        const QStringList files = FilesIn(folder);
        EXPECT_EQ(files.size(), c.copiesLeft ? 5 : 2) << files.join(' ').toStdString();
        if (c.copiesLeft) {
            asking.asked.clear();
            Document again;
            again.OpenFile(folder + "/a.xml");
            EXPECT_EQ(asking.asked.size(), 1) << "asked again while the copies are there";
        }
    }
}

// A save stopped half-way, then a complete save: the complete one retires the
// copies, and the next open asks nothing. Copies older than the text the file
// has since had (another program wrote it later) are not offered either;
// they stay where they are.
TEST_F(DocumentSaveTest, ALaterSaveRetiresTheCopiesOfAnInterruptedOne)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& folder)> after; // once the next open said no
        bool copiesLeft;
    } cases[] = {
        {"saved completely",
         [this](const QString& folder) {
             auto doc = OpenedAndEdited(folder + "/a.xml");
             asking.asked.clear();
             EXPECT_TRUE(doc->Save());
             doc->RemoveView(&view);
         },
         false},
        {"written later by another program",
         [](const QString& folder) {
             Write(folder + "/a.xml", "<r>another program's</r>");
             QFile file(folder + "/a.xml");
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(
                 file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
         },
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = NewFolder(QStringLiteral("retired") + QString::number(++n));
        ASSERT_EQ(::link(QFile::encodeName(folder + "/a.xml"), QFile::encodeName(folder + "/b.xml")), 0);
        {
            auto doc = OpenedAndEdited(folder + "/a.xml");
            // Stopped with both copies made, the file not yet written to.
            FsFaults::SetHook([](FsFaults::Step step, const QString&) -> int {
                if (step == FsFaults::Step::Reserve)
                    throw Killed{};
                return 0;
            });
            EXPECT_THROW(doc->Save(), Killed); // the editor ends here, as a killed one would
            FsFaults::SetHook({});
            doc->RemoveView(&view);
        }
        asking.answer = kNo;
        asking.asked.clear();
        Document().OpenFile(folder + "/a.xml");
        ASSERT_EQ(asking.asked.size(), 1);
        c.after(folder);

        asking.asked.clear();
        Document reopened;
        EXPECT_TRUE(reopened.OpenFile(folder + "/a.xml"));
        EXPECT_EQ(asking.asked, QStringList());
        EXPECT_EQ(FilesIn(folder).size(), c.copiesLeft ? 5 : 2) << FilesIn(folder).join(' ').toStdString();
    }
}

// Copies are offered while the file holds what the stopped save left, told
// by its bytes, whatever its time says; a file another program wrote after
// the copies, even a second after, is not called older than them.
TEST_F(DocumentSaveTest, CopiesAreOfferedOnlyWhileTheFileHoldsTheStoppedSavesText)
{
    const struct
    {
        const char* name;
        FsFaults::Step step;
        bool otherText; // another program writes the file
        bool asked;
    } cases[] = {
        {"another program wrote it a second after the copies", FsFaults::Step::Reserve, true, false},
        {"another program wrote it a second after the copies, mid-copy", FsFaults::Step::CopyInPlace, true, false},
        {"stopped mid-copy, the file's time a second after the copies", FsFaults::Step::CopyInPlace, false, true},
        {"stopped before the copy, the file's time a second after the copies", FsFaults::Step::Reserve, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = NewFolder(QStringLiteral("exact") + QString::number(++n));
        Write(folder + "/a.xml", "<r>the old text, longer than the new one</r>");
        ASSERT_EQ(::link(QFile::encodeName(folder + "/a.xml"), QFile::encodeName(folder + "/b.xml")), 0);
        {
            auto doc = OpenedAndEdited(folder + "/a.xml");
            FsFaults::SetHook([&c](FsFaults::Step step, const QString&) -> int {
                if (step == c.step)
                    throw Killed{};
                return 0;
            });
            EXPECT_THROW(doc->Save(), Killed); // the editor ends here, as a killed one would
            FsFaults::SetHook({});
            doc->RemoveView(&view);
        }
        const QStringList copies = FilesIn(folder).filter("~quorix~saving~");
        ASSERT_EQ(copies.size(), 1);
        const QDateTime copied = QFileInfo(folder + "/" + copies[0]).lastModified();
        if (c.otherText)
            Write(folder + "/a.xml", "<r>another program's</r>");
        QFile file(folder + "/a.xml");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(copied.addSecs(1), QFileDevice::FileModificationTime));
        file.close();

        asking.answer = kNo;
        asking.asked.clear();
        Document next;
        next.OpenFile(folder + "/a.xml");
        EXPECT_EQ(asking.asked.size(), c.asked ? 1 : 0);
    }
}

// Another account that may write the document's folder (or the one above it)
// swaps, between the open and the save or while the save runs, the folder,
// the file or the backup's name for a link, another folder or a pipe. The save
// writes into the folder and the file that were opened, or refuses and says
// what changed; nothing outside them changes, and a refused save leaves the
// backup as it was.
TEST_F(DocumentSaveTest, ASaveWritesIntoTheFolderAndFileItOpenedOrNowhere)
{
    const auto encoded = [](const QString& path) { return QFile::encodeName(path); };
    const auto folderToLink = [=](const QString& base) {
        ASSERT_EQ(std::rename(encoded(base + "/sub"), encoded(base + "/sub-away")), 0);
        ASSERT_TRUE(QFile::link(base + "/outside", base + "/sub"));
    };
    const auto folderToOther = [=](const QString& base) {
        ASSERT_EQ(std::rename(encoded(base + "/sub"), encoded(base + "/sub-away")), 0);
        ASSERT_TRUE(QDir().mkdir(base + "/sub"));
    };
    const auto fileToLink = [=](const QString& base) {
        ASSERT_EQ(std::rename(encoded(base + "/sub/a.xml"), encoded(base + "/sub/a.xml.moved")), 0);
        ASSERT_TRUE(QFile::link(base + "/outside/secret", base + "/sub/a.xml"));
    };
    const auto fileToPipe = [=](const QString& base) {
        ASSERT_EQ(std::rename(encoded(base + "/sub/a.xml"), encoded(base + "/sub/a.xml.moved")), 0);
        ASSERT_EQ(::mkfifo(encoded(base + "/sub/a.xml").constData(), 0666), 0);
    };
    const auto backupToLink = [=](const QString& base) {
        ASSERT_TRUE(QFile::remove(base + "/sub/a.bak"));
        ASSERT_TRUE(QFile::link(base + "/outside/secret", base + "/sub/a.bak"));
    };
    const auto held = std::make_shared<FileDescriptor>();
    const auto fileHeld = [=](const QString& base) {
        *held = FileDescriptor(::open(encoded(base + "/sub/a.xml").constData(), O_RDONLY));
        ASSERT_TRUE(held->tryHoldAlone());
    };
    const auto changed = [](const QString& base) { Write(base + "/sub/a.xml", "<r>another program's</r>"); };
    const auto nothing = [](const QString&) { };
    enum class When { BeforeSave, OpenFolder, PlaceBackup };
    enum class After { Old, New, Moved, Other };
    const struct
    {
        const char* name;
        std::function<void(const QString& base)> act;
        When when;
        int answer;
        const char* asked; // "" when no question is expected
        bool saved;
        const char* told; // "" when the status is cleared
        After a;          // what the document's text is afterwards
        const char* backup; // what a.bak holds afterwards
    } cases[] = {
        {"folder swapped for a link before the save", folderToLink, When::BeforeSave, kYes, "", false,
         "replaced by a symbolic link", After::Moved, "previous backup"},
        {"folder swapped for a link while saving", folderToLink, When::OpenFolder, kYes, "", false,
         "replaced by a symbolic link", After::Moved, "previous backup"},
        {"folder swapped for another folder", folderToOther, When::BeforeSave, kYes, "", false,
         "not the one the document was opened from", After::Moved, "previous backup"},
        {"folder swapped for another folder while saving", folderToOther, When::OpenFolder, kYes, "", false,
         "not the one the document was opened from", After::Moved, "previous backup"},
        {"file swapped for a link, kept", fileToLink, When::BeforeSave, kNo, "points to another file", false,
         "not saved", After::Moved, "previous backup"},
        {"file swapped for a link, replaced", fileToLink, When::BeforeSave, kYes, "points to another file", true, "",
         After::New, "previous backup"},
        {"file swapped for a link while saving", fileToLink, When::OpenFolder, kYes, "", false, "symbolic link",
         After::Moved, "previous backup"},
        {"file swapped for a pipe", fileToPipe, When::BeforeSave, kYes, "", false, "named pipe", After::Moved,
         "previous backup"},
        {"file swapped for a pipe while saving", fileToPipe, When::OpenFolder, kYes, "", false, "named pipe",
         After::Moved, "previous backup"},
        {"backup planted as a link", backupToLink, When::BeforeSave, kYes, "", true, "", After::New, "<r>old</r>"},
        {"backup planted as a link while saving", backupToLink, When::PlaceBackup, kYes, "", true, "", After::New,
         "<r>old</r>"},
        {"file held by another program", fileHeld, When::BeforeSave, kYes, "", false, "holds it locked", After::Old,
         "previous backup"},
        {"changed by another program, kept", changed, When::BeforeSave, kNo, kChanged, false, "not saved",
         After::Other, "previous backup"},
        {"nothing in the way", nothing, When::BeforeSave, kYes, "", true, "", After::New, "<r>old</r>"},
    };
    const bool superuser = ::geteuid() == 0;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = NewFolder(QStringLiteral("swapped") + QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(base + "/sub"));
        ASSERT_TRUE(QDir().mkpath(base + "/outside"));
        Write(base + "/sub/a.xml", "<r>old</r>");
        Write(base + "/sub/a.bak", "previous backup");
        Write(base + "/outside/secret", "the superuser's secret");
        ASSERT_EQ(::chmod(encoded(base + "/outside/secret").constData(), 0600), 0);
        const QStringList outsideBefore = FilesIn(base + "/outside");
        options().Set("XmlSaveBackup", 1);
        auto doc = OpenedAndEdited(base + "/sub/a.xml");
        const FsFaults::Step step = c.when == When::OpenFolder ? FsFaults::Step::OpenFolder : FsFaults::Step::PlaceBackup;
        bool acted = c.when == When::BeforeSave;
        if (acted)
            c.act(base);
        else
            FsFaults::SetHook([&](FsFaults::Step at, const QString&) {
                if (at == step && !acted) {
                    acted = true;
                    c.act(base);
                }
                return 0;
            });
        asking.answer = c.answer;
        asking.asked.clear();

        EXPECT_EQ(doc->Save(), c.saved) << manager().StatusMessage().toStdString();
        FsFaults::SetHook({});
        options().Set("XmlSaveBackup", 0);
        *held = FileDescriptor();
        EXPECT_TRUE(acted);

        if (*c.asked) {
            ASSERT_EQ(asking.asked.size(), 1);
            EXPECT_TRUE(asking.asked[0].contains(c.asked)) << asking.asked[0].toStdString();
        } else {
            EXPECT_EQ(asking.asked, QStringList());
        }
        EXPECT_TRUE(manager().StatusMessage().contains(c.told)) << manager().StatusMessage().toStdString();
        if (!c.saved) {
            EXPECT_TRUE(manager().StatusMessage().contains(base + "/sub/a.xml"))
                << manager().StatusMessage().toStdString();
        }
        // Nothing outside what was opened has changed.
        EXPECT_EQ(FilesIn(base + "/outside"), outsideBefore);
        EXPECT_EQ(Read(base + "/outside/secret"), "the superuser's secret");
        EXPECT_EQ(StatOf(base + "/outside/secret").st_mode & 07777, 0600u);
        const QString document = QFileInfo::exists(base + "/sub-away") ? base + "/sub-away/a.xml"
                                 : QFileInfo::exists(base + "/sub/a.xml.moved") ? base + "/sub/a.xml.moved"
                                                                                : base + "/sub/a.xml";
        const QString backup = QFileInfo::exists(base + "/sub-away") ? base + "/sub-away/a.bak" : base + "/sub/a.bak";
        switch (c.a) {
        case After::Old:
        case After::Moved:
            EXPECT_EQ(Read(document), "<r>old</r>") << document.toStdString();
            break;
        case After::New:
            EXPECT_TRUE(Read(base + "/sub/a.xml").contains("<r>new</r>"));
            EXPECT_FALSE(QFileInfo(base + "/sub/a.xml").isSymLink());
            break;
        case After::Other:
            EXPECT_EQ(Read(base + "/sub/a.xml"), "<r>another program's</r>");
            break;
        }
        EXPECT_FALSE(QFileInfo(backup).isSymLink() && c.saved);
        EXPECT_EQ(Read(backup), c.backup) << backup.toStdString();
        if (c.saved && superuser) {
            EXPECT_EQ(StatOf(backup).st_mode & 07777, StatOf(base + "/sub/a.xml").st_mode & 07777);
        }
        doc->RemoveView(&view);
    }
}

// Two editors saving one file: the second one to save is asked, as for any
// change by another program, also when the first saved while the second was
// writing; a file another program holds is not written, and the user is told
// at once why.
TEST_F(DocumentSaveTest, TwoEditorsSavingOneFileTakeTurns)
{
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "hard-linked" : "plain");
        const struct
        {
            const char* name;
            bool whileWriting; // the first saves while the second writes its text
            int answer;
            const char* holds;
        } cases[] = {
            {"one after the other, kept", false, kNo, "<r>first</r>"},
            {"at the same time, kept", true, kNo, "<r>first</r>"},
            {"at the same time, overwritten", true, kYes, "<r>new</r>"},
        };
        int n = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString folder =
                NewFolder(QStringLiteral("two-") + (hardLinked ? "linked" : "plain") + QString::number(++n));
            if (hardLinked) {
                ASSERT_EQ(::link(QFile::encodeName(folder + "/a.xml"), QFile::encodeName(folder + "/b.xml")), 0);
            }
            auto second = OpenedAndEdited(folder + "/a.xml");
            auto first = std::make_shared<Document>();
            ASSERT_TRUE(first->OpenFile(folder + "/a.xml"));
            At(first, "/r/text()").setNodeValue("first");
            first->MarkModified();
            const auto firstSaves = [&] {
                asking.asked.clear();
                EXPECT_TRUE(first->Save());
                EXPECT_EQ(asking.asked, QStringList());
            };
            bool once = false;
            if (c.whileWriting) {
                FsFaults::SetHook([&](FsFaults::Step step, const QString&) {
                    if (step == FsFaults::Step::WriteTemporary && !once) {
                        once = true;
                        firstSaves();
                    }
                    return 0;
                });
            } else {
                firstSaves();
            }
            asking.answer = c.answer;
            asking.asked.clear();
            EXPECT_EQ(second->Save(), c.answer == kYes);
            FsFaults::SetHook({});
            ASSERT_EQ(asking.asked.size(), 1);
            EXPECT_TRUE(asking.asked[0].contains(kChanged)) << asking.asked[0].toStdString();
            EXPECT_TRUE(Read(folder + "/a.xml").contains(c.holds)) << Read(folder + "/a.xml").toStdString();
            if (hardLinked) {
                EXPECT_EQ(Read(folder + "/b.xml"), Read(folder + "/a.xml"));
            }
            second->RemoveView(&view);
        }
    }

    const QString folder = NewFolder(QStringLiteral("held"));
    auto doc = OpenedAndEdited(folder + "/a.xml");
    QFile other(folder + "/a.xml");
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    asking.asked.clear();
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(asking.asked, QStringList());
    EXPECT_TRUE(manager().StatusMessage().contains("another program")) << manager().StatusMessage().toStdString();
    EXPECT_EQ(Read(folder + "/a.xml"), "<r>old</r>");
    EXPECT_FALSE(doc->Unchanged());
    other.close();
    EXPECT_TRUE(doc->Save());
    EXPECT_TRUE(Read(folder + "/a.xml").contains("<r>new</r>"));
    doc->RemoveView(&view);
}

// The backup copy has what its file has: the same mode and ACL (and owner),
// never more; an old backup that was wider is replaced by a copy that is not.
TEST_F(DocumentSaveTest, ABackupIsNeverWiderThanItsFile)
{
    using namespace qrx::test;
    const struct
    {
        const char* name;
        mode_t mode;
        QByteArray acl; // empty: none
    } cases[] = {
        {"owner only", 0600, {}},
        {"owner only, read granted to nobody", 0600,
         Acl({{kAclUserObj, 6, kAclNoId},
              {kAclUser, 4, 65534},
              {kAclGroupObj, 0, kAclNoId},
              {kAclMask, 4, kAclNoId},
              {kAclOther, 0, kAclNoId}})},
        {"group read, nobody may write", 0640,
         Acl({{kAclUserObj, 6, kAclNoId},
              {kAclUser, 6, 65534},
              {kAclGroupObj, 4, kAclNoId},
              {kAclMask, 6, kAclNoId},
              {kAclOther, 0, kAclNoId}})},
    };
    const auto aclOf = [](const QString& path) {
        char value[1024];
        const ssize_t got = ::getxattr(QFile::encodeName(path).constData(), kAccessAcl, value, sizeof value);
        return got > 0 ? QByteArray(value, int(got)) : QByteArray();
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = NewFolder(QStringLiteral("backup") + QString::number(++n));
        const QByteArray a = QFile::encodeName(folder + "/a.xml");
        ASSERT_EQ(::chmod(a.constData(), c.mode), 0);
        if (!c.acl.isEmpty()
            && ::setxattr(a.constData(), kAccessAcl, c.acl.constData(), size_t(c.acl.size()), 0) != 0) {
            GTEST_SKIP() << "the file system refuses ACLs: " << std::strerror(errno);
        }
        Write(folder + "/a.bak", "an older, wider backup");
        ::chmod(QFile::encodeName(folder + "/a.bak").constData(), 0666);
        options().Set("XmlSaveBackup", 1);
        auto doc = OpenedAndEdited(folder + "/a.xml");
        EXPECT_TRUE(doc->Save());
        options().Set("XmlSaveBackup", 0);
        doc->RemoveView(&view);

        EXPECT_EQ(Read(folder + "/a.bak"), "<r>old</r>");
        const struct stat original = StatOf(folder + "/a.xml");
        const struct stat backup = StatOf(folder + "/a.bak");
        EXPECT_EQ(backup.st_mode & 07777, original.st_mode & 07777);
        EXPECT_EQ(backup.st_uid, original.st_uid);
        EXPECT_EQ(backup.st_gid, original.st_gid);
        EXPECT_EQ(aclOf(folder + "/a.bak"), aclOf(folder + "/a.xml"));
        EXPECT_EQ(aclOf(folder + "/a.bak"), c.acl);
    }
}

// A document without a root element is not written: such a file would not
// open again. The user is told why, and the file stays as it was.
TEST_F(DocumentSaveTest, ADocumentWithoutARootElementIsNotSaved)
{
    const QString folder = NewFolder(QStringLiteral("rootless"));
    auto doc = OpenedAndEdited(folder + "/a.xml");
    doc->DomDocument().removeChild(doc->DomDocument().documentElement());
    const struct
    {
        const char* name;
        std::function<bool()> save;
        QString file;
    } ways[] = {
        {"Save", [&] { return doc->Save(); }, folder + "/a.xml"},
        {"Save As", [&] { return doc->SaveAs(folder + "/b.xml"); }, folder + "/b.xml"},
        {"a copy", [&] { return doc->WriteCopy(folder + "/c.xml"); }, folder + "/c.xml"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        EXPECT_FALSE(way.save());
        EXPECT_FALSE(manager().StatusOk());
        EXPECT_TRUE(manager().StatusMessage().contains("no root element")) << manager().StatusMessage().toStdString();
        EXPECT_TRUE(manager().StatusMessage().contains(way.file)) << manager().StatusMessage().toStdString();
    }
    EXPECT_EQ(Read(folder + "/a.xml"), "<r>old</r>");
    EXPECT_EQ(FilesIn(folder), QStringList{"a.xml"});
    EXPECT_FALSE(doc->Unchanged());
    doc->RemoveView(&view);
}

} // namespace
