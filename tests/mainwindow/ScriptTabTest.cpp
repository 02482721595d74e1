#include "MainWindowFixture.h"

#include "core/UiTextNames.h"

#include "core/ScriptBrowserWindow.h"
#include "platform/script/ScriptHost.h"
#include "scripting/Application.h"
#include "scripting/ManagerScripts.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// A browser window whose page a job can read.
class PageBrowser : public FakeBrowserWindow, public ScriptBrowserWindow
{
public:
    using FakeBrowserWindow::FakeBrowserWindow;
    qrx::xml::DomDocument page = qrx::xml::DomDocument::create();
    QString CurrentUrl() const override { return QStringLiteral("http://127.0.0.1/p.htm"); }
    QString BrowserId() const override { return FakeBrowserWindow::BrowserId(); }
    qrx::xml::DomDocument GetXhtmlDocument() override { return page; }
};

class ScriptTab : public MainWindowFixture
{
protected:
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
]]></script>
<job id="h" name="Hello" onExec="hello" onDocument="page"/>
<job id="b" name="Broken" onExec="broken"/>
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
    void Select(const char* job)
    {
        QTreeWidgetItem* package = Tree()->topLevelItem(0);
        for (int i = 0; i < package->childCount(); ++i)
            if (package->child(i)->text(0) == QLatin1String(job))
                Tree()->setCurrentItem(package->child(i));
    }
    QString Alert(const QString& text) const
    {
        return m().GetUiText(UiTextId::QuorixXMLEditor) + QLatin1Char('|') + text;
    }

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
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    Select("Hello");
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    EXPECT_EQ(messages, QStringList{Alert(QStringLiteral("hello"))});
    messages.clear();
    emit Tree()->itemDoubleClicked(Tree()->currentItem(), 0);
    EXPECT_EQ(messages, QStringList{Alert(QStringLiteral("hello"))});

    // With a browser window active the job gets its page.
    auto* browser = new PageBrowser(QStringLiteral("b7"));
    ASSERT_TRUE(browser->page.loadXML(QStringLiteral("<html/>")));
    frmMainTestAccess::AddChildWindow(*window, browser)->show();
    window->MdiArea()->setActiveSubWindow(SubWindowOf(browser));
    messages.clear();
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    EXPECT_EQ(messages, QStringList{Alert(QStringLiteral("html http://127.0.0.1/p.htm b7"))});
}

TEST_F(ScriptTab, AFailingJobIsReportedAndTheEditorGoesOn)
{
    Select("Broken");
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].contains(QStringLiteral("File Path : ") + QDir(dir.path()).filePath(QStringLiteral("tools.xml"))))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\r\nFunction : broken\r\n")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("nothing is not defined")));
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Line in the file or script element : 4")));
    messages.clear();
    Select("Hello");
    frmMainTestAccess::ScriptExecuteButton(*window)->click();
    EXPECT_EQ(messages, QStringList{Alert(QStringLiteral("hello"))});
}

} // namespace
