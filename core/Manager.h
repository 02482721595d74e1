#pragma once

#include "core/FileExtSetting.h"
#include "core/PercentEncoding.h"
#include "core/QuorixWindowType.h"
#include "core/StoreLoaders.h"
#include "core/UiTextNames.h"
#include "platform/xml/DomDocument.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ControlTag;
class QObject;
class QFont;
class QWidget;
class MainWindowServices;
class ShortcutKeyDispatcher;

// The single controller: folders and settings files, the options, the
// user-interface texts, the last-operation status, the queue of files to open
// once the user interface is ready, and the temporary files of the run.
class Manager
{
public:
    // programFolder: the folder of the executable (empty: the application's).
    explicit Manager(const QString& programFolder = QString());
    // Deletes every registered temporary file, nothing else.
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    void SetMainWindow(MainWindowServices* window) { m_mainWindow = window; }
    MainWindowServices* MainWindow() const { return m_mainWindow; }

    // ---- shortcut keys
    // The dispatcher of the scripting layer (not owned); null: none.
    void SetShortcutKeyDispatcher(ShortcutKeyDispatcher* dispatcher) { m_shortcutKeys = dispatcher; }
    ShortcutKeyDispatcher* ShortcutKeys() const { return m_shortcutKeys; }
    // One key press of a window into the dispatcher; 3 (nothing bound)
    // without one.
    int DispatchShortcutKey(int keyCode, bool shift, bool ctrl, bool alt);

    // ---- folders, provisioning, temporary files
    QString ProgramFolder() const { return m_programFolder; }
    QString AppDataFolder() const { return m_appDataFolder; }
    QString MakerFolder() const { return m_makerFolder; }
    QString UserFolder() const { return m_userFolder; }
    QString SettingsFolder() const { return m_settingsFolder; }
    bool FirstRun() const { return m_firstRun; }
    // Where the per-user configuration folder comes from (tests replace it;
    // empty means it cannot be determined).
    void SetAppDataFolderSource(std::function<QString()> source) { m_appDataSource = std::move(source); }

    void InitFolders();
    bool CreateSettingsFolders();
    bool PrepareSettings();
    bool ProvisionSettingsFile(const QString& name, QString& userPath, bool replaceWhenOlder = false);
    QString HelpFilePath() const;
    QString NewTempPath(const QString& ext);
    QString GetUnusedTempPath(const QString& ext);
    QString GetTempFilePath(const QString& ext);
    void DeleteTempFiles();
    const QStringList& TempFiles() const { return m_tempFiles; }
    // Random temporary names (tests replace it to force collisions).
    void SetTempNameSource(std::function<QString()> source) { m_tempNameSource = std::move(source); }

    // ---- settings documents: app.xml and the other stores
    void LoadAppSettings();
    // False when app.xml could not be written (the run goes on).
    bool SaveAppSettings();
    void NormalizeAppSettings();
    qrx::xml::DomDocument AppSettings() const { return m_appSettings; }

    qrx::xml::DomElement GetSettingsObject(const QString& name, bool create);
    qrx::xml::DomElement GetChildSettingsObject(const qrx::xml::DomElement& parent, const QString& name, bool create);
    qrx::xml::DomElement GetChildSettingsObjectOfNode(const qrx::xml::DomNode& node, const QString& name, bool create);
    QString SettingsObjectName(qrx::xml::DomElement element);
    void SetSettingsObjectName(qrx::xml::DomElement element, const QString& name);
    QString GetParamValue(qrx::xml::DomElement object, const QString& name, bool create, const QString& defaultValue);
    QString GetParamString(qrx::xml::DomElement object, const QString& name, const QString& defaultValue);
    void SetParamString(qrx::xml::DomElement object, const QString& name, const QString& value);
    qint32 GetParamLong(qrx::xml::DomElement object, const QString& name, qint32 defaultValue);
    void SetParamLong(qrx::xml::DomElement object, const QString& name, qint32 value);
    bool GetParamBoolean(qrx::xml::DomElement object, const QString& name, bool defaultValue);
    void SetParamBoolean(qrx::xml::DomElement object, const QString& name, bool value);
    qint16 GetParamCheckValue(qrx::xml::DomElement object, const QString& name, qint32 defaultValue);
    qrx::xml::DomElement CreateParamElement(const QString& name, const QString& value);
    QString ParamElementValue(qrx::xml::DomElement param, const QString& defaultValue);

    // Every store after app.xml, in the start-up order; true unless the
    // settings folders cannot be made.
    bool LoadAllSettings();
    // Writes every settings file, app.xml first; a file that cannot be written
    // does not stop the others. The paths that failed are returned (and kept
    // in LastSaveFailures) so that the user can be told once.
    QStringList SaveAllSettings();
    const QStringList& LastSaveFailures() const { return m_saveFailures; }

    // ---- settings and script files that cannot be used
    // A file that is not XML, has the wrong root element or cannot be read
    // for another reason: the run goes on without what it holds, and the
    // file is left as it is on disk (its store is not written back, so a
    // hand-edited file with a slip is not replaced by an empty one). The
    // user is told: at once when the main window shows, else with the other
    // reports of the start-up (TakeUnusableFileReports).
    void ReportUnusableFile(const QString& path, const QString& reason);
    // A part of a file that is left out (a job without code, say); the rest
    // of the file is used and may be written back.
    void ReportUnusableEntry(const QString& path, const QString& reason);
    // For a store read by a model of its own: loads the file once to ask
    // whether it can be used; when not, it is reported and held back.
    bool CheckSettingsFile(const QString& path, const QString& expectedRoot);
    // True when the settings file at that path could not be used in this run.
    bool IsHeldBack(const QString& path) const;
    // The reports kept while no main window showed, emptied; "" for none.
    QString TakeUnusableFileReports();
    // The reason a document that loaded or did not gives: its parse error
    // (with line) or a root element other than the expected one; "" when
    // it is usable. An empty document (no root) is usable.
    QString UnusableReason(const qrx::xml::DomDocument& document, bool loaded, const QString& expectedRoot) const;

    // The palette, tools and bookmark stores go through the installed store
    // loaders (nothing without them); file.xml through the file-extension
    // model; the rest are loaded from their provisioned file into a DOM
    // document and written back as they are.
    void LoadPalette();
    void LoadTools();
    void LoadBookmarks();
    void LoadFileExtSetting();
    void LoadScriptVariables();
    // A fresh script engine with the automation object added as "qrx", then
    // the script list.
    void ResetScriptEngine();
    void AddAutomationObject();
    void LoadScriptList();
    // The automation object scripts see; it lives above this layer, so the
    // program hands it over right after making the controller.
    void SetAutomationObject(std::unique_ptr<QObject> object);
    QObject* AutomationObject() const { return m_automationObject.get(); }
    bool LoadKeyboardSettings();
    bool SavePalette();
    bool SaveTools();
    bool SaveBookmarks();
    bool SaveScriptList();
    bool SaveKeyboardSettings();
    bool SaveFileExtSetting();
    bool SaveScriptVariables();
    void EnsureDefaultExternalPrograms();
    // The loaders of the palette, tools and bookmark stores; the controller
    // owns them.
    void SetStoreLoaders(std::unique_ptr<::StoreLoaders> loaders) { m_storeLoaders = std::move(loaders); }
    ::StoreLoaders* StoreLoaders() const { return m_storeLoaders.get(); }
    // Provisions the settings file (name with its leading separator) and
    // loads it into the document. A file that does not parse, or whose root
    // is not the expected one (when given), is reported and held back
    // (ReportUnusableFile) and the document is left empty. Returns the path
    // in the settings folder ("" when there is no settings folder).
    QString LoadStoreFile(const QString& name, qrx::xml::DomDocument& document,
                          const QString& expectedRoot = QString());
    // Writes the document to the settings folder under that name; false when
    // it could not be written.
    bool SaveStoreFile(const QString& name, const qrx::xml::DomDocument& document);
    qrx::xml::DomDocument PaletteStore() const { return m_palette; }
    qrx::xml::DomDocument ToolsStore() const { return m_tools; }
    qrx::xml::DomDocument SearchResultStore() const { return m_searchResults; }
    qrx::xml::DomDocument ScratchDocument() const { return m_scratch; }
    qrx::xml::DomDocument EntityCatalogDocument() const { return m_entityCatalog; }
    qrx::xml::DomDocument BookmarkStore() const { return m_bookmarks; }
    qrx::xml::DomDocument KeyboardStore() const { return m_keyboard; }
    qrx::xml::DomDocument ScriptListStore() const { return m_scriptList; }
    qrx::xml::DomDocument ScriptDataStore() const { return m_scriptData; }
    // The shared file-extension model; the Options dialog hands its edited
    // copy back through SetFileExtSetting.
    ::FileExtSetting& FileExtSetting() const { return *m_fileExtSetting; }
    std::shared_ptr<::FileExtSetting> SharedFileExtSetting() const { return m_fileExtSetting; }
    void SetFileExtSetting(std::shared_ptr<::FileExtSetting> model);
    // The entity catalog lives with the prolog parser, above this layer: the
    // program wires its loader in (file option in/out, program folder).
    void SetEntityCatalogLoader(std::function<void(QString&, const QString&)> loader)
    {
        m_entityCatalogLoader = std::move(loader);
    }
    bool HasEntityCatalogLoader() const { return bool(m_entityCatalogLoader); }
    void LoadEntityCatalog();
    // Where the default Tools programs are looked up (tests replace it).
    void SetProgramFinder(std::function<QString(const QString&)> finder) { m_findProgram = std::move(finder); }

    // ---- the programs of the Tools menu: "ExternalPrograms" under "FormMain",
    // one object per entry (its name the entry id) with the params "caption",
    // "program" and "arg". The parent may be the stored list or a detached
    // working copy of it (a document fragment).
    // The stored list, created when missing; null without app.xml.
    qrx::xml::DomElement ExternalProgramList();
    // Appends an entry under the next id (an existing entry of that id is
    // reused) and returns it.
    qrx::xml::DomElement AddExternalProgram(const qrx::xml::DomNode& parent, const QString& caption,
                                            const QString& program, const QString& argument);
    // A missing param is created holding "".
    bool GetExternalProgram(qrx::xml::DomElement entry, QString& caption, QString& program, QString& argument);
    bool SetExternalProgramCaption(qrx::xml::DomElement entry, const QString& text);
    bool SetExternalProgramPath(qrx::xml::DomElement entry, const QString& text);
    bool SetExternalProgramArgument(qrx::xml::DomElement entry, const QString& text);
    // "p" + the incremented counter.
    QString NextExternalProgramId();
    void ResetExternalProgramIds() { m_externalProgramCounter = 0; }
    // Never created.
    qrx::xml::DomElement GetExternalProgramById(const qrx::xml::DomNode& parent, const QString& id);
    // Moves the entry, or inserts a deep copy of it under the next id, before
    // the entry beforeId ("" or unknown: at the end). The id of the entry
    // inserted; "" when the entry is not found.
    QString MoveOrCopyExternalProgram(const qrx::xml::DomNode& parent, const QString& id, const QString& beforeId,
                                      bool move);

    // ---- options (the dictionary lives in GlobalModule::gOptions)
    bool LoadOptions();
    bool SaveOptions();

    // ---- user-interface language
    void LoadUiLanguage();
    void LoadUiTextOverrides(const qrx::xml::DomDocument& uiXml);
    bool GetLangOptionValue(qrx::xml::DomElement element, const QString& attributeName, QString& value) const;

    // ---- last-operation status
    void ClearStatus();
    void SetInsertErrorStatus(qrx::xml::DomNodeType nodeType);
    bool StatusOk() const { return m_statusOk; }
    void SetStatusOk(bool ok) { m_statusOk = ok; }
    QString StatusMessage() const { return m_statusMessage; }
    void SetStatusMessage(const QString& message) { m_statusMessage = message; }
    qint32 StatusCode() const { return m_statusCode; }
    void SetStatusCode(qint32 code) { m_statusCode = code; }

    // ---- user-interface texts
    QString GetUiText(UiTextId id) const;
    QString JoinUiText(const QString& text, UiTextId id, const QString& separator) const;
    bool GetUiTextOverride(const QString& name, QString& text) const;
    bool GetTaggedUiText(const ControlTag& tag, const QString& key, QString& text, bool useResources) const;
    bool UiLoad() const { return m_uiLoad; }
    QString UiLang() const { return m_uiLang; }
    const QHash<QString, QString>& UiTextOverrides() const { return m_uiTextOverrides; }
    // Localises a form and its controls from the tags of form and controls
    // (dynamic property "tag"; tabs, and list-view column headers as header
    // data, carry theirs as data): captions from "c", tooltips from "t", and
    // the font (no font: the application font). Defined in core/forms
    // (qrx_forms), which only the windows link.
    void LocalizeForm(QWidget* form, const QFont* font, bool useResources);
    // The path of ui.xml in the program folder.
    QString UiXmlPath() const;

    // ---- options
    void SetOptionDefaults();
    void FixNonNumericOptions();
    void FixNonNumericOption(const QString& key, qint32 fallback);
    bool GetViewStyle(int number, QString& name, QString& styleSheetPath) const;
    QString ViewStyleSheetPath() const;

    // ---- files to open once the user interface is ready
    void CaptureCommandLine(const QStringList& args);
    void QueueFileOpen(const QString& path);
    void OpenQueuedFiles();
    // Told of each queued path OpenQueuedFiles has tried, with whether it
    // opened (the automation object answers a caller that waits for it).
    void SetQueuedFileOpened(std::function<void(const QString&, bool)> told) { m_queuedFileOpened = std::move(told); }
    const QStringList& QueuedFiles() const { return m_queuedFiles; }
    bool ShowFirstRunHelp();

    // ---- text filters and the formatting of paths and URIs for copying
    enum UriClass { Unreserved = 1, Reserved = 2, ToEscape = 3 };
    // To narrow: fullwidth ASCII (U+FF01 to U+FF5E) becomes ASCII. Then to wide:
    // halfwidth katakana and hangul become fullwidth, a katakana with a following
    // (semi-)voiced sound mark becoming one character.
    static QString ConvertNarrowWide(const QString& text, bool toNarrow, bool toWide);
    // Unreserved and reserved characters stay. With keep-non-ASCII (UTF-8 only)
    // characters from U+0100 on stay and the others are escaped as one byte.
    // A character the code page cannot represent stays as it is. A surrogate pair is one
    // character; a lone surrogate is taken as U+FFFD, so no half character is written.
    static QString PercentEncode(const QString& text, PercentEncoding encoding, bool keepNonAscii);
    // "%HH" for a code below 256, else "%HH%LL" (high byte, low byte); upper-case digits.
    static QString PercentHex(int code);
    // The character classes of RFC 2396.
    static int UriCharClass(int code);
    // "file:///" + the path with slashes ("file:" for a UNC path, "file://" for a POSIX
    // path), percent-encoded when asked. Always true.
    static bool PathToFileUrl(const QString& path, QString& url, bool encode, PercentEncoding encoding,
                              bool keepNonAscii);
    // Every backslash replaced by a slash.
    static QString SlashPath(const QString& text);
    // A path (by detection, or unless the is-URL flag says otherwise) becomes a file URL;
    // a URL stays, unless it holds a backslash, when it is rebuilt as a file URL. Then
    // backslashes are doubled and the text quoted as asked.
    static QString FormatPathForCopy(const QString& text, bool detect, bool isUrl, bool encode,
                                     PercentEncoding encoding, bool keepNonAscii, bool doubleBackslash, bool quote,
                                     bool doubleQuote);
    // The reference resolved against the base and formatted for copying without encoding
    // (a local path becomes a file URL, a URL stays); the reference itself when it cannot
    // be resolved. Always true.
    static bool ResolveUriForCopy(const QString& base, const QString& reference, QString& result);

    // ---- fixed tables
    const QList<QuorixWindowType>& WindowTypes() const { return m_windowTypes; }
    // Procedure operation method name to kind number, letter case ignored;
    // 10 for a method of no kind.
    int GetOperationKind(const QString& method) const;
    const QList<QPair<QString, int>>& OperationKinds() const { return m_operationKinds; }
    // Method name (exact case) to display name, in the task pane's order;
    // "" for a method not in the list.
    QString GetOperationDisplayName(const QString& method) const;
    const QList<QPair<QString, QString>>& OperationDisplayNames() const { return m_operationDisplayNames; }
    void FillOperationDisplayNames();

private:
    void ConstructStores();
    // Loads a settings file into the document; false, with the file reported
    // and held back and the document emptied, when it cannot be used.
    bool LoadSettingsFile(qrx::xml::DomDocument& doc, const QString& path, const QString& expectedRoot);
    QString SettingsFilePath(const char* file) const;
    struct StoreFile;
    void LoadStore(const StoreFile& store);
    bool SaveStore(const StoreFile& store);
    StoreFile Store(const char* which) const;

    static QString ParamElementValueOf(qrx::xml::DomElement element, const QString& attr, const QString& defaultValue);

    QString m_programFolder;
    qint32 m_externalProgramCounter = 0;
    qrx::xml::DomDocument m_palette, m_tools, m_searchResults, m_scratch, m_entityCatalog, m_bookmarks, m_appSettings,
        m_keyboard, m_scriptList, m_scriptData;
    std::shared_ptr<::FileExtSetting> m_fileExtSetting;
    std::unique_ptr<::StoreLoaders> m_storeLoaders;
    QStringList m_saveFailures;
    QStringList m_heldBack;
    QStringList m_unusableReports;
    std::function<QString(const QString&)> m_findProgram;
    std::function<void(QString&, const QString&)> m_entityCatalogLoader;
    MainWindowServices* m_mainWindow = nullptr;
    ShortcutKeyDispatcher* m_shortcutKeys = nullptr;
    std::unique_ptr<QObject> m_automationObject;

    QString m_appDataFolder, m_makerFolder, m_userFolder, m_settingsFolder;
    bool m_firstRun = false;
    std::function<QString()> m_appDataSource;
    QStringList m_tempFiles;
    std::function<QString()> m_tempNameSource;

    bool m_statusOk = false;
    qint32 m_statusCode = 0;
    QString m_statusMessage;

    bool m_uiLoad = false;
    QString m_uiLang;
    QHash<QString, QString> m_uiTextOverrides;

    QStringList m_queuedFiles;
    // How many entries at the front of the queue came from the command line, where "-"
    // starts a switch; a path automation queued is a path whatever it starts with.
    qsizetype m_commandLineQueued = 0;
    std::function<void(const QString&, bool)> m_queuedFileOpened;

    QList<QuorixWindowType> m_windowTypes;
    QList<QPair<QString, int>> m_operationKinds;
    QList<QPair<QString, QString>> m_operationDisplayNames;
};
