/*
 * Checks the recent file and folder lists: their captions, order, limits, menu items, and how they
 * are loaded and saved. One test drives the lists alone on two plain menus, while others go
 * through the main window and compare its lists with the two submenus. Entries for a start are
 * written into the settings with Store, which has to happen before Start. After the window has
 * closed, Stored reads back what was saved.
 */
#include "FileFixture.h"

#include "CommonDialogDouble.h"
#include "mainwindow/RecentLists.h"
#include "platform/xml/DomElement.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

using qrx::test::CommonDialogDouble;

// Shares its name with the class under test. Inside this namespace the plain name means the
// fixture, so the tests write ::RecentLists to reach the real class.
class RecentLists : public FileFixture
{
protected:
    // The captions of the shown items of a submenu, and whether each is enabled.
    QStringList Shown(const char* menu) const
    {
        // Hidden actions are skipped because the submenu keeps spare items for entries it does not
        // have. A disabled item gets a suffix, so one string comparison covers both caption and
        // state.
        QStringList shown;
        for (QAction* a : frmMainTestAccess::Menu(*window, QLatin1String(menu))->actions())
            if (a->isVisible())
                shown << a->text() + (a->isEnabled() ? "" : " [disabled]");
        return shown;
    }
    void Store(const QString& object, const QStringList& paths)
    {
        // Entries are appended in the given order, so the first path is the newest one. They have
        // an empty name and carry the path as their value, the form that Stored expects to find
        // after saving.
        auto o = m().GetChildSettingsObject(Form(), object, true);
        for (const QString& p : paths)
            o.appendChild(m().CreateParamElement(QString(), p));
    }
    QStringList Stored(const QString& object)
    {
        QStringList paths;
        auto o = m().GetChildSettingsObject(Form(), object, false);
        for (auto c = o.firstChild(); !c.isNull(); c = c.nextSibling()) {
            const auto e = c.toElement();
            EXPECT_EQ(e.getAttribute("name"), "");
            paths << e.getAttribute("value");
        }
        return paths;
    }
};

TEST_F(RecentLists, CaptionsTellFilesApartByNameThenByPath)
{
    // The shortest caption that tells the files apart is the name without extension, then the name
    // with it, then the whole path. x.xml and x.xsl in one folder differ by extension, two x.xml
    // need their paths, and Doc and doc already differ by case. The fifth row pins a mixed result:
    // only the first of the two x.xml shows its path once x.txt follows.
    const struct
    {
        QStringList paths;
        QStringList captions;
    } cases[] = {
        {{"/a/one.xml", "/b/two.xml"}, {"one", "two"}},
        {{"/a/x.xml", "/b/x.xml"}, {"/a/x.xml", "/b/x.xml"}},
        {{"/a/x.xml", "/a/x.xsl"}, {"x.xml", "x.xsl"}},
        {{"/a/Doc.xml", "/a/doc.xml"}, {"Doc", "doc"}},
        {{"/a/x.xml", "/b/x.xml", "/c/x.txt"}, {"/a/x.xml", "x.xml", "x.txt"}},
        {{"/a/x.xml", "/b/y.xml", "/c/x.xml"}, {"/a/x.xml", "y", "/c/x.xml"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(::RecentLists::FileCaptions(c.paths), c.captions) << c.paths.join(", ").toStdString();
}

// The lists on their own, without a window: newest first, one entry per
// file, cut at the limit, and each item stands for the entry at its position
// (nothing before the first or past the last).
TEST_F(RecentLists, ItemsStandForTheEntriesAtTheirPositions)
{
    QMenu fileMenu, folderMenu;
    ::RecentLists lists(&fileMenu, &folderMenu);
    // The items exist as soon as the lists are constructed, before any limit is read. Later
    // changes only show, hide and rename them.
    ASSERT_EQ(lists.FileItems().size(), ::RecentLists::kItems);
    ASSERT_EQ(lists.FolderItems().size(), ::RecentLists::kItems);
    lists.ReadLimits();
    QStringList written;
    for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml"})
        written << Write(name);
    // Adds the five files and then c.xml again. The limit here is four, so e, d, c, b remain after
    // the fifth, and the repeated c moves to the front to give c, e, d, b.
    for (const QString& path : written + QStringList{written[2]}) {
        lists.AddFile(path);
        lists.AddFolder(path);
    }
    const QString b = written[1], c = written[2], d = written[3], e = written[4];
    EXPECT_EQ(lists.Files(), (QStringList{c, e, d, b}));
    // AddFolder was given file paths, yet the list holds their folder, once, since the files share
    // it.
    EXPECT_EQ(lists.Folders(), QStringList{folder});
    const struct
    {
        // Positions count from 1, as in the captions. With four entries, 4 is the last valid one,
        // and -1, 0, 5 and kItems give an empty string instead of failing.
        int index;
        QString file;
    } cases[] = {{-1, ""}, {0, ""}, {1, c}, {2, e}, {4, b}, {5, ""}, {::RecentLists::kItems, ""}};
    for (const auto& k : cases)
        EXPECT_EQ(lists.File(k.index), k.file) << k.index;
    EXPECT_EQ(lists.Folder(1), folder);
    EXPECT_EQ(lists.Folder(2), "");
    QStringList shown;
    for (QAction* a : fileMenu.actions())
        if (a->isVisible())
            shown << a->text();
    EXPECT_EQ(shown, (QStringList{"&1 c", "&2 e", "&3 d", "&4 b"}));
}

TEST_F(RecentLists, OpeningPutsFileAndFolderInFrontOnceEach)
{
    Start();
    // An empty list still shows one item, a disabled placeholder.
    EXPECT_EQ(Shown("mnuOpenFileMRU"), QStringList{"(None) [disabled]"});
    EXPECT_EQ(Shown("mnuOpenFolderMRU"), QStringList{"(None) [disabled]"});
    const QString a = Write("one/a.xml"), b = Write("two/b.xml"), c = Write("one/c&d.xml");
    // The link lies in folder two but leads to one/a.xml, so the file and its folder can be told
    // apart further down.
    ASSERT_TRUE(QFile::link(a, folder + "/two/link.xml"));
    for (const QString& p : {a, b, c})
        ASSERT_TRUE(window->OpenFile(p));
    EXPECT_EQ(window->Recent().Files(), (QStringList{c, b, a}));
    // Opening a, b and c visits one, two and one again, so one returns to the front without a
    // second entry.
    EXPECT_EQ(window->Recent().Folders(), (QStringList{folder + "/one", folder + "/two"}));
    // The ampersand in the file name is doubled because Qt would otherwise take it as the mark of
    // an access key. The single one before the number is such a mark.
    EXPECT_EQ(Shown("mnuOpenFileMRU"), (QStringList{"&1 c&&d", "&2 b", "&3 a"}));
    EXPECT_EQ(Shown("mnuOpenFolderMRU"), (QStringList{"&1 " + folder + "/one", "&2 " + folder + "/two"}));

    // An open document is only activated: the lists stay as they are.
    Item("mnuFileMRU(3)")->trigger();
    EXPECT_EQ(window->Recent().Files(), (QStringList{c, b, a}));
    // The same file by another name is one entry, in the new spelling.
    window->CloseAllWindows(false);
    // The documents were closed first, since an open one would only be activated. The link
    // replaces a.xml, so there are still three files, and folder two moves ahead of one.
    ASSERT_TRUE(window->OpenFile(folder + "/two/link.xml"));
    EXPECT_EQ(window->Recent().Files(), (QStringList{folder + "/two/link.xml", c, b}));
    EXPECT_EQ(window->Recent().Folders(), (QStringList{folder + "/two", folder + "/one"}));
}

TEST_F(RecentLists, LimitsCutTheListsAndZeroShowsNone)
{
    // Set before Start so that the window comes up with these limits. A change made later needs
    // ReadRecentListLimits and a rebuilt menu, as further down.
    GlobalModule::Options().Set("MruMaxFiles", 2);
    GlobalModule::Options().Set("MruMaxFolder", 0);
    Start();
    for (const char* name : {"a.xml", "b.xml", "c.xml"})
        ASSERT_TRUE(window->OpenFile(Write(name)));
    EXPECT_EQ(window->Recent().Files(), (QStringList{folder + "/c.xml", folder + "/b.xml"}));
    EXPECT_TRUE(window->Recent().Folders().isEmpty());
    EXPECT_EQ(Shown("mnuOpenFolderMRU"), QStringList{"(None) [disabled]"});

    // A limit of zero hides the entries but does not remove them: the two files stay in the list,
    // and opening a third leaves it at two.
    GlobalModule::Options().Set("MruMaxFiles", 0);
    window->ReadRecentListLimits();
    window->RebuildRecentFileMenu();
    EXPECT_EQ(Shown("mnuOpenFileMRU"), QStringList{"(None) [disabled]"});
    ASSERT_TRUE(window->OpenFile(Write("d.xml")));
    EXPECT_EQ(window->Recent().Files().size(), 2) << "nothing is added";
}

TEST_F(RecentLists, LoadingDropsWhatIsGoneButCountsItTowardsTheLimit)
{
    const QString a = Write("a/a.xml"), b = Write("b/b.xml"), c = Write("c/c.xml"), d = Write("d/d.xml");
    // The limit of four is applied to the stored entries before missing ones are dropped. Folders:
    // gone, a, b and c are counted, which leaves three. Files: a, gone.xml, b and the empty path
    // are counted, which leaves a and b, and c and d are not reached.
    Store("MruFolder", {folder + "/gone", folder + "/a", folder + "/b", folder + "/c", folder + "/d"});
    Store("MruFile", {a, folder + "/gone.xml", b, "", c, d});
    Start();
    EXPECT_EQ(window->Recent().Folders(), (QStringList{folder + "/a", folder + "/b", folder + "/c"}));
    EXPECT_EQ(Shown("mnuOpenFolderMRU"),
              (QStringList{"&1 " + folder + "/a", "&2 " + folder + "/b", "&3 " + folder + "/c"}));
    EXPECT_EQ(window->Recent().Files(), (QStringList{a, b}));

    // What is saved comes back in the same order.
    window->close();
    // Closing the window writes the lists, so this has to come after close.
    EXPECT_EQ(Stored("MruFile"), (QStringList{a, b}));
    EXPECT_EQ(Stored("MruFolder"), (QStringList{folder + "/a", folder + "/b", folder + "/c"}));
}

TEST_F(RecentLists, AFolderItemOpensTheDialogThereAndAFileItemThatFailsStaysListed)
{
    const QString a = Write("one/a.xml");
    Store("MruFolder", {folder + "/one"});
    Store("MruFile", {a});
    Start();
    CommonDialogDouble dialogs;
    dialogs.ChooseFile(a);
    Item("mnuFolderMRU(1)")->trigger();
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].initDir, folder + "/one");
    EXPECT_EQ(m().GetParamString(Form(), "OpenFileInitialPath", "?"), folder + "/one");
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), 1);

    // With the document closed, the menu item has to load the file again instead of activating its
    // window.
    window->CloseAllWindows(false);
    QFile(a).write("");
    // An empty file is not well-formed XML, so opening it fails: no window appears, the status bar
    // tells why, and the entry is kept.
    QFile::resize(a, 0);
    Item("mnuFileMRU(1)")->trigger();
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), 0);
    EXPECT_NE(StatusText(), "");
    EXPECT_EQ(window->Recent().Files(), QStringList{a});
}

} // namespace
