#include "app/CompositionRoot.h"

#include "app/AutomationWindowAdapter.h"
#include "app/BrowserScriptsAdapter.h"
#include "app/HelperWebEngine.h"
#include "browser/xhtml/XhtmlGlobals.h"
#include "browser/xhtml/XhtmlTools.h"
#include "core/GlobalModule.h"
#include "core/HelperLibrary.h"
#include "core/Manager.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"
#include "document/SelectionWatch.h"
#include "document/XmlTools.h"
#include "mainwindow/frmMain.h"
#include "platform/automation/AutomationSettings.h"
#include "platform/script/ScriptDomNode.h"
#include "prolog/EntityCatalog.h"
#include "scripting/Application.h"
#include "scripting/ManagerScripts.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "scripting/ShortcutScriptsAdapter.h"
#include "scripting/frmCustomize.h"
#include "tools/ManagerTools.h"
#include "tools/ToolsWindowServices.h"
#include "view/ViewWindowServices.h"

#include <QMdiArea>

#include <stdexcept>

QList<CompositionRoot::Seam> CompositionRoot::RequiredSeams()
{
    return {
        {QStringLiteral("main-window services (controller)"),
         [] { return GlobalModule::gFrmMain && GlobalModule::gManager && GlobalModule::gManager->MainWindow(); }},
        {QStringLiteral("document-window services"), [] { return DocumentGlobals::gFrmMain != nullptr; }},
        {QStringLiteral("controller edits: open a file"), [] { return bool(ManagerEdits::OpenFile); }},
        {QStringLiteral("controller edits: select a node in a document"),
         [] { return bool(ManagerEdits::SelectNodeInDocument); }},
        {QStringLiteral("toolkit: namespace prompt"),
         [] { return DocumentGlobals::gXmlTools && DocumentGlobals::gXmlTools->HasNamespacePrompt(); }},
        {QStringLiteral("entity-catalog loader"),
         [] { return GlobalModule::gManager && GlobalModule::gManager->HasEntityCatalogLoader(); }},
        {QStringLiteral("script host with the automation object"),
         [] {
             return GlobalModule::gScriptControl && GlobalModule::gManager
                    && GlobalModule::gManager->AutomationObject();
         }},
        {QStringLiteral("script registry and variables"), [] { return ManagerScripts::Installed() != nullptr; }},
        {QStringLiteral("store loaders"),
         [] { return GlobalModule::gManager && GlobalModule::gManager->StoreLoaders(); }},
        {QStringLiteral("helper library: web engine"), [] { return HelperLibrary::WebEngine() != nullptr; }},
        {QStringLiteral("XHTML filter factory"), [] { return XhtmlFilter::HasFactory(); }},
        {QStringLiteral("script DOM: watched selections"), [] { return ScriptDomNode::HasSelectionWatch(); }},
        {QStringLiteral("tools: window services"),
         [] {
             auto* tools =
                 GlobalModule::gManager ? dynamic_cast<ManagerTools*>(GlobalModule::gManager->StoreLoaders()) : nullptr;
             return tools && tools->WindowServices();
         }},
        {QStringLiteral("HTML-compatible writer"), [] { return DocumentGlobals::gHtmlWriter != nullptr; }},
        {QStringLiteral("view-window services"), [] { return ViewWindowServices::gFrmMain != nullptr; }},
        {QStringLiteral("shortcut keys"),
         [] {
             auto* keys = GlobalModule::gManager
                              ? dynamic_cast<ShortcutKeyDispatch*>(GlobalModule::gManager->ShortcutKeys())
                              : nullptr;
             return keys && keys->Scripts();
         }},
        {QStringLiteral("automation: window services"), [] { return Application::WindowServices() != nullptr; }},
        {QStringLiteral("automation: script variables and packages"), [] { return Application::HasScriptAccess(); }},
        {QStringLiteral("browser windows: page procedures and matching jobs"),
         [] { return BrowserScripts::Installed() != nullptr; }},
    };
}

namespace {
std::unique_ptr<AutomationWindowAdapter> g_automationWindow;
BrowserScriptsAdapter g_browserScripts;
} // namespace

QStringList CompositionRoot::MissingSeams()
{
    QStringList missing;
    for (const Seam& seam : RequiredSeams()) {
        if (!seam.installed())
            missing << seam.name;
    }
    return missing;
}

bool CompositionRoot::CreateSharedObjects()
{
    // The helper library's HTML dialog and page character sets run on the
    // editor's web engine.
    HelperLibrary::SetWebEngine(HelperWebEngine::Functions());
    DocumentGlobals::gXmlTools = std::make_unique<XmlTools>();
    XhtmlGlobals::gXhtmlTools = std::make_unique<XhtmlTools>();
    // The filter command's real filter: a new XHTML tools object per run.
    XhtmlFilter::SetFactory([] { return std::make_unique<XhtmlTools>(); });
    // A script's own XPath shows the please-wait window and answers its Cancel, as the
    // editor's do, and holds the open document it runs in.
    ScriptDomNode::SetSelectionWatch([](const qrx::xml::DomNode& context, const std::function<void()>& select) {
        const SelectionWatch watch(context);
        select();
    });
    DocumentGlobals::gDocuments = std::make_unique<Documents>();
    // The shared XHTML tools write htm and html documents when the option asks
    // for HTML compatibility.
    DocumentGlobals::gHtmlWriter = XhtmlGlobals::gXhtmlTools.get();
    return DocumentGlobals::gXmlTools && XhtmlGlobals::gXhtmlTools && DocumentGlobals::gDocuments;
}

void CompositionRoot::InstallWindowSeams(frmMain& window)
{
    DocumentGlobals::gFrmMain = &window;
    ViewWindowServices::gFrmMain = &window;
    ManagerEdits::OpenFile = [&window](const QString& path) { return window.OpenFile(path); };
    ManagerEdits::SelectNodeInDocument = [&window](const std::shared_ptr<Document>& document, const QString& xpath) {
        return window.SelectNodeInDocument(document, xpath);
    };
    // The namespace of an undeclared element prefix is asked in an input box.
    DocumentGlobals::Tools().SetNamespacePrompt(
        [&window](const QString& title, const QString& prompt) { return window.ShowInputBox(title, prompt); });
    // The automation object reaches the Edit, Window and browser routines.
    g_automationWindow = std::make_unique<AutomationWindowAdapter>(window);
    Application::SetWindowServices(g_automationWindow.get());
}

void CompositionRoot::InstallControllerSeams(Manager& manager)
{
    // The object scripts see as "qrx".
    manager.SetAutomationObject(std::make_unique<Application>());
    // A bus client whose file waits for the user interface is answered once
    // it has been tried.
    manager.SetQueuedFileOpened([&manager](const QString& path, bool opened) {
        if (auto* automation = qobject_cast<Application*>(manager.AutomationObject()))
            automation->QueuedFileOpened(path, opened);
    });
    // The script list and variables are read and written, and jobs run, by
    // the scripting layer on the one script engine.
    if (GlobalModule::gScriptControl)
        ScriptServices::Install(std::make_unique<ManagerScripts>(manager, *GlobalModule::gScriptControl));
    // Scripts' variables and package paths, and browser windows' procedures,
    // go to the registry; each call looks it up, as the controller's end
    // removes it.
    Application::SetScriptAccess({
        [](const QString& nameSpace, const QString& name) {
            ScriptServices* scripts = ScriptServices::Installed();
            return scripts ? scripts->GetScriptVariable(nameSpace, name) : QString();
        },
        [](const QString& nameSpace, const QString& name, const QString& value) {
            ScriptServices* scripts = ScriptServices::Installed();
            QString error;
            // The automation member reports the refusal; nothing is stored.
            if (scripts && !scripts->SetScriptVariable(nameSpace, name, value, &error))
                throw std::invalid_argument(error.toStdString());
        },
        [](const QString& id, QString& filePath) {
            ManagerScripts* scripts = ManagerScripts::Installed();
            const std::shared_ptr<ScriptPackage> package = scripts ? scripts->ScriptPackages().Package(id) : nullptr;
            if (!package)
                return false;
            filePath = package->FilePath();
            return true;
        },
    });
    BrowserScripts::Install(&g_browserScripts);
    // The number the opener sends to open the automation gate: a setting both read.
    Application::SetHandshakeNumber(qrx::automation::AutomationSettings::HandshakeNumber());
    manager.SetEntityCatalogLoader([](QString& file, const QString& programFolder) {
        // The one catalog of the process, which the DOCTYPE repair reads too.
        qrx::prolog::EntityCatalog::Shared().LoadEntityCatalog(file, programFolder);
    });
    // The palette, tools and bookmark stores are read and written by the
    // tools layer.
    auto tools = std::make_unique<ManagerTools>(manager);
    // The main window exists before the controller: searches and transforms
    // reach its child windows from the start.
    tools->SetWindowServices(dynamic_cast<ToolsWindowServices*>(DocumentGlobals::gFrmMain));
    manager.SetStoreLoaders(std::move(tools));
    // Shortcut keys: the table, the pending sequence and the jobs they run.
    // The main window is looked up at each key, so that a job that closes it
    // leaves nothing behind.
    ShortcutKeyDispatch::Window keyWindow;
    keyWindow.isDocumentViewActive = [] {
        auto* window = dynamic_cast<frmMain*>(GlobalModule::gFrmMain);
        return window && window->MdiArea() && frmMain::ViewOf(window->MdiArea()->currentSubWindow()) != nullptr;
    };
    keyWindow.setKeySequenceText = [](const QString& text) {
        if (auto* window = dynamic_cast<frmMain*>(GlobalModule::gFrmMain))
            window->SetKeySequenceText(text);
    };
    keyWindow.unboundKey = [](int keyCode, bool shift, bool ctrl, bool alt) {
        auto* window = dynamic_cast<frmMain*>(GlobalModule::gFrmMain);
        return window && window->TaskPaneShortcutKey(keyCode, shift, ctrl, alt);
    };
    auto keys = std::make_unique<ShortcutKeyDispatch>(nullptr, std::move(keyWindow));
    keys->OwnScripts(std::make_unique<ShortcutScriptsAdapter>());
    ShortcutKeyDispatch* dispatch = keys.get();
    manager.SetShortcutKeyDispatcher(dispatch);
    // Kept for the rest of the process, as the controller is.
    static std::unique_ptr<ShortcutKeyDispatch> shortcutKeys;
    shortcutKeys = std::move(keys);
    // The main window exists before the controller (as for the tools above).
    if (auto* window = dynamic_cast<frmMain*>(DocumentGlobals::gFrmMain)) {
        window->SetCustomizeDialogFactory([dispatch, &manager](QWidget* owner) -> std::unique_ptr<QDialog> {
            return std::make_unique<frmCustomize>(*dispatch, manager.WindowTypes(), frmCustomize::DefaultPrompts(owner),
                                                  owner);
        });
    }
}

void CompositionRoot::UninstallWindowSeams()
{
    DocumentGlobals::gFrmMain = nullptr;
    ViewWindowServices::gFrmMain = nullptr;
    ManagerEdits::OpenFile = nullptr;
    ManagerEdits::SelectNodeInDocument = nullptr;
    Application::SetWindowServices(nullptr);
    g_automationWindow.reset();
    // The browser windows are children of the main window.
    BrowserScripts::Install(nullptr);
    if (GlobalModule::gManager)
        if (auto* tools = dynamic_cast<ManagerTools*>(GlobalModule::gManager->StoreLoaders()))
            tools->SetWindowServices(nullptr);
    if (DocumentGlobals::gXmlTools)
        DocumentGlobals::gXmlTools->SetNamespacePrompt({});
    GlobalModule::gFrmMain = nullptr;
    if (GlobalModule::gManager)
        GlobalModule::gManager->SetMainWindow(nullptr);
}

void CompositionRoot::ReleaseSharedObjects()
{
    XhtmlFilter::SetFactory({});
    ScriptDomNode::SetSelectionWatch({});
    DocumentGlobals::gHtmlWriter = nullptr;
    XhtmlGlobals::Reset();
    DocumentGlobals::Reset();
}
