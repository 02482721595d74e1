#include "scripting/Application.h"

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "platform/automation/AutomationNames.h"
#include "platform/script/ScriptHostCall.h"

namespace {

int g_handshake = qrx::automation::DefaultHandshakeNumber;

QString ApplicationTitle()
{
    return GlobalModule::gManager ? GlobalModule::gManager->GetUiText(11) : QString();
}

// The main window, once the user interface is ready.
MainWindowServices* ReadyWindow()
{
    return GlobalModule::gUiReady ? GlobalModule::gFrmMain : nullptr;
}

} // namespace

Application::Application(QObject* parent) : QObject(parent) { }

int Application::HandshakeNumber() { return g_handshake; }
void Application::SetHandshakeNumber(int number) { g_handshake = number; }

void Application::alert(const QString& sMessage)
{
    ScriptHostCall call;
    MainWindowServices* w = ReadyWindow();
    if (!w)
        return;
    w->ShowMessageBox(sMessage, 0, ApplicationTitle());
    w->ShowHiddenChildWindows();
}

QString Application::prompt(const QString& sMessage, const QString& sDefault)
{
    ScriptHostCall call;
    MainWindowServices* w = ReadyWindow();
    if (!w)
        return QString();
    bool cancelled = true;
    const QString text = w->InputBox(QStringLiteral("Quorix"), sMessage, sDefault, cancelled);
    w->ShowHiddenChildWindows();
    return cancelled ? QString() : text;
}

bool Application::confirm(const QString& sMessage)
{
    ScriptHostCall call;
    MainWindowServices* w = ReadyWindow();
    if (!w)
        return false;
    const int answer = w->ShowMessageBox(sMessage, 1, ApplicationTitle());
    w->ShowHiddenChildWindows();
    return answer == 1;
}

bool Application::FileCommand(int iCommandType, int iMode)
{
    ScriptHostCall call;
    if (iCommandType == 0) {
        GlobalModule::gFileOpenAllowed = iMode == g_handshake;
        return false;
    }
    MainWindowServices* w = ReadyWindow();
    if (!w)
        return false;
    switch (iCommandType) {
    case 1:
        w->OpenFileWithDialog();
        return true;
    case 2:
        w->NewDocument();
        return true;
    case 3:
        w->NewDocumentFromTemplate();
        return true;
    case 4:
        return w->SaveActiveWindow();
    default:
        return false;
    }
}

bool Application::FileOpen(const QString& sFilePath)
{
    ScriptHostCall call;
    return Open(sFilePath, [&](MainWindowServices& w) { return w.OpenFile(sFilePath); });
}

bool Application::FileOpen2(const QString& sFilePath, const QString& sModuleName, const QString& sFunctionName)
{
    ScriptHostCall call;
    return Open(sFilePath, [&](MainWindowServices& w) {
        return w.OpenFileAndRunScript(sFilePath, sModuleName, sFunctionName);
    });
}

bool Application::Open(const QString& path, const std::function<bool(MainWindowServices&)>& open)
{
    if (!GlobalModule::gFileOpenAllowed)
        return false;
    if (MainWindowServices* w = ReadyWindow())
        return open(*w);
    if (GlobalModule::gManager)
        GlobalModule::gManager->QueueFileOpen(path);
    return false;
}
