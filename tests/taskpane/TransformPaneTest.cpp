/*
 * Drives the task pane's Transform and Sort panes through their page elements and checks the calls
 * that reach the recording windows, the opened results and the changed documents. For a transform,
 * the tests open documents, refresh the pane so that its list offers them, choose a style sheet
 * and then start one of the three outputs. Requests to the main window land in the fixture's
 * window, while browser requests land in a BrowserRecorder installed as the tools' window
 * services. The sort tests fill in the fields, press the button and compare the order of the
 * root's children. TransformWatch's delay is shared by the tests, so a test that changes it sets
 * it back to 400 at its end.
 */
#include "TaskPaneFixture.h"

#include "core/TempFolder.h"
#include "tools/ToolsWindowServices.h"
#include "tools/TransformWatch.h"

#include <QFileInfo>
#include <QUrl>

#include <limits>

namespace {

using namespace taskpanetest;

// What the transform asks of the main window through the tools: the browser
// windows it shows files in.
class BrowserRecorder : public ToolsWindowServices
{
public:
    QStringList calls;
    // Kept apart from calls, so that calls can be compared with fixed text while the URL names a
    // temporary file.
    QStringList urls;
    // The tests set the active document on the fixture's window, not here.
    std::shared_ptr<Document> GetActiveDocument() override { return nullptr; }
    DomNode GetViewNode(const QString&, bool, RelativeStep) override { return {}; }
    QString OpenUrlInBrowser(const QString& url, BrowserWindowChoice mode, bool front, const QString& name) override
    {
        urls << url;
        calls << QStringLiteral("OpenUrlInBrowser %1 %2 %3").arg(int(mode)).arg(front).arg(name);
        return name;
    }
    void OpenDomInNewWindow(const DomDocument&, const QString&) override { }
    void ShowPaletteItem(const QString&) override { }
    void ShowPleaseWait() override { }
    void HidePleaseWait() override { }
};

// The templates tell where a transform started. From the document it gives a list of all items,
// from an item an li, and from another element a "one" holding its name. A template for a named
// element outranks the one for '*', so an item does not end up in the last.
const char* const kListStyleSheet =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:output method='xml' omit-xml-declaration='yes'/>"
    "<xsl:template match='/'><list><xsl:apply-templates select='//item'/></list></xsl:template>"
    "<xsl:template match='item'><li><xsl:value-of select='@k'/></li></xsl:template>"
    "<xsl:template match='*'><one><xsl:value-of select='name()'/></one></xsl:template>"
    "</xsl:stylesheet>";
// Produces a comment and nothing else, which is a result without a document element.
const char* const kCommentStyleSheet =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:template match='/'><xsl:comment>no element</xsl:comment></xsl:template></xsl:stylesheet>";
// The items lie at two depths, so both appear in the output only if the whole document was
// searched.
const char* const kSource = "<r><item k='1'/><g><item k='2'/></g></r>";

// Installs the browser recorder around each test and offers short ways to read and set the style
// sheet list.
class Transform : public TaskPaneTest
{
protected:
    void SetUp() override
    {
        TaskPaneTest::SetUp();
        Start();
        // Comes after the base set-up and Start. The tools keep a pointer to a member of this
        // fixture, so TearDown has to take it away again before the fixture is destroyed.
        ManagerTools::Shared().SetWindowServices(&browsers);
    }
    void TearDown() override
    {
        ManagerTools::Shared().SetWindowServices(nullptr);
        TaskPaneTest::TearDown();
    }
    TransformPane& T() { return pane->Transform(); }
    // Gives the list as "id=title" strings in list order; an option's value is the document's Id.
    QStringList Listed()
    {
        QStringList out;
        HtmlElement* list = El("traXsltSel");
        for (int i = 0; i < list->options().length(); ++i)
            out << list->options().item(i)->value() + u'=' + list->options().item(i)->text();
        return out;
    }
    // Selects by document Id, so the list must have been filled by RefreshTransformPane first. If
    // no option has that Id, the selection stays as it was.
    void Choose(const std::shared_ptr<Document>& styleSheet)
    {
        HtmlElement* list = El("traXsltSel");
        for (int i = 0; i < list->options().length(); ++i)
            if (list->options().item(i)->value() == styleSheet->Id)
                list->setSelectedIndex(i);
    }
    // Hands out the recorded calls and clears them, so each comparison covers just what happened
    // since the previous one.
    QStringList Calls()
    {
        QStringList c = window.calls;
        window.calls.clear();
        return c;
    }

    BrowserRecorder browsers;
};

TEST_F(Transform, TheListFollowsTheOpenDocuments)
{
    T().RefreshTransformPane();
    EXPECT_FALSE(T().TransformHasDocuments());
    EXPECT_EQ(El("paneTraXslt")->style().display(), QStringLiteral("none"));
    EXPECT_EQ(El("paneTraBlank")->style().display(), QStringLiteral("block"));

    const auto a = Open(QStringLiteral("<a/>"), QStringLiteral("a.xml"));
    const auto b = Open(QStringLiteral("<b/>"), QStringLiteral("b.xsl"));
    T().RefreshTransformPane();
    EXPECT_TRUE(T().TransformHasDocuments());
    EXPECT_EQ(Listed(), QStringList({a->Id + QStringLiteral("=a.xml"), b->Id + QStringLiteral("=b.xsl")}));
    EXPECT_EQ(El("paneTraXslt")->style().display(), QStringLiteral("block"));
    EXPECT_EQ(El("paneTraBlank")->style().display(), QStringLiteral("none"));

    // The chosen style sheet stays chosen while documents come and go; a new
    // title shows at the next refresh.
    Choose(b);
    const auto c = Open(QStringLiteral("<c/>"), QStringLiteral("c.xml"));
    b->SetTitle(QStringLiteral("renamed.xsl"));
    T().RefreshTransformPane();
    // b keeps index 1 because c is added behind it; the selection survives although the list was
    // filled anew.
    EXPECT_EQ(El("traXsltSel")->selectedIndex(), 1);
    EXPECT_EQ(Listed()[1], b->Id + QStringLiteral("=renamed.xsl"));
    DocumentGlobals::DocumentList().Remove(b.get());
    T().RefreshTransformPane();
    EXPECT_EQ(Listed(), QStringList({a->Id + QStringLiteral("=a.xml"), c->Id + QStringLiteral("=c.xml")}));
    // The chosen document b is gone, so the selection falls back to the first entry instead of
    // staying empty.
    EXPECT_EQ(El("traXsltSel")->selectedIndex(), 0);

    DocumentGlobals::DocumentList().Remove(a.get());
    DocumentGlobals::DocumentList().Remove(c.get());
    T().RefreshTransformPane();
    EXPECT_FALSE(T().TransformHasDocuments());
    EXPECT_EQ(El("paneTraBlank")->style().display(), QStringLiteral("block"));
}

TEST_F(Transform, TheThreeOutputs)
{
    const auto source = Open(QString::fromLatin1(kSource), QStringLiteral("source.xml"));
    const auto styleSheet = Open(QString::fromLatin1(kListStyleSheet), QStringLiteral("list.xsl"));
    const auto comment = Open(QString::fromLatin1(kCommentStyleSheet), QStringLiteral("comment.xsl"));
    T().RefreshTransformPane();
    Choose(styleSheet);

    // No active document view: nothing at all.
    T().TransformToNewWindow();
    T().TransformToBrowser();
    T().TransformSelectionToPalette();
    EXPECT_EQ(Calls(), QStringList());

    window.activeDocument = source;
    T().TransformToNewWindow();
    // The title passed along is empty, hence the text ending in a space.
    EXPECT_EQ(Calls(), QStringList{QStringLiteral("OpenDomInNewWindow ")});
    ASSERT_EQ(window.openedDoms.size(), 1);
    EXPECT_EQ(window.openedDoms[0].documentElement().xml(), QStringLiteral("<list><li>1</li><li>2</li></list>"));

    // From the selection to the palette's scratch item; without a selection
    // the whole document.
    window.selectedNode = source->DomDocument().selectSingleNode(QStringLiteral("/r/g"));
    T().TransformSelectionToPalette();
    // Rebuilds the scratch item at each call and joins the XML of its top-level nodes, so it shows
    // what the latest transform left there. Several nodes would simply follow one another in the
    // string.
    const auto palette = [] {
        const DomNode nodes =
            DocumentGlobals::Tools().RebuildPaletteFragment(ManagerTools::Shared().GetScratchPaletteItem());
        QString xml;
        for (DomNode c = nodes.firstChild(); c; c = c.nextSibling())
            xml += c.xml();
        return xml;
    };
    // The transform started at g itself, so the '*' template matched. Starting from the document
    // would have given the list.
    EXPECT_EQ(palette(), QStringLiteral("<one>g</one>"));
    window.selectedNode = DomNode();
    T().TransformSelectionToPalette();
    EXPECT_EQ(palette(), QStringLiteral("<list><li>1</li><li>2</li></list>"));
    // Both runs ask for the view node first. The second gets an empty node and therefore takes the
    // whole document.
    EXPECT_EQ(Calls(), QStringList({QStringLiteral("GetViewNode  0 0"), QStringLiteral("GetViewNode  0 0")}));

    // To the browser window "StandardWeb", each time the same one, from a
    // temporary file of the run.
    T().TransformToBrowser();
    T().TransformToBrowser();
    // Both runs pass the same window name, and that is what makes the browser window the same one.
    EXPECT_EQ(browsers.calls, QStringList(2, QStringLiteral("OpenUrlInBrowser 3 1 StandardWeb")));
    const QString file = QUrl(browsers.urls.last()).toLocalFile();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".htm")));
    EXPECT_TRUE(QFileInfo::exists(file));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which would make equal folders differ as text.
    EXPECT_EQ(QFileInfo(file).canonicalPath(), QFileInfo(TempFolder::Path()).canonicalFilePath());
    // The file is also entered in the manager's list of temporary files.
    EXPECT_TRUE(M().TempFiles().contains(file));
    // The browser output goes through the tools' window services, so the main window's recorder
    // stays empty.
    EXPECT_EQ(Calls(), QStringList());

    // A result without a document element opens nothing.
    Choose(comment);
    T().TransformToBrowser();
    // Still the two calls from before; the comment-only result added none.
    EXPECT_EQ(browsers.calls.size(), 2);
    EXPECT_EQ(Calls(), QStringList());
}

TEST_F(Transform, FailuresAreShownAndNothingIsOpened)
{
    const auto source = Open(QString::fromLatin1(kSource), QStringLiteral("source.xml"));
    const auto styleSheet = Open(QString::fromLatin1(kListStyleSheet), QStringLiteral("list.xsl"));
    T().RefreshTransformPane();
    window.activeDocument = source;

    // The active document itself is no style sheet: the toolkit's reason.
    Choose(source);
    T().TransformToNewWindow();
    const QStringList calls = Calls();
    ASSERT_EQ(calls.size(), 2);
    // The toolkit's error is fetched before it is shown, so the order of the two calls matters.
    EXPECT_EQ(calls[0], QStringLiteral("TakeXmlToolsError"));
    EXPECT_TRUE(calls[1].startsWith(QStringLiteral("ShowLastError 0 0 "))) << calls[1].toStdString();
    // Longer than the bare prefix, which means that a reason was passed along and not an empty
    // text.
    EXPECT_GT(calls[1].size(), QStringLiteral("ShowLastError 0 0 ").size());
    EXPECT_FALSE(M().StatusOk());
    EXPECT_TRUE(window.openedDoms.isEmpty());

    // The chosen style sheet was closed since the list was filled.
    Choose(styleSheet);
    // The pane is not refreshed afterwards, so the list still offers an Id that no open document
    // has. Both outputs then end quietly, without an error message.
    DocumentGlobals::DocumentList().Remove(styleSheet.get());
    T().TransformToNewWindow();
    T().TransformToBrowser();
    EXPECT_EQ(Calls(), QStringList());
    EXPECT_TRUE(window.openedDoms.isEmpty());
    EXPECT_TRUE(browsers.calls.isEmpty());
}

// A transform of a large document shows the please-wait window while it
// runs and while its output is written; a failure's message box comes after
// the window has gone. How long a transform takes is the machine's: the
// window's delay is set to what each case needs, at once or never.
TEST_F(Transform, ALargeDocumentShowsThePleaseWaitWindow)
{
    // With a delay of 0 the window is due at once, whatever the speed of the machine.
    TransformWatch::SetShowAfter(0);
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 50000; ++i)
        xml += QStringLiteral("<item k='%1'/>").arg(i);
    const auto large = Open(xml + QStringLiteral("</r>"), QStringLiteral("large.xml"));
    const auto styleSheet = Open(QString::fromLatin1(kListStyleSheet), QStringLiteral("list.xsl"));
    T().RefreshTransformPane();
    window.activeDocument = large;

    Choose(styleSheet);
    T().TransformToNewWindow();
    // The wait window is hidden before the result opens, so it does not lie over the new window.
    EXPECT_EQ(Calls(), QStringList({QStringLiteral("ShowPleaseWait"), QStringLiteral("HidePleaseWait"),
                                    QStringLiteral("OpenDomInNewWindow ")}));
    T().TransformToBrowser();
    // The browser call itself is recorded in browsers, which leaves just the pair of wait calls
    // here.
    EXPECT_EQ(Calls(), QStringList({QStringLiteral("ShowPleaseWait"), QStringLiteral("HidePleaseWait")}));
    EXPECT_EQ(browsers.calls.size(), 1);

    // The large document is no style sheet, so choosing it makes the transform fail.
    Choose(large);
    T().TransformToNewWindow();
    const QStringList calls = Calls();
    ASSERT_EQ(calls.size(), 4);
    // Hiding comes before the error is fetched and shown, otherwise the message box would appear
    // while the wait window is still up.
    EXPECT_EQ(calls.mid(0, 3), QStringList({QStringLiteral("ShowPleaseWait"), QStringLiteral("HidePleaseWait"),
                                            QStringLiteral("TakeXmlToolsError")}));
    EXPECT_TRUE(calls[3].startsWith(QStringLiteral("ShowLastError 0 0 ")));

    // Work that ends before the delay shows none.
    TransformWatch::SetShowAfter(std::numeric_limits<qint64>::max());
    window.activeDocument = styleSheet;
    Choose(styleSheet);
    T().TransformToNewWindow();
    EXPECT_FALSE(Calls().contains(QStringLiteral("ShowPleaseWait")));
    TransformWatch::SetShowAfter(400);
}

// A transform that fails or is cancelled while an open waits around it (the
// open lets events run, and the user starts it from the pane) ends its own
// wait only: the open's window keeps its Cancel, so a close meanwhile still
// cancels the open first.
TEST_F(Transform, ATransformInsideAnOpenLeavesTheOpensCancel)
{
    // The transform's own wait window must appear, since the test is about two waits lying on top
    // of each other.
    TransformWatch::SetShowAfter(0);
    const auto source = Open(QString::fromLatin1(kSource), QStringLiteral("source.xml"));
    // A message with terminate='yes' makes the processor stop with an error, which is the failing
    // case.
    const auto stopping = Open(QStringLiteral("<xsl:stylesheet version='1.0' "
                                              "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                              "<xsl:template match='/'><xsl:message terminate='yes'>no</xsl:message>"
                                              "</xsl:template></xsl:stylesheet>"),
                               QStringLiteral("stop.xsl"));
    QString nodes;
    // The runaway style sheet loops over these nodes inside a loop over them, so 3000 nodes ask
    // for 3000 * 3000 = 9,000,000 elements. That leaves plenty of work to interrupt when Cancel is
    // pressed.
    for (int i = 0; i < 3000; ++i)
        nodes += QStringLiteral("<n/>");
    const auto many = Open(QStringLiteral("<r>") + nodes + QStringLiteral("</r>"), QStringLiteral("many.xml"));
    const auto runaway = Open(QStringLiteral("<xsl:stylesheet version='1.0' "
                                             "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                             "<xsl:template match='/'><out><xsl:for-each select='//n'>"
                                             "<xsl:for-each select='//n'><x/></xsl:for-each></xsl:for-each></out>"
                                             "</xsl:template></xsl:stylesheet>"),
                              QStringLiteral("runaway.xsl"));
    T().RefreshTransformPane();
    struct Case
    {
        const char* name;
        std::shared_ptr<Document> source, styleSheet;
        bool cancel;
    };
    const Case cases[] = {{"a style sheet that stops the transform", source, stopping, false},
                          {"a transform cancelled from its window", many, runaway, true}};
    for (const Case& c : cases) {
        // Counts how often the open's Cancel ran, which tells it from the transform's.
        int openCancels = 0;
        // Plays the part of the open that is still waiting: its window is shown and gets its
        // Cancel before the transform starts, so waitCancels holds one entry.
        window.ShowPleaseWait();
        window.SetPleaseWaitCancel([&openCancels] { ++openCancels; });
        window.activeDocument = c.source;
        Choose(c.styleSheet);
        // The Cancel of the transform's own window, pressed as it shows.
        window.onCancelSet = [this, &c] {
            // Two entries mean that the transform's Cancel now lies on top of the open's. Pressing
            // the last one at any other size could hit the open's instead.
            if (c.cancel && window.waitCancels.size() == 2)
                window.waitCancels.back()();
        };
        T().TransformToNewWindow();
        // The callback refers to c, which changes with each round of the loop, so it is taken out
        // once the transform has returned.
        window.onCancelSet = nullptr;
        // The transform has removed its own entry and left the open's. Both checks are assertions
        // because the call below needs an entry that exists and holds a function.
        ASSERT_EQ(window.waitCancels.size(), size_t(1)) << c.name;
        ASSERT_TRUE(bool(window.waitCancels.back())) << c.name;
        window.waitCancels.back()();
        // Exactly 1 shows two things: the transform did not press the open's Cancel, and the entry
        // that remained is still the open's.
        EXPECT_EQ(openCancels, 1) << c.name;
        EXPECT_TRUE(window.openedDoms.isEmpty()) << c.name;
        // Ends the open's wait, so that the next case again starts with a single entry.
        window.HidePleaseWait();
    }
    TransformWatch::SetShowAfter(400);
}

// Works the Sort pane through simulated input, so the page's event handling is tested along with
// the sorting.
class Sort : public TaskPaneTest
{
protected:
    void SetUp() override
    {
        TaskPaneTest::SetUp();
        Start();
    }
    // Sets the pane's fields as a user would and presses Sort.
    void Run(const char* xpath, const char* key, bool number, bool ascending)
    {
        auto sim = Sim();
        El("traSrtXPathTxt")->setValue(QLatin1String(xpath));
        El("traSrtKeyXPathTxt")->setValue(QLatin1String(key));
        // Entry 0 of the key type list is text, entry 1 is number.
        El("traSrtKeyTypeSel")->setSelectedIndex(number ? 1 : 0);
        sim.click(El(ascending ? "traSortOdrA" : "traSortOdrD"));
        // Drops what filling in the fields has recorded; afterwards calls holds the effects of the
        // Sort button alone.
        window.calls.clear();
        sim.click(El("traSrtBtn"));
    }
    // Describes the root's children in document order by their k attribute, or by node name where
    // the attribute is missing. Thus <i k='3'/><nokey/> gives "3,nokey". Asking for the attribute
    // node tells a missing k from an empty one.
    static QString Order(const std::shared_ptr<Document>& d)
    {
        QStringList keys;
        for (DomNode c = d->DomDocument().documentElement().firstChild(); c; c = c.nextSibling())
            keys << (!c.toElement().getAttributeNode(QStringLiteral("k")).isNull()
                         ? c.toElement().getAttribute(QStringLiteral("k"))
                         : c.nodeName());
        return keys.join(u',');
    }
};

TEST_F(Sort, ByNumberOrTextAsOneUndoableStep)
{
    const struct
    {
        const char* name;
        const char* xml;
        const char* xpath;
        bool number;
        bool ascending;
        // As numbers the keys give 9,10,100, while as text they are compared character by
        // character and give 10,100,9. For "no 20 or 3" the first run of digits counts, so 20
        // sorts behind the 7 of "x7". Elements without a usable key end up ahead of the sorted
        // ones in these cases: 3,nokey,1,2 becomes nokey,1,2,3.
        const char* order;
    } cases[] = {
        {"numbers ascending", "<r><i k='100'/><i k='9'/><i k='10'/></r>", "/r/i", true, true, "9,10,100"},
        {"numbers descending", "<r><i k='100'/><i k='9'/><i k='10'/></r>", "/r/i", true, false, "100,10,9"},
        {"the same keys as text", "<r><i k='100'/><i k='9'/><i k='10'/></r>", "/r/i", false, true, "10,100,9"},
        {"the first run of digits", "<r><i k='no 20 or 3'/><i k='x7'/></r>", "/r/i", true, true, "x7,no 20 or 3"},
        {"an element without a key keeps its place", "<r><i k='3'/><nokey/><i k='1'/><i k='2'/></r>", "/r/*", true,
         true, "nokey,1,2,3"},
        {"a key without digits keeps its place", "<r><i k='3'/><i k='none'/><i k='1'/></r>", "/r/i", true, true,
         "none,1,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = Open(QLatin1String(c.xml));
        window.activeDocument = d;
        const QString before = Order(d);
        Run(c.xpath, "@k", c.number, c.ascending);
        EXPECT_EQ(Order(d), QLatin1String(c.order));
        EXPECT_EQ(window.calls, QStringList{QStringLiteral("ReportCommandResult 1")});
        // Sorting moves several elements but leaves one undo step, so a single Undo must bring
        // back the whole former order.
        EXPECT_EQ(d->UndoDepth(), 1);
        ASSERT_TRUE(d->Undo());
        EXPECT_EQ(Order(d), before);
        // Redo has to restore the sorted order from the recorded step, without the pane's fields
        // being read again.
        ASSERT_TRUE(d->Redo());
        EXPECT_EQ(Order(d), QLatin1String(c.order));
    }
}

TEST_F(Sort, NothingToSortIsReported)
{
    const auto d = Open(QStringLiteral("<r><i k='2'/><i k='1'/></r>"));
    // No active document view, or an empty box: nothing happens.
    Run("/r/i", "@k", true, true);
    EXPECT_EQ(window.calls, QStringList());
    window.activeDocument = d;
    Run("", "@k", true, true);
    Run("/r/i", "", true, true);
    EXPECT_EQ(window.calls, QStringList());
    EXPECT_EQ(Order(d), QStringLiteral("2,1"));

    // Two different causes lead to the same report: here no element matches, below the elements
    // match but none has the key.
    Run("/r/none", "@k", true, true);
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("ReportCommandResult 0 No node found")});
    Run("/r/i", "@missing", true, true);
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("ReportCommandResult 0 No node found")});
    // The unclosed bracket makes the XPath invalid. The toolkit's error is then fetched first and
    // its text reported in place of "No node found".
    Run("/r/i[", "@k", true, true);
    ASSERT_EQ(window.calls.size(), 2);
    EXPECT_EQ(window.calls[0], QStringLiteral("TakeXmlToolsError"));
    EXPECT_TRUE(window.calls[1].startsWith(QStringLiteral("ReportCommandResult 0 ")));
    EXPECT_NE(window.calls[1], QStringLiteral("ReportCommandResult 0 No node found"));
    EXPECT_EQ(Order(d), QStringLiteral("2,1"));
    // Runs that sort nothing must not leave an empty step for the user to undo.
    EXPECT_EQ(d->UndoDepth(), 0);
}

} // namespace
