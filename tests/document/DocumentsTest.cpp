/*
 * Tests the global document list: the ids it gives out, lookup by id, position and path, unique
 * titles, and the operations that run over all open documents. The tests put documents into the
 * list, either blank ones through a helper or ones tied to real files, then read the outcome from
 * the documents, the returned report, the status manager or the counters of the fixture's window.
 * The list is reached through a global, so the expected ids and positions hold only if a test
 * starts with an empty list and fresh numbering.
 */
#include "DocumentTestSupport.h"

#include <QDir>
#include <QFile>

using namespace doctest;

namespace {

class DocumentsTest : public DocumentFixture
{
protected:
    Documents& list() { return DocumentGlobals::DocumentList(); }

    // Hands back the same shared pointer the list was given, so that a test can compare it with
    // the result of a lookup.
    std::shared_ptr<Document> Add(const QString& title = QString())
    {
        auto doc = std::make_shared<Document>();
        doc->SetTitle(title);
        list().Add(doc);
        return doc;
    }
};

TEST_F(DocumentsTest, IdsRunOnAndAreNotReused)
{
    auto one = Add(), two = Add(), three = Add();
    EXPECT_EQ(one->Id, "_1");
    EXPECT_EQ(two->Id, "_2");
    EXPECT_EQ(three->Id, "_3");
    list().Remove(two.get());
    auto four = Add();
    EXPECT_EQ(four->Id, "_4");
    EXPECT_EQ(list().ItemById("_3"), three);
    EXPECT_EQ(list().ItemById("_2"), nullptr);
    // Positions count from 1 and close up after a removal: the list now holds _1, _3 and _4, so
    // position 3 is the fourth document and position 4 is past the end.
    EXPECT_EQ(list().Item(3), four);
    EXPECT_EQ(list().Item(4), nullptr);
    // Four additions and one removal make five refreshes.
    EXPECT_EQ(window.transformPaneRefreshes, 5);
}

TEST_F(DocumentsTest, FindByPathNamesOneFileWhateverTheSpelling)
{
    const QString folder = qrx::test::TempRoot();
    QDir().mkpath(folder + "/sub");
    // Needs a file system that tells letter case apart; elsewhere both names would open one file
    // and the A.xml row below could not expect a miss.
    for (const char* name : {"/a.xml", "/A.xml"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<a/>");
    }
    ASSERT_TRUE(QFile::link(folder + "/a.xml", folder + "/link.xml"));
    auto doc = std::make_shared<Document>();
    ASSERT_TRUE(doc->OpenFile(folder + "/a.xml"));
    list().Add(doc);
    Add("Untitled 1"); // no file: never matches

    const struct
    {
        QString path;
        bool found;
    } cases[] = {
        {folder + "/a.xml", true},    {folder + "/sub/../a.xml", true},
        {folder + "/link.xml", true}, // a link and its target are one file
        {folder + "/A.xml", false},   // letter case tells two files apart
        {folder + "/b.xml", false},   {"", false},
    };
    for (const auto& c : cases) {
        std::shared_ptr<Document> found;
        EXPECT_EQ(list().FindByPath(c.path, found), c.found) << c.path.toStdString();
        EXPECT_EQ(found, c.found ? doc : nullptr) << c.path.toStdString();
    }
}

TEST_F(DocumentsTest, UniqueTitles)
{
    Add("page.xhtml");
    Add("page_2.xhtml");
    Add("Notes");
    QString title;
    // Numbering starts at 2 and goes before the extension; page_2.xhtml is taken, so 3 is the
    // first free number.
    EXPECT_TRUE(list().MakeUniqueTitle("page.xhtml", title));
    EXPECT_EQ(title, "page_3.xhtml");
    EXPECT_TRUE(list().MakeUniqueTitle("notes", title));
    // A name without an extension still gets the dot after its number.
    EXPECT_EQ(title, "notes_2.");
    EXPECT_TRUE(list().IsTitleUsed("page.xhtml"));
    EXPECT_FALSE(list().IsTitleUsed("Page.xhtml"));
}

TEST_F(DocumentsTest, UniqueTitleGivesUpAfterTenThousand)
{
    // Takes x_2. up to x_10000. but leaves plain x free. The call fails all the same, so the bare
    // name is not tried, and it comes back without a number.
    for (int i = 2; i <= 10000; ++i)
        Add(QStringLiteral("x_%1.").arg(i));
    QString title;
    EXPECT_FALSE(list().MakeUniqueTitle("x", title));
    EXPECT_EQ(title, "x");
}

TEST_F(DocumentsTest, AllDocumentOperationsWithNoneOpen)
{
    const auto report = list().SaveAllModified();
    EXPECT_TRUE(report.AllSaved());
    list().UpdateAllTitles();
    EXPECT_EQ(window.undoRedoRefreshes, 0);
    list().ClearAllUndo();
    // The refresh comes once even though there is no document to clear.
    EXPECT_EQ(window.undoRedoRefreshes, 1);
}

// Save All names every document it could not save and every untitled one it
// skipped, and leaves a failed status naming them.
TEST_F(DocumentsTest, SaveAllReportsEveryFailure)
{
    const QString folder = qrx::test::TempRoot() + "/all";
    QDir().mkpath(folder);
    auto save = [&](const QString& name) {
        auto doc = std::make_shared<Document>();
        EXPECT_TRUE(doc->DomDocument().loadXML("<r/>"));
        EXPECT_TRUE(doc->SaveAs(folder + "/" + name));
        list().Add(doc);
        return doc;
    };
    auto good = save("good.xml");
    auto clean = save("clean.xml");
    QDir().mkpath(folder + "/sub");
    auto gone = save("sub/gone.xml");
    auto untitled = Add("Untitled 1");
    // The clean document stays unmarked, so it must count neither as saved nor as failed.
    for (const auto& d : {good, gone, untitled})
        d->MarkModified();
    // Its folder goes away, so it cannot be written.
    ASSERT_TRUE(QDir(folder + "/sub").removeRecursively());

    const auto report = list().SaveAllModified();
    EXPECT_EQ(report.saved, 1);
    EXPECT_TRUE(good->Unchanged());
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_EQ(report.failed[0].document, gone);
    EXPECT_FALSE(report.failed[0].description.isEmpty());
    // The untitled document was added after the one that fails, so the failure did not end the
    // run.
    ASSERT_EQ(report.skippedUntitled.size(), 1);
    EXPECT_EQ(report.skippedUntitled[0], untitled);
    EXPECT_FALSE(manager().StatusOk());
    EXPECT_TRUE(manager().StatusMessage().contains("gone.xml"));
    EXPECT_TRUE(manager().StatusMessage().contains("Untitled 1"));
    EXPECT_TRUE(clean->Unchanged());
}

TEST_F(DocumentsTest, UpdateAllTitlesReadsTheOption)
{
    const QString folder = qrx::test::TempRoot();
    auto doc = std::make_shared<Document>();
    ASSERT_TRUE(doc->DomDocument().loadXML(QStringLiteral("<r/>")));
    ASSERT_TRUE(doc->SaveAs(folder + "/t.one.xml"));
    list().Add(doc);
    auto untitled = Add("Untitled 2");
    // With 1 the folder and the last extension are dropped, so t.one.xml gives t.one; with 0 the
    // title is the full path. The untitled document has no file to take a name from and keeps its
    // own.
    options().Set("DocumentWindowTitle", 1);
    list().UpdateAllTitles();
    EXPECT_EQ(doc->Title(), "t.one");
    EXPECT_EQ(untitled->Title(), "Untitled 2");
    options().Set("DocumentWindowTitle", 0);
    list().UpdateAllTitles();
    EXPECT_EQ(doc->Title(), folder + "/t.one.xml");
}

} // namespace
