// The view script runs once after the render it waits for, and the body
// takes the focus.
#include "ViewTestSupport.h"
#include "FakeViewWindow.h"

using namespace viewtest;

namespace {

TEST_F(ViewFixture, AViewScriptArmedBeforeTheFirstRenderRunsOnceAfterIt)
{
    FakeViewWindow window;
    document = MakeDocument(QStringLiteral("<r/>"));
    view = std::make_unique<frmView>();
    // No document is attached yet, so this only arms the request. The run list must still be empty
    // on the next line, and the first render sets the script off.
    view->SetViewScript(true, QStringLiteral("Module1"), QStringLiteral("Main"));
    EXPECT_TRUE(window.scriptRuns.isEmpty());
    view->AttachDocument(document);
    ASSERT_TRUE(WaitFor([&] { return view->IsViewReady(); }));
    EXPECT_EQ(window.scriptRuns, QStringList{QStringLiteral("Module1.Main")});
    EXPECT_FALSE(frmViewTestAccess::ViewScriptPending(*view));

    // Window > Refresh renders again without running it again.
    view->RefreshView();
    EXPECT_EQ(window.scriptRuns.size(), 1);
}

TEST_F(ViewFixture, AViewScriptRunsAtOnceOnAReadyViewAndFalseCancelsIt)
{
    FakeViewWindow window;
    Open(QStringLiteral("<r/>"));
    view->SetViewScript(true, QString(), QStringLiteral("Now"));
    // Open has already waited for the first render, so the run is recorded with no further wait.
    // An empty module name leaves its side of the dot empty, which gives ".Now".
    EXPECT_EQ(window.scriptRuns, QStringList{QStringLiteral(".Now")});

    auto waiting = std::make_unique<frmView>();
    waiting->SetViewScript(true, QStringLiteral("M"), QStringLiteral("Later"));
    // The cancel has to come before AttachDocument, because the render that follows would run the
    // armed script. The count below then stays at the one run of the first view.
    waiting->SetViewScript(false, QString(), QString());
    waiting->AttachDocument(document);
    ASSERT_TRUE(WaitFor([&] { return waiting->IsViewReady(); }));
    EXPECT_EQ(window.scriptRuns.size(), 1);
}

TEST_F(ViewFixture, WithoutAMainWindowAViewScriptIsDroppedAfterTheRender)
{
    Open(QStringLiteral("<r/>"));
    // No FakeViewWindow exists in this test, so nothing takes the run. The request must still be
    // cleared, or it would stay pending on a view that is already rendered.
    view->SetViewScript(true, QStringLiteral("M"), QStringLiteral("P"));
    EXPECT_FALSE(frmViewTestAccess::ViewScriptPending(*view));
}

TEST_F(ViewFixture, FocusBodyNeedsAPage)
{
    frmView empty;
    EXPECT_FALSE(empty.FocusBody());
    Open(QStringLiteral("<r/>"));
    EXPECT_TRUE(view->FocusBody());
    EXPECT_EQ(view->HtmlDocument()->activeElement(), view->HtmlBody());
}

} // namespace
