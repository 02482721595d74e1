/*
 * Checks that the adapter turns a browser window, its page and a procedure name into calls on the
 * installed script registry. The fixture installs a recording registry that writes each call as
 * one line of text, and the tests call the adapter and compare those lines. The registry must be
 * installed before the adapter is called; one test takes it out to see what the adapter does
 * without it.
 */
#include "app/BrowserScriptsAdapter.h"
#include "core/ScriptBrowserWindow.h"
#include "core/ScriptServices.h"

#include "FakeBrowserWindow.h"

#include <gtest/gtest.h>

namespace {

// The registry as the browser windows reach it: what each run was given.
class RecordingServices : public ScriptServices
{
public:
    QStringList runs;
    bool matchResult = true;
    // A job that renames the window while it runs, as a job may close it.
    FakeBrowserWindow* renameDuringRun = nullptr;

    void LoadScriptVariables() override { }
    bool SaveScriptVariables() override { return true; }
    void LoadScriptList() override { }
    bool SaveScriptList() override { return true; }
    void ReloadScripts() override { }
    QString GetScriptVariable(const QString&, const QString&) override { return {}; }
    bool SetScriptVariable(const QString&, const QString&, const QString&, QString*) override { return true; }
    bool RunShortcut(const QString&, const QString&) override { return true; }
    bool RunMatchingJobs(const qrx::xml::DomDocument& document, ScriptBrowserWindow& window) override
    {
        // The rename comes before the window's strings are read below, so the recorded line shows
        // whether the window passed in still answers with its earlier id.
        if (renameDuringRun)
            renameDuringRun->LetBrowserId(QStringLiteral("renamed"));
        // Pages are compared by the name of their root element, not by identity: two html roots
        // give "same page 1".
        runs << QStringLiteral("match %1 %2 same page %3")
                    .arg(window.CurrentUrl(), window.BrowserId())
                    .arg(window.GetXhtmlDocument().documentElement().nodeName()
                         == document.documentElement().nodeName());
        return matchResult;
    }
    bool RunBrowserProcedure(BrowserScriptType scriptType, ScriptBrowserWindow& window, const QString& moduleName,
                             const QString& procedureName, const QString& navigateId) override
    {
        const qrx::xml::DomDocument page = window.GetXhtmlDocument();
        // The script type fills %1 first, then the six strings fill %2 to %7 in order.
        runs << QStringLiteral("procedure %1 %2.%3(%4, %5, %6) page %7")
                    .arg(int(scriptType))
                    .arg(moduleName, procedureName, window.CurrentUrl(), window.BrowserId(), navigateId,
                         page.isNull() ? QStringLiteral("none") : page.documentElement().nodeName());
        return true;
    }
};

class BrowserScriptsAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto services = std::make_unique<RecordingServices>();
        // Install takes ownership, so the raw pointer is kept here to read the records; it must
        // not be used once the registry is uninstalled.
        recorder = services.get();
        ScriptServices::Install(std::move(services));
        browser.NavigateTo(QStringLiteral("http://127.0.0.1/a.htm"));
        page.loadXML(QStringLiteral("<html><body/></html>"));
    }
    // Also runs after the test that has already uninstalled the registry itself.
    void TearDown() override { ScriptServices::Uninstall(); }

    RecordingServices* recorder = nullptr;
    FakeBrowserWindow browser{QStringLiteral("b1")};
    qrx::xml::DomDocument page = qrx::xml::DomDocument::create();
    BrowserScriptsAdapter adapter;
};

} // namespace

TEST_F(BrowserScriptsAdapterTest, PageProceduresReachTheRegistryWithTheWindowsStringsAndPage)
{
    adapter.RunBrowserProcedure(BrowserScriptType::WithDocument, &browser, page, QStringLiteral("M"),
                                QStringLiteral("f"), QStringLiteral("n7"));
    // A null document must arrive as no page, recorded as "none", and the null navigate id leaves
    // nothing between the last comma and the bracket.
    adapter.RunBrowserProcedure(BrowserScriptType::WithoutDocument, &browser, qrx::xml::DomDocument(),
                                QStringLiteral("M"), QStringLiteral("g"), QString());
    EXPECT_EQ(recorder->runs, QStringList({QStringLiteral("procedure 1 M.f(http://127.0.0.1/a.htm, b1, n7) page html"),
                                           QStringLiteral("procedure 0 M.g(http://127.0.0.1/a.htm, b1, ) page none")}));
}

TEST_F(BrowserScriptsAdapterTest, MatchingJobsSeeTheWindowAsItWasWhenTheButtonWasPressed)
{
    recorder->renameDuringRun = &browser;
    EXPECT_TRUE(adapter.RunMatchingJobs(page, &browser));
    // The registry's answer must come back through the adapter unchanged, false as well as true.
    recorder->matchResult = false;
    EXPECT_FALSE(adapter.RunMatchingJobs(page, &browser));
    // Only the first run is compared, as the browser has been renamed by the second call.
    EXPECT_EQ(recorder->runs.first(), QStringLiteral("match http://127.0.0.1/a.htm b1 same page 1"));
}

TEST_F(BrowserScriptsAdapterTest, WithoutARegistryNothingRunsAndNoJobMatches)
{
    ScriptServices::Uninstall();
    adapter.RunBrowserProcedure(BrowserScriptType::WithDocument, &browser, page, QStringLiteral("M"),
                                QStringLiteral("f"), QString());
    EXPECT_FALSE(adapter.RunMatchingJobs(page, &browser));
    EXPECT_FALSE(adapter.RunMatchingJobs(page, nullptr));
}
