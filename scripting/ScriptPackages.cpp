#include "scripting/ScriptPackages.h"

#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/ScriptBrowserWindow.h"
#include "core/LogCategories.h"
#include "core/UiTextNames.h"
#include "document/SelectionWatch.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptModule.h"
#include "platform/script/ScriptText.h"
#include "platform/xml/LineEnds.h"
#include "platform/xml/ResourceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace qrx::xml;

namespace {

constexpr int kButtonsOk = 0;

const QString kListNamespace = QStringLiteral("uri://quorixxmleditor/script/1.0");
const QString kLineBreak = QStringLiteral("\r\n");

// A document for the user's script files: nothing external is fetched or
// validated, and white space between elements is dropped unless asked.
DomDocument NewDocument(bool preserveWhiteSpace = false)
{
    DomDocument d = DomDocument::create();
    d.setResolveExternals(false);
    d.setValidateOnParse(false);
    d.setPreserveWhiteSpace(preserveWhiteSpace);
    return d;
}

bool LoadDocument(DomDocument& doc, const QString& path)
{
    try {
        return doc.load(path);
    } catch (const DomError&) {
        return false; // the parse error of the document tells why
    }
}

bool IsElementNamed(const DomNode& n, const char* name)
{
    return !n.isNull() && n.nodeType() == DomNodeType::Element && n.nodeName() == QLatin1String(name);
}

bool IsText(const DomNode& n)
{
    return !n.isNull() && (n.nodeType() == DomNodeType::Text || n.nodeType() == DomNodeType::CDataSection);
}

// The attribute's value; a missing one is written into the element with the
// default so that the next save stores it.
QString AttributeOrDefault(DomElement e, const QString& name, const QString& defaultValue)
{
    bool found = false;
    const QString value = e.getAttribute(name, &found);
    if (found)
        return value;
    try {
        e.setAttribute(name, defaultValue);
    } catch (const DomError&) {
        // The entry is still read with the default; only its save lacks it.
    }
    return defaultValue;
}

// Rewrites the file with CR LF for every line end. The file is UTF-16 with
// its mark or in an encoding where a line feed byte is always a line feed
// (UTF-8 and the legacy code pages XML files are written in).
bool WriteCrLfLineEnds(const QString& path)
{
    const qrx::xml::ResourceFile::Read in = qrx::xml::ResourceFile::read(path);
    if (!in.ok())
        return false;
    const QByteArray& bytes = in.bytes;
    QByteArray out;
    const bool le = bytes.startsWith("\xFF\xFE");
    if (le || bytes.startsWith("\xFE\xFF")) {
        const auto encoding = le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
        QString text = decode(QByteArrayView(bytes).sliced(2));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        QStringEncoder encode(encoding, QStringConverter::Flag::Stateless);
        out = bytes.left(2) + QByteArray(encode(text));
    } else {
        out = bytes;
        out.replace("\r\n", "\n").replace("\n", "\r\n");
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}

} // namespace

ScriptPackages::ScriptPackages(Manager& manager, ScriptHost& host)
    : m_manager(manager)
    , m_host(host)
    , m_list(NewDocument())
    , m_random([] { return QRandomGenerator::global()->generateDouble(); })
{ }

QString ScriptPackages::UiText(UiTextId id) const
{
    return m_manager.GetUiText(id);
}

QString ScriptPackages::ScriptFolder() const
{
    return QDir(m_manager.ProgramFolder()).filePath(QStringLiteral("Script"));
}

void ScriptPackages::ShowError(const QString& text)
{
    m_lastRunError = text;
    if (MainWindowServices* w = m_manager.MainWindow())
        w->ShowMessageBox(text, kButtonsOk, UiText(UiTextId::Error));
}

void ScriptPackages::ShowParseError(const DomDocument& document, const QString& path)
{
    const DomParseError& error = document.parseError();
    QString text = error.reason + QLatin1Char('\r') + UiText(UiTextId::File) + path;
    if (error.line > 0)
        text += QLatin1Char('\r') + UiText(UiTextId::Line) + QString::number(error.line) + QLatin1Char('\r')
                + UiText(UiTextId::Column) + QString::number(error.linepos);
    if (MainWindowServices* w = m_manager.MainWindow())
        w->ShowMessageBox(text, kButtonsOk, UiText(UiTextId::ParseError));
}

// ---- the list

void ScriptPackages::Load()
{
    if (m_filePath.isEmpty())
        return;
    m_list = NewDocument();
    if (!LoadDocument(m_list, m_filePath)) {
        m_list = NewDocument();
        return;
    }
    ReadList();
}

DomElement ScriptPackages::ListRoot()
{
    DomElement root = m_list.documentElement();
    if (!root.isNull())
        return root;
    try {
        root = m_list.createNode(DomNodeType::Element, QStringLiteral("scriptSetting"), kListNamespace).toElement();
        root.setAttribute(QStringLiteral("xmlns"), kListNamespace);
        m_list.appendChild(root);
    } catch (const DomError&) {
        return {}; // no list to add to; the callers read nothing
    }
    return root;
}

void ScriptPackages::ReadList()
{
    const DomElement root = ListRoot();
    if (root.isNull())
        return;
    for (DomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!IsElementNamed(n, "script"))
            continue;
        DomElement e = n.toElement();
        auto entry = std::make_shared<ScriptPackage>(m_manager.ProgramFolder());
        entry->SetFolder(AttributeOrDefault(e, QStringLiteral("folder"), QString()));
        entry->SetFileName(AttributeOrDefault(e, QStringLiteral("fileName"), QString()));
        if (entry->FileName().isEmpty()) {
            // Kept in the list as it is; there is nothing to load.
            m_manager.ReportUnusableEntry(m_filePath, UiText(UiTextId::AnEntryWithoutAFileName));
            continue;
        }
        if (AttributeOrDefault(e, QStringLiteral("type"), QStringLiteral("plain")) == QLatin1String("package")) {
            entry->SetEntryType(ScriptPackage::Type::Package);
            // A package listed twice is one package: loading it again would
            // give it a new id in its file at every start.
            if (IsFileLoaded(entry->FilePath()))
                continue;
        } else {
            entry->SetEntryType(ScriptPackage::Type::Plain);
            const QString module = AttributeOrDefault(e, QStringLiteral("module"), ScriptHost::GlobalModuleName);
            entry->SetModuleName(module.isEmpty() ? ScriptHost::GlobalModuleName : module);
        }
        LoadEntry(entry);
    }
}

bool ScriptPackages::LoadEntry(const std::shared_ptr<ScriptPackage>& entry)
{
    bool loaded = false;
    try {
        loaded = entry->EntryType() == ScriptPackage::Type::Package ? LoadPackage(*entry) : LoadPlainScript(*entry);
    } catch (const DomError& e) {
        // One file the reader cannot take is named; the list goes on.
        m_manager.ReportUnusableEntry(entry->FilePath(), UiText(UiTextId::ItCouldNotBeRead).arg(e.description()));
    }
    if (loaded)
        Register(entry);
    return loaded;
}

bool ScriptPackages::LoadPlainScript(ScriptPackage& entry)
{
    entry.SetPublicId(NewPublicId());
    // A pipe, a device or a folder named as a script is refused, not waited on.
    const qrx::xml::ResourceFile::Read file = qrx::xml::ResourceFile::read(entry.FilePath());
    if (!file.ok()) {
        // A script file that is gone is passed over, as before; anything else is said.
        MainWindowServices* w = m_manager.MainWindow();
        if (file.refusal != qrx::xml::ResourceFile::Refusal::Missing && w)
            w->ShowMessageBox(file.reason + QLatin1Char('\r') + UiText(UiTextId::File) + entry.FilePath(), kButtonsOk,
                              UiText(UiTextId::Error));
        return false;
    }
    // By byte-order mark or content, as the host reads script files.
    const QString text = ScriptText::DecodeFile(file.bytes);
    ScriptModule* module = GetModule(entry.ModuleName(), true);
    return AddCodeOrReport(module, text, entry.FilePath());
}

bool ScriptPackages::LoadPackage(ScriptPackage& entry)
{
    const QString path = entry.FilePath();
    if (entry.FileName().isEmpty() || path.isEmpty())
        return false;
    DomDocument doc = NewDocument();
    if (!LoadDocument(doc, path)) {
        // While the editor starts there is no window to show a box: the
        // start-up names the file with the others it could not use.
        if (m_manager.MainWindow())
            ShowParseError(doc, path);
        else
            m_manager.ReportUnusableEntry(path, m_manager.UnusableReason(doc, false, QString()));
        return false;
    }
    DomElement root = doc.documentElement();
    if (root.isNull() || root.nodeName() != QLatin1String("package")) {
        m_manager.ReportUnusableEntry(path, m_manager.UnusableReason(doc, true, QStringLiteral("package")));
        return false;
    }
    const QString id = AttributeOrDefault(root, QStringLiteral("publicId"), QString());
    if (id.isEmpty() || Package(id)) {
        const QString fresh = NewPublicId();
        if (!WritePublicId(path, fresh))
            return false;
        entry.SetPublicId(fresh);
    } else {
        entry.SetPublicId(id);
    }
    auto localised = [this](const DomElement& e, const QString& name) {
        QString value;
        if (m_manager.GetLangOptionValue(e, name, value))
            return value;
        return e.getAttribute(name);
    };
    entry.SetName(localised(root, QStringLiteral("name")));
    entry.SetModuleName(root.getAttribute(QStringLiteral("moduleName")));
    for (DomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeType() != DomNodeType::Element)
            continue;
        const DomElement e = n.toElement();
        if (IsElementNamed(e, "job")) {
            ScriptJob job;
            job.Id = e.getAttribute(QStringLiteral("id"));
            job.ModuleName = entry.ModuleName();
            job.Name = localised(e, QStringLiteral("name"));
            job.OnExec = localised(e, QStringLiteral("onExec"));
            job.OnDocument = localised(e, QStringLiteral("onDocument"));
            bool typed = false;
            e.getAttribute(QStringLiteral("type"), &typed);
            job.ScriptType = typed ? -1 : 0;
            job.MatchXPath = e.getAttribute(QStringLiteral("match"));
            ScriptModule* module = GetModule(entry.ModuleName(), true);
            DomNode script;
            for (DomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
                if (IsElementNamed(c, "script") && c.namespaceURI().isEmpty()) {
                    script = c;
                    break;
                }
            }
            if (script.isNull()) {
                entry.AddJob(job);
            } else if (const DomNode code = script.firstChild(); IsText(code)) {
                if (AddCodeOrReport(module, code.nodeValue(), path))
                    entry.AddJob(job);
            } else {
                m_manager.ReportUnusableEntry(path, UiText(UiTextId::TheJobHasAnEmptyScript).arg(job.Id));
            }
        } else if (IsElementNamed(e, "script")) {
            ScriptModule* module = GetModule(entry.ModuleName(), true);
            if (const DomNode code = e.firstChild(); IsText(code))
                AddCodeOrReport(module, code.nodeValue(), path);
        }
    }
    return true;
}

bool ScriptPackages::WritePublicId(const QString& path, const QString& publicId)
{
    // The user's file is loaded again as it stands (white space, comments,
    // declared encoding) and only the attribute changes.
    DomDocument doc = NewDocument(true);
    if (!LoadDocument(doc, path))
        return false;
    try {
        DomElement root = doc.documentElement();
        if (root.isNull())
            return false;
        root.setAttribute(QStringLiteral("publicId"), publicId);
        doc.save(path);
    } catch (const DomError&) {
        return false; // not loaded: a new id that cannot be kept would change at every start
    }
    // The parser made every line end inside the root a line feed; a file
    // written with CR LF keeps them all, not a mix.
    if (qrx::xml::crLfLineEnds(doc) && !WriteCrLfLineEnds(path))
        qCWarning(lcSettings, "Could not restore the CR LF line ends of %s", qUtf8Printable(path));
    return true;
}

void ScriptPackages::Register(const std::shared_ptr<ScriptPackage>& entry)
{
    m_packages.Add(entry->PublicId(), entry);
}

QString ScriptPackages::NewPublicId() const
{
    QString id;
    do {
        const int n = int(m_random() * 9999990.0);
        id = QStringLiteral("p") + QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
    } while (m_packages.Exists(id));
    return id;
}

bool ScriptPackages::AddScriptFile(const QString& path, const QString& moduleName)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QString folder = info.path();
    if (folder == ScriptFolder())
        folder.clear();
    auto entry = std::make_shared<ScriptPackage>(m_manager.ProgramFolder());
    entry->SetFolder(folder);
    entry->SetFileName(info.fileName());
    const bool package = info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
    if (package) {
        entry->SetEntryType(ScriptPackage::Type::Package);
    } else {
        entry->SetEntryType(ScriptPackage::Type::Plain);
        entry->SetModuleName(moduleName);
    }
    if (!LoadEntry(entry))
        return false;
    DomElement root = ListRoot();
    if (root.isNull())
        return true;
    try {
        DomElement e = m_list.createElement(QStringLiteral("script"));
        e.setAttribute(QStringLiteral("type"), entry->TypeName());
        if (!package)
            e.setAttribute(QStringLiteral("module"), moduleName);
        e.setAttribute(QStringLiteral("folder"), folder);
        e.setAttribute(QStringLiteral("fileName"), info.fileName());
        root.appendChild(e);
    } catch (const DomError&) {
        // Loaded for this run; the list in memory could not take it.
    }
    return true;
}

bool ScriptPackages::IsFileLoaded(const QString& path) const
{
    for (int i = 0; i < m_packages.Count(); ++i) {
        if (m_packages.ItemAt(i)->FilePath() == path)
            return true;
    }
    return false;
}

bool ScriptPackages::IsModuleLoaded(const QString& moduleName) const
{
    for (int i = 0; i < m_packages.Count(); ++i) {
        if (m_packages.ItemAt(i)->ModuleName() == moduleName)
            return true;
    }
    return false;
}

bool ScriptPackages::Remove(const QString& publicId)
{
    const std::shared_ptr<ScriptPackage> entry = Package(publicId);
    if (!entry)
        return false;
    DomElement root = m_list.documentElement();
    if (root.isNull())
        return false;
    // Every line that names the entry's file goes: a package listed twice
    // would otherwise come back at the reload. A plain script goes only from
    // its own module, as it may be loaded into another too.
    QList<DomNode> lines;
    for (DomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeType() != DomNodeType::Element || n.baseName() != QLatin1String("script"))
            continue;
        const DomElement e = n.toElement();
        ScriptPackage listed(m_manager.ProgramFolder());
        listed.SetFolder(e.getAttribute(QStringLiteral("folder")));
        listed.SetFileName(e.getAttribute(QStringLiteral("fileName")));
        if (e.getAttribute(QStringLiteral("type")) != entry->TypeName() || listed.FilePath() != entry->FilePath())
            continue;
        if (entry->EntryType() == ScriptPackage::Type::Plain) {
            const QString module = e.getAttribute(QStringLiteral("module"));
            if ((module.isEmpty() ? ScriptHost::GlobalModuleName : module) != entry->ModuleName())
                continue;
        }
        lines << n;
    }
    if (lines.isEmpty())
        return false;
    try {
        for (const DomNode& n : lines)
            root.removeChild(n);
    } catch (const DomError&) {
        // Lines removed before the failure stay removed; the reload shows
        // the registry as the list now stands.
        ReloadAll();
        return false;
    }
    m_packages.Remove(publicId);
    ReloadAll();
    return true;
}

void ScriptPackages::ReloadAll()
{
    m_host.Reset();
    if (QObject* automation = m_manager.AutomationObject())
        m_host.AddObject(QStringLiteral("qrx"), automation);
    m_packages.RemoveAll();
    ReadList();
}

bool ScriptPackages::Save()
{
    if (m_filePath.isEmpty())
        return false;
    ListRoot();
    try {
        m_list.save(m_filePath);
        return true;
    } catch (const DomError&) {
        return false; // reported with the other settings files that failed
    }
}

std::shared_ptr<ScriptPackage> ScriptPackages::Package(const QString& publicId) const
{
    return m_packages.Exists(publicId) ? m_packages.Item(publicId) : nullptr;
}

// ---- the engine

ScriptModule* ScriptPackages::GetModule(const QString& moduleName, bool create)
{
    return m_host.Module(moduleName, create);
}

bool ScriptPackages::AddCode(ScriptModule* module, const QString& code)
{
    return module && module->AddCode(code);
}

bool ScriptPackages::AddCodeOrReport(ScriptModule* module, const QString& code, const QString& filePath)
{
    if (AddCode(module, code))
        return true;
    ShowError(UiText(UiTextId::FilePath) + filePath + kLineBreak + m_host.LastError.description + kLineBreak
              + UiText(UiTextId::LineInTheFileOrScript) + QString::number(m_host.LastError.line));
    return false;
}

std::optional<Procedure> ScriptPackages::GetProcedure(ScriptModule* module, const QString& name)
{
    if (!module)
        return std::nullopt;
    return module->FindProcedure(name);
}

// ---- running

bool ScriptPackages::RunProcedure(ScriptModule* module, const Procedure& procedure, const QJSValueList& args,
                                  const std::function<QString()>& failureText)
{
    m_lastRunError.clear();
    if (module->Run(procedure, args))
        return true;
    ShowError(failureText());
    return false;
}

bool ScriptPackages::RunDocumentProcedure(ScriptModule* module, const Procedure& procedure, ScriptBrowserWindow* window,
                                          const DomDocument& document, const std::function<QString()>& failureText)
{
    if (procedure.numArgs >= 5)
        return false;
    DomDocument doc = document;
    if (doc.isNull() && window && procedure.numArgs > 0)
        doc = window->GetXhtmlDocument();
    // Everything the arguments need is read now: the procedure may close
    // the window.
    const QString url = window ? window->CurrentUrl() : QString();
    const QString id = window ? window->BrowserId() : QString();
    QJSValueList args;
    if (procedure.numArgs >= 1)
        args << m_host.NodeValue(doc);
    if (procedure.numArgs >= 2)
        args << QJSValue(url);
    if (procedure.numArgs >= 3)
        args << QJSValue(id);
    if (procedure.numArgs >= 4)
        args << QJSValue(QString());
    return RunProcedure(module, procedure, args, failureText);
}

bool ScriptPackages::Run(bool byPackage, const QString& idOrModule, const QString& jobOrProcedure, ScriptRunMode mode,
                         ScriptBrowserWindow* window, const DomDocument& document)
{
    m_lastRunError.clear();
    QString moduleName = idOrModule;
    QString name = jobOrProcedure;
    QString filePath;
    if (byPackage) {
        // Copies: the procedure may reload the scripts, which replaces every entry.
        const std::shared_ptr<ScriptPackage> entry = Package(idOrModule);
        if (!entry)
            return false;
        const ScriptJob* found = entry->Job(jobOrProcedure);
        if (!found)
            return false;
        const ScriptJob job = *found;
        moduleName = entry->ModuleName();
        filePath = entry->FilePath();
        if (mode == ScriptRunMode::Document && job.OnDocument.isEmpty())
            mode = ScriptRunMode::Exec;
        if (mode == ScriptRunMode::Exec)
            name = job.OnExec;
        else if (mode == ScriptRunMode::Document)
            name = job.OnDocument;
        else
            return false;
        if (name.isEmpty())
            return false;
    } else if (mode != ScriptRunMode::Exec && mode != ScriptRunMode::Document) {
        return false;
    }
    ScriptModule* module = GetModule(moduleName, false);
    if (!module) {
        ShowError(UiText(UiTextId::Module) + moduleName + UiText(UiTextId::IsNotLoaded));
        return false;
    }
    const std::optional<Procedure> procedure = GetProcedure(module, name);
    if (!procedure) {
        ShowError(UiText(UiTextId::Function) + name + UiText(UiTextId::IsNotLoaded));
        return false;
    }
    ScriptHost& host = m_host;
    const std::function<QString()> failure = [&, byPackage, filePath, moduleName, name] {
        const QString detail = host.LastError.description + kLineBreak + UiText(UiTextId::LineInTheFileOrScript)
                               + QString::number(host.LastError.line);
        // The procedure is named too: a package's jobs share its file.
        if (byPackage)
            return UiText(UiTextId::FilePath) + filePath + kLineBreak + UiText(UiTextId::Function)
                   + QStringLiteral(": ") + name + kLineBreak + detail;
        return UiText(UiTextId::Module) + QStringLiteral(": ") + moduleName + kLineBreak + UiText(UiTextId::Function)
               + QStringLiteral(": ") + name + kLineBreak + detail;
    };
    if (mode == ScriptRunMode::Exec) {
        if (procedure->numArgs > 0)
            return false;
        return RunProcedure(module, *procedure, {}, failure);
    }
    return RunDocumentProcedure(module, *procedure, window, document, failure);
}

bool ScriptPackages::RunShortcut(const QString& packageId, const QString& jobId)
{
    return Run(true, packageId, jobId, ScriptRunMode::Exec, nullptr, DomDocument());
}

bool ScriptPackages::RunMatchingJobs(const DomDocument& document, ScriptBrowserWindow& window)
{
    // The jobs as they are now: a job that reloads the scripts changes the
    // registry under the loop.
    struct Candidate
    {
        QString module, procedure, xpath;
    };
    QList<Candidate> candidates;
    for (int i = 0; i < m_packages.Count(); ++i) {
        const ScriptPackage& entry = *m_packages.ItemAt(i);
        for (int j = 0; j < entry.Jobs().Count(); ++j) {
            const ScriptJob& job = *entry.Jobs().ItemAt(j);
            if (!job.MatchXPath.isEmpty() && !job.OnDocument.isEmpty())
                candidates.append({entry.ModuleName(), job.OnDocument, job.MatchXPath});
        }
    }
    bool ran = false;
    for (const Candidate& c : candidates) {
        bool matched = false;
        try {
            // A costly expression shows the please-wait window, and its Cancel matches nothing.
            const SelectionWatch watch(document);
            matched = !document.selectSingleNode(c.xpath).isNull();
        } catch (const DomError&) {
            matched = false; // an XPath the library rejects (or a cancelled one) matches nothing
        }
        if (matched && Run(false, c.module, c.procedure, ScriptRunMode::Document, &window, document))
            ran = true;
    }
    return ran;
}

bool ScriptPackages::RunBrowserProcedure(BrowserScriptType scriptType, ScriptBrowserWindow& window,
                                         const QString& moduleNameArg, const QString& procedureNameArg,
                                         const QString& navigateId)
{
    m_lastRunError.clear();
    // Copies: the caller's texts may belong to the window, which the
    // procedure may close.
    const QString moduleName = moduleNameArg;
    const QString procedureName = procedureNameArg;
    ScriptModule* module = GetModule(moduleName, false);
    const std::optional<Procedure> procedure = GetProcedure(module, procedureName);
    if (!procedure)
        return false;
    const bool withDocument = scriptType == BrowserScriptType::WithDocument;
    const int count = procedure->numArgs;
    if (count == 0 || count >= 5 || (!withDocument && count == 4))
        return false;
    const QString url = window.CurrentUrl();
    const QString id = window.BrowserId();
    QJSValueList strings{QJSValue(url), QJSValue(id), QJSValue(navigateId)};
    QJSValueList args;
    if (withDocument) {
        args << m_host.NodeValue(window.GetXhtmlDocument());
        args.append(strings.mid(0, count - 1));
    } else {
        args = strings.mid(0, count);
    }
    ScriptHost& host = m_host;
    return RunProcedure(module, *procedure, args, [&] {
        return UiText(UiTextId::Module) + QStringLiteral(": ") + moduleName + kLineBreak + UiText(UiTextId::Function)
               + QStringLiteral(": ") + procedureName + kLineBreak + host.LastError.description + kLineBreak
               + UiText(UiTextId::LineInTheFileOrScript) + QString::number(host.LastError.line);
    });
}
