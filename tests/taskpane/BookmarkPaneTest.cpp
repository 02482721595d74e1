/*
 * Drives the Bookmark pane through its page fields and methods, then reads the outcome from the
 * bookmark store, the page and the calls that a recording window noted. SetUp starts the pane,
 * installs the two ManagerEdits callbacks that a jump goes through and empties the store. The
 * callbacks log to opened and selected, which shows how far a jump came before it failed. A list
 * pick takes two steps, in this order: set the selected index, then hand the pane the list event.
 */
#include "TaskPaneFixture.h"

#include "TestMain.h"
#include "core/UiTextNames.h"
#include "document/ManagerEdits.h"

#include <QDir>

namespace {

using namespace taskpanetest;
using qrx::xml::DomElement;

// The Bookmark pane with the main window's side of a jump as the window
// does it: opening a file registers its document (a file that does not load
// opens nothing), and selecting a node that the XPath does not find fails
// with "No node found".
class BookmarkPaneTest : public TaskPaneTest
{
protected:
    void SetUp() override
    {
        TaskPaneTest::SetUp();
        Start();
        // The path is logged before the load is tried, so a file that fails to parse still counts
        // as opened. The document joins the list only after a successful load.
        ManagerEdits::OpenFile = [this](const QString& path) {
            opened << path;
            auto document = std::make_shared<Document>();
            if (!document->OpenFile(path))
                return false;
            DocumentGlobals::DocumentList().Add(document);
            return true;
        };
        // Each call leaves one entry, the file path, # and the XPath, or "none" for a miss. Tests
        // count these entries to count jumps.
        ManagerEdits::SelectNodeInDocument = [this](const std::shared_ptr<Document>& document, const QString& xpath) {
            const DomNode node = document->DomDocument().selectSingleNode(xpath);
            selected << (node ? document->FilePath() + QLatin1Char('#') + xpath : QStringLiteral("none"));
            // The pane's failure report takes its text from this status message, so it must be set
            // before false is returned.
            if (!node) {
                M().SetStatusOk(false);
                M().SetStatusMessage(M().GetUiText(UiTextId::NoNodeFound));
            }
            return bool(node);
        };
        // The store belongs to the shared tools, so bookmarks of an earlier test could still be in
        // it; loading an empty root makes the counts start at zero.
        DomDocument store = M().BookmarkStore();
        ASSERT_TRUE(store.loadXML(QStringLiteral("<bookmarks/>")));
    }
    void TearDown() override
    {
        // Both callbacks capture this, and ManagerEdits outlives the fixture object. They are
        // cleared first, so that nothing can call into a fixture that is gone.
        ManagerEdits::OpenFile = nullptr;
        ManagerEdits::SelectNodeInDocument = nullptr;
        TaskPaneTest::TearDown();
    }
    BookmarkPane& Pane() { return pane->Bookmark(); }
    static ManagerTools& Store() { return ManagerTools::Shared(); }

    QString File(const char* name, const QByteArray& content)
    {
        const QString path = QDir(qrx::test::TempRoot()).filePath(QLatin1String(name));
        WriteFile(path, content);
        return path;
    }
    // An open document of the file, active in the recording window, with the
    // node at the XPath selected.
    std::shared_ptr<Document> OpenActive(const QString& path, const QString& xpath)
    {
        auto document = std::make_shared<Document>();
        // An empty path gives a document parsed from memory, one that has content and nodes but no
        // file.
        EXPECT_TRUE(path.isEmpty() ? document->DomDocument().loadXML(QStringLiteral("<r><a/></r>"))
                                   : document->OpenFile(path));
        DocumentGlobals::DocumentList().Add(document);
        window.activeDocument = document;
        // An empty XPath leaves a null node, which is how a test says that nothing is selected.
        window.selectedNode = xpath.isEmpty() ? DomNode() : document->DomDocument().selectSingleNode(xpath);
        return document;
    }
    // Reads the store, not the page, in store order, so it shows what was really added or removed
    // whatever the list displays.
    QStringList Paths()
    {
        QStringList xpaths;
        for (DomNode c = Store().BookmarksRoot().firstChild(); c; c = c.nextSibling())
            xpaths << c.toElement().getAttribute(QStringLiteral("xpath"));
        return xpaths;
    }
    QStringList Listed()
    {
        QStringList texts;
        const auto options = El("bkmResSel")->options();
        for (int i = 0; i < options.length(); ++i)
            texts << options.item(i)->text();
        return texts;
    }
    void Search(const QString& words)
    {
        El("bkmSeaKeyTxt")->setValue(words);
        Pane().SearchBookmarks();
    }
    // The last call of whatever kind, message boxes included; an empty string when nothing was
    // called, since last() needs a list that is not empty.
    QString LastReport() { return window.calls.isEmpty() ? QString() : window.calls.last(); }

    QStringList opened, selected;
};

// Mode 0 keeps the positional path as it is. Mode 2 prefers an expression built on the element's
// id attribute and falls back to the path when there is none.
TEST_F(BookmarkPaneTest, TheSelectedNodeIsBookmarkedByItsPath)
{
    // The four e children of r spell the name of their id in four ways. The two s elements have
    // the same shape, so an expression that drops a step or a position matches more than one node.
    const QString path = File("doc.xml", "<r><e id='a'/><e Id='b'/><e ID='c'/><e xml:iD='d'/><s><e k='1'/><e k='2'/>"
                                         "</s><s><e/><e/></s>text</r>");
    // The attribute xml:iD lies in the XML namespace, where a plain @iD would not find it, hence
    // the local-name() test. A text node gets its position written out, /r/text()[1], while the
    // root stays /r.
    const struct
    {
        const char* node;
        int mode;
        const char* xpath;
    } cases[] = {
        {"/r/s[1]/e[2]", 0, "/r/s[1]/e[2]"},
        {"/r/s[1]/e[2]/@k", 0, "/r/s[1]/e[2]/@k"},
        {"/r/e[1]", 2, "//e[@id[.=\"a\"]]"},
        {"/r/e[2]", 2, "//e[@Id[.=\"b\"]]"},
        {"/r/e[3]", 2, "//e[@ID[.=\"c\"]]"},
        {"/r/e[4]", 2, "//e[@*[local-name()=\"iD\" and .=\"d\"]]"},
        // Without an id, "//e[2]" would also find the second e of the other s.
        {"/r/s[1]/e[2]", 2, "/r/s[1]/e[2]"},
        {"/r/s[1]/e[2]/@k", 2, "/r/s[1]/e[2]/@k"},
        {"/r/text()", 2, "/r/text()[1]"},
        {"/r", 2, "/r"},
    };
    El("bmkAddKeyTxt")->setValue(QStringLiteral("k1 k2"));
    for (const auto& c : cases) {
        // Every round loads the file again into a new document, so nodes must be compared within
        // window.activeDocument and not with those of an earlier round.
        OpenActive(path, QLatin1String(c.node));
        Pane().AddSelectionBookmark(c.mode);
        // Adding makes the new bookmark the current one, which is how the test finds it without
        // knowing its id.
        const DomElement bookmark = Store().GetBookmark(State().currentBookmarkId);
        ASSERT_FALSE(bookmark.isNull()) << c.node;
        const QString xpath = bookmark.getAttribute(QStringLiteral("xpath"));
        EXPECT_EQ(xpath, QString::fromUtf8(c.xpath)) << c.node;
        // It finds that node and no other.
        EXPECT_EQ(window.activeDocument->DomDocument().selectNodes(xpath).length(), 1) << c.node;
        EXPECT_EQ(window.activeDocument->DomDocument().selectSingleNode(xpath), window.selectedNode) << c.node;
        EXPECT_EQ(bookmark.getAttribute(QStringLiteral("document")), path);
        EXPECT_EQ(bookmark.getAttribute(QStringLiteral("keywords")), QStringLiteral("k1 k2"));
        EXPECT_EQ(El("bmkXpath")->innerText(), xpath);
    }
}

TEST_F(BookmarkPaneTest, NothingToBookmarkIsRefused)
{
    // No active document view: nothing at all.
    Pane().AddSelectionBookmark(0);
    // This case stays silent, while the two below report a reason.
    EXPECT_TRUE(window.calls.isEmpty());
    // No selected node.
    OpenActive(File("doc.xml", "<r/>"), QString());
    Pane().AddSelectionBookmark(0);
    EXPECT_EQ(LastReport(), QStringLiteral("ReportCommandResult 0 No node is selected."));
    // A document that has no file yet could never be jumped to.
    OpenActive(QString(), QStringLiteral("/r/a"));
    // Here a node is selected, so the lack of a file is the one reason left to refuse.
    Pane().AddSelectionBookmark(2);
    EXPECT_TRUE(LastReport().startsWith(QStringLiteral("ReportCommandResult 0 The document has no file yet.")));
    // Checked once at the end for all three attempts: none stored a bookmark or made one current.
    EXPECT_TRUE(Paths().isEmpty());
    EXPECT_TRUE(State().currentBookmarkId.isEmpty());
}

TEST_F(BookmarkPaneTest, JumpsAndWhyTheyFail)
{
    const QString good = File("good.xml", "<r><a/><b/></r>");
    const QString broken = File("broken.xml", "<r><a/></r>");
    const QString gone = File("gone.xml", "<r/>");
    const QString open = File("open.xml", "<r><a/></r>");
    const QString node = Store().AddBookmark(good, QStringLiteral("/r/b"), QString());
    const QString moved = Store().AddBookmark(good, QStringLiteral("/r/c"), QString());
    const QString notWellFormed = Store().AddBookmark(broken, QStringLiteral("/r/a"), QString());
    const QString missing = Store().AddBookmark(gone, QStringLiteral("/r"), QString());
    const QString noFile = Store().AddBookmark(QString(), QStringLiteral("/r"), QString());
    const QString alreadyOpen = Store().AddBookmark(open, QStringLiteral("/r/a"), QString());
    // The bookmarks are stored while the files are still good. Only then does broken.xml lose its
    // closing tag and gone.xml get deleted, so each jump meets a file that changed after it was
    // marked.
    WriteFile(broken, "<r><a/>");
    QFile::remove(gone);
    // The open document is the one jumped to, even after its file went.
    OpenActive(open, QString());
    // The file goes only after OpenActive has read it. From here on /r/a can be reached in the
    // document already in the list and nowhere else.
    QFile::remove(open);

    const struct
    {
        QString id;
        bool ok;
        QString report;
        // The paths the jump must try to open. The order of the cases matters: the first one opens
        // good.xml, which stays in the list, so the second finds it there and opens nothing.
        QStringList opened;
    } cases[] = {
        {node, true, "ReportCommandResult 1", {good}},
        {moved, false, "ReportCommandResult 0 No node found", {}},
        {notWellFormed, false, "ReportCommandResult 0 The file could not be opened: " + broken, {broken}},
        {missing, false, "ReportCommandResult 0 File doesn't exist. " + gone, {}},
        {noFile, false, "ReportCommandResult 0 The bookmark names no document file.", {}},
        {alreadyOpen, true, "ReportCommandResult 1", {}},
    };
    for (const auto& c : cases) {
        // Only opened starts afresh for each case; selected keeps growing and is checked after the
        // loop.
        opened.clear();
        // Taken before the jump, as the first case rightly adds a document while the one with
        // broken.xml must not.
        const int documents = DocumentGlobals::DocumentList().Count();
        EXPECT_EQ(Pane().JumpToBookmark(c.id), c.ok) << c.report.toStdString();
        EXPECT_EQ(LastReport(), c.report);
        EXPECT_EQ(opened, c.opened) << c.report.toStdString();
        if (!c.ok && c.report.contains(QLatin1String("file"))) {
            EXPECT_EQ(DocumentGlobals::DocumentList().Count(), documents) << c.report.toStdString();
        }
    }
    // A failed jump never loses its bookmark.
    EXPECT_EQ(Paths().size(), 6);
    // Six jumps leave three entries, because the other three failed before any node was looked
    // for.
    EXPECT_EQ(selected, (QStringList{good + "#/r/b", "none", open + "#/r/a"}));
}

TEST_F(BookmarkPaneTest, PickingFromTheListShowsAndJumps)
{
    const QString path = File("doc.xml", "<r><a/><b/></r>");
    Store().AddBookmark(path, QStringLiteral("/r/a"), QStringLiteral("mark one"));
    Store().AddBookmark(path, QStringLiteral("/r/b"), QStringLiteral("mark"));
    Store().AddBookmark(path, QStringLiteral("/r/a"), QStringLiteral("other"));
    // Store order, not sorted; the same node twice is listed twice.
    Search(QString());
    EXPECT_EQ(Listed(), (QStringList{path + " /r/a", path + " /r/b", path + " /r/a"}));
    // Case does not matter, and one word is enough to find "mark one"; the bookmark with the
    // keyword "other" drops out.
    Search(QStringLiteral("MARK"));
    EXPECT_EQ(Listed(), (QStringList{path + " /r/a", path + " /r/b"}));

    // A mouse pick: change and click jump once; a click on it again jumps
    // again; arrow keys (changes only) jump at every step.
    const struct
    {
        int index;
        ListEvent event;
        // A running total, not the jumps of this step: the first click leaves it at 1 because it
        // belongs to the change before it, the second raises it to 2.
        int jumps;
    } steps[] = {{1, ListEvent::Change, 1},
                 {1, ListEvent::Click, 1},
                 {1, ListEvent::Click, 2},
                 {0, ListEvent::Change, 3},
                 {1, ListEvent::Change, 4}};
    for (const auto& s : steps) {
        El("bkmResSel")->setSelectedIndex(s.index);
        Pane().OnBookmarkListEvent(s.event);
        EXPECT_EQ(selected.size(), s.jumps) << s.index;
        // An option's value is its bookmark's id. This holds after the click that does not jump as
        // well.
        EXPECT_EQ(State().currentBookmarkId, El("bkmResSel")->options().item(s.index)->value());
    }
    // The last step picked index 1, so the section must show the second bookmark, /r/b with the
    // keyword mark.
    EXPECT_EQ(El("bmkXpath")->innerText(), QStringLiteral("/r/b"));
    EXPECT_EQ(El("bmkDoc")->innerText(), path);
    EXPECT_EQ(El("bmkCurKeyTxt")->value(), QStringLiteral("mark"));
    EXPECT_EQ(El("bmkCur")->style().display(), QStringLiteral("block"));
}

TEST_F(BookmarkPaneTest, KeywordsAndRemoving)
{
    // The first three, /r/e[1] to /r/e[3], get the keyword listed, and the other five get kept.
    for (int i = 0; i < 8; ++i)
        Store().AddBookmark(QStringLiteral("/d.xml"), QStringLiteral("/r/e[%1]").arg(i + 1),
                            i < 3 ? QStringLiteral("listed") : QStringLiteral("kept"));
    Search(QStringLiteral("listed"));
    // Removing needs a current bookmark and a selection.
    El("bkmResSel")->setSelectedIndex(0);
    // An entry is selected, but no list event was sent, so there is no current bookmark yet and
    // the pane only shows a note.
    Pane().RemoveSelectedBookmark();
    EXPECT_EQ(LastReport(), QStringLiteral("ShowMessageBoxById 10131 0 710"));
    EXPECT_EQ(Paths().size(), 8);

    // The palette's current item is not touched by anything here.
    DomDocument palette = M().PaletteStore();
    ASSERT_TRUE(palette.loadXML(QStringLiteral("<palette><fragment name='p'><a/></fragment></palette>")));
    Store().NormalizePalette(true);
    // Makes p the palette's current item, so that the checks further down can show that removing a
    // bookmark leaves it alone.
    pane->Palette().ShowPaletteItem(
        Store().GetPaletteItemByName(QStringLiteral("p")).getAttribute(QStringLiteral("id")));

    // The entry at index 0 is still selected; the click makes its bookmark, /r/e[1], the current
    // one.
    Pane().OnBookmarkListEvent(ListEvent::Click);
    El("bmkCurKeyTxt")->setValue(QStringLiteral("changed"));
    Pane().ChangeBookmarkKeywords();
    EXPECT_EQ(El("bmkCurKey")->innerText(), QStringLiteral("changed"));
    EXPECT_EQ(Store().GetBookmark(State().currentBookmarkId).getAttribute(QStringLiteral("keywords")),
              QStringLiteral("changed"));
    Pane().RemoveSelectedBookmark();
    EXPECT_EQ(Paths().size(), 7);
    // The list held three entries and loses just the removed one, without a new search.
    EXPECT_EQ(Listed().size(), 2);
    EXPECT_EQ(El("bmkCur")->style().display(), QStringLiteral("none"));
    EXPECT_TRUE(State().currentBookmarkId.isEmpty());
    EXPECT_EQ(El("palCurNam")->innerText(), QStringLiteral("p"));
    EXPECT_FALSE(pane->Palette().CurrentPaletteItem().isNull());

    // Answer 2 declines the question and keeps all 7; answer 1 removes the two still listed, which
    // leaves the five marked kept.
    window.messageAnswer = 2;
    Pane().RemoveListedBookmarks();
    EXPECT_EQ(Paths().size(), 7);
    window.messageAnswer = 1;
    Pane().RemoveListedBookmarks();
    EXPECT_EQ(Paths(), (QStringList{"/r/e[4]", "/r/e[5]", "/r/e[6]", "/r/e[7]", "/r/e[8]"}));
    EXPECT_TRUE(Listed().isEmpty());
    // The list is empty now, so a note comes up and nothing is removed.
    Pane().RemoveListedBookmarks();
    EXPECT_EQ(LastReport(), QStringLiteral("ShowMessageBoxById 10130 0 710"));
}

TEST_F(BookmarkPaneTest, SearchResultHitsBecomeBookmarks)
{
    DomElement results = Store().SearchResultsRoot();
    ASSERT_FALSE(results.isNull());
    const QString before = Store().AddBookmark(QStringLiteral("/old.xml"), QStringLiteral("/r"), QString());
    Pane().ShowBookmark(before);
    // No hits: nothing added, the current bookmark stays.
    Pane().AddSearchResultBookmarks();
    EXPECT_EQ(Paths().size(), 1);
    EXPECT_EQ(State().currentBookmarkId, before);

    // The middle hit has an empty filepath, like a hit in a document that was never saved.
    const struct
    {
        const char* file;
        const char* xpath;
    } hits[] = {{"/a.xml", "/r/x[1]"}, {"", "/r/x[2]"}, {"/b.xml", "/r/y"}};
    for (const auto& h : hits) {
        // The DOM ties a node to the document that created it, so the hit is made by the owner of
        // the results root it is appended to.
        DomElement hit = results.ownerDocument().createElement(QStringLiteral("hit"));
        hit.setAttribute(QStringLiteral("filepath"), QLatin1String(h.file));
        hit.setAttribute(QStringLiteral("XPath"), QLatin1String(h.xpath));
        results.appendChild(hit);
    }
    El("bmkAddKeyTxt")->setValue(QStringLiteral("found"));
    Pane().AddSearchResultBookmarks();
    // The hit in a document without a file is left out, and said so.
    EXPECT_EQ(Paths(), (QStringList{"/r", "/r/x[1]", "/r/y"}));
    // The last bookmark added becomes the current one, here that of the third hit.
    EXPECT_EQ(El("bmkXpath")->innerText(), QStringLiteral("/r/y"));
    EXPECT_EQ(Store().GetBookmark(State().currentBookmarkId).getAttribute(QStringLiteral("keywords")),
              QStringLiteral("found"));
    // The report is a failure although two bookmarks were added, because one hit had to be left
    // out.
    EXPECT_TRUE(LastReport().startsWith(QStringLiteral("ReportCommandResult 0 The document has no file yet.")));
}

} // namespace
