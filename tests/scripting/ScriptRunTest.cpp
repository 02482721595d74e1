/*
 * Checks what a script procedure receives when the registry runs it, and what the caller and the
 * user learn when a run is refused or fails. ScriptRunTest loads a package whose procedures report
 * their arguments through qrx.alert, and a FakePage supplies the document, address and id. A test
 * calls Run, RunShortcut, RunMatchingJobs or RunBrowserProcedure, then compares the returned flag
 * and the texts in window.boxes. In the last test the job itself reloads the registry or deletes
 * the page.
 */
#include "CancellingWaitWindow.h"
#include "ScriptFixture.h"

#include "core/UiTextNames.h"
#include "platform/script/ScriptModule.h"

#include <QPointer>

using namespace scripttest;

namespace {

// What a procedure received, as the alert text shows it.
const char* const kRunPackage = R"(<package publicId="run" name="Run" moduleName="R">
<script><![CDATA[
function show(a) { var s = []; for (var i = 0; i < a.length; ++i) s.push(a[i] && a[i].documentElement ? "doc:" + a[i].documentElement.nodeName : String(a[i])); qrx.alert(a.length + "[" + s.join(",") + "]"); }
function exec0() { show(arguments); }
function exec1(x) { show(arguments); }
function doc1(d) { show(arguments); }
function doc2(d, u) { show(arguments); }
function doc3(d, u, i) { show(arguments); }
function doc4(d, u, i, n) { show(arguments); }
function doc5(d, u, i, n, e) { show(arguments); }
function fails() {
  var x = 1;
  throw new Error("broken here");
}
function forever() { while (true) {} }
function pageFails(u) { throw new Error("page broken"); }
]]></script>
<job id="plain" name="exec only" onExec="exec0"/>
<job id="args" name="exec with a parameter" onExec="exec1"/>
<job id="d1" name="d1" onExec="exec0" onDocument="doc1"/>
<job id="d2" name="d2" onExec="exec0" onDocument="doc2"/>
<job id="d3" name="d3" onExec="exec0" onDocument="doc3"/>
<job id="d4" name="d4" onExec="exec0" onDocument="doc4"/>
<job id="d5" name="d5" onExec="exec0" onDocument="doc5"/>
<job id="noexec" name="document only" onDocument="doc1"/>
<job id="missing" name="missing" onExec="nowhere"/>
<job id="fails" name="fails" onExec="fails"/>
<job id="loop" name="loop" onExec="forever"/>
</package>)";

} // namespace

class ScriptRunTest : public ScriptTest
{
protected:
    // The base SetUp comes first, since the calls after it use the fixture it prepares. An ASSERT
    // that fails here ends SetUp, and GoogleTest then skips the test's body.
    void SetUp() override
    {
        ScriptTest::SetUp();
        Write(QStringLiteral("Script/run.xml"), kRunPackage);
        LoadList(QStringLiteral("<script type=\"package\" fileName=\"run.xml\"/>"));
        ASSERT_EQ(packages->Packages().Count(), 1);
        // The root is html, so procedures report this document as doc:html, and the a element is
        // what the match //body/a finds.
        ASSERT_TRUE(page.page.loadXML(QStringLiteral("<html><body><a/></body></html>")));
        title = GlobalModule::gManager->GetUiText(UiTextId::QuorixXMLEditor);
    }
    // A box is kept as title, bar and text. Alerts of scripts have the editor's title, whereas run
    // errors have Error.
    QString Alert(const char* text) const { return title + QLatin1Char('|') + QLatin1String(text); }

    FakePage page;
    QString title;
};

TEST_F(ScriptRunTest, ArgumentsByModeAndParameterCount)
{
    const QString doc = QStringLiteral("doc:html");
    // The number of declared parameters decides what a document procedure gets: document, address,
    // id and a fourth value, empty here, cut to that number. Five are refused, and so is an exec
    // procedure that declares one. Refusals return false and show no box.
    const struct
    {
        const char* job;
        ScriptRunMode mode;
        bool withWindow;
        bool result;
        QString alert; // "" when nothing runs
    } cases[] = {
        {"plain", ScriptRunMode::Exec, false, true, QStringLiteral("0[]")},
        {"args", ScriptRunMode::Exec, false, false, QString()},
        {"d2", ScriptRunMode::Exec, false, true, QStringLiteral("0[]")},
        {"plain", ScriptRunMode::Document, true, true, QStringLiteral("0[]")},
        // Without a document procedure mode 2 runs the exec one, without arguments.
        {"args", ScriptRunMode::Document, true, false, QString()},
        {"d1", ScriptRunMode::Document, true, true, QStringLiteral("1[") + doc + QStringLiteral("]")},
        {"d2", ScriptRunMode::Document, true, true,
         QStringLiteral("2[") + doc + QStringLiteral(",http://127.0.0.1/page.htm]")},
        {"d3", ScriptRunMode::Document, true, true,
         QStringLiteral("3[") + doc + QStringLiteral(",http://127.0.0.1/page.htm,b1]")},
        {"d4", ScriptRunMode::Document, true, true,
         QStringLiteral("4[") + doc + QStringLiteral(",http://127.0.0.1/page.htm,b1,]")},
        {"d5", ScriptRunMode::Document, true, false, QString()},
        {"noexec", ScriptRunMode::Exec, false, false, QString()},
        {"unknown", ScriptRunMode::Exec, false, false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.job) + (c.mode == ScriptRunMode::Exec ? " mode 1" : " mode 2"));
        window.boxes.clear();
        // With true the names are a package id and a job id, found in spite of their case; with
        // false, as further down, they are a module and a procedure.
        EXPECT_EQ(packages->Run(true, QStringLiteral("RUN"), QLatin1String(c.job), c.mode,
                                c.withWindow ? &page : nullptr, qrx::xml::DomDocument()),
                  c.result);
        EXPECT_EQ(window.boxes, c.alert.isEmpty() ? QStringList() : QStringList{title + QLatin1Char('|') + c.alert});
    }
    // A document given by the caller is used instead of the window's page.
    window.boxes.clear();
    qrx::xml::DomDocument given = qrx::xml::DomDocument::create();
    ASSERT_TRUE(given.loadXML(QStringLiteral("<given/>")));
    EXPECT_TRUE(
        packages->Run(false, QStringLiteral("R"), QStringLiteral("doc1"), ScriptRunMode::Document, &page, given));
    EXPECT_EQ(window.boxes, QStringList{Alert("1[doc:given]")});
    // The shortcut runs the exec procedure.
    window.boxes.clear();
    // d4 has a document procedure as well; the count 0 shows that exec0 ran and not doc4.
    EXPECT_TRUE(packages->RunShortcut(QStringLiteral("run"), QStringLiteral("D4")));
    EXPECT_EQ(window.boxes, QStringList{Alert("0[]")});
}

TEST_F(ScriptRunTest, MessagesNameWhatWasNotFoundOrFailed)
{
    const QString file = Entry()->FilePath();
    // The place a failure names depends on the way in: a job gives its package's file, a procedure
    // called by module gives the module. CR LF joins the place, function, description and line.
    const struct
    {
        const char* what;
        std::function<bool()> run;
        QString message;
    } cases[] = {
        {"procedure of a job not loaded",
         [&] { return packages->RunShortcut(QStringLiteral("run"), QStringLiteral("missing")); },
         QStringLiteral("Error|Function nowhere is not loaded.")},
        {"module not loaded",
         [&] {
             return packages->Run(false, QStringLiteral("Nope"), QStringLiteral("f"), ScriptRunMode::Exec, nullptr, {});
         },
         QStringLiteral("Error|Module Nope is not loaded.")},
        {"job failure: the package's file, the description and the line",
         [&] { return packages->RunShortcut(QStringLiteral("run"), QStringLiteral("fails")); },
         QStringLiteral("Error|File Path : ") + file
             + QStringLiteral("\r\nFunction : fails\r\nbroken here\r\nLine in the file or script element : 12")},
        {"procedure failure: the module, the procedure, the description and the line",
         [&] {
             return packages->Run(false, QStringLiteral("R"), QStringLiteral("fails"), ScriptRunMode::Exec, nullptr,
                                  {});
         },
         QStringLiteral(
             "Error|Module : R\r\nFunction : fails\r\nbroken here\r\nLine in the file or script element : 12")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.boxes.clear();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(window.boxes, QStringList{c.message});
        // section() from field 1 on drops Error and the bar, so LastRunError has to hold the box's
        // text without its title.
        EXPECT_EQ(packages->LastRunError(), c.message.section(QLatin1Char('|'), 1));
    }
    // The engine goes on after a failure.
    window.boxes.clear();
    EXPECT_TRUE(packages->RunShortcut(QStringLiteral("run"), QStringLiteral("plain")));
}

TEST_F(ScriptRunTest, ARunawayLoopIsStoppedByTheTimeLimit)
{
    // forever() has no way out of its loop, so without a limit the call would not come back. The
    // limit stays set for the second run, which must not be stopped as well.
    host->SetTimeout(200);
    EXPECT_FALSE(packages->RunShortcut(QStringLiteral("run"), QStringLiteral("loop")));
    ASSERT_EQ(window.boxes.size(), 1);
    EXPECT_TRUE(window.boxes[0].contains(QStringLiteral("was stopped"))) << window.boxes[0].toStdString();
    window.boxes.clear();
    EXPECT_TRUE(packages->RunShortcut(QStringLiteral("run"), QStringLiteral("plain")));
}

TEST_F(ScriptRunTest, MatchingJobsRunInRegistryOrder)
{
    // Of the five jobs, a and bad run. none finds no table, rejected has a match that is no valid
    // XPath, and noDoc has no document procedure; these three are passed over without a box.
    Write(QStringLiteral("Script/m1.xml"), R"(<package publicId="m1" moduleName="M1">
<script><![CDATA[function a(d) { qrx.alert("m1 a"); } function bad(d) { throw "no"; }]]></script>
<job id="a" onDocument="a" match="//body/a"/>
<job id="none" onDocument="a" match="//table"/>
<job id="rejected" onDocument="a" match="//["/>
<job id="noDoc" onExec="a" match="//a"/>
<job id="bad" onDocument="bad" match="/html"/>
</package>)");
    Write(QStringLiteral("Script/m2.xml"), R"(<package publicId="m2" moduleName="M2">
<script><![CDATA[function b(d, u) { qrx.alert("m2 b " + u); }]]></script>
<job id="b" onDocument="b" match="/html/body"/>
</package>)");
    NewRegistry();
    LoadList(
        QStringLiteral("<script type=\"package\" fileName=\"m1.xml\"/><script type=\"package\" fileName=\"m2.xml\"/>"));
    // The result is true although bad throws, and b of the next package still runs, so one failed
    // job does not end the round.
    EXPECT_TRUE(packages->RunMatchingJobs(page.page, page));
    ASSERT_EQ(window.boxes.size(), 3) << window.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.boxes[0], Alert("m1 a"));
    EXPECT_TRUE(window.boxes[1].startsWith(QStringLiteral("Error|Module : M1\r\nFunction : bad\r\nno")));
    EXPECT_EQ(window.boxes[2], Alert("m2 b http://127.0.0.1/page.htm"));

    qrx::xml::DomDocument other = qrx::xml::DomDocument::create();
    ASSERT_TRUE(other.loadXML(QStringLiteral("<nothing/>")));
    window.boxes.clear();
    EXPECT_FALSE(packages->RunMatchingJobs(other, page));
    EXPECT_TRUE(window.boxes.isEmpty());
}

// A job's match runs under the please-wait watch: a Cancel pressed as its window shows
// matches nothing, and the job does not run.
TEST_F(ScriptRunTest, TheCancelOfAMatchesWindowRunsNoJob)
{
    Write(QStringLiteral("Script/m1.xml"), R"(<package publicId="m1" moduleName="M1">
<script><![CDATA[function a(d) { qrx.alert("m1 a"); }]]></script>
<job id="a" onDocument="a" match="//a[last()]"/>
</package>)");
    NewRegistry();
    LoadList(QStringLiteral("<script type=\"package\" fileName=\"m1.xml\"/>"));
    QString xml = QStringLiteral("<html><body>");
    // The many elements give the match enough work for the wait window to come up, which the
    // expected show depends on.
    for (int i = 0; i < 5000; ++i)
        xml += QStringLiteral("<a/>");
    qrx::xml::DomDocument many = qrx::xml::DomDocument::create();
    ASSERT_TRUE(many.loadXML(xml + QStringLiteral("</body></html>")));
    {
        // The block ends this object's life before the second run of the same match, which has to
        // go through without a cancel.
        CancellingWaitWindow cancelling;
        EXPECT_FALSE(packages->RunMatchingJobs(many, page));
        EXPECT_EQ(cancelling.waits, QStringList({"show", "cancel", "hide"}));
    }
    EXPECT_TRUE(window.boxes.isEmpty());
    EXPECT_TRUE(packages->RunMatchingJobs(many, page));
    EXPECT_EQ(window.boxes, QStringList({Alert("m1 a")}));
}

TEST_F(ScriptRunTest, PerPageProcedureArgumentsAndFailures)
{
    const QString doc = QStringLiteral("doc:html");
    const QString url = page.url;
    // Type 1 puts the document before address, id and nav and serves up to four parameters; type 0
    // leaves the document out and stops at three. No parameters, too many, or an unknown procedure
    // give false without a box.
    const struct
    {
        int scriptType;
        const char* procedure;
        bool result;
        QString alert;
    } cases[] = {
        {1, "exec0", false, QString()},
        {1, "doc1", true, QStringLiteral("1[") + doc + QStringLiteral("]")},
        {1, "doc2", true, QStringLiteral("2[") + doc + QLatin1Char(',') + url + QStringLiteral("]")},
        {1, "doc4", true, QStringLiteral("4[") + doc + QLatin1Char(',') + url + QStringLiteral(",b1,nav]")},
        {1, "doc5", false, QString()},
        {0, "exec0", false, QString()},
        {0, "doc1", true, QStringLiteral("1[") + url + QStringLiteral("]")},
        {0, "doc3", true, QStringLiteral("3[") + url + QStringLiteral(",b1,nav]")},
        {0, "doc4", false, QString()},
        {0, "nowhere", false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.procedure) + " type " + std::to_string(c.scriptType));
        window.boxes.clear();
        EXPECT_EQ(packages->RunBrowserProcedure(BrowserScriptTypeOf(c.scriptType), page, QStringLiteral("R"),
                                                QLatin1String(c.procedure), QStringLiteral("nav")),
                  c.result);
        EXPECT_EQ(window.boxes, c.alert.isEmpty() ? QStringList() : QStringList{title + QLatin1Char('|') + c.alert});
    }
    EXPECT_FALSE(packages->RunBrowserProcedure(BrowserScriptType::WithDocument, page, QStringLiteral("Nope"),
                                               QStringLiteral("doc1"), QString()));
    EXPECT_TRUE(window.boxes.isEmpty()) << "an unknown module is not reported here";
    // A procedure that throws fails, and says so.
    window.boxes.clear();
    EXPECT_FALSE(packages->RunBrowserProcedure(BrowserScriptType::WithoutDocument, page, QStringLiteral("R"),
                                               QStringLiteral("pageFails"), QString()));
    EXPECT_EQ(window.boxes, QStringList{QStringLiteral("Error|Module : R\r\nFunction : pageFails\r\npage broken\r\n"
                                                       "Line in the file or script element : 15")});
}

namespace {

// A host member that reloads the scripts or closes the window while a job runs.
class Meddler : public QObject
{
    Q_OBJECT
public:
    // Not owned; the registry belongs to the test.
    ScriptPackages* packages = nullptr;
    // close() deletes this page, so it must come from new and must not be deleted elsewhere.
    FakePage* page = nullptr;
public Q_SLOTS:
    // Replaces the entries while the job that called it is still running, so the run must not go
    // on using the entry it started from.
    void reload() { packages->ReloadAll(); }
    void close()
    {
        delete page;
        page = nullptr;
    }
};

} // namespace

TEST_F(ScriptRunTest, AJobThatReloadsTheScriptsOrClosesItsWindowLeavesNothingDangling)
{
    Write(QStringLiteral("Script/meddle.xml"), R"(<package publicId="med" moduleName="Med">
<script><![CDATA[
function reloadThenFail() { meddler.reload(); throw new Error("after reload"); }
function closeThenFail(d, u, i) { meddler.close(); throw new Error("after close " + u + " " + i); }
]]></script>
<job id="r" onExec="reloadThenFail"/>
<job id="c" onExec="reloadThenFail" onDocument="closeThenFail"/>
</package>)");
    NewRegistry();
    Meddler meddler;
    meddler.packages = packages.get();
    host->AddObject(QStringLiteral("meddler"), &meddler);
    LoadList(QStringLiteral("<script type=\"package\" fileName=\"meddle.xml\"/>"));
    // Copied before the run, because the reload replaces the entry it came from; the message must
    // still name this file.
    const QString file = Entry()->FilePath();

    EXPECT_FALSE(packages->RunShortcut(QStringLiteral("med"), QStringLiteral("r")));
    ASSERT_EQ(window.boxes.size(), 1);
    EXPECT_EQ(window.boxes[0], QStringLiteral("Error|File Path : ") + file
                                   + QStringLiteral("\r\nFunction : reloadThenFail\r\nafter reload\r\n"
                                                    "Line in the file or script element : 2"));
    // The registry was made again under the run.
    ASSERT_EQ(packages->Packages().Count(), 1);
    EXPECT_EQ(Entry()->PublicId(), QStringLiteral("med"));

    // The reload took "meddler" out of the engine: add it again.
    host->AddObject(QStringLiteral("meddler"), &meddler);
    // On the heap because close() deletes it, which the fixture's own page member must not suffer.
    auto* closing = new FakePage;
    closing->page = page.page;
    meddler.page = closing;
    window.boxes.clear();
    EXPECT_FALSE(packages->Run(true, QStringLiteral("med"), QStringLiteral("c"), ScriptRunMode::Document, closing, {}));
    // Null proves that the script reached close(). The error raised after that still quotes the
    // address and id, which the procedure received before the page went.
    EXPECT_EQ(meddler.page, nullptr);
    ASSERT_EQ(window.boxes.size(), 1);
    EXPECT_TRUE(window.boxes[0].contains(QStringLiteral("after close http://127.0.0.1/page.htm b1")));
}

#include "ScriptRunTest.moc"
