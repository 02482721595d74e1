// The members of automation over the bus, as the composed editor serves them: no failure's box
// holds back the answer a client waits for.
#include "platform/automation/AutomationNames.h"
#include "platform/script/ScriptHost.h"
#include "scripting/Application.h"

#include "AutomatedWindowFixture.h"
#include "BoxWatch.h"
#include "CommonDialogDouble.h"
#include "ServedCall.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QDir>
#include <QMdiArea>
#include <QMessageBox>
#include <QTest>

#include <functional>

namespace {

using qrx::test::CommonDialogDouble;

// The caller has its answer, and the box is still there for the user, not waited on.
void ExpectTheBoxLeftToTheUser(const QString& text)
{
    const QList<QMessageBox*> up = qrx::test::BoxWatch::Visible();
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(up[0]->text(), text);
    EXPECT_FALSE(up[0]->isModal());
}

class AutomationFailureBoxes : public AutomatedWindowFixture
{
protected:
    void SetUp() override
    {
        AutomatedWindowFixture::SetUp();
        client = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("client"));
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        // What a failed case leaves open closes without a question nobody would answer.
        frmMainTestAccess::SetMessageBoxHook(*window, [](const QString&, int, const QString&) { return 7; });
        qrx::test::BoxWatch::CloseVisible();
        AutomatedWindowFixture::TearDown();
    }

    // A call from another client of the bus, answered while this process serves it: "= " and
    // the answer, "none" for a member without one, or "failed ", the error's name, ": " and its
    // text.
    QString Call(const QString& member, const QVariantList& arguments)
    {
        const QDBusMessage reply = qrx::test::ServedCall(client, member, arguments, 60000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QStringLiteral("failed ") + reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        return reply.arguments().isEmpty() ? QStringLiteral("none")
                                           : QStringLiteral("= ") + reply.arguments().first().toString();
    }

    // Opens a file and lets its view render.
    frmView* Open(const QString& path)
    {
        frmView* view = nullptr;
        EXPECT_TRUE(window->OpenFile(path, view)) << path.toStdString();
        QCoreApplication::processEvents();
        return view;
    }
    // Closes every document window, dropping what changed; the boxes are real ones afterwards.
    void CloseAllDroppingChanges()
    {
        frmMainTestAccess::SetMessageBoxHook(*window, [](const QString&, int, const QString&) { return 7; });
        window->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(QTest::qWaitFor([] { return DocumentGlobals::DocumentList().Count() == 0; }));
        frmMainTestAccess::SetMessageBoxHook(*window, {});
    }

    QDBusConnection client{QString()};
};

// Every member of automation whose failure shows a box that only tells answers a client of the
// bus at once, with the box's text as the error, while the box stays on the screen for the user.
// A question the work needs answered ("Save changes?") and a message the caller asked to show
// (alert) still wait for the user.
TEST_F(AutomationFailureBoxes, MembersAnswerTheirFailureAtOnceWhileItsBoxStaysForTheUser)
{
    // Real boxes, as the user sees them: a question is answered Yes, anything else OK.
    frmMainTestAccess::SetMessageBoxHook(*window, {});
    qrx::test::BoxWatch boxes([](const QString& text) {
        return text.startsWith(QStringLiteral("Save changes?")) ? QMessageBox::Yes : QMessageBox::Ok;
    });

    const QString bad = Write("bad.xml", "<r>\n  <a></r>");
    // A changed document whose folder has gone: its save fails.
    const auto changedInGoneFolder = [&] {
        frmView* view = Open(Write("gone/doc.xml", "<doc/>"));
        view->Document()->MarkModified();
        QDir(folder + QStringLiteral("/gone")).removeRecursively();
    };
    CommonDialogDouble dialogs;
    const struct
    {
        const char* member;
        std::function<void()> prepare;
        QVariantList call;
        // The failure's text, as the error and the box that did not wait say it.
        const char* reason;
        // The boxes that waited for the user, by the start of their text.
        QStringList waited;
    } rows[] = {
        {"FileCommand", changedInGoneFolder, {4, 0}, "The folder does not exist: ", {}},
        {"FileCommand",
         [&] {
             // An untitled document, saved as a file another window has open.
             const QString other = Write("other.xml");
             Open(other);
             dialogs.ChooseFile(Write("template.xml"));
             window->NewDocumentFromTemplate();
             ASSERT_TRUE(QTest::qWaitFor([&] {
                 frmView* view = frmMain::ViewOf(window->MdiArea()->activeSubWindow());
                 return view && !view->Document()->HasFilePath() && view->IsViewReady();
             }));
             dialogs.ChooseFile(other);
         },
         {4, 0},
         "The file is already opened",
         {}},
        {"FileCommand", [&] { dialogs.ChooseFile(bad); }, {3, 0}, "The template file could not be read.", {}},
        {"FileCommand", [&] { dialogs.ChooseFile(bad); }, {1, 0}, "File : ", {}},
        {"WindowCommand", changedInGoneFolder, {1}, "The folder does not exist: ", {"Save changes?"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(r.member), r.call.first().toString()).toStdString());
        r.prepare();
        boxes.shown.clear();
        const QString reply = Call(QString::fromUtf8(r.member), r.call);

        QStringList waited;
        QStringList told;
        for (const auto& shown : boxes.shown)
            (shown.waited ? waited : told) << shown.text;
        ASSERT_EQ(told.size(), 1) << waited.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(told[0].contains(QString::fromUtf8(r.reason))) << told[0].toStdString();
        EXPECT_EQ(reply, QStringLiteral("failed org.freedesktop.DBus.Error.Failed: ") + told[0]);
        ASSERT_EQ(waited.size(), r.waited.size()) << waited.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < waited.size(); ++i)
            EXPECT_TRUE(waited[i].startsWith(r.waited[i])) << waited[i].toStdString();
        ExpectTheBoxLeftToTheUser(told[0]);
        qrx::test::BoxWatch::CloseVisible();
        CloseAllDroppingChanges();
    }
    EXPECT_TRUE(dialogs.answers.empty());

    // A message the caller asked for waits for its OK.
    boxes.shown.clear();
    EXPECT_EQ(Call(QStringLiteral("alert"), {QStringLiteral("hi")}), QStringLiteral("none"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].waited);
}

// A file opened over the bus with a script to run once it is shown: when the open fails, or the
// script does (its module or procedure missing, an error thrown), the client gets the failure as
// an error at once, and its box, which only tells, stays on the screen for the user without
// holding the answer back. Also when the document is open and shown already, where the script
// runs inside the call.
TEST_F(AutomationFailureBoxes, AFileOpenedWithAScriptAnswersTheScriptsFailure)
{
    GlobalModule::gScriptControl = std::make_unique<ScriptHost>();
    ASSERT_TRUE(GlobalModule::gScriptControl->Ready());
    ScriptModule* module = GlobalModule::gScriptControl->Module(QStringLiteral("Viewer"), true);
    ASSERT_TRUE(module->AddCode(QStringLiteral("var runs = 0; function Shown() { runs++; }"
                                               " function Broken() { throw new Error('boom'); }"
                                               " function Count() { return runs; }")));
    const auto runs = [&] {
        const std::optional<Procedure> read = module->FindProcedure(QStringLiteral("Count"));
        return read && module->Run(*read, {}) ? module->Result().toInt() : -1;
    };
    // Real boxes, as the user sees them; one that waits is answered and noted.
    frmMainTestAccess::SetMessageBoxHook(*window, {});
    qrx::test::BoxWatch boxes;
    ASSERT_EQ(Call(QStringLiteral("FileCommand"), {0, Application::HandshakeNumber()}), QStringLiteral("= false"));

    const QString good = Write("good.xml", "<r><a/></r>");
    const QString bad = Write("bad.xml", "<r>\n  <a></r>");
    const struct
    {
        const char* name;
        QString path;
        const char* module;
        const char* procedure;
        bool alreadyShown;
        // What the failure's text says; empty for a script that ran.
        const char* reason;
    } rows[] = {
        {"the procedure runs", good, "Viewer", "Shown", false, ""},
        {"the file does not parse", bad, "Viewer", "Shown", false, "File : "},
        {"no such module", good, "Nowhere", "Shown", false, "Module Nowhere is not loaded."},
        {"no such procedure", good, "Viewer", "Missing", false, "Function Missing is not loaded."},
        {"the procedure throws", good, "Viewer", "Broken", false, "Module : Viewer\r\nFunction : Broken\r\nboom"},
        {"shown already, the procedure runs", good, "Viewer", "Shown", true, ""},
        {"shown already, no such module", good, "Nowhere", "Shown", true, "Module Nowhere is not loaded."},
        {"shown already, the procedure throws",
         good,
         "Viewer",
         "Broken",
         true,
         "Module : Viewer\r\nFunction : Broken\r\nboom"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.alreadyShown) {
            frmView* view = Open(r.path);
            ASSERT_TRUE(view);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsViewReady(); }));
        }
        const int runsBefore = runs();
        boxes.shown.clear();
        const QString reply =
            Call(QStringLiteral("FileOpen2"),
                 {r.path, QString::fromUtf8(r.module), QString::fromUtf8(r.procedure)});

        QStringList waited;
        QStringList told;
        for (const auto& shown : boxes.shown)
            (shown.waited ? waited : told) << shown.text;
        EXPECT_TRUE(waited.isEmpty()) << waited.join(QLatin1Char('\n')).toStdString();
        if (!*r.reason) {
            EXPECT_EQ(reply, QStringLiteral("= true"));
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(runs(), runsBefore + 1);
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(reply, QStringLiteral("failed org.freedesktop.DBus.Error.Failed: ") + told[0]);
            EXPECT_TRUE(told[0].contains(QString::fromUtf8(r.reason))) << told[0].toStdString();
            EXPECT_EQ(runs(), runsBefore);
            ExpectTheBoxLeftToTheUser(told[0]);
        }
        qrx::test::BoxWatch::CloseVisible();
        CloseAllDroppingChanges();
    }
    GlobalModule::gScriptControl.reset();
}

} // namespace
