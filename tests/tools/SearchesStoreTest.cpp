/*
 * Checks the saved searches that ManagerTools keeps in the tools store: how a load normalises
 * them, how the editing calls change them and what a save fills in. A test writes its own
 * tools.xml, has it loaded through a fresh controller, then compares id lists, attributes or
 * serialised XML. Queries are reached by ids such as s1 and their folders by ids such as l1, so a
 * test that edits first takes the id a call returned and passes it to the next.
 */
#include "StoresFixture.h"

namespace {

using namespace storestest;

class SearchesStoreTest : public StoresTest
{
protected:
    // The file has to be in place before LoadTools reads it. The result is a reference to the
    // shared ManagerTools, so later edits and saves act on the store that was loaded here.
    ManagerTools& Loaded(const QString& tools)
    {
        WriteFile(SettingsPath("tools.xml"), tools.toUtf8());
        ManagerTools& t = NewStores();
        t.LoadTools();
        return t;
    }

    // An id without a query gives an empty string, so a lost query shows as a plain mismatch in
    // the comparison.
    static QString OnResult(ManagerTools& t, const QString& id)
    {
        return t.GetSearch(id).isNull() ? QString() : t.GetSearchChild(id, QStringLiteral("onResult")).xml();
    }
};

TEST_F(SearchesStoreTest, LoadRenumbersQueriesAndFoldersInDocumentOrder)
{
    QString searches;
    // The file holds s9, s8 and s7 in that order, each with one folder called x and one without an
    // id. Numbering goes by position, so s9 becomes s1.
    for (int i = 0; i < 3; ++i)
        searches += QStringLiteral("<search id='s%1'><location><folder id='x' path='/a'/><folder path='/b'/>"
                                   "</location></search>")
                        .arg(9 - i);
    ManagerTools& t = Loaded(QStringLiteral("<tools><searches>") + searches + QStringLiteral("</searches></tools>"));
    EXPECT_EQ(Ids(t.SearchesElement(), QStringLiteral("search")), (QStringList{"s1", "s2", "s3"}));
    QStringList folders;
    // Folder numbers run on from one query to the next: two folders in each of three queries give
    // l1 to l6, with no restart at l1.
    for (const char* id : {"s1", "s2", "s3"})
        folders += Ids(t.GetSearchChild(QString::fromLatin1(id), QStringLiteral("location")), QStringLiteral("folder"));
    EXPECT_EQ(folders, (QStringList{"l1", "l2", "l3", "l4", "l5", "l6"}));
    // Defaults written at load.
    EXPECT_EQ(t.GetSearchChild(QStringLiteral("s1"), QStringLiteral("location")).getAttribute(QStringLiteral("type")),
              QStringLiteral("current"));
    EXPECT_EQ(t.GetSearchChild(QStringLiteral("s1"), QStringLiteral("location"))
                  .getAttribute(QStringLiteral("fileExtension")),
              QStringLiteral("XML"));
    EXPECT_EQ(t.GetSearch(QStringLiteral("s2")).getAttribute(QStringLiteral("keywords")), QString());
}

TEST_F(SearchesStoreTest, ExecuteLinksToMissingProceduresBecomeShow)
{
    // The queries carry no ids and are numbered s1 to s4 as listed. They link to nothing, to the
    // absent p7, to the present p2, and to p7 again but with the type show.
    ManagerTools& t = Loaded(QStringLiteral("<tools><searches>"
                                            "<search><onResult type='execute'/></search>"
                                            "<search><onResult type='execute' idref='p7'/></search>"
                                            "<search><onResult type='execute' idref='p2'/></search>"
                                            "<search><onResult type='show' idref='p7'/></search>"
                                            "</searches><procedures><procedure id='p2'/></procedures></tools>"));
    EXPECT_EQ(OnResult(t, "s1"), QStringLiteral("<onResult type=\"show\"/>"));
    EXPECT_EQ(OnResult(t, "s2"), QStringLiteral("<onResult type=\"show\"/>"));
    EXPECT_EQ(OnResult(t, "s3"), QStringLiteral("<onResult type=\"execute\" idref=\"p2\"/>"));
    // A show link is not checked against the procedures, so it keeps its idref to the absent p7.
    // In s2 the same idref is dropped together with the type.
    EXPECT_EQ(OnResult(t, "s4"), QStringLiteral("<onResult type=\"show\" idref=\"p7\"/>"));

    // A link that breaks during the run is mended at the save.
    t.RemoveProcedure(QStringLiteral("p2"));
    // Removing a procedure does not touch the queries that name it, so until a save the store can
    // hold an execute link without a target.
    EXPECT_EQ(OnResult(t, "s3"), QStringLiteral("<onResult type=\"execute\" idref=\"p2\"/>"));
    ASSERT_TRUE(t.SaveTools());
    EXPECT_EQ(OnResult(t, "s3"), QStringLiteral("<onResult type=\"show\"/>"));
}

// A file with another root is not the user's searches: the run starts from an
// empty store with both lists, and the file is named and left as it is.
TEST_F(SearchesStoreTest, AnotherRootIsNamedAndTheStoreStartsEmpty)
{
    ManagerTools& t = Loaded(QStringLiteral("<other><x/></other>"));
    const DomElement root = t.Controller().ToolsStore().documentElement();
    EXPECT_EQ(root.xml(), QStringLiteral("<tools><searches/><procedures/></tools>"));
    EXPECT_TRUE(
        t.Controller().TakeUnusableFileReports().contains(QStringLiteral("its root element is other, not tools")));
    EXPECT_TRUE(t.Controller().IsHeldBack(SettingsPath("tools.xml")));
}

TEST_F(SearchesStoreTest, NewQueryShapeAndItsExtensionAtSave)
{
    ManagerTools& t = Loaded(QStringLiteral("<tools/>"));
    const QString id = t.AddSearch(QStringLiteral("n"), QStringLiteral("k"));
    EXPECT_EQ(id, QStringLiteral("s1"));
    // The whole text is compared, so attribute order counts too. There is no fileExtension yet;
    // the save below adds it.
    EXPECT_EQ(
        t.GetSearch(id).xml(),
        QStringLiteral("<search name=\"n\" keywords=\"k\" id=\"s1\"><location type=\"current\"/>"
                       "<searchNode method=\"XPath\" pattern=\"\"/><onResult type=\"show\" idref=\"\"/></search>"));
    // A second query whose folder search already wrote the empty extension.
    const QString other = t.AddSearch(QString(), QString());
    // This leaves the attribute present but empty, which counts as a choice already made.
    t.SetSearchChildAttribute(other, QStringLiteral("location"), QStringLiteral("fileExtension"), QString());
    ASSERT_TRUE(t.SaveTools());
    EXPECT_EQ(t.GetSearchChild(id, QStringLiteral("location")).getAttribute(QStringLiteral("fileExtension")),
              QStringLiteral("XML"));
    // The value alone cannot tell an empty attribute from a missing one, so the flag shows that
    // the save kept it. XML is filled in just where the attribute is missing, as in the first
    // query.
    bool found = false;
    EXPECT_EQ(t.GetSearchChild(other, QStringLiteral("location")).getAttribute(QStringLiteral("fileExtension"), &found),
              QString());
    EXPECT_TRUE(found);
}

TEST_F(SearchesStoreTest, FoldersAreComparedExactly)
{
    ManagerTools& t = Loaded(QStringLiteral("<tools/>"));
    const QString id = t.AddSearch(QString(), QString());
    QString f1, f2, f3;
    EXPECT_TRUE(t.AddSearchFolder(id, QStringLiteral("/data/X"), f1));
    // A path the query already has is refused and the id argument stays empty. The refusal uses up
    // no number: /data/x, which differs by case alone, gets l2.
    EXPECT_FALSE(t.AddSearchFolder(id, QStringLiteral("/data/X"), f2));
    EXPECT_TRUE(f2.isEmpty());
    EXPECT_TRUE(t.AddSearchFolder(id, QStringLiteral("/data/x"), f3));
    EXPECT_EQ(f1, QStringLiteral("l1"));
    EXPECT_EQ(f3, QStringLiteral("l2"));
    EXPECT_EQ(Ids(t.GetSearchChild(id, QStringLiteral("location")), QStringLiteral("folder"), QStringLiteral("path")),
              (QStringList{"/data/X", "/data/x"}));
    QString none;
    EXPECT_FALSE(t.AddSearchFolder(QStringLiteral("s9"), QStringLiteral("/y"), none));
}

TEST_F(SearchesStoreTest, DuplicateKeepsFolderIdsUntilTheNextLoad)
{
    ManagerTools& t = Loaded(QStringLiteral("<tools/>"));
    const QString id = t.AddSearch(QStringLiteral("a"), QStringLiteral("k"));
    QString folder;
    t.AddSearchFolder(id, QStringLiteral("/d"), folder);
    t.SetSearchChildAttribute(id, QStringLiteral("searchNode"), QStringLiteral("pattern"), QStringLiteral("//x"));
    const QString copy = t.DuplicateSearch(id, QStringLiteral("b"));
    EXPECT_EQ(copy, QStringLiteral("s2"));
    EXPECT_EQ(t.GetSearch(copy).getAttribute(QStringLiteral("keywords")), QStringLiteral("k"));
    EXPECT_EQ(t.GetSearchChild(copy, QStringLiteral("searchNode")).getAttribute(QStringLiteral("pattern")),
              QStringLiteral("//x"));
    // The copy gets a new query id, but its folders keep theirs, so l1 now stands in both s1 and
    // s2.
    EXPECT_EQ(Ids(t.GetSearchChild(copy, QStringLiteral("location")), QStringLiteral("folder")), QStringList{folder});

    // With l1 present twice, the query id decides which folder goes. A lookup by folder id over
    // the whole store could take the original's.
    t.RemoveSearchFolder(copy, folder);
    EXPECT_TRUE(Ids(t.GetSearchChild(copy, QStringLiteral("location")), QStringLiteral("folder")).isEmpty());
    EXPECT_EQ(Ids(t.GetSearchChild(id, QStringLiteral("location")), QStringLiteral("folder")), QStringList{folder});
    EXPECT_EQ(t.DuplicateSearch(QStringLiteral("s7"), QStringLiteral("c")), QString());
}

TEST_F(SearchesStoreTest, UnknownIdsChangeNothing)
{
    ManagerTools& t = Loaded(QStringLiteral("<tools><searches><search><location><folder path='/a'/></location>"
                                            "</search></searches></tools>"));
    // Taken after the load, so the ids and defaults the load writes do not count as changes.
    const QString before = t.Controller().ToolsStore().xml();
    t.RemoveSearch(QStringLiteral("s2"));
    t.RemoveSearch(QString());
    t.RemoveSearchFolder(QStringLiteral("s1"), QStringLiteral("l9"));
    // l1 exists, but in s1. Naming the unknown s5 must not reach it.
    t.RemoveSearchFolder(QStringLiteral("s5"), QStringLiteral("l1"));
    t.SetSearchChildAttribute(QStringLiteral("s5"), QStringLiteral("location"), QStringLiteral("type"),
                              QStringLiteral("all"));
    EXPECT_TRUE(t.GetSearchChild(QString(), QStringLiteral("location")).isNull());
    EXPECT_EQ(t.Controller().ToolsStore().xml(), before);
    // A known id does remove the query, so the unchanged store above is not the work of calls that
    // never act.
    t.RemoveSearch(QStringLiteral("s1"));
    EXPECT_TRUE(Ids(t.SearchesElement(), QStringLiteral("search")).isEmpty());
}

} // namespace
