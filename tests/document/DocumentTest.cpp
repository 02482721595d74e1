/*
 * Exercises how a document is opened, created, saved, titled and tied to its views, by running the
 * real class against real files in a temporary folder. Documents start either from a file written
 * just before, through Opened(), or from text in memory, through NewDocument(), which gives them
 * no path. The options, the manager's status, the document list and the HTML writer are globals
 * that the fixture sets up around each test, so a test sets its options before the call they
 * affect. Results are then read back from three places: the bytes on disk, the document's own
 * flags and path, and the manager's status.
 */
#include "DocumentTestSupport.h"

#include "document/HtmlCompatibleWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace doctest;

namespace {

// mkpath also succeeds when the folder already exists, so this can be called afresh for every path
// a test builds.
QString Folder()
{
    const QString f = qrx::test::TempRoot() + "/docs";
    QDir().mkpath(f);
    return f;
}

// Records what it was asked to write; writes a marker, or fails after
// writing part of it.
class FakeHtmlWriter : public HtmlCompatibleWriter
{
public:
    // Tests check only the number of entries, so they do not depend on which path WriteFile hands
    // to the writer.
    QStringList paths;
    bool fail = false;
    bool SaveHtmlCompatible(const DomDocument&, const QString& path) override
    {
        paths << path;
        // Truncates whatever path it is given, so with fail set that file is left holding just
        // "<ht". A target that still has its old text afterwards was therefore not the file
        // written to.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(fail ? "<ht" : "<html/>");
        return !fail;
    }
    bool SaveStatus() const override { return !fail; }
    // The constant does not fit a signed 32-bit integer, so callers see the negative number with
    // the same bits, -2147467259.
    qint32 SaveErrorNumber() const override { return fail ? 0x80004005 : 0; }
    QString SaveErrorDescription() const override { return fail ? QStringLiteral("disk full") : QString(); }
};

class DocumentTest : public DocumentFixture
{
protected:
    // Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void; a failed open
    // is reported and the test goes on. The document is not put in the document list, so tests
    // that need it there add it themselves.
    std::shared_ptr<Document> Opened(const QString& path, const QByteArray& bytes)
    {
        Write(path, bytes);
        auto doc = std::make_shared<Document>();
        EXPECT_TRUE(doc->OpenFile(path));
        return doc;
    }
};

// Works on the path text alone; none of these files exist. Only the last suffix is replaced, so
// a.tar.gz gives a.tar.bak, and a dot in a folder name does not count: /data.d/a gives
// /data.d/a.bak.
TEST_F(DocumentTest, BackupPaths)
{
    const struct
    {
        const char* path;
        const char* backup;
    } cases[] = {
        {"/data/a.xml", "/data/a.bak"}, {"/data/a", "/data/a.bak"},     {"/data/a.tar.gz", "/data/a.tar.bak"},
        {"/data.d/a", "/data.d/a.bak"}, {"/data/A.XML", "/data/A.bak"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Document::BackupPath(c.path), c.backup) << c.path;
}

TEST_F(DocumentTest, SaveCopiesTheOldFileToItsBackupWhenAsked)
{
    const QString path = Folder() + "/a.xml";
    auto doc = Opened(path, "<r>old</r>");
    // An existing backup has to be replaced. QFile::copy refuses to overwrite, so a plain copy
    // would leave this text in place.
    Write(Folder() + "/a.bak", "stale backup");
    options().Set("XmlSaveBackup", 1);
    DomNode text = At(doc, "/r/text()");
    text.setNodeValue("new");
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(Read(Folder() + "/a.bak"), "<r>old</r>");
    EXPECT_TRUE(Read(path).contains("<r>new</r>"));
    EXPECT_TRUE(doc->Unchanged());
    EXPECT_TRUE(doc->SavedToFile());
}

TEST_F(DocumentTest, NoBackupWhenOffForNewFilesOrOnSaveAs)
{
    options().Set("XmlSaveBackup", 0);
    auto doc = Opened(Folder() + "/b.xml", "<r/>");
    ASSERT_TRUE(doc->Save());
    EXPECT_FALSE(QFile::exists(Folder() + "/b.bak"));

    options().Set("XmlSaveBackup", 1);
    // With the option now on, there is no old file to copy, and Save must still succeed by
    // creating the file.
    QFile::remove(Folder() + "/b.xml");
    ASSERT_TRUE(doc->Save()); // the file does not exist any more
    EXPECT_FALSE(QFile::exists(Folder() + "/b.bak"));

    // The target exists with other content, so the absent c.bak shows that SaveAs makes no backup
    // even when it overwrites something.
    Write(Folder() + "/c.xml", "<old/>");
    ASSERT_TRUE(doc->SaveAs(Folder() + "/c.xml"));
    EXPECT_FALSE(QFile::exists(Folder() + "/c.bak"));
    EXPECT_EQ(doc->FilePath(), Folder() + "/c.xml");
}

TEST_F(DocumentTest, SaveWithoutPathFailsWithStatusCleared)
{
    auto doc = NewDocument("<r/>");
    // Starts from a failed status so that the checks below prove Save reset it. Save returns false
    // here while the status reads OK, so a caller must look at the return value.
    manager().SetStatusOk(false);
    manager().SetStatusMessage("earlier");
    EXPECT_FALSE(doc->Save());
    EXPECT_TRUE(manager().StatusOk());
    EXPECT_EQ(manager().StatusMessage(), "");
}

TEST_F(DocumentTest, SaveAsOntoAnotherOpenFileWritesNothingOntoItsOwnSaves)
{
    auto& list = DocumentGlobals::DocumentList();
    auto first = Opened(Folder() + "/one.xml", "<one/>");
    auto second = Opened(Folder() + "/two.xml", "<two/>");
    // The refusals below depend on both documents being in the list, which is where open files are
    // looked up.
    list.Add(first);
    list.Add(second);
    ASSERT_TRUE(QFile::link(Folder() + "/one.xml", Folder() + "/one-link.xml"));

    // Another document's file, by its name or through a link: refused.
    EXPECT_FALSE(second->SaveAs(Folder() + "/one.xml"));
    EXPECT_FALSE(second->SaveAs(Folder() + "/one-link.xml"));
    EXPECT_EQ(Read(Folder() + "/one.xml"), "<one/>");
    EXPECT_EQ(second->FilePath(), Folder() + "/two.xml");

    // Another spelling in letter case is another file here.
    EXPECT_TRUE(second->SaveAs(Folder() + "/ONE.xml"));
    EXPECT_EQ(second->FilePath(), Folder() + "/ONE.xml");
    EXPECT_EQ(Read(Folder() + "/one.xml"), "<one/>");

    // Its own file is saved again, also when it is not in the list.
    first->DomDocument().documentElement().setAttribute("v", "2");
    // Sets the flag explicitly, so that Unchanged() below shows the save cleared it.
    first->MarkModified();
    EXPECT_TRUE(first->SaveAs(Folder() + "/one.xml"));
    EXPECT_TRUE(first->Unchanged());
    EXPECT_EQ(first->FilePath(), Folder() + "/one.xml");
    EXPECT_TRUE(Read(Folder() + "/one.xml").contains("v=\"2\""));
    auto loose = Opened(Folder() + "/three.xml", "<three/>");
    // Nothing here creates "sub", so the path has to be cleaned as text: "/sub/../three.xml"
    // becomes "/three.xml", which is the document's own file.
    EXPECT_TRUE(loose->SaveAs(Folder() + "/sub/../three.xml"));
    EXPECT_EQ(loose->FilePath(), Folder() + "/three.xml");
}

TEST_F(DocumentTest, HtmlCompatibleWritingByExtension)
{
    FakeHtmlWriter writer;
    // The global now points at a local object, so nothing may write through it once the test body
    // has ended.
    DocumentGlobals::gHtmlWriter = &writer;
    auto doc = NewDocument("<doc/>");
    const struct
    {
        int option;
        const char* name;
        // With option 1, .htm and .html match in any letter case but .xhtml does not; with option
        // 0 nothing matches.
        bool html;
    } cases[] = {
        {1, "page.HTM", true},   {1, "page.html", true}, {1, "page.xhtml", false},
        {0, "page.html", false}, {0, "page.HTM", false},
    };
    for (const auto& c : cases) {
        options().Set("XmlSaveHtmlCompatibility", c.option);
        writer.paths.clear();
        const QString path = Folder() + "/" + c.name;
        // Names repeat between cases, so the old file is removed to make sure the content read
        // below comes from this pass.
        QFile::remove(path);
        ASSERT_TRUE(doc->WriteFile(path)) << c.name;
        EXPECT_EQ(writer.paths.size(), c.html ? 1 : 0) << c.name << " option " << c.option;
        // The document's root is "doc", so its normal output cannot begin with the writer's
        // marker.
        EXPECT_EQ(Read(path).startsWith("<html/>"), c.html) << c.name;
    }
}

// A failed write never leaves a truncated or missing file, nor a stray
// temporary one, and keeps the flags; the writer's reason is the status.
TEST_F(DocumentTest, FailedWriteLeavesTheOldFileWhole)
{
    FakeHtmlWriter writer;
    writer.fail = true;
    DocumentGlobals::gHtmlWriter = &writer;
    options().Set("XmlSaveHtmlCompatibility", 1);
    // A folder of its own lets the listing below show any leftover file.
    const QString folder = Folder() + "/atomic";
    QDir().mkpath(folder);
    const QString path = folder + "/page.html";
    Write(path, "<html>old</html>");
    auto doc = NewDocument("<html>new</html>");
    doc->MarkModified();
    EXPECT_FALSE(doc->WriteFile(path));
    EXPECT_EQ(Read(path), "<html>old</html>");
    EXPECT_EQ(FilesIn(folder), QStringList{"page.html"});
    EXPECT_FALSE(manager().StatusOk());
    EXPECT_EQ(manager().StatusMessage(), "disk full");
    EXPECT_EQ(manager().StatusCode(), qint32(0x80004005));
    EXPECT_FALSE(doc->Unchanged());
}

TEST_F(DocumentTest, SavingKeepsPermissionsAndFollowsLinks)
{
    const QString folder = Folder() + "/perm";
    QDir().mkpath(folder);
    const QString path = folder + "/p.xml";
    auto doc = Opened(path, "<r/>");
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, perms));
    ASSERT_TRUE(doc->Save());
    // Leaves out the 0x0F00 bits, where Qt reports the current user's rights. They are filled in
    // on reading but were not part of perms, so a full comparison would fail.
    const int ownerGroupOther = 0xF0FF;
    EXPECT_EQ(QFile::permissions(path) & ownerGroupOther, perms & ownerGroupOther);

    const QString link = folder + "/link.xml";
    ASSERT_TRUE(QFile::link(path, link));
    auto viaLink = std::make_shared<Document>();
    ASSERT_TRUE(viaLink->OpenFile(link));
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    At(viaLink, "/r").appendChild(viaLink->DomDocument().createElement("x"));
    // Replacing the link by renaming a new file over it would turn it into an ordinary file; the
    // write has to reach p.xml behind it.
    ASSERT_TRUE(viaLink->WriteFile(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(Read(path).contains("<x/>"));
    EXPECT_EQ(FilesIn(folder), (QStringList{"link.xml", "p.xml"}));
}

TEST_F(DocumentTest, WriteIntoAMissingFolderFails)
{
    auto doc = NewDocument("<r/>");
    // WriteFile does not create folders. Only a non-empty message is expected, not a particular
    // wording.
    EXPECT_FALSE(doc->WriteFile(Folder() + "/no/such/folder/x.xml"));
    EXPECT_FALSE(manager().StatusOk());
    EXPECT_FALSE(manager().StatusMessage().isEmpty());
}

TEST_F(DocumentTest, OpenSetsFlagsTitleAndAbsolutePath)
{
    const QString path = Folder() + "/open.xml";
    Write(path, "<!DOCTYPE r [<!ENTITY e 'text'>]><r>&e;</r>");
    QDir::setCurrent(Folder());

    auto plain = std::make_shared<Document>();
    ASSERT_TRUE(plain->OpenFile("open.xml"));
    EXPECT_EQ(plain->FilePath(), path);
    EXPECT_EQ(plain->Title(), path);
    EXPECT_TRUE(plain->Unchanged());
    EXPECT_TRUE(plain->SavedToFile());

    // Expanding &e; makes the tree differ from the file's text, so the freshly opened document
    // counts as changed and not saved.
    options().Set("replaceEntity", 1);
    auto expanded = std::make_shared<Document>();
    ASSERT_TRUE(expanded->OpenFile(path));
    EXPECT_FALSE(expanded->Unchanged());
    EXPECT_FALSE(expanded->SavedToFile());
    EXPECT_TRUE(expanded->DomDocument().selectSingleNode("//node()[self::text()]").nodeValue() == "text");

    // A failed open still records the absolute path but leaves the title and both flags as they
    // were.
    auto missing = std::make_shared<Document>();
    missing->SetTitle("kept");
    EXPECT_FALSE(missing->OpenFile("missing.xml"));
    EXPECT_EQ(missing->FilePath(), Folder() + "/missing.xml");
    EXPECT_EQ(missing->Title(), "kept");
    EXPECT_TRUE(missing->Unchanged());
    EXPECT_FALSE(missing->SavedToFile());
}

TEST_F(DocumentTest, TemplateStaysUntitled)
{
    const QString path = Folder() + "/t.xml";
    Write(path, "<t/>");
    auto doc = std::make_shared<Document>();
    doc->SetTitle("Untitled 3");
    // Loads the content without taking over the path, so the display name stays the title given
    // before.
    ASSERT_TRUE(doc->OpenTemplate(path));
    EXPECT_FALSE(doc->HasFilePath());
    EXPECT_TRUE(doc->Unchanged());
    EXPECT_FALSE(doc->SavedToFile());
    EXPECT_EQ(doc->DisplayName(), "Untitled 3");
    EXPECT_EQ(doc->DomDocument().documentElement().nodeName(), "t");
}

TEST_F(DocumentTest, CreateNew)
{
    auto plain = std::make_shared<Document>();
    ASSERT_TRUE(plain->CreateNew("", "UTF-8", "", "root", false, false, "", ""));
    EXPECT_EQ(plain->DomDocument().documentElement().nodeName(), "root");
    EXPECT_EQ(plain->DomDocument().firstChild().nodeName(), "xml");
    EXPECT_TRUE(plain->Unchanged());
    EXPECT_FALSE(plain->SavedToFile());

    auto typed = std::make_shared<Document>();
    ASSERT_TRUE(
        typed->CreateNew("", "UTF-8", "", "html", true, true, "-//W3C//DTD XHTML 1.0 Strict//EN", "xhtml1-strict.dtd"));
    EXPECT_FALSE(typed->DomDocument().doctype().isNull());

    auto bad = std::make_shared<Document>();
    // An XML name cannot start with a digit or contain a space. The text is kept to show that a
    // refused CreateNew leaves the tree untouched.
    const QString before = bad->DomDocument().xml();
    EXPECT_FALSE(bad->CreateNew("", "UTF-8", "", "1bad name", false, false, "", ""));
    EXPECT_EQ(bad->DomDocument().xml(), before);
}

TEST_F(DocumentTest, TitlesFollowTheMode)
{
    const QString path = Folder() + "/report.final.xml";
    auto doc = Opened(path, "<r/>");
    // Mode 1 drops the folder and only the last suffix, so report.final.xml becomes
    // "report.final"; mode 0 gives the full path.
    doc->UpdateTitle(1);
    EXPECT_EQ(doc->Title(), "report.final");
    doc->UpdateTitle(0);
    EXPECT_EQ(doc->Title(), path);
    doc->UpdateTitle(7);
    EXPECT_EQ(doc->Title(), path);

    // Without a path there is nothing to derive a title from, so the one already set is kept.
    auto untitled = NewDocument("<r/>");
    untitled->SetTitle("Untitled 3");
    untitled->UpdateTitle(1);
    EXPECT_EQ(untitled->Title(), "Untitled 3");
}

TEST_F(DocumentTest, ViewsGetIdsCaptionsAndLastOneClosesTheDocument)
{
    auto& list = DocumentGlobals::DocumentList();
    auto doc = NewDocument("<r/>");
    list.Add(doc);
    RecordingView a, b;
    doc->AddView(&a);
    EXPECT_EQ(a.Id, "v1");
    EXPECT_EQ(a.captions, 1);
    doc->AddView(&b);
    EXPECT_EQ(b.Id, "v2");
    EXPECT_EQ(a.captions, 2); // the first window's caption gains its number
    EXPECT_EQ(doc->ViewIndex(&a), 1);
    EXPECT_EQ(doc->ViewIndex(&b), 2);

    // Watches the document without owning it. Removing the last view takes it off the list, and
    // after doc.reset() an expired pointer proves that nobody else still holds it.
    std::weak_ptr<Document> weak = doc;
    doc->RemoveView(&a);
    EXPECT_EQ(doc->ViewIndex(&a), 0);
    EXPECT_EQ(doc->ViewIndex(&b), 1);
    // One refresh came from attaching b and one from its number changing from 2 to 1.
    EXPECT_EQ(b.captions, 2);
    EXPECT_EQ(list.Count(), 1);

    doc->RemoveView(&b);
    EXPECT_EQ(list.Count(), 0);
    doc.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(DocumentTest, NotificationsReachEveryViewInAttachOrder)
{
    auto doc = NewDocument("<r><a/></r>");
    QStringList order;
    struct OrderView : RecordingView
    {
        // A local struct cannot use the enclosing function's variables, so each view gets a
        // pointer to the shared list.
        QStringList* order = nullptr;
        QString name;
        void UpdateWholeDocument() override { *order << name; }
        void UpdateNodeValue(const DomNode&) override { *order << name; }
    };
    OrderView first, second, third;
    first.order = second.order = third.order = &order;
    first.name = "1";
    second.name = "2";
    third.name = "3";
    // Attached in an order that differs from both the names and the declarations, so "2", "1", "3"
    // can only come from the attach order.
    doc->AddView(&second);
    doc->AddView(&first);
    doc->AddView(&third);
    doc->RefreshAllViews();
    EXPECT_EQ(order, (QStringList{"2", "1", "3"}));
}

} // namespace
