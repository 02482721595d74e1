// What a save does when the file it replaces is not as the document left it,
// or the disk cannot take the new text: the old or the new file is whole, and
// the user is asked or told.
#include "DocumentTestSupport.h"

#include "core/MainWindowServices.h"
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
        auto doc = OpenedAndEdited(folder + "/" + c.arrange(folder));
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
        if (!c.saved && c.code != qrx::xml::hr::PathNotFound) {
            EXPECT_TRUE(manager().StatusMessage().contains(folder + "/")) << manager().StatusMessage().toStdString();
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

// Temporary files a killed save left beside the document go on its next
// save; files that may be someone else's, or a running save's, stay.
TEST_F(DocumentSaveTest, StaleTemporaryFilesOfOursAreRemoved)
{
    const QString folder = NewFolder("stale");
    auto doc = OpenedAndEdited(folder + "/a.xml");
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const struct
    {
        const char* name;
        bool old;
        bool stays;
    } files[] = {
        {".a.xml.Ab3dE9", true, false}, {".a.xml.Ab3dE9.x1Y2z3", true, false}, {".a.xml.Fresh1", false, true},
        {".a.xml.tmp", true, true},     {".a.xml.Ab3dE9.bak", true, true},     {".b.xml.Ab3dE9", true, true},
        {"a.xml.Ab3dE9", true, true},
    };
    for (const auto& f : files) {
        Write(folder + "/" + f.name, "");
        if (f.old) {
            QFile file(folder + "/" + f.name);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        }
    }
    ASSERT_TRUE(doc->Save());
    const QStringList left = FilesIn(folder);
    for (const auto& f : files)
        EXPECT_EQ(left.contains(f.name), f.stays) << f.name;
    doc->RemoveView(&view);
}

} // namespace
