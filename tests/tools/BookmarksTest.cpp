/*
 * Checks how bookmarks are loaded, numbered, edited and followed. Each test writes a bookmark.xml,
 * lets fresh stores load it and works on the result through ManagerTools. A jump reaches the main
 * window through two static callbacks of ManagerEdits, one that opens a file and one that selects
 * a node. The fixture replaces both and records their arguments, so the tests can tell whether a
 * document was opened or an open one reused.
 */
#include "StoresFixture.h"

#include "document/Document.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"

namespace {

using namespace storestest;

// The main window's side of a jump: opening a file registers a document;
// every selection asked for is written down.
class BookmarksTest : public StoresTest
{
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        // The callbacks are static and capture this fixture, so TearDown clears them before the
        // fixture goes away.
        ManagerEdits::OpenFile = [this](const QString& path) {
            opened << path;
            auto doc = std::make_shared<Document>();
            // A file that cannot be read is not registered, and the false result makes the jump
            // fail.
            if (!doc->OpenFile(path))
                return false;
            DocumentGlobals::DocumentList().Add(doc);
            return true;
        };
        ManagerEdits::SelectNodeInDocument = [this](const std::shared_ptr<Document>& doc, const QString& xpath) {
            selected << doc->FilePath() + QLatin1Char('#') + xpath;
            // Reports that the XPath matched nothing, which lets the jump test show that this does
            // not turn a jump into a failure.
            return false;
        };
    }
    void TearDown() override
    {
        ManagerEdits::OpenFile = nullptr;
        ManagerEdits::SelectNodeInDocument = nullptr;
        StoresTest::TearDown();
    }

    // The file has to be in place before LoadBookmarks reads it. The returned reference belongs to
    // the newly made stores.
    ManagerTools& Loaded(const QString& bookmarks)
    {
        WriteFile(SettingsPath("bookmark.xml"), bookmarks.toUtf8());
        ManagerTools& t = NewStores();
        t.LoadBookmarks();
        return t;
    }

    QString DocumentFile(const char* name, const QByteArray& content)
    {
        const QString path = QDir(qrx::test::TempRoot()).filePath(QLatin1String(name));
        WriteFile(path, content);
        return path;
    }

    QStringList opened, selected;
};

TEST_F(BookmarksTest, LoadRenumbersAndWritesDefaults)
{
    ManagerTools& t = Loaded(QStringLiteral("<bookmarks><bookmark id='b7' document='/d.xml'/><x/>"
                                            "<bookmark id='b2' xpath='/r'/></bookmarks>"));
    // Ids are given by position among the bookmark elements: b7 becomes b1 and b2 stays b2. Had
    // the x element counted, the second would be b3.
    EXPECT_EQ(Ids(t.BookmarksRoot(), QStringLiteral("bookmark")), (QStringList{"b1", "b2"}));
    // Missing attributes are added as empty ones behind those present, so later code finds all of
    // them.
    EXPECT_EQ(t.GetBookmark(QStringLiteral("b1")).xml(),
              QStringLiteral("<bookmark id=\"b1\" document=\"/d.xml\" keywords=\"\" xpath=\"\"/>"));
    EXPECT_EQ(t.GetBookmark(QStringLiteral("b2")).getAttribute(QStringLiteral("xpath")), QStringLiteral("/r"));
    // An empty or unknown id gives a null element, not an error.
    EXPECT_TRUE(t.GetBookmark(QString()).isNull());
    EXPECT_TRUE(t.GetBookmark(QStringLiteral("b3")).isNull());
}

TEST_F(BookmarksTest, AddSetAndRemove)
{
    ManagerTools& t = Loaded(QStringLiteral("<bookmarks/>"));
    const QString id = t.AddBookmark(QStringLiteral("/a.xml"), QStringLiteral("/r[1]"), QStringLiteral("k w"));
    EXPECT_EQ(id, QStringLiteral("b1"));
    EXPECT_EQ(t.GetBookmark(id).xml(),
              QStringLiteral("<bookmark document=\"/a.xml\" xpath=\"/r[1]\" keywords=\"k w\" id=\"b1\"/>"));
    // The change is made in place: the bookmark keeps its id, which is also the return value.
    EXPECT_EQ(t.SetBookmarkAttributes(t.GetBookmark(id), QStringLiteral("/b.xml"), QStringLiteral("/s"), QString()),
              id);
    EXPECT_EQ(t.GetBookmark(id).getAttribute(QStringLiteral("document")), QStringLiteral("/b.xml"));

    // Removing an unknown id leaves the list as it is.
    t.RemoveBookmark(QStringLiteral("b9"));
    EXPECT_EQ(Ids(t.BookmarksRoot(), QStringLiteral("bookmark")), QStringList{id});
    t.RemoveBookmark(id);
    EXPECT_TRUE(Ids(t.BookmarksRoot(), QStringLiteral("bookmark")).isEmpty());
}

TEST_F(BookmarksTest, JumpOpensOrActivatesTheDocument)
{
    const QString path = DocumentFile("doc.xml", "<r><a/></r>");
    ManagerTools& t = Loaded(QStringLiteral("<bookmarks/>"));
    const QString withPath = t.AddBookmark(path, QStringLiteral("/r/a"), QString());
    // Without an XPath the jump goes to the document as such; the selection is still requested,
    // with an empty path.
    const QString noXPath = t.AddBookmark(path, QString(), QString());
    // Without a document there is nothing to open, so an XPath alone does not make a jump.
    const QString noDocument = t.AddBookmark(QString(), QStringLiteral("/r"), QString());
    const QString missing = t.AddBookmark(path + QStringLiteral(".gone"), QStringLiteral("/r"), QString());

    // A selection that matches nothing still counts as a jump.
    EXPECT_TRUE(t.JumpToBookmark(withPath));
    EXPECT_EQ(opened, QStringList{path});
    // Already open: activated, not read again, even with unsaved changes.
    std::shared_ptr<Document> doc;
    // FindByPath fills doc with the document that the first jump registered.
    ASSERT_TRUE(DocumentGlobals::DocumentList().FindByPath(path, doc));
    doc->MarkModified();
    EXPECT_TRUE(t.JumpToBookmark(noXPath));
    // Still one entry: the second jump found the document by its path. Reading the file again
    // would have lost the unsaved changes.
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(selected, (QStringList{path + QStringLiteral("#/r/a"), path + QStringLiteral("#")}));

    EXPECT_FALSE(t.JumpToBookmark(noDocument));
    EXPECT_FALSE(t.JumpToBookmark(missing));
    EXPECT_FALSE(t.JumpToBookmark(QStringLiteral("b99")));
    // The three failed jumps ended before a selection was requested, so the count is still that of
    // the two successful ones.
    EXPECT_EQ(selected.size(), 2);
}

} // namespace
