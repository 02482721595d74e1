#include "ViewTestSupport.h"

#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "platform/html/HeadlessHtmlHost.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "platform/ui/PanelStatusBar.h"

using namespace viewtest;

namespace {

bool PageComplete(const frmView& v)
{
    return v.WebBrowser1()->readyState() == 4;
}

// Views made by "open" show first and get their document afterwards; views
// made by "new" get it first. Either way the first render waits for both.
TEST(frmViewLife, RendersOnceBothThePageAndTheDocumentAreThere)
{
    frmView early;
    early.AttachDocument(MakeDocument(QStringLiteral("<r/>")));
    EXPECT_FALSE(early.IsViewReady());
    ASSERT_TRUE(WaitFor([&] { return early.IsViewReady(); }));
    EXPECT_EQ(Compact(early), QStringLiteral("E:r"));

    frmView late;
    ASSERT_TRUE(WaitFor([&] { return PageComplete(late); }));
    EXPECT_FALSE(late.IsViewReady());
    late.AttachDocument(MakeDocument(QStringLiteral("<q/>")));
    EXPECT_TRUE(late.IsViewReady());
    EXPECT_EQ(Compact(late), QStringLiteral("E:q"));
}

TEST(frmViewLife, ThePageIsTheViewTemplateWithTheChosenStyleSheet)
{
    frmView v;
    auto* host = qobject_cast<qrx::html::HeadlessHtmlHost*>(v.WebBrowser1());
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->navigations().size(), 1);
    const qrx::html::HtmlPageTemplate page = host->navigations().first();
    EXPECT_EQ(page.kind(), qrx::html::HtmlPageTemplate::Kind::View);
    EXPECT_EQ(page.title(), QStringLiteral("EditorView"));
    EXPECT_TRUE(host->offline());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Untitled"));
}

// Captions: the title alone for one view, else " : " and the position; the
// document refreshes every view's caption as views come and go.
TEST(frmViewLife, CaptionsNumberTheViewsOfOneDocument)
{
    auto doc = MakeDocument(QStringLiteral("<r/>"));
    doc->SetTitle(QStringLiteral("data"));
    auto a = std::make_unique<frmView>();
    a->AttachDocument(doc);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("data"));
    auto b = std::make_unique<frmView>();
    auto c = std::make_unique<frmView>();
    b->AttachDocument(doc);
    c->AttachDocument(doc);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("data : 1"));
    EXPECT_EQ(b->windowTitle(), QStringLiteral("data : 2"));
    EXPECT_EQ(c->windowTitle(), QStringLiteral("data : 3"));
    a.reset();
    EXPECT_EQ(b->windowTitle(), QStringLiteral("data : 1"));
    EXPECT_EQ(c->windowTitle(), QStringLiteral("data : 2"));
    b.reset();
    EXPECT_EQ(c->windowTitle(), QStringLiteral("data"));
    EXPECT_EQ(doc->Views().size(), 1);
}

// A view leaves its document before it goes; with the last view the
// document leaves the document list.
TEST(frmViewLife, ClosingTheLastViewTakesTheDocumentOutOfTheList)
{
    DocumentGlobals::Reset();
    auto doc = MakeDocument(QStringLiteral("<r/>"));
    DocumentGlobals::DocumentList().Add(doc);
    std::weak_ptr<Document> watch = doc;
    auto one = std::make_unique<frmView>();
    auto two = std::make_unique<frmView>();
    one->AttachDocument(doc);
    two->AttachDocument(doc);
    doc.reset();
    ASSERT_TRUE(WaitFor([&] { return one->IsViewReady() && two->IsViewReady(); }));

    one->close();
    EXPECT_FALSE(one->IsLoaded());
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);
    one.reset();
    two.reset();
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
    EXPECT_TRUE(watch.expired());
}

// Re-attaching moves the view from one document to the other.
TEST(frmViewLife, AttachingAnotherDocumentLeavesTheFirst)
{
    auto first = MakeDocument(QStringLiteral("<first/>"));
    auto second = MakeDocument(QStringLiteral("<second/>"));
    frmView v;
    v.AttachDocument(first);
    ASSERT_TRUE(WaitFor([&] { return v.IsViewReady(); }));
    v.AttachDocument(second);
    EXPECT_TRUE(first->Views().isEmpty());
    EXPECT_EQ(second->Views().size(), 1);
    EXPECT_EQ(v.Document(), second);
    EXPECT_EQ(Compact(v), QStringLiteral("E:second"));
}

// Until the first render the view ignores document changes; after it, every
// change shows (for now by rendering the whole tree again).
TEST_F(ViewFixture, ChangesOfTheDocumentShowInTheView)
{
    Open(QStringLiteral("<r><a/></r>"));
    DomNode r = Select(QStringLiteral("/r"));
    const DomNode b = r.appendChild(document->DomDocument().createElement(QStringLiteral("b")));
    document->NotifyNodeInserted(b, r, DomNode());
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a | E:b]"));
    const DomNode a = r.removeChild(Select(QStringLiteral("/r/a")));
    document->NotifyNodeRemoved(a, r);
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:b]"));
    ExpectInvariants();

    frmView fresh;
    fresh.AttachDocument(document);
    fresh.UpdateNodeValue(b); // not ready: nothing happens, nothing breaks
    EXPECT_FALSE(fresh.IsViewReady());
}

// With DocumentWindowMax on, every full render maximises the view's window
// in the frame again; with it off the window keeps its state.
TEST(frmViewLife, FullRendersMaximiseTheWindowWhenTheOptionSaysSo)
{
    for (const int option : {1, 0}) {
        GlobalModule::Options().Set(QStringLiteral("DocumentWindowMax"), option);
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        auto* view = new frmView;
        QMdiSubWindow* sub = area.addSubWindow(view);
        sub->show();
        view->AttachDocument(MakeDocument(QStringLiteral("<r/>")));
        ASSERT_TRUE(WaitFor([&] { return view->IsViewReady(); }));
        EXPECT_EQ(sub->isMaximized(), option != 0);
        sub->showNormal();
        view->RenderDocument();
        EXPECT_EQ(sub->isMaximized(), option != 0);
    }
}

// Two windows on one document, the user working in the first: a full render of the second
// (another program's undo of a sort redraws every view) maximises it as the option says, but
// leaves the user's window the active one, in front, so that their keys and open form stay
// where they were. A render of the active window maximises it in place.
TEST(frmViewLife, AFullRenderBehindTheActiveWindowLeavesItActive)
{
    GlobalModule::Options().Set(QStringLiteral("DocumentWindowMax"), 1);
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto document = MakeDocument(QStringLiteral("<r><a/></r>"));
    frmView* views[2] = {};
    QMdiSubWindow* subs[2] = {};
    for (int i = 0; i < 2; ++i) {
        views[i] = new frmView;
        subs[i] = area.addSubWindow(views[i]);
        subs[i]->show();
        views[i]->AttachDocument(document);
        ASSERT_TRUE(WaitFor([&] { return views[i]->IsViewReady(); }));
    }
    area.tileSubWindows();
    area.setActiveSubWindow(subs[0]);
    ASSERT_EQ(area.activeSubWindow(), subs[0]);

    views[1]->RenderDocument();
    EXPECT_EQ(area.activeSubWindow(), subs[0]);
    EXPECT_TRUE(subs[0]->isMaximized());

    views[0]->RenderDocument();
    EXPECT_EQ(area.activeSubWindow(), subs[0]);
    EXPECT_TRUE(subs[0]->isMaximized());
    GlobalModule::Options().Set(QStringLiteral("DocumentWindowMax"), 0);
}

TEST(frmViewLife, LayoutKeepsTheStatusBarAtTheBottomAtAnySize)
{
    frmView v;
    for (const QSize size : {QSize(600, 400), QSize(600, 5), QSize(0, 0)}) {
        v.resize(size);
        v.LayoutControls();
        const QRect bar = frmViewTestAccess::ViewStatusBar(v)->geometry();
        EXPECT_EQ(bar.bottom(), qMax(bar.height(), size.height()) - 1);
        EXPECT_GE(bar.height(), 10);
    }
}

} // namespace
