// What the document views ask of the main window: palette items, the XHTML
// copy wizard and script procedures run by module name.
#include "mainwindow/frmMain.h"

#include "browser/frmXhtmlSourceCopy.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "platform/script/ScriptHost.h"
#include "scripting/ManagerScripts.h"
#include "tools/ManagerTools.h"
#include "view/frmView.h"

namespace {

constexpr int kButtonsOk = 0;

} // namespace

// Writes to param only when the wizard was confirmed, so after a false result the caller still has
// its old values. The answers are read inside the block, while the wizard still exists.
bool frmMain::AskXhtmlSourceCopy(ParamXhtmlSourceCopy& param)
{
    bool confirmed = false;
    {
        frmXhtmlSourceCopy wizard(this);
        RunDialog(wizard);
        confirmed = wizard.Confirmed();
        if (confirmed)
            param = wizard.Param();
    }
    ShowHiddenChildWindows();
    return confirmed;
}

// Takes one of two routes. With a script registry installed, its result is final and the host
// below is not tried. Otherwise the procedure is looked up in the host, where a missing module or
// procedure is told to the user, but a host that is not ready returns false silently.
bool frmMain::RunScriptProcedure(const QString& moduleName, const QString& procedureName)
{
    // The view script runs through the script registry, by module name.
    if (ManagerScripts* scripts = ManagerScripts::Installed())
        return scripts->ScriptPackages().Run(false, moduleName, procedureName, ScriptRunMode::Exec, nullptr,
                                             qrx::xml::DomDocument());
    ScriptHost* host = GlobalModule::gScriptControl.get();
    if (!host || !host->Ready())
        return false;
    ScriptModule* module = host->Module(moduleName, false);
    if (!module) {
        ShowMessageBox(UiText(UiTextId::Module) + moduleName + UiText(UiTextId::IsNotLoaded), kButtonsOk,
                       UiText(UiTextId::Error));
        return false;
    }
    // Looked up before the run, so that a missing name gets its own message and the argument count
    // can be checked.
    const std::optional<Procedure> procedure = module->FindProcedure(procedureName);
    if (!procedure) {
        ShowMessageBox(UiText(UiTextId::Function) + procedureName + UiText(UiTextId::IsNotLoaded), kButtonsOk,
                       UiText(UiTextId::Error));
        return false;
    }
    // A procedure that expects arguments is not one a view can run.
    if (procedure->numArgs > 0)
        return false;
    if (module->Run(*procedure, {}))
        return true;
    const QString lineEnd = QStringLiteral("\r\n");
    // The failure text puts the module, the function, the error description and the line number on
    // separate lines, the last two taken from the host's LastError.
    ShowMessageBox(UiText(UiTextId::Module) + QStringLiteral(": ") + moduleName + lineEnd + UiText(UiTextId::Function)
                       + QStringLiteral(": ") + procedureName + lineEnd + host->LastError.description + lineEnd
                       + UiText(UiTextId::LineInTheFileOrScript) + QString::number(host->LastError.line),
                   kButtonsOk, UiText(UiTextId::Error));
    return false;
}

// The lambda refers to the parameters by reference, so it must not be kept beyond this call.
bool frmMain::InsertPaletteItem(InsertPosition position, const QString& itemName)
{
    return RunOnActiveView([&](frmView& v) { return v.InsertPaletteItem(position, itemName); });
}
