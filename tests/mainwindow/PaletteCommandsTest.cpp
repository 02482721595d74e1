// Edit > Palette: the copies of the selection (and of a browser page's link)
// into the palette, which then shows the copy as its current item, and the
// insertions of the current item; and a check that no enabled menu item is
// left without a command.
#include "MainWindowFixture.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlHost.h"
#include "taskpane/TaskPane.h"
#include "tools/ManagerTools.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

using qrx::xml::DomElement;

class PaletteCommands : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        frmMainTestAccess::SetBrowserWindowFactory(*window, [] { return new FakeBrowserWindow; });
        Start();
        ASSERT_TRUE(QTest::qWaitFor([] { return GlobalModule::gUiReady; }));
    }

    static QString Text(frmView* view) { return view->Document()->DomDocument().xml().trimmed(); }
    void Trigger(const char* item) { Item(QLatin1String(item))->trigger(); }
    qrx::html::HtmlElement* El(const char* id)
    {
        return frmMainTestAccess::TaskPaneBrowser(*window).document()->getElementById(QLatin1String(id));
    }
    static DomElement Scratch() { return ManagerTools::Shared().GetPaletteItemByName(QStringLiteral("Palette")); }
};

TEST_F(PaletteCommands, CopyModesByNodeKind)
{
    frmView* view = OpenView(QStringLiteral("<r><e k='v'><c/>t</e><!--m--><?pi d?><![CDATA[x]]></r>"));
    const char* const element = "/r/e";
    const char* const attribute = "/r/e/@k";
    const char* const text = "/r/e/text()";
    const char* const comment = "/r/comment()";
    const char* const instruction = "/r/processing-instruction()";
    const char* const cdata = "/r/text()";
    const struct
    {
        const char* item;
        const char* node;
        int type;
        const char* preview;
    } cases[] = {
        {"mnuEditPaletteCopy", element, 1, "<e k=\"v\"><c/>t</e>"},
        {"mnuEditPaletteCopy", attribute, 2, "k=\"v\""},
        {"mnuEditPaletteCopy", text, 3, "t"},
        {"mnuEditPaletteCopy", comment, 8, "<!--m-->"},
        {"mnuEditPaletteCopy", instruction, 7, "pi d"},
        {"mnuEditPaletteCopy", cdata, 4, "<![CDATA[x]]>"},
        {"mnuEditPaletteCopyAttributes", element, 2, "k=\"v\""},
        {"mnuEditPaletteCopyAttributes", attribute, 2, "k=\"v\""},
        {"mnuEditPaletteCopyAttributes", text, 2, ""},
        {"mnuEditPaletteCopyOne", element, 1, "<e k=\"v\"/>"},
        {"mnuEditPaletteCopyOne", attribute, 2, "k=\"v\""},
        {"mnuEditPaletteCopyOne", text, 3, "t"},
        {"mnuEditPaletteCopyOne", comment, 8, "<!--m-->"},
        {"mnuEditPaletteCopyOne", instruction, 7, "pi d"},
        {"mnuEditPaletteCopyOne", cdata, 4, "<![CDATA[x]]>"},
        {"mnuEditPaletteCopyChildren", element, 11, "<c/>t"},
        // An attribute has no children to speak of: it is copied alone.
        {"mnuEditPaletteCopyChildren", attribute, 2, "k=\"v\""},
        {"mnuEditPaletteCopyChildren", comment, 11, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(view->SelectNodeByXPath(QLatin1String(c.node))) << c.node;
        Trigger(c.item);
        const DomElement item = Scratch();
        const QString what = QLatin1String(c.item) + u' ' + QLatin1String(c.node);
        ASSERT_FALSE(item.isNull()) << what.toStdString();
        EXPECT_EQ(item.getAttribute(QStringLiteral("type")), QString::number(c.type)) << what.toStdString();
        // The copy is the palette's current item, its preview shown.
        EXPECT_EQ(window->TaskPaneShell().State().currentPaletteItemId, item.getAttribute(QStringLiteral("id")));
        EXPECT_EQ(El("palCon")->innerText(), QLatin1String(c.preview)) << what.toStdString();
        EXPECT_EQ(El("palCurNam")->innerText(), QStringLiteral("Palette"));
        EXPECT_EQ(El("palCur")->style().display(), QStringLiteral("block"));
    }
    // Copying leaves the document as it was.
    EXPECT_EQ(Text(view), QStringLiteral("<r><e k=\"v\"><c/>t</e><!--m--><?pi d?><![CDATA[x]]></r>"));
}

TEST_F(PaletteCommands, WebLinkOfTheBrowserPage)
{
    // No browser window: nothing stored, nothing said.
    const QString before = Scratch().isNull() ? QString() : Scratch().xml();
    EXPECT_FALSE(window->CopyToPalette(PaletteCopyMode::WebLink));
    EXPECT_EQ(Scratch().isNull() ? QString() : Scratch().xml(), before);
    EXPECT_EQ(StatusText(), QString());

    FakeBrowserWindow* browser = OpenBrowser(QStringLiteral("b1"));
    browser->NavigateTo(QStringLiteral("http://example.org/p?a=1&b=2"));
    const QString link =
        QStringLiteral("<a xmlns=\"http://www.w3.org/1999/xhtml\" href=\"http://example.org/p?a=1&amp;b=2\">"
                       "Page of b1</a>");
    Trigger("mnuEditPaletteCopyWebLink");
    EXPECT_EQ(Scratch().firstChild().xml(), link);
    EXPECT_EQ(El("palCon")->innerText(), link);
    // Every mode from 128 up is the web link; with a document view active the
    // first browser window serves.
    OpenView();
    browser->NavigateTo(QStringLiteral("http://example.org/other"));
    EXPECT_TRUE(window->CopyToPalette(PaletteCopyModeOf(200)));
    EXPECT_EQ(Scratch().firstChild().toElement().getAttribute(QStringLiteral("href")),
              QStringLiteral("http://example.org/other"));
}

// The current item inserted as the last child, after and before the
// selection of another document, each one step to undo.
TEST_F(PaletteCommands, InsertingTheCurrentItemIsOneUndoStepEach)
{
    frmView* source = OpenView(QStringLiteral("<q><e k='v'><c/>t</e></q>"));
    ASSERT_TRUE(source->SelectNodeByXPath(QStringLiteral("/q/e")));
    Trigger("mnuEditPaletteCopy");
    frmView* target = OpenView(QStringLiteral("<r><s/></r>"));
    const QString original = QStringLiteral("<r><s/></r>");
    const struct
    {
        const char* item;
        const char* result;
    } cases[] = {
        {"mnuEditPaletteAppendCh", "<r><s><e k=\"v\"><c/>t</e></s></r>"},
        {"mnuEditPaletteAppend", "<r><s/><e k=\"v\"><c/>t</e></r>"},
        {"mnuEditPaletteInsert", "<r><e k=\"v\"><c/>t</e><s/></r>"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(target->SelectNodeByXPath(QStringLiteral("/r/s")));
        Trigger(c.item);
        EXPECT_EQ(Text(target), QLatin1String(c.result)) << c.item;
        EXPECT_EQ(StatusText(), QString());
        Trigger("mnuEditUndo");
        EXPECT_EQ(Text(target), original) << c.item;
    }
    // With no current item there is nothing to insert: a failure is shown.
    window->TaskPaneShell().Palette().ClearCurrentPaletteItem();
    ASSERT_TRUE(target->SelectNodeByXPath(QStringLiteral("/r/s")));
    EXPECT_FALSE(window->InsertPaletteItem(InsertPosition::Before, QString()));
    EXPECT_EQ(StatusText(), QStringLiteral("Error"));
    EXPECT_EQ(Text(target), original);
}

void CollectItems(QMenu* menu, QList<QAction*>& items)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            CollectItems(action->menu(), items);
        else
            items << action;
    }
}

// An enabled item that runs nothing is a command the user cannot reach.
TEST_F(PaletteCommands, EveryEnabledMenuItemRunsSomething)
{
    OpenView();
    window->UpdateCommandState();
    QList<QAction*> items;
    for (QAction* top : window->menuBar()->actions()) {
        if (top->menu())
            CollectItems(top->menu(), items);
    }
    ASSERT_FALSE(items.isEmpty());
    QStringList idle;
    for (QAction* action : items) {
        if (action->isEnabled() && action->isVisible() && TriggeredReceivers(action) == 0)
            idle << action->objectName() + QLatin1Char('|') + action->text();
    }
    EXPECT_TRUE(idle.isEmpty()) << idle.join(u'\n').toStdString();
}

} // namespace
