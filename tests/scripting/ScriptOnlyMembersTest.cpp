// The members that hand DOM nodes to and from scripts, which other programs
// cannot call.
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/ManagerEdits.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptModule.h"
#include "scripting/Application.h"

#include "FakeAutomationWindow.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Runs real script text against the automation object, with the fake window behind it and file
// opening replaced by a hook. A script reaches the object as qrx, and the tests judge both the
// text it returns and what arrived at the window or the hook.
class ScriptOnlyMembersTest : public ::testing::Test
{
protected:
    // The manager has to exist before it can take the automation object and reset the engine, so
    // its creation comes first.
    void SetUp() override
    {
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        GlobalModule::gFrmMain = &window;
        GlobalModule::gScriptControl = std::make_unique<ScriptHost>();
        GlobalModule::gManager->SetAutomationObject(std::make_unique<Application>());
        GlobalModule::gManager->ResetScriptEngine();
        Application::SetWindowServices(&window);
        // Notes the path and reports failure, so no document is really opened. The lambda captures
        // this fixture, which is why TearDown clears the hook.
        ManagerEdits::OpenFile = [this](const QString& path) {
            opened << path;
            return false;
        };
    }
    void TearDown() override
    {
        ManagerEdits::OpenFile = nullptr;
        Application::SetWindowServices(nullptr);
        GlobalModule::Shutdown();
    }

    // Wraps the body in a function t, runs it and gives its result as text. Code that cannot be
    // added gives "!!" and the error, a failing run gives "!" and the error, so neither can pass
    // for an expected "false".
    QString Run(const QString& body)
    {
        ScriptHost* host = GlobalModule::gScriptControl.get();
        ScriptModule* m = host->Module(QStringLiteral("T"), true);
        if (!m->AddCode(QStringLiteral("function t() {\n%1\n}").arg(body)))
            return QStringLiteral("!!") + host->LastError.description;
        // The procedure is dereferenced without a check because AddCode has just succeeded in
        // defining t.
        if (!m->Run(*m->FindProcedure(QStringLiteral("t")), {}))
            return QStringLiteral("!") + host->LastError.description;
        return m->Result().toString();
    }

    FakeAutomationWindow window;
    QStringList opened;
};

TEST_F(ScriptOnlyMembersTest, GetXmlNodeCloneGivesADeepCopyOrNull)
{
    // The text child in the result shows that the copy is deep, and the null parent that it is
    // detached from the tree.
    EXPECT_EQ(Run(QStringLiteral("var n = qrx.GetXmlNodeClone('/r/a', 1, 0);"
                                 " n.setAttribute('x', '2');"
                                 " return n.xml + '|' + (n.parentNode === null);")),
              QStringLiteral("<a x=\"2\">text</a>|true"));
    // The view's own node is untouched by changes to the copy.
    EXPECT_EQ(window.dom.selectSingleNode(QStringLiteral("/r/a/@x")).nodeValue(), QStringLiteral("1"));
    // The first path is valid but matches nothing; the second is malformed and makes the DOM
    // throw. The script sees null for both, not an error.
    EXPECT_EQ(Run(QStringLiteral("return [qrx.GetXmlNodeClone('/r/zz', 1, 0), qrx.GetXmlNodeClone('/r/[', 1, 0)]"
                                 ".map(function (n) { return n === null; }).join();")),
              QStringLiteral("true,true"));
    // Without a window behind the object, the same call also yields null.
    Application::SetWindowServices(nullptr);
    EXPECT_EQ(Run(QStringLiteral("return qrx.GetXmlNodeClone('/r/a', 1, 0) === null;")), QStringLiteral("true"));
}

TEST_F(ScriptOnlyMembersTest, AppendNodeToDocumentOpensFilesOnlyThroughTheGate)
{
    // The placeholder takes the node argument, so one script serves for the real clone n and for
    // the values that are not nodes.
    const QString append = QStringLiteral("var n = qrx.GetXmlNodeClone('/r/a', 1, 0);"
                                          " return qrx.AppendNodeToDocument('/tmp/t.xml', '/r', 0, %1, 3, false);");
    EXPECT_EQ(Run(append.arg(QStringLiteral("n"))), QStringLiteral("false"));
    EXPECT_TRUE(opened.isEmpty());

    // From here on the gate is open, so a refusal in the loop must come from the argument itself.
    GlobalModule::gFileOpenAllowed = true;
    // What is not a node is refused before any file is opened.
    for (const char* notANode : {"null", "'<a/>'", "42", "({})", "qrx"}) {
        SCOPED_TRACE(notANode);
        EXPECT_EQ(Run(append.arg(QString::fromUtf8(notANode))), QStringLiteral("false"));
    }
    EXPECT_TRUE(opened.isEmpty());
    // The result is "false" here as well, because the hook reports failure. Only the recorded path
    // shows that this call got past the gate, and its single entry that the earlier ones did not.
    EXPECT_EQ(Run(append.arg(QStringLiteral("n"))), QStringLiteral("false"));
    EXPECT_EQ(opened, QStringList({"/tmp/t.xml"}));
}

TEST_F(ScriptOnlyMembersTest, NodeExistsInDocumentOpensFilesOnlyThroughTheGate)
{
    EXPECT_EQ(Run(QStringLiteral("return qrx.NodeExistsInDocument('" QRX_SOURCE_DIR "/CMakeLists.txt', '/r');")),
              QStringLiteral("false"));
    // A failed open would give "false" too, so the empty list is the real proof: the request
    // stopped before reaching the window. On failure the entries are printed.
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(QLatin1Char(',')).toStdString();
}

} // namespace
