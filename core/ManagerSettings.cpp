/*
 * Loads the settings stores into memory and writes them back as XML. ConstructStores has to come
 * first, and the app.xml document must be loaded before LoadAllSettings, which takes the options
 * out of it without reading that file itself. LoadSettingsFile empties a document it cannot use,
 * and LoadStore or NormalizeAppSettings then gives it a fresh root element. The object and param
 * helpers change only the document in memory, so their effect reaches the disk with
 * SaveAppSettings. A save that skips a held-back file counts as done.
 */
#include "core/Manager.h"

#include "core/GlobalModule.h"
#include "core/LogCategories.h"
#include "core/OptionsDictionary.h"
#include "core/ScriptServices.h"
#include "core/SettingsXml.h"
#include "core/ShortcutKeyDispatcher.h"
#include "platform/script/ScriptHost.h"
#include "platform/xml/LineEnds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace qrx::xml;

// The settings stores keep their own small DOM walks: lookups go by element
// name and attribute value directly, so a name holding a double quote is
// found like any other (an XPath string literal could not hold it).

namespace {

// The flag turns on both external entities and validation. It is true for the entity catalog and
// ui.xml and false for the other documents made here.
DomDocument NewStoreDocument(bool externals)
{
    DomDocument d = DomDocument::create();
    d.setResolveExternals(externals);
    d.setValidateOnParse(externals);
    d.setPreserveWhiteSpace(false);
    return d;
}

bool IsElementNamed(const DomNode& n, const QString& name)
{
    return !n.isNull() && n.nodeType() == DomNodeType::Element && n.nodeName() == name;
}

DomDocument OwnerOf(const DomNode& n)
{
    // In the DOM a document node has no owner document, so it has to stand for itself when
    // something is appended directly to it.
    return n.nodeType() == DomNodeType::Document ? n.toDocument() : n.ownerDocument();
}

// Gives a null element on failure instead of throwing, so callers test the result with isNull. The
// attribute is set before the append, so an element that could not be named does not get into the
// tree.
DomElement AppendChildElement(const DomNode& parent, const QString& tag, const QString& attr, const QString& value)
{
    try {
        DomDocument doc = OwnerOf(parent);
        DomElement e = doc.createElement(tag);
        e.setAttribute(attr, value);
        DomNode p = parent;
        p.appendChild(e);
        return e;
    } catch (const DomError&) {
        return {};
    }
}

} // namespace

// Ties a store's file to its document in memory. The code counts on doc being a handle and not a
// deep copy: LoadStore loads through it, and LoadKeyboardSettings then finds the result in
// m_keyboard.
struct Manager::StoreFile
{
    QString name; // with its leading separator, as provisioning takes it
    DomDocument doc;
    // The root element expected in the file, and also the name of the one LoadStore builds when
    // the document is empty.
    QString root;
    QString ns;
};

Manager::StoreFile Manager::Store(const char* which) const
{
    const QString w = QString::fromLatin1(which);
    if (w == QLatin1String("keyboard"))
        return {QStringLiteral("\\keyboard.xml"), m_keyboard, QStringLiteral("keyboard"), {}};
    if (w == QLatin1String("script"))
        return {QStringLiteral("\\script.xml"), m_scriptList, QStringLiteral("scriptSetting"),
                QStringLiteral("uri://quorixxmleditor/script/1.0")};
    // Names other than the two above end here, so a further store needs a branch of its own before
    // this line.
    return {QStringLiteral("\\scriptData.xml"), m_scriptData, QStringLiteral("scriptData"), {}};
}

void Manager::ConstructStores()
{
    m_palette = NewStoreDocument(false);
    m_tools = NewStoreDocument(false);
    m_searchResults = NewStoreDocument(false);
    m_scratch = NewStoreDocument(false);
    m_entityCatalog = NewStoreDocument(true);
    m_bookmarks = NewStoreDocument(false);
    m_appSettings = NewStoreDocument(false);
    // LoadFileExtSetting and SaveFileExtSetting dereference this pointer without a test, so it has
    // to be set before either runs.
    m_fileExtSetting = std::make_shared<::FileExtSetting>();
    m_keyboard = NewStoreDocument(false);
    m_scriptList = NewStoreDocument(false);
    m_scriptData = NewStoreDocument(false);
}

// ---- app.xml

void Manager::LoadAppSettings()
{
    QString path;
    if (ProvisionSettingsFile(QStringLiteral("\\app.xml"), path, false))
        LoadSettingsFile(m_appSettings, path, QStringLiteral("appSetting"));
    // Runs whether or not a file was read: a missing or refused file leaves the document without a
    // root, and the settings objects hang from that root.
    NormalizeAppSettings();
}

// Reads into a throwaway document, just for the verdict and the report to the user.
// LoadFileExtSetting needs this because its model loads the file by itself.
bool Manager::CheckSettingsFile(const QString& path, const QString& expectedRoot)
{
    DomDocument probe = NewStoreDocument(false);
    return LoadSettingsFile(probe, path, expectedRoot);
}

bool Manager::LoadSettingsFile(DomDocument& doc, const QString& path, const QString& expectedRoot)
{
    bool ok = false;
    QString reason;
    try {
        ok = doc.load(path);
        // The load result alone does not decide: the expected root name goes into the judgement
        // too, and an empty reason is what counts as success.
        reason = UnusableReason(doc, ok, expectedRoot);
    } catch (const DomError& e) {
        reason = GetUiText(UiTextId::ItCouldNotBeRead).arg(e.description());
    }
    if (reason.isEmpty())
        return true;
    // The store starts empty; the file stays as the user left it.
    ReportUnusableFile(path, reason);
    SettingsXml::RemoveAllChildren(doc);
    return false;
}

// Gives the document a root if it has none, a single XML declaration at the top, and settled
// language codes. It runs on loading and again before saving, so it must be repeatable: without
// removing the old declaration first, another would be added each time.
void Manager::NormalizeAppSettings()
{
    try {
        if (m_appSettings.documentElement().isNull())
            m_appSettings.appendChild(m_appSettings.createElement(QStringLiteral("appSetting")));
        const DomProcessingInstruction decl = m_appSettings.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-16\""));
        for (DomNode c = m_appSettings.firstChild(); !c.isNull();) {
            // Fetched before the removal, since a node taken out of the tree has no sibling left
            // to go on to.
            const DomNode next = c.nextSibling();
            if (c.nodeType() == DomNodeType::ProcessingInstruction && c.nodeName() == QLatin1String("xml"))
                m_appSettings.removeChild(c);
            c = next;
        }
        m_appSettings.insertBefore(decl, m_appSettings.firstChild());
    } catch (const DomError& e) {
        qCWarning(lcSettings) << "could not write the settings file's XML declaration:" << e.description();
    }
    const DomElement options = GetSettingsObject(QStringLiteral("Options"), true);
    // The stored values jp and kr become ja and ko, the ISO 639 codes for Japanese and Korean.
    // This happens in the document, so LoadOptions later picks up the changed code.
    const QString lang = GetParamString(options, QStringLiteral("UiLang"), QString());
    if (lang == QLatin1String("jp"))
        SetParamString(options, QStringLiteral("UiLang"), QStringLiteral("ja"));
    else if (lang == QLatin1String("kr"))
        SetParamString(options, QStringLiteral("UiLang"), QStringLiteral("ko"));
}

// Writes what the document holds. Changes in the options dictionary get there through SaveOptions,
// which therefore has to be called before this. False means there is no settings folder or the
// write failed.
bool Manager::SaveAppSettings()
{
    NormalizeAppSettings();
    CreateSettingsFolders();
    if (m_settingsFolder.isEmpty())
        return false;
    if (IsHeldBack(QDir(m_settingsFolder).filePath(QStringLiteral("app.xml"))))
        return true; // left as it was, as the user was told
    try {
        qrx::xml::setCrLfLineEnds(m_appSettings, true); // the stores have always had them
        m_appSettings.save(QDir(m_settingsFolder).filePath(QStringLiteral("app.xml")));
        return true;
    } catch (const DomError&) {
        return false;
    }
}

DomElement Manager::GetSettingsObject(const QString& name, bool create)
{
    const DomElement root = m_appSettings.documentElement();
    if (root.isNull())
        return {};
    return GetChildSettingsObjectOfNode(root, name, create);
}

DomElement Manager::GetChildSettingsObject(const DomElement& parent, const QString& name, bool create)
{
    return GetChildSettingsObjectOfNode(parent, name, create);
}

// Looks for an object element with the given name attribute under node, such as Options under the
// root, and adds it if create is set. The result can be null even then, when node is null or the
// append fails, so callers still have to test it.
DomElement Manager::GetChildSettingsObjectOfNode(const DomNode& node, const QString& name, bool create)
{
    if (node.isNull())
        return {};
    DomElement e = SettingsXml::FindChildByAttribute(node, QStringLiteral("object"), QStringLiteral("name"), name);
    if (e.isNull() && create)
        e = AppendChildElement(node, QStringLiteral("object"), QStringLiteral("name"), name);
    return e;
}

QString Manager::SettingsObjectName(DomElement element)
{
    return ParamElementValueOf(element, QStringLiteral("name"), QString());
}

void Manager::SetSettingsObjectName(DomElement element, const QString& name)
{
    if (element.isNull())
        return;
    try {
        element.setAttribute(QStringLiteral("name"), name);
    } catch (const DomError& e) {
        qCWarning(lcSettings) << "could not name a settings object:" << e.description();
    }
}

QString Manager::ParamElementValueOf(DomElement element, const QString& attr, const QString& defaultValue)
{
    return SettingsXml::GetAttrString(element, attr, defaultValue, true);
}

// The default applies only where a param is present or is to be created. A null object, or a
// missing param without create, gives an empty string whatever defaultValue says.
QString Manager::GetParamValue(DomElement object, const QString& name, bool create, const QString& defaultValue)
{
    if (object.isNull())
        return QString();
    DomElement param = SettingsXml::FindChildByAttribute(object, QStringLiteral("param"), QStringLiteral("name"), name);
    if (param.isNull()) {
        if (!create)
            return QString();
        param = AppendChildElement(object, QStringLiteral("param"), QStringLiteral("name"), name);
        if (param.isNull())
            return defaultValue;
    }
    return ParamElementValueOf(param, QStringLiteral("value"), defaultValue);
}

// Reading can change the document: a missing param is added to the object.
// EnsureDefaultExternalPrograms relies on this to complete its entries.
QString Manager::GetParamString(DomElement object, const QString& name, const QString& defaultValue)
{
    if (object.isNull())
        return QString();
    return GetParamValue(object, name, true, defaultValue);
}

// Finds the param or adds it, then sets its value attribute. A failed write is only logged, so the
// caller does not learn of it.
void Manager::SetParamString(DomElement object, const QString& name, const QString& value)
{
    if (object.isNull())
        return;
    DomElement param = SettingsXml::FindChildByAttribute(object, QStringLiteral("param"), QStringLiteral("name"), name);
    if (param.isNull())
        param = AppendChildElement(object, QStringLiteral("param"), QStringLiteral("name"), name);
    if (param.isNull())
        return;
    try {
        param.setAttribute(QStringLiteral("value"), value);
    } catch (const DomError& e) {
        qCWarning(lcSettings) << "could not store a settings value:" << e.description();
    }
}

// A null object gives 0 whatever the default is, while a missing param is added and yields the
// default. GetParamBoolean and GetParamCheckValue build on this, so with a null object they report
// false and 0 even if the default is true or 1.
qint32 Manager::GetParamLong(DomElement object, const QString& name, qint32 defaultValue)
{
    if (object.isNull())
        return 0;
    DomElement param = SettingsXml::FindChildByAttribute(object, QStringLiteral("param"), QStringLiteral("name"), name);
    if (param.isNull())
        param = AppendChildElement(object, QStringLiteral("param"), QStringLiteral("name"), name);
    if (param.isNull())
        return defaultValue;
    // A value that is no 32-bit number is replaced by the default, as a missing one.
    return SettingsXml::GetAttrLong(param, QStringLiteral("value"), defaultValue, true);
}

void Manager::SetParamLong(DomElement object, const QString& name, qint32 value)
{
    SetParamString(object, name, QString::number(value));
}

bool Manager::GetParamBoolean(DomElement object, const QString& name, bool defaultValue)
{
    return GetParamLong(object, name, defaultValue ? 1 : 0) != 0;
}

void Manager::SetParamBoolean(DomElement object, const QString& name, bool value)
{
    SetParamString(object, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Folds the number to 0 or 1: a stored 2 or -1 comes back as 1.
qint16 Manager::GetParamCheckValue(DomElement object, const QString& name, qint32 defaultValue)
{
    return GetParamLong(object, name, defaultValue) != 0 ? 1 : 0;
}

// The element belongs to the app.xml document but has no parent yet; the caller appends it, as
// SaveOptions does, after testing for null.
DomElement Manager::CreateParamElement(const QString& name, const QString& value)
{
    try {
        DomElement e = m_appSettings.createElement(QStringLiteral("param"));
        e.setAttribute(QStringLiteral("name"), name);
        e.setAttribute(QStringLiteral("value"), value);
        return e;
    } catch (const DomError&) {
        return {};
    }
}

QString Manager::ParamElementValue(DomElement param, const QString& defaultValue)
{
    return ParamElementValueOf(param, QStringLiteral("value"), defaultValue);
}

// ---- options

bool Manager::LoadOptions()
{
    // Replacing the dictionary destroys the old one, so references into it must not be kept across
    // this call. The order that follows matters: defaults, stored values over them, numeric
    // fallbacks last. With a stored ApplicationFontSize of abc, the text overwrites the default 10
    // and FixNonNumericOptions then puts in 9.
    GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
    SetOptionDefaults();
    const DomElement options = GetSettingsObject(QStringLiteral("Options"), true);
    if (!options.isNull()) {
        for (DomNode c = options.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (!IsElementNamed(c, QStringLiteral("param")))
                continue;
            const DomElement p = c.toElement();
            const QString name = ParamElementValueOf(p, QStringLiteral("name"), QString());
            const QString value = ParamElementValueOf(p, QStringLiteral("value"), QString());
            GlobalModule::gOptions->Set(name, OptionsDictionary::FromStoredText(value));
        }
    }
    FixNonNumericOptions();
    // False means only that the Options object could not be reached; the dictionary is then filled
    // with the defaults.
    return !options.isNull();
}

bool Manager::SaveOptions()
{
    if (!GlobalModule::gOptions)
        return false;
    DomElement options = GetSettingsObject(QStringLiteral("Options"), true);
    if (options.isNull())
        return false;
    // The list is rebuilt from the dictionary, so a param without a matching key disappears, and a
    // name that stood twice in the file is written once.
    SettingsXml::RemoveAllChildren(options);
    const OptionsDictionary& o = *GlobalModule::gOptions;
    for (const QString& key : o.Keys()) {
        const DomElement p = CreateParamElement(key, OptionsDictionary::ToText(o.Value(key)));
        try {
            if (!p.isNull())
                options.appendChild(p);
        } catch (const DomError& e) {
            qCWarning(lcSettings) << "could not store an option:" << e.description();
        }
    }
    return true;
}

// ---- user-interface language

void Manager::LoadUiLanguage()
{
    const OptionsDictionary& o = GlobalModule::Options();
    // Both values are set before the early returns because GetLangOptionValue consults them later,
    // whether or not ui.xml can be read.
    m_uiLoad = o.Boolean(QStringLiteral("UiLoad"));
    m_uiLang = o.Text(QStringLiteral("UiLang"));
    if (!m_uiLoad)
        return;
    const QString path = UiXmlPath();
    if (!QFileInfo(path).isFile())
        return;
    DomDocument doc = NewStoreDocument(true);
    bool ok = false;
    // A ui.xml that cannot be parsed is passed over without a report, and the text overrides stay
    // as they are.
    try {
        ok = doc.load(path);
    } catch (const DomError&) {
        ok = false;
    }
    if (ok)
        LoadUiTextOverrides(doc);
}

void Manager::LoadUiTextOverrides(const DomDocument& uiXml)
{
    const DomElement root = uiXml.documentElement();
    if (root.isNull())
        return; // an empty uiSetting holds no items
    for (DomNode c = root.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, QStringLiteral("item")))
            continue;
        const DomElement item = c.toElement();
        if (item.getAttribute(QStringLiteral("lang")) != m_uiLang)
            continue;
        const QString name = item.getAttribute(QStringLiteral("name"));
        // The first item for a name wins: of two matching items both named Open, the second is
        // skipped. The map is not cleared here, so overrides from an earlier call also take
        // precedence.
        if (name.isEmpty() || m_uiTextOverrides.contains(name))
            continue;
        m_uiTextOverrides.insert(name, item.getAttribute(QStringLiteral("text")));
    }
}

// Finds the text for an attribute in the current interface language. When it returns false, value
// is left as the caller set it.
bool Manager::GetLangOptionValue(DomElement element, const QString& attributeName, QString& value) const
{
    if (!m_uiLoad || element.isNull())
        return false;
    // Only the first child node is looked at, so a langOption that follows some other node is not
    // found.
    const DomNode first = element.firstChild();
    if (!IsElementNamed(first, QStringLiteral("langOption")))
        return false;
    for (DomNode c = first.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, QStringLiteral("attribute")))
            continue;
        DomElement a = c.toElement();
        bool hasName = false, hasLang = false;
        const QString name = a.getAttribute(QStringLiteral("name"), &hasName);
        const QString lang = a.getAttribute(QStringLiteral("lang"), &hasLang);
        if (!hasName || !hasLang || name != attributeName || lang != m_uiLang)
            continue;
        bool hasValue = false;
        value = a.getAttribute(QStringLiteral("value"), &hasValue);
        // An entry without a value still counts as a match. The missing attribute is added to the
        // node itself, which a const method can do because the element handle is not a member.
        if (!hasValue) {
            try {
                a.setAttribute(QStringLiteral("value"), QString());
            } catch (const DomError& e) {
                qCWarning(lcSettings) << "could not add the missing value of a UI text entry:" << e.description();
            }
        }
        return true;
    }
    return false;
}

// ---- all stores

bool Manager::LoadAllSettings()
{
    if (!CreateSettingsFolders())
        return false;
    // A store that throws while it is read is named and left as it is; the
    // start-up goes on with the others.
    const auto step = [this](const QString& file, auto&& load) {
        try {
            load();
        } catch (const DomError& e) {
            ReportUnusableFile(file, GetUiText(UiTextId::ItCouldNotBeRead).arg(e.description()));
        } catch (const std::exception& e) {
            ReportUnusableFile(file, GetUiText(UiTextId::ItCouldNotBeRead).arg(QString::fromLocal8Bit(e.what())));
        }
    };
    // The options come first because later steps depend on them, such as the catalog path read
    // below. LoadOptions works on the document in memory, so PrepareSettings must have loaded
    // app.xml by now.
    step(SettingsFilePath("app.xml"), [this] {
        LoadOptions();
        LoadUiLanguage();
        FillOperationDisplayNames();
    });
    step(SettingsFilePath("palette.xml"), [this] { LoadPalette(); });
    step(SettingsFilePath("tools.xml"), [this] { LoadTools(); });
    step(SettingsFilePath("file.xml"), [this] { LoadFileExtSetting(); });
    const QString catalog = GlobalModule::Options().Text(QStringLiteral("EntityCatalogFile"));
    // The path given here only names the file in a report; LoadEntityCatalog reads the option
    // again by itself.
    step(catalog.isEmpty() ? QDir(m_programFolder).filePath(QStringLiteral("AppData/entity.xml")) : catalog,
         [this] { LoadEntityCatalog(); });
    step(SettingsFilePath("bookmark.xml"), [this] { LoadBookmarks(); });
    step(SettingsFilePath("scriptData.xml"), [this] { LoadScriptVariables(); });
    step(SettingsFilePath("script.xml"), [this] { ResetScriptEngine(); });
    step(SettingsFilePath("keyboard.xml"), [this] { LoadKeyboardSettings(); });
    // app.xml is named a second time because the list of external programs is kept in that same
    // document.
    step(SettingsFilePath("app.xml"), [this] { EnsureDefaultExternalPrograms(); });
    return true;
}

QString Manager::SettingsFilePath(const char* file) const
{
    return QDir(m_settingsFolder).filePath(QString::fromLatin1(file));
}

// A failed store does not stop the ones after it. The result holds the full paths of the files
// that failed and is empty if none did.
QStringList Manager::SaveAllSettings()
{
    m_saveFailures.clear();
    auto note = [this](bool ok, const char* file) {
        if (!ok)
            m_saveFailures.append(QDir(m_settingsFolder).filePath(QString::fromLatin1(file)));
    };
    note(SaveAppSettings(), "app.xml");
    note(SavePalette(), "palette.xml");
    note(SaveTools(), "tools.xml");
    note(SaveBookmarks(), "bookmark.xml");
    note(SaveScriptList(), "script.xml");
    note(SaveKeyboardSettings(), "keyboard.xml");
    note(SaveFileExtSetting(), "file.xml");
    note(SaveScriptVariables(), "scriptData.xml");
    return m_saveFailures;
}

// The path comes back even when the file was refused, so it does not tell whether the document was
// filled. It is empty when there is no settings folder.
QString Manager::LoadStoreFile(const QString& name, DomDocument& document, const QString& expectedRoot)
{
    QString path;
    if (ProvisionSettingsFile(name, path, false))
        LoadSettingsFile(document, path, expectedRoot);
    return path;
}

bool Manager::SaveStoreFile(const QString& name, const DomDocument& document)
{
    CreateSettingsFolders();
    if (m_settingsFolder.isEmpty())
        return false;
    // The stores pass names like \keyboard.xml; the separator is cut so that QDir joins
    // keyboard.xml to the folder.
    const QString path = QDir(m_settingsFolder).filePath(name.startsWith(QLatin1Char('\\')) ? name.mid(1) : name);
    if (IsHeldBack(path))
        return true; // left as it was, as the user was told
    try {
        // A second handle is needed because the parameter is const, while setting the line ends
        // changes the document.
        DomDocument store = document;
        qrx::xml::setCrLfLineEnds(store, true); // the stores have always had them
        store.save(path);
        return true;
    } catch (const DomError&) {
        return false;
    }
}

void Manager::LoadStore(const StoreFile& store)
{
    DomDocument doc = store.doc;
    LoadStoreFile(store.name, doc, store.root);
    try {
        // True after a missing or refused file. Without a new root, the store would have no
        // element to hang entries on and would be saved empty. The script store is the one with a
        // namespace, which goes on the node and into an xmlns attribute.
        if (doc.documentElement().isNull()) {
            DomNode root = store.ns.isEmpty() ? DomNode(doc.createElement(store.root))
                                              : doc.createNode(DomNodeType::Element, store.root, store.ns);
            if (!store.ns.isEmpty())
                root.toElement().setAttribute(QStringLiteral("xmlns"), store.ns);
            doc.appendChild(root);
        }
    } catch (const DomError& e) {
        qCWarning(lcSettings) << "could not give an empty store its root element:" << e.description();
    }
}

bool Manager::SaveStore(const StoreFile& store)
{
    return SaveStoreFile(store.name, store.doc);
}

void Manager::LoadPalette()
{
    if (m_storeLoaders)
        m_storeLoaders->LoadPalette();
}

void Manager::LoadTools()
{
    if (m_storeLoaders)
        m_storeLoaders->LoadTools();
}

void Manager::LoadBookmarks()
{
    if (m_storeLoaders)
        m_storeLoaders->LoadBookmarks();
}

bool Manager::SavePalette()
{
    // Without a loader there is nothing to write, and returning true keeps palette.xml off the
    // failure list of SaveAllSettings. SaveTools and SaveBookmarks follow the same rule.
    return !m_storeLoaders || m_storeLoaders->SavePalette();
}
bool Manager::SaveTools()
{
    return !m_storeLoaders || m_storeLoaders->SaveTools();
}
bool Manager::SaveBookmarks()
{
    return !m_storeLoaders || m_storeLoaders->SaveBookmarks();
}

void Manager::LoadFileExtSetting()
{
    ::FileExtSetting& model = *m_fileExtSetting;
    QString path;
    const bool provisioned = ProvisionSettingsFile(QStringLiteral("\\file.xml"), path, false);
    // Set even if no file could be provided, because SaveFileExtSetting later asks the model for
    // this path.
    model.SetFilePath(path);
    // The check keeps the model from reading a file that was refused. Normalize runs in either
    // case, also when nothing was loaded.
    if (provisioned && CheckSettingsFile(path, QStringLiteral("fileSetting")))
        model.Load();
    model.Normalize();
}

bool Manager::SaveFileExtSetting()
{
    CreateSettingsFolders();
    if (IsHeldBack(m_fileExtSetting->FilePath()))
        return true; // left as it was, as the user was told
    return m_fileExtSetting->Save();
}

void Manager::SetFileExtSetting(std::shared_ptr<::FileExtSetting> model)
{
    // A null model is ignored, so the pointer made by ConstructStores stays valid for the methods
    // that use it untested.
    if (model)
        m_fileExtSetting = std::move(model);
}

// The script list and the script variables belong to the scripting layer;
// without it (tests of this layer) they are kept as plain documents and
// written back unchanged, as the shortcut-key store still is.
void Manager::LoadScriptVariables()
{
    if (ScriptServices* scripts = ScriptServices::Installed())
        scripts->LoadScriptVariables();
    else
        LoadStore(Store("scriptData"));
}

void Manager::ResetScriptEngine()
{
    // The order is reset, object, list: by the time the script list is loaded, the host has been
    // cleared and given the qrx object again.
    if (ScriptHost* host = GlobalModule::gScriptControl.get())
        host->Reset();
    AddAutomationObject();
    LoadScriptList();
}

void Manager::AddAutomationObject()
{
    // The host gets a bare pointer while the manager's member stays the owner, so the object has
    // to live as long as the host uses it.
    if (ScriptHost* host = GlobalModule::gScriptControl.get(); host && m_automationObject)
        host->AddObject(QStringLiteral("qrx"), m_automationObject.get());
}

void Manager::LoadScriptList()
{
    if (ScriptServices* scripts = ScriptServices::Installed())
        scripts->LoadScriptList();
    else
        LoadStore(Store("script"));
}

bool Manager::LoadKeyboardSettings()
{
    // This fills m_keyboard and has to come before the shortcut table reads it. Without a table
    // the result is true.
    LoadStore(Store("keyboard"));
    return !m_shortcutKeys || m_shortcutKeys->LoadKeyboardSettings(m_keyboard);
}
bool Manager::SaveScriptList()
{
    ScriptServices* scripts = ScriptServices::Installed();
    return scripts ? scripts->SaveScriptList() : SaveStore(Store("script"));
}
bool Manager::SaveKeyboardSettings()
{
    // The file is written from the table; without one it goes back as read.
    if (m_shortcutKeys)
        m_shortcutKeys->StoreKeyboardSettings(m_keyboard);
    return SaveStore(Store("keyboard"));
}
bool Manager::SaveScriptVariables()
{
    ScriptServices* scripts = ScriptServices::Installed();
    return scripts ? scripts->SaveScriptVariables() : SaveStore(Store("scriptData"));
}

void Manager::LoadEntityCatalog()
{
    if (!m_entityCatalogLoader)
        return;
    OptionsDictionary& o = GlobalModule::Options();
    QString file = o.Text(QStringLiteral("EntityCatalogFile"));
    const QString before = file;
    // The loader may change file; the option is then updated, so that the dictionary names the
    // file the loader settled on.
    m_entityCatalogLoader(file, m_programFolder);
    if (file != before)
        o.Set(QStringLiteral("EntityCatalogFile"), file);
}

// ---- default Tools programs

void Manager::EnsureDefaultExternalPrograms()
{
    const DomElement formMain = GetSettingsObject(QStringLiteral("FormMain"), true);
    if (formMain.isNull())
        return;
    // Asked before the next line creates the list. Default programs go only into a list that is
    // new, so a user who removed them does not get them back.
    const bool existed = !GetChildSettingsObject(formMain, QStringLiteral("ExternalPrograms"), false).isNull();
    DomElement list = GetChildSettingsObject(formMain, QStringLiteral("ExternalPrograms"), true);
    if (list.isNull())
        return;
    for (DomNode c = list.firstChild(); !c.isNull();) {
        const DomNode next = c.nextSibling();
        if (IsElementNamed(c, QStringLiteral("object"))) {
            const DomElement entry = c.toElement();
            const QString caption = GetParamString(entry, QStringLiteral("caption"), QString());
            // The results of these two calls are dropped on purpose: they make sure that the entry
            // has its program and arg params.
            GetParamString(entry, QStringLiteral("program"), QString());
            GetParamString(entry, QStringLiteral("arg"), QString());
            if (caption.isEmpty()) {
                try {
                    list.removeChild(c);
                } catch (const DomError& e) {
                    qCWarning(lcSettings) << "could not drop a program entry without a caption:" << e.description();
                }
            }
        }
        c = next;
    }
    if (existed)
        return;
    // Returns the path of the first program found, in the order given: with gucharmap missing and
    // kcharselect installed, the latter is taken. If m_findProgram is set, it replaces the search
    // of the PATH.
    auto find = [this](std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const QString name = QString::fromLatin1(n);
            const QString path = m_findProgram ? m_findProgram(name) : QStandardPaths::findExecutable(name);
            if (!path.isEmpty())
                return path;
        }
        return QString();
    };
    auto add = [&](const QString& caption, const QString& program, const QString& arg) {
        AddExternalProgram(list, caption, program, arg);
    };
    const QString charMap = find({"gucharmap", "kcharselect"});
    // A program that is not found gets no entry, so the new list may stay empty. Once app.xml is
    // saved with it, later starts see an existing list and do not search again.
    if (!charMap.isEmpty())
        add(QStringLiteral("&Character Map"), charMap, QString());
    const QString editor = find({"mousepad", "gedit", "kate", "pluma", "xed", "gnome-text-editor", "featherpad"});
    if (!editor.isEmpty())
        add(QStringLiteral("&Notepad"), editor, QStringLiteral("%1"));
}
