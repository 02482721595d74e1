// What a save does when the file it replaces is not as the document left it,
// or the disk cannot take the new text: the old or the new file is whole, and
// the user is asked or told.
#include "DocumentTestSupport.h"

#include "core/MainWindowServices.h"
#include "platform/fs/FolderClaim.h"
#include "platform/fs/FsFaults.h"
#include "platform/xml/DomError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>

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
        EXPECT_FALSE(manager().StatusMessage().contains("/.a.xml.")) << manager().StatusMessage().toStdString();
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

// Temporary files killed saves left beside the document (its own and its
// backup's) go on its next save and its next open, however new they are;
// files that may be someone else's stay, and so does everything while
// another editor is saving in the folder.
TEST_F(DocumentSaveTest, StaleTemporaryFilesOfOursAreRemoved)
{
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const struct
    {
        const char* name;
        bool old;
        bool stays;
    } files[] = {
        {".a.xml.Ab3dE9", true, false},      {".a.xml.Ab3dE9.x1Y2z3", true, false}, {".a.xml.Fresh1", false, false},
        {".a.bak.Ab3dE9", false, false},     {".a.bak.Ab3dE9.x1Y2z3", true, false}, {".a.xml.tmp", true, true},
        {".a.xml.Ab3dE9.bak", true, true},   {".b.xml.Ab3dE9", true, true},         {"a.xml.Ab3dE9", true, true},
        {"a.xml.saving.Ab3dE9", true, true},
    };
    const struct
    {
        const char* name;
        bool anotherSaveRuns;
        std::function<void(const QString& folder)> occasion;
    } occasions[] = {
        {"a save", false,
         [this](const QString& folder) {
             auto doc = OpenedAndEdited(folder + "/a.xml");
             EXPECT_TRUE(doc->Save());
             doc->RemoveView(&view);
         }},
        {"an open", false, [](const QString& folder) { EXPECT_TRUE(Document().OpenFile(folder + "/a.xml")); }},
        {"a save while another editor saves in the folder", true,
         [this](const QString& folder) {
             auto doc = OpenedAndEdited(folder + "/a.xml");
             EXPECT_TRUE(doc->Save());
             doc->RemoveView(&view);
         }},
    };
    for (const auto& occasion : occasions) {
        SCOPED_TRACE(occasion.name);
        const QString folder = NewFolder(QStringLiteral("stale-") + occasion.name);
        for (const auto& f : files) {
            Write(folder + "/" + f.name, "");
            if (f.old) {
                QFile file(folder + "/" + f.name);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
            }
        }
        {
            std::unique_ptr<FolderClaim> otherEditor;
            if (occasion.anotherSaveRuns)
                otherEditor = std::make_unique<FolderClaim>(folder, FolderClaim::Kind::Shared);
            occasion.occasion(folder);
        }
        const QStringList left = FilesIn(folder);
        for (const auto& f : files)
            EXPECT_EQ(left.contains(f.name), f.stays || occasion.anotherSaveRuns) << f.name;
    }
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
            EXPECT_TRUE(asking.asked[0].contains(folder + "/a.xml.saving.")) << asking.asked[0].toStdString();
            EXPECT_TRUE(asking.asked[0].contains(folder + "/a.xml.before-save.")) << asking.asked[0].toStdString();
        } else {
            EXPECT_EQ(asking.asked, QStringList());
        }
        if (*c.loads) {
            EXPECT_EQ(Read(folder + "/a.xml"), Read(folder + "/b.xml"));
            EXPECT_TRUE(Read(folder + "/a.xml").contains(c.loads)) << Read(folder + "/a.xml").toStdString();
        }
        const QStringList files = FilesIn(folder);
        EXPECT_EQ(files.size(), c.copiesLeft ? 4 : 2) << files.join(' ').toStdString();
        if (c.copiesLeft) {
            asking.asked.clear();
            Document again;
            again.OpenFile(folder + "/a.xml");
            EXPECT_EQ(asking.asked.size(), 1) << "asked again while the copies are there";
        }
    }
}

} // namespace
