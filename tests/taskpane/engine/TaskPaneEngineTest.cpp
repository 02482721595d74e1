/*
 * Starts the whole application on the real web engine and checks that the task pane's page agrees
 * with the document model behind it. The page's content is pulled back as JSON and compared with a
 * mirror made from the model, once after loading and once after switching tabs. Tabs are changed
 * by mouse, by keys sent into the page and by code. The page reacts asynchronously, so a step
 * waits for the new pane to show before it checks that the old one is hidden.
 */
#include "mainwindow/frmMain.h"
#include "frmMainTestAccess.h"

#include "core/GlobalModule.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlSerializer.h"
#include "platform/htmlview/HtmlView.h"
#include "taskpane/TaskPane.h"

#include "../../platform/htmlview/EngineTestSupport.h"
#include "../../view/engine/EditorHost.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineView>

namespace {

// An object at namespace scope is constructed before main runs. This matters because Qt WebEngine
// needs part of its setup done before the application object exists.
const qrx::test::BeforeApplication engine(&qrx::html::EngineSetup::beforeApplication);

// The compact form leaves no white space that could make equal content differ. A value that is no
// array comes out as "[]".
QString Json(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

// The model's mirror as the page reports it: colours in rgb() form.
QString PageForm(const QJsonValue& model)
{
    // The model keeps colours as #rrggbb, so they are rewritten before comparing: "#0a141e"
    // becomes "rgb(10, 20, 30)". The pattern takes lower-case digits.
    QString text = Json(model);
    static const QRegularExpression hex(QStringLiteral("#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = hex.match(text, from)).hasMatch()) {
        const QString rgb = QStringLiteral("rgb(%1, %2, %3)")
                                .arg(m.captured(1).toInt(nullptr, 16))
                                .arg(m.captured(2).toInt(nullptr, 16))
                                .arg(m.captured(3).toInt(nullptr, 16));
        text.replace(m.capturedStart(), m.capturedLength(), rgb);
        // The new text is longer than the match, 15 characters against 7 in the example, so the
        // search goes on behind the inserted text and not at the old end of the match.
        from = m.capturedStart() + rgb.size();
    }
    return text;
}

// The editor on the web engine: the task pane's page loads and is built
// before the editor is ready, the page shows what the model holds, and a
// click on a tab shows that tab's pane only.
TEST(TaskPaneEngine, TheRealPageLoadsShowsAndSwitchesTabs)
{
    EditorHost host;
    ASSERT_TRUE(GlobalModule::Main(host)) << host.messages.join(QLatin1Char('\n')).toStdString();
    // Main returns before the page has loaded; the flag is set later, while waitUntil lets events
    // run.
    ASSERT_TRUE(waitUntil([] { return GlobalModule::gUiReady; })) << "the task pane's page never loaded";
    frmMain* window = host.MainWindow();
    auto* page = qobject_cast<qrx::html::HtmlView*>(&frmMainTestAccess::TaskPaneBrowser(*window));
    ASSERT_NE(page, nullptr) << "the task pane does not run on the web engine";
    qrx::html::HtmlDocument* doc = page->document();
    ASSERT_NE(doc, nullptr);
    // The pane must work on the very document the view shows, otherwise the comparisons below
    // would look at a different model.
    ASSERT_EQ(window->TaskPaneShell().State().taskPaneDocument, doc);
    ASSERT_NE(doc->getElementById(QStringLiteral("traSrtBtn")), nullptr);

    // The page the engine shows is the page the model holds.
    EXPECT_EQ(Json(page->pullMirror()), PageForm(qrx::html::HtmlSerializer::mirror(doc->body())));

    // An element that is not displayed has an offsetHeight of 0, so this asks the engine's layout
    // rather than the style in the model.
    const auto shown = [doc](const char* id) { return doc->getElementById(QLatin1String(id))->offsetHeight() > 0; };
    EXPECT_TRUE(shown("panePalette"));
    for (const char* id : {"paneSearch", "paneProcedure", "paneBookmark", "paneTransform"})
        EXPECT_FALSE(shown(id)) << id;

    // A click on a tab, Ctrl+Tab and Ctrl+Shift+Tab in the page, and a choice
    // by code.
    QTabBar* tabs = frmMainTestAccess::TaskPaneTabs(*window);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_TRUE(waitUntil([&] { return shown("paneSearch"); }));
    EXPECT_FALSE(shown("panePalette"));
    // The tab bar counts from 0 and the pane's tab number from 1, so index 1 is tab 2.
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 2);

    // The engine view passes its input to a child widget, its focus proxy, which may not exist
    // yet. Keys have to be sent to that widget to reach the page.
    ASSERT_TRUE(waitUntil([&] { return page->engineView()->focusProxy() != nullptr; }));
    keyAt(page->engineView()->focusProxy(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shown("paneProcedure"); }));
    EXPECT_FALSE(shown("paneSearch"));
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 3);
    // Ctrl+Shift+Tab goes back.
    keyAt(page->engineView()->focusProxy(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return shown("paneSearch"); }));
    EXPECT_FALSE(shown("paneProcedure"));
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 2);

    // This tab shows a native tree widget, so the page as a whole is hidden instead of one pane in
    // it.
    tabs->setCurrentIndex(5);
    ASSERT_TRUE(waitUntil([&] { return frmMainTestAccess::ScriptTree(*window)->isVisible(); }));
    EXPECT_FALSE(frmMainTestAccess::TaskPanePage(*window)->isVisible());

    // Coming back from the tree needs both: the page widget visible again and the right pane shown
    // in it.
    tabs->setCurrentIndex(3);
    ASSERT_TRUE(
        waitUntil([&] { return frmMainTestAccess::TaskPanePage(*window)->isVisible() && shown("paneTransform"); }));
    EXPECT_FALSE(shown("paneProcedure"));
    // Switching tabs changes styles in the model, and the page must have followed each of those
    // changes.
    EXPECT_EQ(Json(page->pullMirror()), PageForm(qrx::html::HtmlSerializer::mirror(doc->body())));
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(QLatin1Char('\n')).toStdString();

    // The window is released before the shutdown, while the application's global state still
    // exists.
    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
}

} // namespace
