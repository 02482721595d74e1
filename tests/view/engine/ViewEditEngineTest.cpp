#include "view/frmView.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "mainwindow/frmMain.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlSerializer.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/xml/DomDocument.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "scripting/ShortcutScripts.h"
#include "tests/core/RecordingShortcutKeyDispatcher.h"

#include "../../platform/htmlview/EngineTestSupport.h"
#include "EditorHost.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

using qrx::html::HtmlElement;

// A user's double click: two presses close together.
void DoubleClickAt(QWidget* target, QPoint pos)
{
    clickAt(target, pos);
    clickAt(target, pos);
}

QPoint PageCenterOf(HtmlElement* e)
{
    return QPoint(e->offsetLeft() + 4, e->offsetTop() + e->offsetHeight() / 2);
}

void TypeText(QWidget* target, const QString& text)
{
    for (const QChar c : text)
        keyAt(target, Qt::Key_A + (c.toLower().unicode() - 'a'), Qt::NoModifier, QString(c));
}

QString Json(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

// The editor with one file open and its view ready on the web engine.
struct EditorWithFile : ::testing::Test
{
    void Start(const QByteArray& content)
    {
        path = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("road.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        host.args = {path};
        ASSERT_TRUE(GlobalModule::Main(host)) << host.messages.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(waitUntil([&] {
            const auto windows = host.MainWindow()->MdiArea()->subWindowList();
            view = windows.isEmpty() ? nullptr : qobject_cast<frmView*>(windows.first()->widget());
            return view && view->IsViewReady();
        })) << "no document window came up: "
            << host.messages.join(QLatin1Char('\n')).toStdString();
        page = qobject_cast<qrx::html::HtmlView*>(view->WebBrowser1());
        ASSERT_NE(page, nullptr) << "the view does not run on the web engine";
        ASSERT_TRUE(waitUntil([&] { return page->engineView()->focusProxy() != nullptr; }, 10000));
        input = page->engineView()->focusProxy();
    }
    void TearDown() override
    {
        if (GlobalModule::gManager)
            GlobalModule::gManager->SetShortcutKeyDispatcher(nullptr);
        host.ReleaseMainWindow();
        GlobalModule::Shutdown();
    }
    void ExpectPageMirrorsModel()
    {
        const QJsonValue mirror = page->pullMirror();
        ASSERT_TRUE(mirror.isArray()) << "no answer from the page";
        EXPECT_EQ(Json(mirror), Json(qrx::html::HtmlSerializer::mirror(view->HtmlBody())));
    }
    // What a script in the page answers, as text.
    QString Eval(const QString& script)
    {
        bool done = false;
        QString answer;
        page->page()->runJavaScript(script, [&](const QVariant& v) {
            answer = v.toString();
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 10000)) << "no answer from the page";
        return answer;
    }
    // Keys reach the page only once it has the focus, and a form's field only
    // once the field has it.
    void WaitForFocusIn(const QStringList& tagNames)
    {
        const QString script = QStringLiteral(
            "document.hasFocus() && document.activeElement ? document.activeElement.tagName : ''");
        ASSERT_TRUE(waitUntil([&] { return tagNames.contains(Eval(script)); }, 10000))
            << "the focus is not in " << tagNames.join(u'/').toStdString() << " but in '"
            << Eval(script).toStdString() << "'";
    }
    void WaitForFocusInTheTree() { WaitForFocusIn({QStringLiteral("BODY")}); }
    void WaitForFocusInTheField() { WaitForFocusIn({QStringLiteral("INPUT"), QStringLiteral("TEXTAREA")}); }

    EditorHost host;
    QString path;
    frmView* view = nullptr;
    qrx::html::HtmlView* page = nullptr;
    QWidget* input = nullptr;
};

// The road of an edit: a file opened, a node double-clicked, its new value
// typed and committed with OK, undone, redone and saved.
TEST_F(EditorWithFile, ANodeIsEditedInPlaceUndoneAndSaved)
{
    ASSERT_NO_FATAL_FAILURE(Start("<?xml version=\"1.0\"?>\n<doc><item>old</item><other/></doc>\n"));
    const qrx::xml::DomDocument dom = view->Document()->DomDocument();
    const qrx::xml::DomNode text = dom.selectSingleNode(QStringLiteral("/doc/item/text()"));
    ASSERT_TRUE(view->EnsureNodeRendered(text));
    HtmlElement* div = view->Renderer().Links().HtmlNodeOf(text);
    ASSERT_NE(div, nullptr);

    // Rows take their real heights only once the page's fonts are in: aim after that.
    ASSERT_TRUE(waitUntil([&] { return Eval(QStringLiteral("document.fonts.status")) == QLatin1String("loaded"); }, 10000));
    DoubleClickAt(input, PageCenterOf(view->ContentSpanOf(div)));
    ASSERT_TRUE(waitUntil([&] { return view->EditSession().Kind() == EditKind::Node; }, 10000))
        << "the double click opened no form";
    ExpectPageMirrorsModel();
    // The form's field has the focus with its text selected: typing replaces it.
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInTheField());
    TypeText(input, QStringLiteral("new"));
    HtmlElement* field = view->EditControlOf(view->EditSession().EditedHtml());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->pullState() && field->value() == QLatin1String("new"); }, 10000))
        << field->value().toStdString();
    HtmlElement* ok = view->HtmlDocument()->getElementById(QStringLiteral("editOK"));
    ASSERT_NE(ok, nullptr);
    clickAt(input, PageCenterOf(ok));
    ASSERT_TRUE(waitUntil([&] { return view->EditSession().Kind() == EditKind::None; }, 10000)) << "OK did not commit";
    EXPECT_EQ(text.nodeValue(), QStringLiteral("new"));
    EXPECT_EQ(view->SelectedNode(), text);
    EXPECT_FALSE(view->Document()->Unchanged());
    ExpectPageMirrorsModel();

    frmMain* main = host.MainWindow();
    ASSERT_TRUE(main->Undo());
    EXPECT_EQ(text.nodeValue(), QStringLiteral("old"));
    ASSERT_TRUE(main->Redo());
    EXPECT_EQ(text.nodeValue(), QStringLiteral("new"));
    ExpectPageMirrorsModel();

    ASSERT_TRUE(main->SaveActiveWindow()) << frmMainTestAccess::StatusText(*main).toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains("<item>new</item>")) << bytes.toStdString();
    EXPECT_TRUE(view->Document()->Unchanged());
}

// A key pressed in the tree goes to the shortcut dispatcher; its default
// action in the page (Ctrl+A selecting the whole page) does not happen.
// Keys typed into a form go to the form only.
TEST_F(EditorWithFile, KeysInTheTreeReachTheDispatcherNotThePage)
{
    ASSERT_NO_FATAL_FAILURE(Start("<doc><item>old</item></doc>"));
    RecordingShortcutKeyDispatcher keys;
    GlobalModule::gManager->SetShortcutKeyDispatcher(&keys);
    view->FocusView();
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInTheTree());
    keyAt(input, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !keys.keys.isEmpty(); }, 10000)) << "the key never reached the dispatcher";
    EXPECT_EQ(keys.keys.first(), (RecordingShortcutKeyDispatcher::Key{65, false, true, false}));
    EXPECT_EQ(Eval(QStringLiteral("String(window.getSelection())")), QString());

    const qrx::xml::DomNode item = view->Document()->DomDocument().selectSingleNode(QStringLiteral("/doc/item"));
    ASSERT_TRUE(view->SelectXmlNode(item));
    ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
    const int before = keys.keys.size();
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInTheField());
    TypeText(input, QStringLiteral("x"));
    HtmlElement* field = view->EditControlOf(view->EditSession().EditedHtml());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->pullState() && field->value().endsWith(QLatin1Char('x')); }, 10000));
    // The form opened by the command has its text selected: the key replaced it.
    EXPECT_EQ(field->value(), QStringLiteral("x"));
    EXPECT_EQ(keys.keys.size(), before);
}

// Moving the focus to another control of the view while a value is being
// typed commits the value; the focus taken by a control elsewhere (as the
// program's windows take it) leaves the form open with the text.
TEST_F(EditorWithFile, FocusLeavingThePageCommitsTheForm)
{
    ASSERT_NO_FATAL_FAILURE(Start("<doc><item>old</item></doc>"));
    const qrx::xml::DomNode text = view->Document()->DomDocument().selectSingleNode(QStringLiteral("/doc/item/text()"));
    ASSERT_TRUE(view->EnsureNodeRendered(text));
    ASSERT_TRUE(view->SelectXmlNode(text));
    view->FocusView();
    ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInTheField());
    TypeText(input, QStringLiteral("typed"));
    // Keys travel apart from the page's messages: wait until the field holds
    // all of them, as it would by the time a user moves on.
    HtmlElement* field = view->EditControlOf(view->EditSession().EditedHtml());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->pullState() && field->value() == QLatin1String("typed"); }, 10000))
        << field->value().toStdString();
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);

    QLineEdit elsewhere(host.MainWindow());
    elsewhere.show();
    elsewhere.setFocus();
    ASSERT_TRUE(waitUntil([&] { return elsewhere.hasFocus(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node) << "a focus taken elsewhere committed";
    EXPECT_EQ(text.nodeValue(), QStringLiteral("old"));
    EXPECT_EQ(field->value(), QStringLiteral("typed"));

    view->FocusView();
    ASSERT_TRUE(waitUntil([&] { return !elsewhere.hasFocus(); }, 10000));
    auto* beside = new QLineEdit(view);
    beside->show();
    beside->setFocus();
    ASSERT_TRUE(waitUntil([&] { return view->EditSession().Kind() == EditKind::None; }, 10000))
        << "losing the focus within the view did not commit";
    EXPECT_EQ(text.nodeValue(), QStringLiteral("typed"));
    EXPECT_EQ(view->Document()->UndoDepth(), 1);
}

// The shortcut-key table with a job that only records that it ran.
class RecordingJobs : public ShortcutScripts
{
public:
    QStringList runs;
    QList<Package> Packages() const override { return {}; }
    void RunShortcut(const QString& packageId, const QString& jobId) override { runs << packageId + '.' + jobId; }
    bool IsFileLoaded(const QString&) const override { return false; }
    bool IsModuleLoaded(const QString&) const override { return false; }
    bool AddScriptFile(const QString&, const QString&) override { return false; }
    bool Remove(const QString&) override { return false; }
    void ReloadScripts() override { }
};

// Real key presses of a two-key shortcut on the engine: the first key shows
// on the status bar, the second runs the job, and neither reaches the page
// (no character of them is typed there); a key after the sequence is the
// page's again.
TEST_F(EditorWithFile, AKeySequenceRunsItsJobAndNotThePage)
{
    ASSERT_NO_FATAL_FAILURE(Start("<doc><item>old</item></doc>"));
    RecordingJobs jobs;
    QStringList panel;
    ShortcutKeyDispatch::Window window;
    window.isDocumentViewActive = [] { return true; };
    window.setKeySequenceText = [&](const QString& text) { panel << text; };
    ShortcutKeyDispatch keys(&jobs, window);
    qrx::xml::DomDocument bindings = qrx::xml::DomDocument::create();
    ASSERT_TRUE(bindings.loadXML(
        QStringLiteral("<keyboard><shortcutkey window='d' key='2,75,0,88' package='p' job='kx'/></keyboard>")));
    keys.LoadKeyboardSettings(bindings);
    GlobalModule::gManager->SetShortcutKeyDispatcher(&keys);
    view->FocusView();
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInTheTree());
    Eval(QStringLiteral(
        "window.__typed = ''; document.addEventListener('keypress', function (e) { window.__typed += e.key; });"));

    keyAt(input, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !panel.isEmpty(); }, 10000)) << "the first key never reached the dispatcher";
    EXPECT_EQ(panel.last(), QStringLiteral("Ctrl+K"));
    keyAt(input, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return !jobs.runs.isEmpty(); }, 10000)) << "the second key ran no job";
    EXPECT_EQ(jobs.runs, QStringList{QStringLiteral("p.kx")});
    // Keys reach the page in order: had x been typed there, it would show before y.
    keyAt(input, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    QString typed;
    ASSERT_TRUE(waitUntil([&] { return !(typed = Eval(QStringLiteral("window.__typed"))).isEmpty(); }, 10000))
        << "y never reached the page";
    EXPECT_EQ(typed, QStringLiteral("y"));
    GlobalModule::gManager->SetShortcutKeyDispatcher(nullptr);
}

} // namespace
