/*
 * Runs script jobs from the main window's script tab and checks what they show. SetUp writes a
 * small script package, registers it in the settings and builds the script services before the
 * window starts. The tests then select a job in the tree, run it and compare the recorded message
 * boxes. Dialogs do not wait for a user: a runner set on the window receives the dialog, acts on
 * it and returns its result.
 */
#include "MainWindowFixture.h"

#include "core/UiTextNames.h"

#include "core/ScriptBrowserWindow.h"
#include "mainwindow/frmInputBox.h"
#include "platform/script/ScriptHost.h"
#include "scripting/Application.h"
#include "scripting/ManagerScripts.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "scripting/ShortcutScriptsAdapter.h"
#include "scripting/frmCustomize.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// A browser window whose page a job can read.
class PageBrowser : public FakeBrowserWindow, public ScriptBrowserWindow
{
public:
    using FakeBrowserWindow::FakeBrowserWindow;
    // Starts as an empty document. The test loads the markup it needs, and a job then sees it as
    // its first argument.
    qrx::xml::DomDocument page = qrx::xml::DomDocument::create();
    QString CurrentUrl() const override { return QStringLiteral("http://127.0.0.1/p.htm"); }
    // Forwards to the fake's id, so the job gets the string that was passed to the constructor.
    QString BrowserId() const override { return FakeBrowserWindow::BrowserId(); }
    qrx::xml::DomDocument GetXhtmlDocument() override { return page; }
};

class ScriptTab : public MainWindowFixture
{
protected:
    // The order matters. The package and the settings entry that names it are on disk before the
    // script services are made, and the script host exists before ManagerScripts, which is built
    // on a reference to it. Start comes last, so the window fills its tree from a finished setup.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        const QString package = QDir(dir.path()).filePath(QStringLiteral("tools.xml"));
        QFile f(package);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<package publicId="pt" name="Tools" moduleName="T"><script><![CDATA[
function hello() { qrx.alert("hello"); }
function page(d, u, i) { qrx.alert(d.documentElement.nodeName + " " + u + " " + i); }
function broken() { nothing(); }
function ask() { qrx.alert("[" + qrx.prompt("Name?", "def") + "]"); }
]]></script>
<job id="h" name="Hello" onExec="hello" onDocument="page"/>
<job id="b" name="Broken" onExec="broken"/>
<job id="a" name="Ask" onExec="ask"/>
</package>)");
        f.close();
        QFile list(QDir(m().SettingsFolder()).filePath(QStringLiteral("script.xml")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(QStringLiteral("<scriptSetting><script type=\"package\" folder=\"%1\" fileName=\"tools.xml\"/>"
                                  "</scriptSetting>")
                       .arg(dir.path())
                       .toUtf8());
        list.close();
        GlobalModule::gScriptControl = std::make_unique<ScriptHost>();
        m().SetAutomationObject(std::make_unique<Application>());
        ScriptServices::Install(std::make_unique<ManagerScripts>(m(), *GlobalModule::gScriptControl));
        m().ResetScriptEngine();
        GlobalModule::gFrmMain = window.get();
        GlobalModule::gUiReady = true;
        Start();
    }
    QTreeWidget* Tree() const { return frmMainTestAccess::ScriptTree(*window); }
    // Looks only among the direct children of the first package. When no job has that name the
    // selection stays as it was, so a misspelled name shows up later as a wrong message.
    void Select(const char* job)
    {
        QTreeWidgetItem* package = Tree()->topLevelItem(0);
        for (int i = 0; i < package->childCount(); ++i)
            if (package->child(i)->text(0) == QLatin1String(job))
                Tree()->setCurrentItem(package->child(i));
    }
    // Builds the text a recorded message box is compared with: the editor's title, a bar, then the
    // message.
    QString Alert(const QString& text) const
    {
        return m().GetUiText(UiTextId::QuorixXMLEditor) + QLatin1Char('|') + text;
    }

    // Holds the package and any script a test adds. The folder is deleted together with the
    // fixture.
    QTemporaryDir dir;
};

TEST_F(ScriptTab, ExecuteAndDoubleClickRunTheSelectedJob)
{
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), QStringLiteral("Tools"));
    EXPECT_FALSE(Tree()->topLevelItem(0)->isExpanded());

    // A package node runs nothing.
    Tree()->setCurrentItem(Tree()->topLevelItem(0));
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    emit Tree()->itemDoubleClicked(Tree()->topLevelItem(0), 0);
    // Neither the button nor the double-click may start a job while a package is selected.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    Select("Hello");
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    EXPECT_EQ(messages, QStringList{Alert(QStringLiteral("hello"))});
    messages.clear();
    // The signal is emitted directly, which tests the handler without needing mouse positions in
    // the tree.
    emit Tree()->itemDoubleClicked(Tree()->currentItem(), 0);
    EXPECT_EQ(messages, QStringList{Alert(QStringLiteral("hello"))});

    // With a browser window active the job gets its page.
    auto* browser = new PageBrowser(QStringLiteral("b7"));
    // The root element's name is what the job reports first, hence html in the expected text.
    ASSERT_TRUE(browser->page.loadXML(QStringLiteral("<html/>")));
    frmMainTestAccess::AddChildWindow(*window, browser)->show();
    window->MdiArea()->setActiveSubWindow(SubWindowOf(browser));
    messages.clear();
    // The same job now runs its onDocument function, page, instead of hello. Its three arguments
    // are the document, the address and the browser id.
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    EXPECT_EQ(messages, QStringList{Alert(QStringLiteral("html http://127.0.0.1/p.htm b7"))});
}

TEST_F(ScriptTab, AFailingJobIsReportedAndTheEditorGoesOn)
{
    Select("Broken");
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    ASSERT_EQ(messages.size(), 1);
    // The report names the package file, the function and the engine's own message, and ends with
    // the line.
    EXPECT_TRUE(
        messages[0].contains(QStringLiteral("File Path : ") + QDir(dir.path()).filePath(QStringLiteral("tools.xml"))))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\r\nFunction : broken\r\n")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("nothing is not defined")));
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Line in the file or script element : 4")));
    messages.clear();
    // Running a good job afterwards shows that the failure did not leave the script engine
    // unusable.
    Select("Hello");
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    EXPECT_EQ(messages, QStringList{Alert(QStringLiteral("hello"))});
}

// qrx.prompt goes to the main window's own input box: what the user typed,
// the default taken as it stands, or "" when cancelled.
TEST_F(ScriptTab, PromptShowsTheFramesInputBox)
{
    // Each case acts as the user on the open box. The alert text is in brackets so that an empty
    // answer can still be seen.
    const struct
    {
        const char* what;
        std::function<void(frmInputBox&)> user;
        const char* alert;
    } cases[] = {
        {"answered",
         [](frmInputBox& b) {
             b.SingleLineBox()->setText(QStringLiteral("typed"));
             b.OkButton()->click();
         },
         "[typed]"},
        {"default text", [](frmInputBox& b) { b.OkButton()->click(); }, "[def]"},
        {"cancelled", [](frmInputBox& b) { b.CancelButton()->click(); }, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        // Set again on each pass because the runner captures that pass's shown list and case by
        // reference.
        frmMainTestAccess::SetDialogRunner(*window, [&](QDialog& dialog) {
            auto* box = qobject_cast<frmInputBox*>(&dialog);
            EXPECT_NE(box, nullptr);
            // The cast to int keeps both return types of the lambda equal, since result() gives an
            // int and Rejected is an enumerator.
            if (!box)
                return int(QDialog::Rejected);
            shown << box->windowTitle() + u'|' + box->PromptLabel()->text() + u'|' + box->SingleLineBox()->text();
            EXPECT_EQ(box->parentWidget(), window.get());
            c.user(*box);
            return box->result();
        });
        messages.clear();
        Select("Ask");
        frmMainTestAccess::ScriptExecuteButton(*window)->click();
        // One entry also proves that the box came up exactly once for the job.
        EXPECT_EQ(shown, QStringList{QStringLiteral("Quorix|Name?|def")});
        EXPECT_EQ(messages, QStringList{Alert(QString::fromLatin1(c.alert))});
    }
}

// Customize's Add Script File asks the module name in the main window's input
// box and adds a plain script under the name the user gives.
TEST_F(ScriptTab, AddScriptFileAsksTheModuleInTheFramesInputBox)
{
    // The space in the name is deliberate: the suggested module name drops the extension and turns
    // the space into an underscore, giving my_tools.
    const QString script = QDir(dir.path()).filePath(QStringLiteral("my tools.js"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("function twice(x) { return x + x; }");
    f.close();
    ShortcutKeyDispatch keys;
    keys.OwnScripts(std::make_unique<ShortcutScriptsAdapter>());
    // Only the file choice is replaced. The remaining default prompts still go to the main window,
    // which is how its input box is reached.
    frmCustomize::Prompts prompts = frmCustomize::DefaultPrompts(window.get());
    prompts.openScriptFile = [&](const QString&) { return script; };
    frmCustomize dialog(keys, m().WindowTypes(), prompts, window.get());
    QString asked;
    frmMainTestAccess::SetDialogRunner(*window, [&](QDialog& d) {
        auto& box = static_cast<frmInputBox&>(d);
        asked = box.windowTitle() + u'|' + box.PromptLabel()->text() + u'|' + box.SingleLineBox()->text();
        box.SingleLineBox()->setText(QStringLiteral("Mine"));
        box.OkButton()->click();
        return box.result();
    });
    dialog.AddScriptFile();
    EXPECT_EQ(asked, QStringLiteral("Module Name|Module Name?|my_tools"));
    // Points into the packages list below, so that list has to stay alive, and the loop has to go
    // by reference, for as long as the pointer is used.
    const ShortcutScripts::Package* added = nullptr;
    const QList<ShortcutScripts::Package> packages = keys.Scripts()->Packages();
    for (const ShortcutScripts::Package& p : packages)
        if (p.filePath == script)
            added = &p;
    ASSERT_NE(added, nullptr);
    // The typed name wins over the suggested my_tools.
    EXPECT_EQ(added->moduleName, QStringLiteral("Mine"));
    EXPECT_TRUE(keys.Scripts()->IsModuleLoaded(QStringLiteral("Mine")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

} // namespace
