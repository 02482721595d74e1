/*
 * Checks the Palette pane by filling page fields, calling its methods and reading back the page,
 * the palette store and the calls of the recording window. A test loads its own fragments with
 * SetPalette, fills the list with Search and picks an entry with Select. The selected list entry
 * and the current item are two separate states, and several tests set them apart on purpose.
 * Answers to questions and file dialogs come from window.messageAnswer and window.chosenPath, so
 * they must be set before the method that asks.
 */
#include "TaskPaneFixture.h"

#include "core/UiTextNames.h"

#include "TestMain.h"

#include <QDir>
#include <QFileInfo>

namespace {

using namespace taskpanetest;
using qrx::xml::DomElement;

// The task pane with a palette of the test's own items.
class PalettePaneTest : public TaskPaneTest
{
protected:
    void SetUp() override
    {
        TaskPaneTest::SetUp();
        Start();
    }
    PalettePane& Pane() { return pane->Palette(); }
    static ManagerTools& Store() { return ManagerTools::Shared(); }

    // Replaces the palette by these fragments, with fresh ids.
    void SetPalette(const QString& fragments)
    {
        DomDocument store = M().PaletteStore();
        // A failed ASSERT in a helper ends only the helper, not the test that called it, so
        // malformed fragments show up as this failure and often more after it.
        ASSERT_TRUE(store.loadXML(QStringLiteral("<palette>") + fragments + QStringLiteral("</palette>")));
        // The fragments are written without ids, and the pane finds items by id, so this must run
        // before an item is shown.
        Store().NormalizePalette(true);
    }
    // Looks the id up at the time of the call. It must be asked for again after SetPalette, and by
    // the new name after a rename.
    QString IdOf(const char* name)
    {
        return Store().GetPaletteItemByName(QLatin1String(name)).getAttribute(QStringLiteral("id"));
    }
    // The names in the store, in store order, while Listed reads the entries on the page.
    // Comparing the two shows a list that lags behind the store.
    QStringList Names()
    {
        QStringList names;
        for (DomNode c = Store().PaletteRoot().firstChild(); c; c = c.nextSibling())
            names << c.toElement().getAttribute(QStringLiteral("name"));
        return names;
    }
    QStringList Listed()
    {
        QStringList texts;
        const auto options = El("palResSel")->options();
        for (int i = 0; i < options.length(); ++i)
            texts << options.item(i)->text();
        return texts;
    }
    void Search(const QString& words)
    {
        El("palSeaKeyTxt")->setValue(words);
        Pane().SearchPaletteItems();
    }
    // Moves the selection and sends no list event, so the current item stays as it was. A name
    // that is not listed leaves the selection alone.
    void Select(const char* name)
    {
        const auto options = El("palResSel")->options();
        for (int i = 0; i < options.length(); ++i) {
            if (options.item(i)->text() == QLatin1String(name))
                El("palResSel")->setSelectedIndex(i);
        }
    }
    QString Shown() { return El("palCurNam")->innerText(); }
    QString Preview() { return El("palCon")->innerText(); }
    // The pane shows the current item's section by setting its display style to block.
    bool SectionShown() { return El("palCur")->style().display() == QLatin1String("block"); }
};

TEST_F(PalettePaneTest, KeywordSearchListsMatchingItemsByName)
{
    // Each item's keywords repeat its name, so the listed names show directly which keywords
    // matched.
    SetPalette(QStringLiteral("<fragment name='b x a' keywords='b x a'/><fragment name='ab' keywords='ab'/>"
                              "<fragment name='Lower a' keywords='a'/><fragment name='red box' keywords='red box'/>"
                              "<fragment name='box red' keywords='box red'/><fragment name='red big box' "
                              "keywords='red big box'/>"));
    // Words match whole and in any order: a b finds "b x a" but not "ab". In quotes they must
    // stand together in that order, so "red box" leaves out both "box red" and "red big box".
    const struct
    {
        const char* words;
        // In order of name without regard to case, which puts "Lower a" between "box red" and "red
        // big box".
        QStringList listed;
    } cases[] = {
        {"", {"ab", "b x a", "box red", "Lower a", "red big box", "red box"}},
        {"a b", {"b x a"}},
        {"A", {"b x a", "Lower a"}},
        {"\"red box\"", {"red box"}},
        {"red box", {"box red", "red big box", "red box"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        Search(QLatin1String(c.words));
        EXPECT_EQ(Listed(), c.listed) << c.words;
    }
    // Each entry's value is its item's id; the search changes no current item.
    Search(QStringLiteral("ab"));
    // The only hit for ab is at index 0, since "b x a" has the two letters just as separate words.
    EXPECT_EQ(El("palResSel")->options().item(0)->value(), IdOf("ab"));
    EXPECT_TRUE(State().currentPaletteItemId.isEmpty());
}

TEST_F(PalettePaneTest, PreviewByTypeAndFormat)
{
    // The type is the DOM node type, such as 1 for an element, 3 for text and 7 for a processing
    // instruction. A raw fragment holds the content itself; a node fragment describes it by node
    // elements with type, prefix, name, val and ns.
    SetPalette(QStringLiteral(
        "<fragment name='element' type='1' format='raw'><e a='1'><c/></e><second/></fragment>"
        "<fragment name='prefixed' type='1' format='node'><node type='1' prefix='p' name='e' val='' ns='urn:p'>"
        "<attributes/><children><node type='3' prefix='' name='' val='t' ns=''/></children></node></fragment>"
        "<fragment name='text' type='3' format='raw'>some &amp; text</fragment>"
        "<fragment name='attributes' type='2' format='node'><node type='2' prefix='' name='a' val='1' ns=''/>"
        "<node type='2' prefix='' name='b' val='2' ns=''/></fragment>"
        "<fragment name='entity reference' type='5' format='raw'>x</fragment>"
        "<fragment name='described reference' type='5' format='node'><node type='5' prefix='' name='amp' val='' "
        "ns=''/></fragment>"
        "<fragment name='doctype' type='10' format='raw'>x</fragment>"
        "<fragment name='instruction' type='7' format='raw'><?go now?></fragment>"
        "<fragment name='described instruction' type='7' format='node'><node type='7' prefix='' name='xml-sty' "
        "val='on' ns=''/></fragment>"
        "<fragment name='not an instruction' type='7' format='raw'><e/></fragment>"
        "<fragment name='children' type='11' format='raw'><a/>t<!--c--></fragment>"
        "<fragment name='described children' type='11' format='node'><node type='1' prefix='' name='a' val='' "
        "ns=''/><node type='8' prefix='' name='' val='c' ns=''/></fragment>"
        "<fragment name='document' type='9' format='raw'><a/><b/></fragment>"
        "<fragment name='no type' type='x' format='raw'><a/></fragment>"
        "<fragment name='type 12' type='12' format='raw'><a/></fragment>"
        "<fragment name='empty' type='1' format='raw'/>"));
    // An element item previews its first element alone, so second is missing. Raw children are
    // joined by blanks, described ones are not. An empty preview is expected where the type is
    // unknown, the content does not fit the type or there is nothing to show.
    const struct
    {
        const char* name;
        const char* preview;
    } cases[] = {
        {"element", "<e a=\"1\"><c/></e>"},
        {"prefixed", "<p:e xmlns:p=\"urn:p\">t</p:e>"},
        {"text", "some &amp; text"},
        {"attributes", "a=\"1\" b=\"2\""},
        {"entity reference", ""},
        {"described reference", "&amp;"},
        {"doctype", ""},
        {"instruction", "go now"},
        {"described instruction", "xml-sty on"},
        {"not an instruction", ""},
        {"children", "<a/> t <!--c-->"},
        {"described children", "<a/><!--c-->"},
        {"document", "<a/> <b/>"},
        {"no type", ""},
        {"type 12", ""},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // All cases share one palette and one page, so each item must also replace the preview of
        // the one before it.
        Pane().ShowPaletteItem(IdOf(c.name));
        EXPECT_EQ(Preview(), QLatin1String(c.preview)) << c.name;
        EXPECT_EQ(Shown(), QLatin1String(c.name));
        // The section appears even when the preview is empty, because the item is current all the
        // same.
        EXPECT_TRUE(SectionShown()) << c.name;
    }
}

TEST_F(PalettePaneTest, PreviewIsCutAtItsLimit)
{
    const QString ellipsis = QStringLiteral(" \u2026");
    // The limit is 1000 characters: a text of 1000 stays whole, and one of 1001 becomes its first
    // 1000 followed by a blank and the ellipsis.
    const struct
    {
        qsizetype length;
        bool cut;
    } cases[] = {{999, false}, {1000, false}, {1001, true}, {200000, true}};
    for (const auto& c : cases) {
        const QString text(c.length, u'x');
        // Loading a new palette in each round gives the item a new id, so IdOf is called after it.
        SetPalette(QStringLiteral("<fragment name='t' type='3' format='raw'>") + text + QStringLiteral("</fragment>"));
        Pane().ShowPaletteItem(IdOf("t"));
        EXPECT_EQ(Preview(), c.cut ? text.left(1000) + ellipsis : text) << c.length;
    }
    // Markup counts as it is written; the preview holds it as plain text.
    SetPalette(QStringLiteral("<fragment name='e' type='1' format='raw'><e>") + QStringLiteral("&amp;").repeated(2000)
               + QStringLiteral("</e></fragment>"));
    // After <e> there is room for 199 whole entities of five characters, 995 in all, and two
    // characters more. The cut therefore falls inside an entity, and the preview ends in &a before
    // the ellipsis.
    Pane().ShowPaletteItem(IdOf("e"));
    // The expected text comes from the stored node's own markup, so the test does not depend on
    // how it was typed above.
    const QString whole = Store().GetPaletteItemByName(QStringLiteral("e")).firstChild().xml();
    EXPECT_EQ(Preview(), whole.left(1000) + ellipsis);
    // Exactly one child: the markup went in as a single piece of text and made no elements on the
    // page.
    EXPECT_TRUE(El("palCon")->firstChild() && !El("palCon")->firstChild()->nextSibling());
}

TEST_F(PalettePaneTest, AnItemWithoutPreviewAfterOneWithItEmptiesIt)
{
    SetPalette(QStringLiteral("<fragment name='e' type='1' format='raw'><e/></fragment>"
                              "<fragment name='d' type='10' format='raw'>x</fragment>"));
    Pane().ShowPaletteItem(IdOf("e"));
    EXPECT_EQ(Preview(), QStringLiteral("<e/>"));
    // The second item has no preview, and the <e/> of the first must not stay behind under its
    // name.
    Pane().ShowPaletteItem(IdOf("d"));
    EXPECT_EQ(Preview(), QString());
    // An unknown id leaves nothing current and hides the section.
    Pane().ShowPaletteItem(QStringLiteral("f999"));
    EXPECT_TRUE(State().currentPaletteItemId.isEmpty());
    EXPECT_EQ(Shown(), QString());
    EXPECT_FALSE(SectionShown());
}

// A click right after a change is the same selection: it does nothing, so
// the item cleared in between stays cleared; another click shows it again.
TEST_F(PalettePaneTest, ListEventsFollowTheListRule)
{
    SetPalette(QStringLiteral("<fragment name='one'/><fragment name='two'/>"));
    Search(QString());
    const struct
    {
        const char* select;
        ListEvent event;
        // Clears the current item but not the list selection. An empty name after the step then
        // proves that the event did nothing.
        bool clearBefore;
        // The name shown after the step. The click on one acts although no change came before it,
        // and the second of two changes in a row acts too, even on the same entry.
        const char* current;
    } steps[] = {
        {"two", ListEvent::Change, false, "two"}, {"two", ListEvent::Click, true, ""},
        {"two", ListEvent::Click, false, "two"},  {"one", ListEvent::Click, false, "one"},
        {"two", ListEvent::Change, false, "two"}, {"two", ListEvent::Change, true, "two"},
    };
    for (const auto& s : steps) {
        // Clearing comes before the event; done after it, it would wipe out the very result that
        // is checked.
        if (s.clearBefore)
            Pane().ClearCurrentPaletteItem();
        Select(s.select);
        Pane().OnPaletteListEvent(s.event);
        EXPECT_EQ(Shown(), QLatin1String(s.current)) << s.select << int(s.event);
    }
}

TEST_F(PalettePaneTest, RenameDuplicateAndKeywordsOfTheCurrentItem)
{
    SetPalette(QStringLiteral("<fragment name='old' keywords='k'><a/></fragment>"));
    Search(QString());
    // Without a current item nothing happens.
    El("palCurNamTxt")->setValue(QStringLiteral("ignored"));
    Pane().RenameCurrentPaletteItem();
    Pane().DuplicateCurrentPaletteItem();
    Pane().ChangePaletteItemKeywords();
    // The name box held "ignored", so a rename or a duplicate would show up here.
    EXPECT_EQ(Names(), QStringList{"old"});

    // Kept because renaming changes the name but not the id; later checks find the original by it.
    const QString id = IdOf("old");
    Pane().ShowPaletteItem(id);
    El("palCurNamTxt")->setValue(QStringLiteral("new"));
    Pane().RenameCurrentPaletteItem();
    El("palCurKeyTxt")->setValue(QStringLiteral("k2 k3"));
    Pane().ChangePaletteItemKeywords();
    EXPECT_EQ(Shown(), QStringLiteral("new"));
    EXPECT_EQ(El("palCurKey")->innerText(), QStringLiteral("k2 k3"));
    // Read by id from the store, since the page alone would not prove that the change was saved.
    EXPECT_EQ(Store().GetPaletteItem(id).getAttribute(QStringLiteral("keywords")), QStringLiteral("k2 k3"));
    // The list keeps the old name until the next search.
    EXPECT_EQ(Listed(), QStringList{"old"});

    El("palCurNamTxt")->setValue(QStringLiteral("copy"));
    El("palCurKeyTxt")->setValue(QStringLiteral("c"));
    // The copy takes its name from the name box, and its content from the current item.
    Pane().DuplicateCurrentPaletteItem();
    EXPECT_EQ(Names(), (QStringList{"new", "copy"}));
    // The copy has an id of its own and becomes the current item, so further edits go to it and
    // not to the original.
    EXPECT_NE(State().currentPaletteItemId, id);
    EXPECT_EQ(State().currentPaletteItemId, IdOf("copy"));
    EXPECT_EQ(Shown(), QStringLiteral("copy"));
    EXPECT_EQ(Preview(), QStringLiteral("<a/>"));
    // The c typed for the copy must not reach the original, which keeps its two keywords.
    EXPECT_EQ(Store().GetPaletteItem(id).getAttribute(QStringLiteral("keywords")), QStringLiteral("k2 k3"));
}

TEST_F(PalettePaneTest, RemoveActsOnTheSelectedEntry)
{
    SetPalette(QStringLiteral("<fragment name='a'/><fragment name='b'/><fragment name='c'/>"));
    Search(QString());
    const QString noSelection = QStringLiteral("ShowMessageBoxById 10131 0 710");
    // No current item, or no selected entry: the note and nothing else.
    Select("a");
    // The entry a is selected but no item is current, which is the first way to get the note.
    Pane().RemoveSelectedPaletteItem();
    Pane().ShowPaletteItem(IdOf("b"));
    // The other way round: b is current, but index -1 leaves no entry selected.
    El("palResSel")->setSelectedIndex(-1);
    Pane().RemoveSelectedPaletteItem();
    // Both attempts gave the note and nothing else was called in between.
    EXPECT_EQ(window.calls, (QStringList{noSelection, noSelection}));
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c"}));

    // An entry that is not current goes; the current item stays shown.
    Select("a");
    // The current item b only has to exist; the selected entry a decides what is removed.
    Pane().RemoveSelectedPaletteItem();
    EXPECT_EQ(Names(), (QStringList{"b", "c"}));
    EXPECT_EQ(Listed(), (QStringList{"b", "c"}));
    EXPECT_EQ(Shown(), QStringLiteral("b"));
    // The current one goes with its section.
    Select("b");
    // Now entry and current item are the same, so the section has nothing left to show and is
    // hidden.
    Pane().RemoveSelectedPaletteItem();
    EXPECT_EQ(Names(), QStringList{"c"});
    EXPECT_TRUE(State().currentPaletteItemId.isEmpty());
    EXPECT_FALSE(SectionShown());
}

TEST_F(PalettePaneTest, RemoveAllTakesOnlyTheListedItemsAfterTheQuestion)
{
    QString fragments;
    // Every fourth item, n0, n4, n8, n12 and n16, gets the keyword gone; the other 15 get kept.
    for (int i = 0; i < 20; ++i)
        fragments += QStringLiteral("<fragment name='n%1' keywords='%2'/>").arg(i).arg(i % 4 == 0 ? "gone" : "kept");
    SetPalette(fragments);
    Search(QStringLiteral("nothing"));
    Pane().RemoveListedPaletteItems();
    // With an empty list there is a note in place of the question.
    EXPECT_EQ(window.calls, QStringList{"ShowMessageBoxById 10130 0 710"});

    Search(QStringLiteral("gone"));
    // The item n3 is current but not among the listed ones, so its fate shows whether the current
    // item is wrongly removed with them.
    Pane().ShowPaletteItem(IdOf("n3"));
    // Emptied so that the next comparison sees the question alone and not the earlier note.
    window.calls.clear();
    window.messageAnswer = 2;
    Pane().RemoveListedPaletteItems();
    EXPECT_EQ(window.calls, QStringList{"ShowMessageBoxById 1931 257 710"});
    EXPECT_EQ(Names().size(), 20);
    // Declining leaves the list as it was too, with its five entries, so the next call can ask
    // about the same items.
    EXPECT_EQ(Listed().size(), 5);

    window.messageAnswer = 1;
    Pane().RemoveListedPaletteItems();
    // Of 20 items the five listed ones go, and n3 stays although it was current.
    EXPECT_EQ(Names().size(), 15);
    EXPECT_FALSE(Names().contains(QStringLiteral("n4")));
    EXPECT_TRUE(Names().contains(QStringLiteral("n3")));
    EXPECT_TRUE(Listed().isEmpty());
    // The current item is given up even though n3 itself is still in the palette.
    EXPECT_TRUE(State().currentPaletteItemId.isEmpty());
}

TEST_F(PalettePaneTest, ExportedItemsImportIntoAnEmptyPalette)
{
    SetPalette(QStringLiteral("<fragment name='one' keywords='x'><a b='1'/></fragment>"
                              "<fragment name='two' keywords='x'>text</fragment><fragment name='other'/>"));
    const QString folder = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("out"));
    // The folder must exist beforehand, because exporting does not create it.
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/items.xml");

    // Nothing listed: no dialog.
    Search(QStringLiteral("nothing"));
    Pane().ExportListedPaletteItems();
    EXPECT_TRUE(window.calls.isEmpty());
    // Cancelled: nothing written.
    Search(QStringLiteral("x"));
    // No path has been chosen yet, which stands for a cancelled dialog.
    Pane().ExportListedPaletteItems();
    EXPECT_FALSE(QFileInfo::exists(file));

    window.chosenPath = file;
    // The list still holds the hits for x, so the same export runs again, this time with a path.
    Pane().ExportListedPaletteItems();
    EXPECT_EQ(window.calls.last(), QStringLiteral("ReportCommandResult 1"));
    ASSERT_TRUE(QFileInfo::exists(file));

    // Emptied so that whatever is found afterwards can only have come from the file.
    SetPalette(QString());
    window.calls.clear();
    // The chosen path still names the exported file, so the open dialog returns the same one.
    Pane().ImportPaletteFile();
    EXPECT_EQ(window.calls, (QStringList{"ShowOpenFileDialog 1 1 ", "ReportCommandResult 1"}));
    // The item other did not match x, was not listed and so is not in the file.
    EXPECT_EQ(Names(), (QStringList{"one", "two"}));
    EXPECT_EQ(Store().GetPaletteItemByName(QStringLiteral("one")).firstChild().xml(), QStringLiteral("<a b=\"1\"/>"));
    EXPECT_EQ(Store().GetPaletteItemByName(QStringLiteral("two")).text(), QStringLiteral("text"));
    // Imported items need ids that differ, since the pane and the list tell them apart by id.
    EXPECT_NE(IdOf("one"), IdOf("two"));
    // Both folders are remembered in app.xml.
    const DomElement section = M().GetChildSettingsObject(M().GetSettingsObject(QStringLiteral("FormMain"), true),
                                                          QStringLiteral("Palette"), true);
    // The folder is kept, not the full path of the file.
    EXPECT_EQ(M().GetParamString(section, QStringLiteral("ImportDialogInitialPath"), QString()), folder);
    EXPECT_EQ(M().GetParamString(section, QStringLiteral("ExportDialogInitialPath"), QString()), folder);
}

TEST_F(PalettePaneTest, ImportOfAnotherRootIsRefusedAndChangesNothing)
{
    SetPalette(QStringLiteral("<fragment name='mine'/>"));
    const QString file = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("tools.xml"));
    // The file is well formed and even holds a fragment, so only its root name can be the reason
    // to refuse it.
    WriteFile(file, "<tools><fragment name='foreign'/></tools>");
    window.chosenPath = file;
    Pane().ImportPaletteFile();
    // The check comes first because last() must not be called on an empty list.
    ASSERT_FALSE(window.calls.isEmpty());
    EXPECT_TRUE(window.calls.last().startsWith(QStringLiteral("ReportCommandResult 0 The file is not a palette file")))
        << window.calls.last().toStdString();
    EXPECT_EQ(Names(), QStringList{"mine"});
}

TEST_F(PalettePaneTest, AnExportThatCannotBeWrittenLeavesNoFile)
{
    SetPalette(QStringLiteral("<fragment name='one'><a/></fragment>"));
    Search(QString());
    const QString folder = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("target"));
    // This one call makes target and, inside it, a directory named taken that sits where the
    // second case wants its file.
    QDir().mkpath(folder + QStringLiteral("/taken"));
    const struct
    {
        // The first target lies in a folder that does not exist, the second is itself a directory;
        // both must fail with the same message.
        const char* name;
    } cases[] = {{"/missing/items.xml"}, {"/taken"}};
    for (const auto& c : cases) {
        window.calls.clear();
        window.chosenPath = folder + QLatin1String(c.name);
        Pane().ExportListedPaletteItems();
        ASSERT_FALSE(window.calls.isEmpty());
        EXPECT_EQ(window.calls.last(),
                  QStringLiteral("ReportCommandResult 0 ") + M().GetUiText(UiTextId::SavingToAFileFailedIf))
            << c.name;
        // Nothing half-written beside the target either.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"taken"});
        // The directory must still be one, neither removed nor replaced by a file of that name.
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/taken")).isDir());
    }
}

} // namespace
