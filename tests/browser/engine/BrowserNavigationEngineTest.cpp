// The browser window against pages served on the loopback address: the queue
// of one address, the history, the toolbar, the per-page procedure, page
// automation, new windows, and pages converted, filtered, saved and loaded
// again.
#include "browser/BrowserScripts.h"
#include "browser/frmBrowser.h"
#include "browser/xhtml/XhtmlTools.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/WebBrowserControl.h"

#include "../../platform/htmlview/EngineTestSupport.h"
#include "LoopbackServer.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QPointer>
#include <QWebEngineView>

using qrx::xml::DomDocument;

namespace {

qrx::test::BeforeApplication g_engine(&qrx::html::EngineSetup::beforeApplication);

QByteArray TitledPage(const char* title, const char* body = "")
{
    return QByteArray("<!DOCTYPE html><html><head><title>") + title + "</title></head><body>" + body + "</body></html>";
}

// A shown window that has completed its own blank first page.
std::unique_ptr<frmBrowser> NewWindow()
{
    auto w = std::make_unique<frmBrowser>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(640, 480);
    w->show();
    EXPECT_TRUE(waitUntil([&] { return w->FirstPageComplete(); }));
    return w;
}

bool ShowsTitle(frmBrowser& w, const char* title)
{
    return waitUntil([&] { return w.PageTitle() == QLatin1String(title) && w.WebBrowser1()->ReadyState() == 4; });
}

// The script registry's stand-in: records what it was asked to run.
struct RecordingScripts : BrowserScripts
{
    struct Call
    {
        QString module, function, navigateId, url, title;
        bool hadDom = false;
    };
    QList<Call> calls;
    QList<QString> jobsOn;
    bool jobsMatch = false;

    RecordingScripts() { Install(this); }
    ~RecordingScripts() override { Install(nullptr); }

    void RunBrowserProcedure(BrowserScriptType, BrowserWindowServices* window, const DomDocument& dom,
                             const QString& module, const QString& function, const QString& navigateId) override
    {
        QString title;
        if (!dom.isNull())
            title = dom.selectSingleNode(QStringLiteral("//*[local-name()='title']")).text();
        calls.append({module, function, navigateId, window->CurrentUrl(), title, !dom.isNull()});
    }
    bool RunMatchingJobs(const DomDocument& dom, BrowserWindowServices*) override
    {
        jobsOn.append(dom.isNull() ? QString()
                                   : dom.selectSingleNode(QStringLiteral("//*[local-name()='title']")).text());
        return jobsMatch;
    }
};

void Arm(frmBrowser& w, BrowserScriptType scriptType = BrowserScriptType::WithDocument)
{
    w.ScriptModuleName(QStringLiteral("Module1"));
    w.ScriptFunctionName(QStringLiteral("OnPage"));
    w.ScriptType(scriptType);
    w.NavigateId(QStringLiteral("id-7"));
    w.RunScriptOnComplete(true);
}

} // namespace

// Addresses given before the first page completed wait for it; a later one
// replaces an earlier one, which is never asked for.
TEST(BrowserNavigation, TwoAddressesBeforeTheFirstPageNavigateOnlyTheSecondOnce)
{
    LoopbackServer server;
    server.Page(QStringLiteral("/a"), TitledPage("A"));
    server.Page(QStringLiteral("/b"), TitledPage("B"));
    server.Page(QStringLiteral("/c"), TitledPage("C"));
    frmBrowser w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    w.NavigateTo(server.Url(QStringLiteral("/a")));
    w.NavigateTo(server.Url(QStringLiteral("/b")));
    ASSERT_TRUE(ShowsTitle(w, "B"));
    EXPECT_EQ(w.CurrentUrl(), server.Url(QStringLiteral("/b")));
    EXPECT_EQ(w.AddressBox()->currentText(), server.Url(QStringLiteral("/b")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("B"));
    // A page asked for afterwards: a request still queued for the first address
    // would have gone out before it.
    w.NavigateTo(server.Url(QStringLiteral("/c")));
    ASSERT_TRUE(ShowsTitle(w, "C"));
    EXPECT_EQ(server.Count(QStringLiteral("/a")), 0);
    EXPECT_EQ(server.Count(QStringLiteral("/b")), 1);
}

// The history holds each address once, the most recent first, never
// about:blank; Back, Forward and Refresh of the toolbar move through it.
TEST(BrowserNavigation, HistoryAndToolbar)
{
    LoopbackServer server;
    for (const char* p : {"a", "b", "c"})
        server.Page(QStringLiteral("/") + QLatin1String(p), TitledPage(QByteArray(p).toUpper().constData()));
    auto w = NewWindow();
    const QString a = server.Url(QStringLiteral("/a")), b = server.Url(QStringLiteral("/b")),
                  c = server.Url(QStringLiteral("/c"));
    EXPECT_TRUE(w->History().isEmpty()) << "about:blank never enters the list";
    w->NavigateTo(a);
    ASSERT_TRUE(ShowsTitle(*w, "A"));
    w->NavigateTo(b);
    ASSERT_TRUE(ShowsTitle(*w, "B"));
    w->NavigateTo(a);
    ASSERT_TRUE(ShowsTitle(*w, "A"));
    EXPECT_EQ(w->History(), (QStringList{a, b}));

    // Typing an address and Enter.
    w->AddressBox()->setEditText(c);
    emit w->AddressBox()->lineEdit()->returnPressed();
    ASSERT_TRUE(ShowsTitle(*w, "C"));
    EXPECT_EQ(w->History(), (QStringList{c, a, b}));

    w->ToolButton(QStringLiteral("Back"))->trigger();
    ASSERT_TRUE(ShowsTitle(*w, "A"));
    EXPECT_EQ(w->CurrentUrl(), a);
    EXPECT_EQ(w->AddressBox()->currentText(), a);
    w->ToolButton(QStringLiteral("Forward"))->trigger();
    ASSERT_TRUE(ShowsTitle(*w, "C"));
    const int before = server.Count(QStringLiteral("/c"));
    w->ToolButton(QStringLiteral("Refresh"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return server.Count(QStringLiteral("/c")) == before + 1; }));

    // Picking an entry of the list.
    w->AddressBox()->setCurrentIndex(w->History().indexOf(b));
    emit w->AddressBox()->activated(w->AddressBox()->currentIndex());
    ASSERT_TRUE(ShowsTitle(*w, "B"));
    EXPECT_EQ(w->History().first(), b);
    EXPECT_LE(w->History().size(), frmBrowser::kHistoryLimit);
}

// Back with no history ends the busy state silently; an empty address changes
// nothing; the window starts offline and the button toggles it.
TEST(BrowserNavigation, QuietCases)
{
    auto w = NewWindow();
    w->ToolButton(QStringLiteral("Back"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return w->StatusText() != QStringLiteral("Working..."); }));
    const QString before = w->CurrentUrl();
    w->NavigateTo(QString());
    EXPECT_EQ(w->CurrentUrl(), before);
    EXPECT_TRUE(w->Offline());
    EXPECT_TRUE(w->ToolButton(QStringLiteral("OffLine"))->isChecked());
    w->ToolButton(QStringLiteral("OffLine"))->trigger();
    EXPECT_FALSE(w->Offline());
    EXPECT_FALSE(w->WebBrowser1()->Offline());
    EXPECT_FALSE(w->ToolButton(QStringLiteral("OffLine"))->isChecked());
    EXPECT_EQ(w->PageCharset(), QString()) << "about:blank shows no page of its own";
}

// The procedure runs once, after the page it was asked for, with that page as
// its document; never on a page that completes first, nor after Stop.
TEST(BrowserNavigation, PerPageProcedureRunsOnceOnItsPage)
{
    LoopbackServer server;
    server.Page(QStringLiteral("/first"), TitledPage("First"));
    server.Page(QStringLiteral("/target"), TitledPage("Target"));
    server.Page(QStringLiteral("/other"), TitledPage("Other"));
    RecordingScripts scripts;

    // A new window: the procedure waits for the requested page, not about:blank.
    {
        frmBrowser w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        Arm(w);
        w.NavigateTo(server.Url(QStringLiteral("/target")));
        ASSERT_TRUE(waitUntil([&] { return scripts.calls.size() == 1; }));
        EXPECT_EQ(scripts.calls[0].module, QStringLiteral("Module1"));
        EXPECT_EQ(scripts.calls[0].function, QStringLiteral("OnPage"));
        EXPECT_EQ(scripts.calls[0].navigateId, QStringLiteral("id-7"));
        EXPECT_EQ(scripts.calls[0].url, server.Url(QStringLiteral("/target")));
        EXPECT_TRUE(scripts.calls[0].hadDom);
        EXPECT_EQ(scripts.calls[0].title, QStringLiteral("Target"));
        w.NavigateTo(server.Url(QStringLiteral("/other")));
        ASSERT_TRUE(ShowsTitle(w, "Other"));
        // A procedure due on Other would start as soon as Other completed, so
        // before a page asked for afterwards completes.
        w.NavigateTo(server.Url(QStringLiteral("/first")));
        ASSERT_TRUE(ShowsTitle(w, "First"));
        EXPECT_EQ(scripts.calls.size(), 1) << "once only";
    }
    scripts.calls.clear();

    // Armed, but the page that completes next is a reload of another one.
    {
        auto w = NewWindow();
        int firstCompleted = 0;
        QObject::connect(w.get(), &frmBrowser::DocumentComplete,
                         [&](const QString& url) { firstCompleted += QUrl(url).path() == QLatin1String("/first"); });
        w->NavigateTo(server.Url(QStringLiteral("/first")));
        ASSERT_TRUE(ShowsTitle(*w, "First"));
        Arm(*w, BrowserScriptType::WithoutDocument);
        w->ToolButton(QStringLiteral("Refresh"))->trigger();
        ASSERT_TRUE(waitUntil([&] { return firstCompleted == 2; }));
        // Had the reload taken the procedure, it would have run (and been used up)
        // before the next page completes.
        w->NavigateTo(server.Url(QStringLiteral("/target")));
        ASSERT_TRUE(waitUntil([&] { return scripts.calls.size() == 1; }));
        EXPECT_EQ(scripts.calls[0].url, server.Url(QStringLiteral("/target"))) << "not on a page it was not asked for";
        EXPECT_FALSE(scripts.calls[0].hadDom) << "script type 0 gets no document";
    }
    scripts.calls.clear();

    // Stop cancels it, whatever completes later.
    {
        auto w = NewWindow();
        Arm(*w);
        w->NavigateTo(server.Url(QStringLiteral("/target")));
        w->StopNavigation();
        w->NavigateTo(server.Url(QStringLiteral("/target")));
        ASSERT_TRUE(ShowsTitle(*w, "Target"));
        w->NavigateTo(server.Url(QStringLiteral("/other")));
        ASSERT_TRUE(ShowsTitle(*w, "Other"));
        EXPECT_TRUE(scripts.calls.isEmpty());
    }
}

// The Script button hands the page to the matching jobs; none matching leaves
// the window as it was.
TEST(BrowserNavigation, ScriptButtonHandsThePageToTheJobs)
{
    LoopbackServer server;
    server.Page(QStringLiteral("/p"), TitledPage("Jobs"));
    RecordingScripts scripts;
    auto w = NewWindow();
    std::optional<UiTextId> statusText;
    w->Host.SetStatusTextById = [&](UiTextId text) { statusText = text; };
    w->NavigateTo(server.Url(QStringLiteral("/p")));
    ASSERT_TRUE(ShowsTitle(*w, "Jobs"));
    w->ToolButton(QStringLiteral("Script"))->trigger();
    EXPECT_EQ(scripts.jobsOn, (QStringList{QStringLiteral("Jobs")}));
    EXPECT_EQ(statusText, UiTextId::NoScriptHasMatchedCurrentHTML);
    scripts.jobsMatch = true;
    statusText.reset();
    w->ToolButton(QStringLiteral("Script"))->trigger();
    EXPECT_EQ(statusText, std::nullopt);
}

// Page automation on a form: fields, check boxes, radios, buttons and the
// form itself; names and values reach the page as data, never as script.
TEST(BrowserNavigation, PageAutomationOnAForm)
{
    LoopbackServer server;
    server.Page(QStringLiteral("/form"),
                "<!DOCTYPE html><html><head><title>Form</title></head><body>"
                "<form id='f' action='/done' method='get'>"
                "<input name='q' type='text'><input name='q' id='q2'>"
                "<input name='c' type='checkbox' checked>"
                "<input name='r' type='radio' value='1'><input name='r' type='radio' value='2'>"
                "<input name='h' type='hidden' value='x'>"
                "<textarea id='t' name='t'></textarea>"
                "<p id='p' data-x='v'>para <b>bold</b></p>"
                "<button type='button' id='b' onclick=\"document.title='clicked'\">B</button>"
                "</form></body></html>");
    server.Page(QStringLiteral("/done"), TitledPage("Done"));
    auto w = NewWindow();
    w->NavigateTo(server.Url(QStringLiteral("/form")));
    ASSERT_TRUE(ShowsTitle(*w, "Form"));
    auto eval = [&](const char* js) { return w->WebBrowser1()->evaluateBlocking(QString::fromLatin1(js), 5000); };

    using ElementMode = qrx::html::HtmlElementMode;
    using FormMethod = qrx::html::HtmlFormMethod;
    const QString hostile = QStringLiteral("a'\"</script><script>document.title='x'</script>\n\\u0027);");
    const struct
    {
        const char* what;
        int mode;
        QString name;
        int index;
        QString text;
        bool result;
        const char* check; // script whose value must be true afterwards
    } sets[] = {
        {"text by name", 1, "q", 0, "hello", true, "document.getElementsByName('q')[0].value === 'hello'"},
        {"second of a name", 1, "q", 1, "two", true, "document.getElementById('q2').value === 'two'"},
        {"index past the last", 1, "q", 2, "x", false, "true"},
        {"check box False", 1, "c", 0, "False", true, "!document.getElementsByName('c')[0].checked"},
        {"check box 1", 1, "c", 0, "1", true, "document.getElementsByName('c')[0].checked"},
        {"check box false", 1, "c", 0, "false", true, "!document.getElementsByName('c')[0].checked"},
        {"check box 0", 1, "c", 0, "0", true, "document.getElementsByName('c')[0].checked"},
        {"check box empty", 1, "c", 0, "", true, "!document.getElementsByName('c')[0].checked"},
        {"radio selected", 1, "r", 1, "", true, "document.getElementsByName('r')[1].checked"},
        {"hidden input", 1, "h", 0, "y", false, "document.getElementsByName('h')[0].value === 'x'"},
        {"textarea by id", 2, "t", 0, "text", true, "document.getElementById('t').value === 'text'"},
        {"paragraph", 2, "p", 0, "x", false, "true"},
        {"unknown mode", 3, "q", 0, "x", false, "true"}, // refused where it becomes a mode
        {"hostile value is data", 2, "t", 0, hostile, true, "document.title === 'Form'"},
        {"hostile name finds nothing", 2, hostile, 0, "x", false, "document.title === 'Form'"},
    };
    for (const auto& s : sets) {
        const std::optional<ElementMode> mode = qrx::html::HtmlElementModeOf(s.mode);
        EXPECT_EQ(mode && w->HtmlSet(*mode, s.name, s.index, s.text), s.result) << s.what;
        EXPECT_TRUE(eval(s.check).toBool()) << s.what;
    }
    EXPECT_EQ(eval("document.getElementById('t').value").toString(), hostile);

    const struct
    {
        const char* what;
        int mode;
        const char* name;
        int kind;
        const char* attribute;
        bool ok;
        QString text;
    } gets[] = {
        {"inner text", 2, "p", 1, "", true, "para bold"},
        {"inner html", 2, "p", 2, "", true, "para <b>bold</b>"},
        {"outer html", 2, "b", 4, "", true,
         "<button type=\"button\" id=\"b\" onclick=\"document.title='clicked'\">B</button>"},
        {"attribute", 2, "p", 5, "data-x", true, "v"},
        {"missing attribute fails", 2, "p", 5, "nope", false, ""},
        {"kind 6 is refused where it becomes a mode", 2, "p", 6, "", false, ""},
        {"no element", 2, "none", 1, "", true, ""},
    };
    for (const auto& g : gets) {
        QString text = QStringLiteral("unchanged");
        const std::optional<ElementMode> mode = qrx::html::HtmlElementModeOf(g.mode);
        const std::optional<qrx::html::HtmlTextMode> kind = qrx::html::HtmlTextModeOf(g.kind);
        if (!mode || !kind)
            text.clear();
        EXPECT_EQ(
            mode && kind
                && w->HtmlGet(*mode, QString::fromLatin1(g.name), 0, *kind, QString::fromLatin1(g.attribute), text),
            g.ok)
            << g.what;
        EXPECT_EQ(text, g.text) << g.what;
    }

    EXPECT_FALSE(w->HtmlMethod(ElementMode::ById, QStringLiteral("p"), 0, FormMethod::None));
    EXPECT_TRUE(w->HtmlMethod(ElementMode::ById, QStringLiteral("f"), 0, FormMethod::None))
        << "a form with another method does nothing";
    EXPECT_TRUE(w->HtmlMethod(ElementMode::ById, QStringLiteral("b"), 0, FormMethod::None));
    ASSERT_TRUE(waitUntil([&] { return w->PageTitle() == QLatin1String("clicked"); }));
    ASSERT_TRUE(w->HtmlSet(ElementMode::ByName, QStringLiteral("q"), 0, QStringLiteral("a b&c")));
    ASSERT_TRUE(w->HtmlSet(ElementMode::ByName, QStringLiteral("c"), 0, QStringLiteral("on")));
    EXPECT_TRUE(w->HtmlMethod(ElementMode::ById, QStringLiteral("f"), 0, FormMethod::Submit));
    ASSERT_TRUE(ShowsTitle(*w, "Done"));
    ASSERT_FALSE(server.Requests().isEmpty());
    const QString submitted = server.Requests().last();
    EXPECT_TRUE(submitted.startsWith(QStringLiteral("/done?q=a+b%26c&q=two&c=on&r=2&h=x&t=")))
        << submitted.toStdString();
}

// A page that opens a window gets a new browser window from the host, which
// shows the page.
TEST(BrowserNavigation, PagesThatOpenAWindowGetABrowserWindow)
{
    LoopbackServer server;
    server.Page(QStringLiteral("/opener"), "<!DOCTYPE html><html><head><title>Opener</title></head><body>"
                                           "<a href='/opened' target='_blank' style='display:block;width:300px;"
                                           "height:150px;background:#ccc'>open</a>"
                                           "</body></html>");
    server.Page(QStringLiteral("/opened"), TitledPage("Opened"));
    auto w = NewWindow();
    std::unique_ptr<frmBrowser> opened;
    w->Host.NewBrowserWindow = [&]() -> frmBrowser* {
        opened = std::make_unique<frmBrowser>(nullptr, true);
        opened->setAttribute(Qt::WA_DeleteOnClose, false);
        opened->show();
        return opened.get();
    };
    w->NavigateTo(server.Url(QStringLiteral("/opener")));
    ASSERT_TRUE(ShowsTitle(*w, "Opener"));
    // A user's click on a link to a new window, once the window shows the link
    // where the click goes: a title and a loaded page come before the first
    // picture of it, and a click before that may land on nothing.
    const QPoint onLink(40, 40);
    QWidget* render = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        render = w->WebBrowser1()->view()->focusProxy();
        return render && showsColorAt(render, onLink, QColor(0xcc, 0xcc, 0xcc));
    })) << "the link was never drawn";
    clickAt(render, onLink);
    const bool shown = waitUntil(
        [&] { return opened && opened->PageTitle() == QLatin1String("Opened") && opened->FirstPageComplete(); });
    ASSERT_TRUE(shown) << (opened ? "window made, showing " + opened->CurrentUrl().toStdString() + " titled "
                                        + opened->PageTitle().toStdString()
                                  : std::string("no window made"));
    EXPECT_EQ(opened->CurrentUrl(), server.Url(QStringLiteral("/opened")));
    EXPECT_EQ(w->PageTitle(), QStringLiteral("Opener"));
}

// Pages as the engine hands them over (not hand-written markup) convert,
// filter, save and load again with their content.
TEST(BrowserNavigation, CapturedPagesConvertFilterSaveAndReload)
{
    LoopbackServer server;
    const struct
    {
        const char* path;
        QByteArray html;
        const char* words;
    } pages[] = {
        {"/empty", "<!DOCTYPE html><html><head><title>E</title></head><body><p>nothing</p></body></html>", "nothing"},
        {"/blank-body", "<html><body></body></html>", ""},
        {"/declarations",
         "<html xmlns:o=\"\" xmlns:v=\"urn:schemas-microsoft-com:vml\"><head><title>D</title></head>"
         "<body xmlns:xml=\"urn:x\"><p xmlns:xmlns=\"urn:y\" xmlns:w=\"http://www.w3.org/2000/xmlns/\">kept"
         "<o:p>office</o:p><v:shape>shape</v:shape></p></body></html>",
         "kept"},
        {"/svg",
         "<!DOCTYPE html><html><head><title>S</title></head><body><p>before</p>"
         "<svg viewBox=\"0 0 10 10\" width=\"10\"><defs><linearGradient id=\"g\"></linearGradient></defs>"
         "<use xlink:href=\"#g\"/><text x=\"1\" y=\"5\">drawn</text>"
         "<foreignObject><div>island</div></foreignObject></svg>"
         "<math><mi>x</mi><mn>2</mn></math><p>after</p></body></html>",
         "drawn"},
        {"/colspan",
         "<!DOCTYPE html><html><head><title>C</title></head><body><table><tr>"
         "<td colspan=\"2147483647\">wide</td><td>cell</td></tr></table></body></html>",
         "wide"},
        {"/pi", "<?xml-stylesheet href=\"a.xsl\"?><!-- note --><html><body><p>pi</p></body></html>", "pi"},
    };
    for (const auto& p : pages)
        server.Page(QString::fromLatin1(p.path), p.html);
    auto w = NewWindow();
    const QString folder = qrx::test::TempRoot() + QStringLiteral("/captured");
    QDir().mkpath(folder);
    for (const auto& p : pages) {
        const QString label = QString::fromLatin1(p.path);
        bool complete = false;
        const auto c = QObject::connect(w.get(), &frmBrowser::DocumentComplete, [&] { complete = true; });
        w->NavigateTo(server.Url(label));
        ASSERT_TRUE(waitUntil([&] { return complete && w->CurrentUrl() == server.Url(label); })) << p.path;
        QObject::disconnect(c);
        for (int level : {0, 2}) {
            DomDocument dom = w->GetXhtmlDocument();
            ASSERT_FALSE(dom.isNull()) << p.path;
            XhtmlTools tools;
            if (level > 0)
                tools.FilterXhtml(dom.documentElement(), level);
            const QString path = folder + label + QString::number(level) + QStringLiteral(".htm");
            ASSERT_TRUE(tools.SaveHtmlCompatible(dom, path))
                << p.path << " " << tools.SaveErrorDescription().toStdString();
            DomDocument again = DomDocument::create();
            EXPECT_TRUE(again.load(path))
                << p.path << " level " << level << ": " << again.parseError().reason.toStdString();
            EXPECT_TRUE(again.documentElement().text().contains(QString::fromLatin1(p.words))) << p.path;
            EXPECT_LT(QFileInfo(path).size(), 100000) << p.path;
        }
    }
}
