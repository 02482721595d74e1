#include "browser/BrowserScripts.h"
#include "browser/frmBrowser.h"
#include "browser/frmXhtmlConv.h"
#include "document/DocumentHold.h"

#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/WebBrowserControl.h"

#include "../../platform/htmlview/EngineTestSupport.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

qrx::test::BeforeApplication g_engine(&qrx::html::EngineSetup::beforeApplication);

QUrl WritePage(const QString& name, const QByteArray& content)
{
    const QString path = qrx::test::TempRoot() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return QUrl::fromLocalFile(path);
}

} // namespace

// The window visits the address it is given, then knows its address and
// title, reaches the page's elements, and closing ends its life.
TEST(BrowserWindow, NavigatesTakesTitleAndCloses)
{
    const QUrl page = WritePage(QStringLiteral("first.html"),
                                "<html><head><title>First page</title></head><body><p id='p'>inner</p></body></html>");
    QPointer<frmBrowser> window = new frmBrowser;
    window->resize(400, 300);
    window->show();
    window->LetBrowserId(QStringLiteral("Web"));
    bool complete = false;
    // The window's own blank first page completes before the page asked for.
    QObject::connect(window.data(), &frmBrowser::DocumentComplete,
                     [&](const QString& url) { complete = complete || url == page.toString(); });
    window->NavigateTo(page.toString());
    ASSERT_TRUE(waitUntil([&] { return complete; }));
    EXPECT_EQ(window->PageTitle(), QStringLiteral("First page"));
    EXPECT_EQ(window->CurrentUrl(), page.toString());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("First page"));
    EXPECT_EQ(window->BrowserId(), QStringLiteral("Web"));
    EXPECT_TRUE(window->IsAlive());

    // Page automation reaches the page: the text of the element with an id.
    QString text;
    EXPECT_TRUE(window->HtmlGet(qrx::html::HtmlElementMode::ById, QStringLiteral("p"), 0,
                                qrx::html::HtmlTextMode::InnerText, QString(), text));
    EXPECT_EQ(text, QStringLiteral("inner"));

    window->close();
    ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 5000));
}

// An empty address navigates nowhere; a later page completes normally.
TEST(BrowserWindow, EmptyAddressIsIgnored)
{
    const QUrl page =
        WritePage(QStringLiteral("second.html"), "<html><head><title>Second</title></head><body>y</body></html>");
    frmBrowser window;
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.FirstPageComplete(); }));
    QStringList completed;
    QObject::connect(&window, &frmBrowser::DocumentComplete, [&](const QString& url) { completed << url; });
    const QString before = window.CurrentUrl();
    window.NavigateTo(QString());
    EXPECT_EQ(window.CurrentUrl(), before);
    window.NavigateTo(page.toString());
    ASSERT_TRUE(waitUntil([&] { return !completed.isEmpty(); }));
    EXPECT_EQ(window.PageTitle(), QStringLiteral("Second"));
    EXPECT_EQ(completed, QStringList{page.toString()}) << "the empty address loaded a page of its own";
    EXPECT_EQ(window.History(), QStringList{page.toString()});
}

// A window closed (as an automation client's WindowCommand(1) does) while its
// own Convert to XHTML wizard is open: the command ends on the live window,
// the page still reaches its new document, and the window goes afterwards.
TEST(BrowserWindow, ClosedUnderItsConvertWizardEndsTheCommandFirst)
{
    const QUrl page =
        WritePage(QStringLiteral("convert.html"), "<html><head><title>C</title></head><body><p>kept</p></body></html>");
    QPointer<frmBrowser> window = new frmBrowser;
    window->show();
    bool complete = false;
    QObject::connect(window.data(), &frmBrowser::DocumentComplete,
                     [&](const QString& url) { complete = complete || url == page.toString(); });
    window->NavigateTo(page.toString());
    ASSERT_TRUE(waitUntil([&] { return complete; }));

    bool aliveAfterWizard = false;
    QString delivered;
    window->Host.OpenDomInNewWindow = [&](const qrx::xml::DomDocument& dom, const QString&) {
        delivered = dom.documentElement().text();
    };
    window->Host.RunDialog = [&](QDialog& dialog) {
        window->close();
        // The wizard's own event loop, where a window deleted meanwhile would go.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        aliveAfterWizard = !window.isNull();
        auto& wizard = static_cast<frmXhtmlConv&>(dialog);
        wizard.SelectOutputMode(XhtmlOutputMode::NewDocument);
        wizard.OkClicked();
        wizard.OkClicked();
        return int(QDialog::Accepted);
    };
    window->ConvertToXhtml();
    EXPECT_TRUE(aliveAfterWizard);
    EXPECT_TRUE(delivered.contains(QStringLiteral("kept"))) << delivered.toStdString();
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }, 5000)) << "the close asked for still happens";
}

namespace {

// Page jobs that close the window they run on while their match lets events
// run, as another client's WindowCommand(1) does meanwhile.
class ClosingJobs : public BrowserScripts
{
public:
    std::function<void()> duringMatch;
    void RunBrowserProcedure(BrowserScriptType, BrowserWindowServices*, const qrx::xml::DomDocument&, const QString&,
                             const QString&, const QString&) override
    { }
    bool RunMatchingJobs(const qrx::xml::DomDocument&, BrowserWindowServices*) override
    {
        duringMatch();
        return true;
    }
};

} // namespace

// "Apply Script to this Page" holds its window as work holds a document: a
// close asked meanwhile waits, the window answers as held, and it goes once
// the jobs have ended.
TEST(BrowserWindow, ClosedUnderItsPageJobsEndsTheJobsFirst)
{
    const QUrl page =
        WritePage(QStringLiteral("jobs.html"), "<html><head><title>J</title></head><body><p>x</p></body></html>");
    QPointer<frmBrowser> window = new frmBrowser;
    window->show();
    bool complete = false;
    QObject::connect(window.data(), &frmBrowser::DocumentComplete,
                     [&](const QString& url) { complete = complete || url == page.toString(); });
    window->NavigateTo(page.toString());
    ASSERT_TRUE(waitUntil([&] { return complete; }));

    ClosingJobs jobs;
    bool held = false;
    bool alive = false;
    jobs.duringMatch = [&] {
        held = DocumentHold::WindowHeld(window.data());
        window->close();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        alive = !window.isNull() && window->isVisible();
    };
    BrowserScripts::Install(&jobs);
    window->ApplyMatchingScripts();
    BrowserScripts::Install(nullptr);
    EXPECT_TRUE(held) << "the page work does not hold its window";
    EXPECT_TRUE(alive) << "the window closed under its jobs";
    EXPECT_FALSE(DocumentHold::WindowHeld(window.data()));
    EXPECT_TRUE(waitUntil([&] { return window.isNull() || !window->isVisible(); }, 5000))
        << "the close asked for still happens";
}
