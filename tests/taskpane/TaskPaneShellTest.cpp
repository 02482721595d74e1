/*
 * Checks the pane from outside: which widgets and page panes a tab key shows, and how the keyword
 * boxes travel to the settings and back. Each test starts the fixture, drives the pane, then
 * compares the page with what the settings tree holds or with fixed expectations. Steps within a
 * test build on the state left by earlier ones, so their order matters.
 */
#include "TaskPaneFixture.h"

namespace {

using namespace taskpanetest;
using qrx::xml::DomElement;

class Shell : public TaskPaneTest
{
protected:
    // The SearchKeywords object of a section under FormMain; null when missing.
    static DomElement Keywords(const char* section)
    {
        // Both lookups pass false so that looking does not create what is missing. A null result
        // is passed on instead of being asked for children.
        const DomElement form = M().GetSettingsObject(QStringLiteral("FormMain"), false);
        const DomElement s =
            form.isNull() ? DomElement() : M().GetChildSettingsObject(form, QLatin1String(section), false);
        return s.isNull() ? DomElement() : M().GetChildSettingsObject(s, QStringLiteral("SearchKeywords"), false);
    }
    // Gives each child as "tag|name|value" in document order. A missing attribute reads as empty:
    // a param with only the value "first" becomes "param||first".
    static QStringList Params(const DomElement& keywords)
    {
        QStringList out;
        for (DomNode c = keywords.firstChild(); c; c = c.nextSibling())
            out << c.nodeName() + u'|' + c.toElement().getAttribute(QStringLiteral("name")) + u'|'
                       + c.toElement().getAttribute(QStringLiteral("value"));
        return out;
    }
    // Children of a section's SearchKeywords: element name, then the name
    // and value attributes (null: the attribute is left out).
    struct Param
    {
        const char* tag;
        const char* name;
        const char* value;
    };
    void SetParams(const char* section, const QList<Param>& params)
    {
        // The section's SearchKeywords must exist already, as it does after Start. The change is
        // made in the loaded settings, where RestoreTaskPaneKeywords finds it without a save.
        DomElement keywords = Keywords(section);
        DocumentGlobals::Tools().RemoveAllChildren(keywords);
        for (const Param& p : params) {
            DomElement e = keywords.ownerDocument().createElement(QLatin1String(p.tag));
            // A null name leaves the attribute out, while "" writes an empty one.
            if (p.name)
                e.setAttribute(QStringLiteral("name"), QLatin1String(p.name));
            if (p.value)
                e.setAttribute(QStringLiteral("value"), QLatin1String(p.value));
            keywords.appendChild(e);
        }
    }
    // The panes' inline display values in page order. Before a tab is shown all five are empty,
    // which gives ",,,,".
    QString Displays()
    {
        QStringList out;
        for (HtmlElement* child : Page().body()->children())
            out << child->style().display();
        return out.join(u',');
    }
};

TEST_F(Shell, EachTabShowsItsPaneOrTheScriptTree)
{
    Start();
    // The cases run in order on one pane. The last three expect Bookmark's display and focus
    // because neither the script tab nor an unknown key touches the page's panes. "PanePalette"
    // shows that keys are case-sensitive.
    const struct
    {
        const char* key;
        TaskPaneTab tab;
        const char* displays; // of the five panes in page order
        const char* focused;  // the page's focused element
    } cases[] = {
        {"paneSearch", TaskPaneTab::Search, "none,block,none,none,none", "seaSeaKeyTxt"},
        {"panePalette", TaskPaneTab::Palette, "block,none,none,none,none", "palSeaKeyTxt"},
        {"paneProcedure", TaskPaneTab::Procedure, "none,none,block,none,none", "proSeaKeyTxt"},
        {"paneTransform", TaskPaneTab::Transform, "none,none,none,none,block", "traTraBtn"},
        {"paneBookmark", TaskPaneTab::Bookmark, "none,none,none,block,none", "bkmSeaKeyTxt"},
        {"tabKeyMacro", TaskPaneTab::Script, "none,none,none,block,none", "bkmSeaKeyTxt"},
        // Any other key: no tab, and no pane's display changes.
        {"PanePalette", TaskPaneTab::None, "none,none,none,block,none", "bkmSeaKeyTxt"},
        {"", TaskPaneTab::None, "none,none,none,block,none", "bkmSeaKeyTxt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        pane->ShowTaskPaneTab(QLatin1String(c.key));
        EXPECT_EQ(State().taskPaneState, c.tab);
        // The page and the two script widgets exclude each other. After the script tab, an unknown
        // key brings the page back although the state is None.
        const bool script = c.tab == TaskPaneTab::Script;
        EXPECT_EQ(page.isHidden(), script);
        EXPECT_EQ(tree.isHidden(), !script);
        EXPECT_EQ(execute.isHidden(), !script);
        EXPECT_EQ(Displays(), QLatin1String(c.displays));
        ASSERT_NE(Page().activeElement(), nullptr);
        EXPECT_EQ(Page().activeElement()->id(), QLatin1String(c.focused));
    }
}

TEST_F(Shell, WithoutAPageNothingIsBoundAndNothingBreaks)
{
    Start(QString(), QString(), false);
    // This host never navigates, so it has no document, unlike the fixture's own loaded one. Start
    // is needed here for the settings.
    qrx::html::HeadlessHtmlHost unloaded;
    TaskPane shell(unloaded, &page, &tree, &execute, window);
    shell.BindTaskPanePage();
    EXPECT_EQ(shell.State().taskPaneDocument, nullptr);
    shell.ShowTaskPaneTab(QStringLiteral("paneTransform"));
    // The tab is remembered even though there is no page to show it on.
    EXPECT_EQ(shell.State().taskPaneState, TaskPaneTab::Transform);
    EXPECT_FALSE(shell.Transform().TransformHasDocuments());
    // Never bound: app.xml keeps what it had.
    const DomElement form = M().GetSettingsObject(QStringLiteral("FormMain"), true);
    shell.SaveTaskPaneKeywords();
    EXPECT_TRUE(M().GetChildSettingsObject(form, QStringLiteral("Palette"), false).isNull());
}

TEST_F(Shell, AFirstStartCreatesEmptyKeywordObjects)
{
    Start();
    for (const char* section : {"Palette", "Search", "Procedure", "Bookmark"}) {
        SCOPED_TRACE(section);
        const DomElement keywords = Keywords(section);
        // Checked before the params, since an empty list alone would not tell an empty object from
        // a missing one.
        ASSERT_FALSE(keywords.isNull());
        EXPECT_EQ(Params(keywords), QStringList());
    }
    for (const char* box : {"palSeaKeyTxt", "seaSeaKeyTxt", "proSeaKeyTxt", "bkmSeaKeyTxt"})
        EXPECT_EQ(El(box)->value(), QString()) << box;
}

TEST_F(Shell, KeywordBoxesAreSavedAsOneParamAndRestored)
{
    Start();
    auto sim = Sim();
    sim.type(El("palSeaKeyTxt"), QStringLiteral("two words"));
    // Characters that are special in XML must come back unchanged from the settings.
    sim.type(El("bkmSeaKeyTxt"), QStringLiteral("<&\"'>"));
    pane->SaveTaskPaneKeywords();
    EXPECT_EQ(Params(Keywords("Palette")), QStringList{QStringLiteral("param||two words")});
    // A box left empty is saved too, as one param with an empty value.
    EXPECT_EQ(Params(Keywords("Search")), QStringList{QStringLiteral("param||")});
    EXPECT_EQ(Params(Keywords("Procedure")), QStringList{QStringLiteral("param||")});
    EXPECT_EQ(Params(Keywords("Bookmark")), QStringList{QStringLiteral("param||<&\"'>")});

    // Several params: the first one's value comes back; a param without a
    // value gets an empty one written; the next save leaves one param.
    SetParams("Palette", {{"param", "", "first"}, {"param", "", "second"}});
    // Only "param" elements count, so "other" is skipped and the second child supplies the value,
    // here an empty one.
    SetParams("Search", {{"other", nullptr, "not me"}, {"param", "x", nullptr}});
    SetParams("Procedure", {});
    // With no param to read, the restore leaves the box alone; this text would vanish if it were
    // cleared.
    El("proSeaKeyTxt")->setValue(QStringLiteral("kept as built"));
    pane->RestoreTaskPaneKeywords();
    EXPECT_EQ(El("palSeaKeyTxt")->value(), QStringLiteral("first"));
    EXPECT_EQ(El("seaSeaKeyTxt")->value(), QString());
    // The restore changes the settings as well: the param named x gains an empty value, while its
    // name and the other element stay.
    EXPECT_EQ(Params(Keywords("Search")), QStringList({QStringLiteral("other||not me"), QStringLiteral("param|x|")}));
    EXPECT_EQ(El("proSeaKeyTxt")->value(), QStringLiteral("kept as built"));
    EXPECT_EQ(El("bkmSeaKeyTxt")->value(), QStringLiteral("<&\"'>"));
    // Saving replaces the whole content: Palette's second param, Search's "other" and the name x
    // are gone.
    pane->SaveTaskPaneKeywords();
    EXPECT_EQ(Params(Keywords("Palette")), QStringList{QStringLiteral("param||first")});
    EXPECT_EQ(Params(Keywords("Search")), QStringList{QStringLiteral("param||")});
}

// Switching to the Transform tab refreshes its list from the open documents.
TEST_F(Shell, TheTransformTabIsRefreshedWhenShown)
{
    Start();
    Open(QStringLiteral("<r/>"), QStringLiteral("first.xml"));
    // The document is registered but the list is still empty, because it is filled when the tab is
    // shown and not when a document opens.
    EXPECT_EQ(El("traXsltSel")->options().length(), 0);
    pane->ShowTaskPaneTab(QStringLiteral("paneTransform"));
    // The entry comes from the registered documents; the window's activeDocument is still null
    // here.
    EXPECT_EQ(El("traXsltSel")->options().length(), 1);
    // With a document open the XSLT part takes the place of the blank one.
    EXPECT_EQ(El("paneTraXslt")->style().display(), QStringLiteral("block"));
    EXPECT_EQ(El("paneTraBlank")->style().display(), QStringLiteral("none"));
}

} // namespace
