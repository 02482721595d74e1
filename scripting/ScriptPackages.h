#pragma once

#include "core/BrowserScriptType.h"
#include "core/UiTextNames.h"
#include "platform/collections/OrderedDict.h"
#include "platform/script/Procedure.h"
#include "platform/xml/DomDocument.h"
#include "scripting/ScriptPackage.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Manager;
class ScriptBrowserWindow;
class ScriptHost;
class ScriptModule;

// How a job or procedure runs: Exec without arguments, Document with a
// document and the browser window's strings by its number of parameters.
enum class ScriptRunMode { Exec = 1, Document = 2 };

// The registry of loaded script files: the script list (script.xml) in
// memory, one entry per loaded file keyed by public id (without regard to
// letter case, in list order), and the running of their jobs and procedures.
//
// Every file is read with external resolution and validation off: a script
// list or package never makes the editor fetch an entity or a DTD.
class ScriptPackages
{
public:
    // Messages, texts, the language options and the automation object come
    // from the controller; the code goes into the host.
    ScriptPackages(Manager& manager, ScriptHost& host);

    QString FilePath() const { return m_filePath; }
    void SetFilePath(const QString& path) { m_filePath = path; }

    // ---- the list
    void Load();
    void ReadList();
    bool LoadEntry(const std::shared_ptr<ScriptPackage>& entry);
    bool LoadPlainScript(ScriptPackage& entry);
    bool LoadPackage(ScriptPackage& entry);
    void Register(const std::shared_ptr<ScriptPackage>& entry);
    // "p" and seven digits, not taken by a registered entry.
    QString NewPublicId() const;
    bool AddScriptFile(const QString& path, const QString& moduleName);
    bool IsFileLoaded(const QString& path) const;
    bool IsModuleLoaded(const QString& moduleName) const;
    bool Remove(const QString& publicId);
    void ReloadAll();
    // False when the list could not be written.
    bool Save();
    const OrderedDict<std::shared_ptr<ScriptPackage>>& Packages() const { return m_packages; }
    // Null when no entry has that id.
    std::shared_ptr<ScriptPackage> Package(const QString& publicId) const;
    qrx::xml::DomDocument ListDocument() const { return m_list; }

    // ---- the engine
    ScriptModule* GetModule(const QString& moduleName, bool create);
    bool AddCode(ScriptModule* module, const QString& code);
    bool AddCodeOrReport(ScriptModule* module, const QString& code, const QString& filePath);
    std::optional<Procedure> GetProcedure(ScriptModule* module, const QString& name);

    // ---- running
    // By package: the job of that package; otherwise the procedure of that
    // module. The window is read before the procedure runs and the document
    // is the caller's, so a procedure that closes either, or reloads the
    // scripts, leaves nothing dangling here. True when the procedure ran and
    // returned without error.
    bool Run(bool byPackage, const QString& idOrModule, const QString& jobOrProcedure, ScriptRunMode mode,
             ScriptBrowserWindow* window, const qrx::xml::DomDocument& document);
    // The job's exec procedure, without window and document.
    bool RunShortcut(const QString& packageId, const QString& jobId);
    bool RunMatchingJobs(const qrx::xml::DomDocument& document, ScriptBrowserWindow& window);
    // False when the procedure was not run, and when it failed (reported).
    bool RunBrowserProcedure(BrowserScriptType scriptType, ScriptBrowserWindow& window, const QString& moduleName,
                             const QString& procedureName, const QString& navigateId);
    // The message of the last run that failed with a message; "" otherwise.
    QString LastRunError() const { return m_lastRunError; }

    // Where new public ids come from: a number in [0, 1) (tests fix it).
    void SetRandomSource(std::function<double()> source) { m_random = std::move(source); }

private:
    bool RunProcedure(ScriptModule* module, const Procedure& procedure, const QJSValueList& args,
                      const std::function<QString()>& failureText);
    bool RunDocumentProcedure(ScriptModule* module, const Procedure& procedure, ScriptBrowserWindow* window,
                              const qrx::xml::DomDocument& document, const std::function<QString()>& failureText);
    // Sets the new public id in the file itself, keeping everything else.
    bool WritePublicId(const QString& path, const QString& publicId);
    qrx::xml::DomElement ListRoot();
    void ShowError(const QString& text);
    void ShowParseError(const qrx::xml::DomDocument& document, const QString& path);
    QString UiText(UiTextId id) const;
    QString ScriptFolder() const;

    Manager& m_manager;
    ScriptHost& m_host;
    QString m_filePath;
    qrx::xml::DomDocument m_list;
    OrderedDict<std::shared_ptr<ScriptPackage>> m_packages{false};
    std::function<double()> m_random;
    QString m_lastRunError;
};
