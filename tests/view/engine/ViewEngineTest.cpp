#include "view/frmView.h"

#include "core/GlobalModule.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "mainwindow/frmMain.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlSerializer.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/xml/DomDocument.h"

#include "../../platform/htmlview/EngineTestSupport.h"
#include "EditorHost.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

qrx::test::BeforeApplication g_engine(&qrx::html::EngineSetup::beforeApplication);

QString WriteTempFile(const QString& name, const QByteArray& content)
{
    const QString path = QDir(qrx::test::TempRoot()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

QString Json(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

// What the page shows equals the view's model of it.
void ExpectPageMirrorsModel(frmView& view)
{
    auto* host = qobject_cast<qrx::html::HtmlView*>(view.WebBrowser1());
    ASSERT_NE(host, nullptr) << "the view does not run on the web engine";
    const QJsonValue page = host->pullMirror();
    ASSERT_TRUE(page.isArray()) << "no answer from the page";
    EXPECT_EQ(Json(page), Json(qrx::html::HtmlSerializer::mirror(view.HtmlBody())));
}

TEST(ViewEngine, ThePageMirrorsTheRenderedTreeAfterRevealsAndRenders)
{
    auto document = std::make_shared<Document>();
    qrx::xml::DomDocument dom = document->DomDocument();
    QString xml = QStringLiteral("<?app go?><!--note--><r a='1' B='2'>");
    for (int i = 0; i < 50; ++i)
        xml += QStringLiteral("<c%1 k='v'>text %1<d/></c%1>").arg(i);
    ASSERT_TRUE(dom.loadXML(xml + QStringLiteral("</r>")));
    document->SetTitle(QStringLiteral("mirror"));

    frmView view;
    view.resize(800, 600);
    view.show();
    view.AttachDocument(document);
    ASSERT_TRUE(waitUntil([&] { return view.IsViewReady(); })) << "the view never rendered";
    ExpectPageMirrorsModel(view);

    for (int i : {25, 49, 24, 1})
        ASSERT_TRUE(view.EnsureNodeRendered(dom.selectSingleNode(QStringLiteral("/r/c%1/d").arg(i))));
    ExpectPageMirrorsModel(view);
    EXPECT_EQ(view.HtmlBody()->getElementsByTagName(QStringLiteral("DIV")).size() > 40, true);

    view.RenderDocument();
    ExpectPageMirrorsModel(view);
}

// Incremental updates reach the page as the model has them, and a selected
// node is scrolled to a share of the window's height (the page being far
// taller than its window).
TEST(ViewEngine, UpdatesAndScrollingReachThePage)
{
    auto document = std::make_shared<Document>();
    qrx::xml::DomDocument dom = document->DomDocument();
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 300; ++i)
        xml += QStringLiteral("<c k='%1'>text %1</c>").arg(i);
    ASSERT_TRUE(dom.loadXML(xml + QStringLiteral("</r>")));
    document->SetTitle(QStringLiteral("updates"));

    frmView view;
    view.resize(800, 400);
    view.show();
    view.AttachDocument(document);
    ASSERT_TRUE(waitUntil([&] { return view.IsViewReady(); })) << "the view never rendered";
    ASSERT_TRUE(view.ExpandToLevel(2));
    // Rows beyond the first slice follow in later turns; the scroll checked
    // below is only stable once none is added above the selected row.
    ASSERT_TRUE(waitUntil([&] { return !view.IsRevealing(); })) << "the reveal never finished";

    qrx::xml::DomNode r = dom.documentElement();
    const qrx::xml::DomNode gone = r.removeChild(dom.selectSingleNode(QStringLiteral("/r/c[5]")));
    document->NotifyNodeRemoved(gone, r);
    const qrx::xml::DomNode added = r.insertBefore(dom.createElement(QStringLiteral("n")), r.firstChild());
    document->NotifyNodeInserted(added, r, r.firstChild().nextSibling());
    qrx::xml::DomNode text = dom.selectSingleNode(QStringLiteral("/r/c[7]/text()"));
    text.setNodeValue(QStringLiteral("changed"));
    document->NotifyNodeValueChanged(text);
    ExpectPageMirrorsModel(view);

    auto* host = qobject_cast<qrx::html::HtmlView*>(view.WebBrowser1());
    ASSERT_NE(host, nullptr);
    qrx::html::HtmlElement* body = view.HtmlBody();
    const int window = view.HtmlDocument()->viewportHeight();
    ASSERT_GT(window, 0);
    ASSERT_GT(body->offsetHeight(), 2 * window) << "the page should outgrow its window";
    ASSERT_TRUE(view.SelectXmlNodeAt(dom.selectSingleNode(QStringLiteral("/r/c[250]")), 30));
    // Rows that come near the window are laid out in a later frame and take their real
    // heights; the node still ends up 30% down the window once the page has settled.
    int top = 0;
    int scrolled = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (!host->pullState())
                return false;
            top = view.SelectedDiv()->offsetTop();
            scrolled = body->scrollTop();
            return scrolled == top - 30 * window / 100;
        },
        5000))
        << "scrollTop " << scrolled << ", node at " << top << ", window " << window;
}

TEST(ViewEngine, TheEditorStartedWithAFileShowsItsTree)
{
    const QString path =
        WriteTempFile(QStringLiteral("shown.xml"), "<?xml version=\"1.0\"?>\n<catalog kind=\"books\"><book id=\"b1\">"
                                                   "<title>Dune</title></book><book id=\"b2\"/></catalog>\n");
    EditorHost host;
    host.args = {path};
    ASSERT_TRUE(GlobalModule::Main(host)) << host.messages.join(QLatin1Char('\n')).toStdString();

    frmView* view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto windows = host.MainWindow()->MdiArea()->subWindowList();
        view = windows.isEmpty() ? nullptr : qobject_cast<frmView*>(windows.first()->widget());
        return view && view->IsViewReady();
    })) << "no document window came up: "
        << host.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view->windowTitle(), QDir::cleanPath(path));
    const QString shown = view->HtmlBody()->innerText();
    for (const char* text : {"xml version=\"1.0\"", "catalog", "kind=books", "book", "id=b1", "Node(s)"})
        EXPECT_TRUE(shown.contains(QLatin1String(text))) << text << " is not shown in: " << shown.toStdString();
    ExpectPageMirrorsModel(*view);

    // Opening the same file again brings up the same window.
    EXPECT_TRUE(host.MainWindow()->OpenFile(path));
    EXPECT_EQ(host.MainWindow()->MdiArea()->subWindowList().size(), 1);

    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
}

TEST(ViewEngine, AFileThatDoesNotParseIsReportedAndOpensNoWindow)
{
    const QString path = WriteTempFile(QStringLiteral("broken.xml"), "<a><b></a>");
    EditorHost host;
    ASSERT_TRUE(GlobalModule::Main(host));
    EXPECT_FALSE(host.MainWindow()->OpenFile(path));
    EXPECT_TRUE(host.MainWindow()->MdiArea()->subWindowList().isEmpty());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().startsWith(QStringLiteral("Parse error: ")))
        << host.messages.first().toStdString();
    EXPECT_TRUE(host.messages.first().contains(path));
    EXPECT_TRUE(DocumentGlobals::DocumentList().Items().isEmpty());
    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
}

} // namespace
