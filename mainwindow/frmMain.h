#pragma once

#include "core/BrowserScriptType.h"
#include "core/MainWindowServices.h"
#include "document/DocumentWindowServices.h"
#include "document/ClipboardCopyCode.h"
#include "document/DeleteMode.h"
#include "document/ModifyMode.h"
#include "document/MoveCode.h"
#include "document/RelativeStep.h"
#include "document/NavigationCode.h"
#include "mainwindow/ActiveBrowserMode.h"
#include "mainwindow/BrowserWindowKind.h"
#include "mainwindow/ChildWindowCount.h"
#include "mainwindow/FileDialogs.h"
#include "mainwindow/NodeInBrowserKind.h"
#include "scripting/BrowserProperty.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ToolsWindowServices.h"
#include "view/ViewWindowServices.h"
#include "platform/html/HtmlElementMode.h"
#include "platform/html/HtmlFormMethod.h"
#include "platform/html/HtmlTextMode.h"
#include "platform/xml/DomDocument.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class BrowserWindowServices;
class frmBrowser;
class PanelStatusBar;
class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMessageBox;
class QMimeData;
class QPushButton;
class QTabBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class ShellBrowseForFolder;
class TaskPane;
class frmLengthyProcess;
class QTimer;
class frmView;
class Document;
class FrameLayout;
class HeldOpenFailures;
class MessageBoxQueue;
class RecentLists;

namespace qrx::xml {
class DomDocument;
}

namespace qrx::shell {
class HelpViewer;
}

namespace qrx::html {
class HtmlHost;
}

// The editor's main window: a multiple-document frame around the document
// views and web-browser windows, with menus, a toolbar, a two-panel status bar
// and the task pane docked at its left edge. Every command ends here: the
// routines look up the active child window, act, and report on the status bar
// or in a message box. The window keeps its state in the settings object
// "FormMain" (positions and sizes in twips).
class frmMain : public QMainWindow,
                public MainWindowServices,
                public DocumentWindowServices,
                public ToolsWindowServices,
                public ViewWindowServices,
                public TaskPaneWindowServices
{
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- frame: load, start-up, readiness, layout, close
    // Load: place and size from the settings (pulled back when they lie off
    // every screen), visible parts, menu texts, localisation, task pane width.
    void LoadHandler();
    // Unload: hides the please-wait window and writes the settings; runs once,
    // when the window closes.
    void UnloadHandler();
    // Writes the window's state into "FormMain", the options, and every
    // settings file; a file that could not be written is reported once.
    int SaveWindowSettings();
    // Called once by the start-up right after the window is shown.
    void CompleteStartup();
    // Closing the window: false while a search runs or while a document stays
    // open after every child window was asked to close.
    bool QueryUnload();
    // The program is asked to end with nobody to answer (a signal from the
    // system or the desktop): every modified document is kept as a recovery
    // copy (RecoveryCopies) under the settings folder's "Recovered" and named
    // on the standard error, its own file left untouched; open dialogs and
    // message boxes are dismissed and no new one opens; then the window closes
    // as File > Exit does, writing the settings and script variables.
    // Work that does not end soon after its cancel (one long library call) is
    // not waited for: past a short grace the window's settings are kept and
    // the program leaves through the function given here (the editor writes
    // its settings files and ends the process; none: it waits on).
    void EndWithoutUser();
    void SetLeaveWithoutWork(std::function<void()> leave) { m_leaveWithoutWork = std::move(leave); }

    void ApplyVisibility();
    void ApplyMenuState();
    void ApplyTaskPaneVisibility();
    void ApplyBarVisibility();
    void LayoutFrame();
    void FitStatusBarHeight();
    // Lays the task pane out at the wanted width in twips (limits applied).
    void LayoutTaskPane(int wantedTwips);
    void LayoutChildWindows();
    void RefreshAll();
    // A stored window rectangle (pixels) that no screen shows enough of to
    // grab is moved (and shrunk when larger) onto the first screen.
    static QRect PullOntoScreen(const QRect& window, const QList<QRect>& screens);
    // The layout state: the bars and the task pane shown or hidden, the
    // pane's width, the splitter drag.
    FrameLayout& Layout() const { return *m_layout; }

    // ---- task pane
    // Shows the pane of a tab key and sets the current tab number (1 to 6 in
    // tab order, 0 for any other key).
    void ShowTaskPaneTab(const QString& key);
    // Brings the task pane up to date with the tab strip's selected tab.
    void ActivateTaskPane();
    // The page, its state, its panes and the dispatch of its events.
    ::TaskPane& TaskPaneShell() const { return *m_taskPane; }
    void RefreshScriptTree();

    // ---- child windows
    // The document view that a child window holds.
    static frmView* ViewOf(QMdiSubWindow* window);
    int CountChildWindows(ChildWindowCount mode) const;
    // The active child when it is a document view; true when it is loaded.
    // With an in-place form open, what was typed into it is read from the page first.
    bool GetActiveView(frmView*& view);
    // The active child when it is a web-browser window, true when it is
    // alive; with OrFirstLive otherwise the first live browser window.
    bool GetActiveBrowser(BrowserWindowServices*& browser, ActiveBrowserMode mode);
    void FocusView(frmView* view);
    // Makes the view's window the active child, or shows it first when new,
    // leaving the keys where they are.
    void BringForwardLeavingKeys(frmView* view);
    // The active child window's content takes the focus; false without one.
    bool FocusActiveWindow();
    void ShowHiddenChildWindows();
    // Visits the child windows from the last to the first and closes each;
    // true when no document is open afterwards.
    bool CloseAllWindows(bool prompt);
    void TileHorizontal();
    void TileVertical();
    void Cascade();
    void ArrangeIcons();
    void StopAllBrowserWindows();

    // ---- new views, browser windows by name, and what automation reaches
    // through the active child
    // A second view of the active view's document; nothing for other children.
    void NewWindow();
    // Activates a view of the document and selects the node at the XPath
    // (an empty XPath only activates). False when the document has no view.
    bool SelectNodeInDocument(const std::shared_ptr<::Document>& document, const QString& xpath);
    // A new window, the active (or first live) browser window, or the window
    // of that name, made when missing. The name of the window used, "" when
    // none.
    QString OpenUrlInBrowser(const QString& url, BrowserWindowChoice mode, bool bringToFront, const QString& windowName,
                             bool scriptFlag, const QString& moduleName, const QString& functionName,
                             BrowserScriptType scriptType, const QString& navigateId);
    // The same without a per-page script (transform outputs).
    QString OpenUrlInBrowser(const QString& url, BrowserWindowChoice mode, bool bringToFront,
                             const QString& windowName) override;
    // The first browser window of that exact name, in opening order.
    BrowserWindowServices* FindBrowserWindow(const QString& windowName) const;
    // ByName by name only; the other kinds also the active browser window
    // (NamedOrFirstLive: or the first live one) for an empty name with
    // useActive, and a new window with create.
    BrowserWindowServices* FindOrCreateBrowserWindow(const QString& windowName, BrowserWindowKind kind, bool useActive,
                                                     bool create);
    // A new browser window, shown: the given name, or "b" and the next number.
    // A window made for a page's own request (a link to a new window) loads
    // that page instead of its blank one.
    BrowserWindowServices* CreateBrowserWindow(bool useName, const QString& windowName, bool forPageRequest = false);
    QString OpenNewBrowserWindow(BrowserWindowChoice mode, const QString& url, bool bringToFront);
    // Opens the selected node's value (an element's first child's) in the
    // window "StandardWeb". Only http, https and file addresses are opened.
    void OpenUrlOfSelectedNode();
    qrx::xml::DomNode GetViewNode(const QString& xpath, bool absolute, RelativeStep position) override;
    std::shared_ptr<::Document> GetActiveDocument() override;
    // The active loaded document view gets the window's and then its own
    // focus; false without one.
    bool FocusActiveView() override;
    // The jump runs with every window it opens or brings forward leaving the
    // keys where they are (a step through the task pane's lists).
    void JumpLeavingTheKeys(const std::function<void()>& jump) override;
    // The name, the address or the page title of the browser window
    // automation means (never made); "" without one.
    QString GetBrowserProperty(BrowserProperty mode);
    bool SetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode, const QString& element,
                        int index, const QString& text);
    bool InvokeBrowserHtmlMethod(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                 const QString& element, int index, qrx::html::HtmlFormMethod method);
    QString GetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode, const QString& element,
                           int index, qrx::html::HtmlTextMode textMode, const QString& attribute);
    // A new, modified document of the DOM in a new view; an empty title
    // takes the next untitled name.
    void OpenDomInNewWindow(const qrx::xml::DomDocument& dom, const QString& title) override;
    // The palette item becomes the task pane's current item (the pane's own
    // page shows it; nothing to do until there is one).
    void ShowPaletteItem(const QString& id) override;
    bool SetViewNodeValue(const QString& xpath, bool absolute, RelativeStep position, const QString& text);
    // False when no view or browser window is active, or the browser window's
    // print dialog was cancelled or its print failed.
    bool PrintActiveWindow();

    // ---- edit commands: each needs a loaded active view (else false and no
    // report), calls the view and reports the result on panel 1
    bool Undo();
    bool Redo();
    bool SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone);
    // Code 0 scrolls the selection into view (a success); any other moves
    // the selection. Without a view the failure is reported.
    bool SelectNode(NavigationCode code, const QString& xpath);
    bool ShowHiddenChildNodes(int levels);
    void RefreshView();
    // Into the palette's scratch item, which then becomes the task pane's
    // current item: mode 1 the selected node with its subtree, 2 its
    // element's attributes, 3 the node alone, 4 its children (an attribute
    // alone), 128 and up a link to the page of the active (or first) browser
    // window.
    bool CopyToPalette(PaletteCopyMode mode) override;
    // Delete modes, move and copy codes and insert positions as the view's
    // node commands take them.
    bool DeleteNode(DeleteMode mode);
    bool MoveOrCopyNode(MoveCode code, bool copy);
    bool InsertCharacterData(qrx::xml::DomNodeType nodeType, const QString& text, InsertPosition position);
    // An empty name is refused before any view is looked for.
    bool InsertElement(const QString& qualifiedName, InsertPosition position);
    bool InsertAttribute(const QString& qualifiedName, const QString& value);
    // Copies the selected node to the palette and deletes it only when the
    // copy succeeded, so a failed copy never loses the node.
    void CutToPalette();
    // Mode 2 opens the selected element's source, any other mode the
    // selected node's form.
    bool ModifyNode(ModifyMode kind);
    // Open the form for a new node at the position.
    void InsertElementUI(InsertPosition position);
    void InsertTextUI(InsertPosition position);
    void InsertCdataSectionUI(InsertPosition position);
    void InsertCommentUI(InsertPosition position);
    void InsertProcessingInstructionUI(InsertPosition position);
    void InsertEntityReferenceUI(InsertPosition position);
    void InsertAttributeUI();

    // ---- what the document views ask of the window
    // The palette item of that name; with an empty name the task pane's
    // current item (none when no item is current).
    qrx::xml::DomElement FindPaletteItem(const QString& name) override;
    bool AskXhtmlSourceCopy(ParamXhtmlSourceCopy& param) override;
    // By module name, without arguments; a missing module or procedure and a
    // failing run are shown in a message box.
    bool RunScriptProcedure(const QString& moduleName, const QString& procedureName) override;
    // The palette item at the position of the active view's selection,
    // reported on panel 1.
    bool InsertPaletteItem(InsertPosition position, const QString& itemName) override;
    // The search and procedure panes' requests (TaskPaneWindowServices).
    void ShowOkMessage(UiTextId text, UiTextId title) override;
    QString BrowseForFolder(const QString& title) override;
    QString ActiveViewSelectedNodePath() override;
    void ClearActiveViewSelection() override;
    bool SelectActiveViewNode(const QString& xpath) override;

    // ---- command state
    void UpdateCommandState();
    void RefreshCommandState(QWidget* caller);
    void UpdateUndoRedoState() override;

    // ---- messages and status bar
    // Success empties panel 1, but for failed opens the user has given no command since.
    void ReportCommandResult(bool ok) override;
    void BeginOpenBatch() override;
    void SetStatusText(const QString& text) override;
    void SetStatusTextById(UiTextId text) override;
    void SetKeySequenceText(const QString& text);
    // Buttons 0 OK, 1 OK and Cancel, 3 Yes, No and Cancel, 4 Yes and No (an
    // icon in the bits of 16 to 64; kSecondButtonDefault or
    // kThirdButtonDefault added makes that button the default, else the first
    // is). Answers 1 OK, 2 Cancel, 6 Yes, 7 No; 0 when the box could not be
    // shown.
    static constexpr int kSecondButtonDefault = 256;
    static constexpr int kThirdButtonDefault = 512;
    static constexpr int kDefaultButtonMask = 768;
    int ShowMessageBox(const QString& prompt, int buttons, const QString& title);
    int ShowMessageBoxById(UiTextId text, int buttons, std::optional<UiTextId> title) override;
    void ShowOkMessageById(UiTextId text, std::optional<UiTextId> title, bool& shown);
    void ShowLastError(bool result, bool reset) override;
    void ShowPleaseWait() override;
    void HidePleaseWait() override;
    void SetPleaseWaitCancel(std::function<void()> onCancel) override;
    bool CancelWorkThen(std::function<void()> then) override;
    void TakeXmlToolsError() override;
    // The modal input box with the title, prompt and default text; "" when it
    // was cancelled (cancelled, when given, tells the two apart). Hidden child
    // windows are shown again afterwards.
    QString ShowInputBox(const QString& title, const QString& prompt, const QString& defaultText = QString(),
                         bool multiLine = false, bool* cancelled = nullptr);

    // ---- keys
    // The task pane's keys for a key that no shortcut binding takes: Ctrl+F
    // shows the Search tab (and the pane, when hidden); F6 puts the focus in
    // the active document's tree. True when taken.
    bool TaskPaneShortcutKey(int keyCode, bool shift, bool ctrl, bool alt);

    // ---- menus
    void AssignMenuTextNumbers();
    void InitCharsetTable();
    // Checks the item of the browser page's character set, then pops the
    // character-set menu up at the mouse.
    void PopupCharsetMenu(BrowserWindowServices* browser);
    void ApplyCharset(int index);

    // ---- Tools menu: the programs on it and the dialogs behind it
    // Fills the nine program items from the stored list ("(None)" when it is
    // empty), dropping entries without a caption.
    void BuildToolsProgramsMenu();
    // Runs the program of the index-th entry (from 1), with the active
    // document's path for "%1".
    void RunExternalProgram(int index);

    // ---- Edit > Clipboard
    // Puts a text about the active child on the clipboard. Codes 0 to 127 and
    // 768 to 2047 are the view's copies; 128 to 767 the document's path (a
    // view) or 256 to 511 the page's title and 512 to 767 its address (a
    // browser window), in the form the low bits choose. The outcome is
    // reported; other codes, or no fitting child, do nothing.
    void ClipboardCopy(ClipboardCopyCode code);
    // The colour dialog on the last colour chosen; true with "#rrggbb".
    bool ChooseHtmlColor(QString& text);

    // ---- View menu, Help menu, nodes shown in the browser, Edit > Filter
    // Shows the task pane with the tab (1 Palette to 6 Script) selected.
    void SelectTaskPaneTab(int index);
    // Text size 0 to 4 of the active view's or browser window's page only.
    void SetTextSize(int size);
    // The node of the kind, shown in the browser window "StandardWeb" as
    // XHTML or as XML.
    void ViewNodeInBrowser(NodeInBrowserKind kind, bool asXhtml);
    // Filters the selection's subtree (the document element when nothing is
    // selected) as one undoable command; level 1 Little, 2 More.
    bool FilterXhtmlSelection(int level);
    using DialogFactory = std::function<std::unique_ptr<QDialog>(QWidget* owner)>;
    void SetCustomizeDialogFactory(DialogFactory factory) { m_customizeFactory = std::move(factory); }

    // ---- file routines the frame's own events need
    // "Untitled " + the next number of the run.
    QString NextUntitledName();
    QString NextViewId() override;
    void RefreshTransformPane() override;

    // ---- file commands (File menu, toolbar, recent lists, drops, automation)
    void NewDocument() override;
    void NewDocumentFromTemplate() override;
    void OpenFileWithDialog() override;
    // The open dialog started in the folder, then the chosen file opened.
    void OpenFileFromFolder(const QString& folder);
    // False for an empty path; otherwise made absolute and opened.
    bool OpenFile(const QString& path, frmView*& view);
    bool OpenFileAndRunScript(const QString& path, const QString& moduleName, const QString& functionName) override;
    // The one routine behind every open: an open document only gets its view
    // activated; a file that is missing, no file, too large or not loadable
    // opens nothing and is reported, whoever asked, on the status bar (the
    // reason and the file, one line) and in a message box that does not hold
    // the caller's answer back.
    bool OpenDocumentFile(const QString& path, frmView*& view, const QString& moduleName, const QString& functionName);
    // A large file's load, off the UI thread under the please-wait window (frmMainFile.cpp).
    bool OpenOffThread(Document& document, const QString& path, bool& cancelled);
    // A wait of its own in the please-wait window, which waits nest in (frmMainMessages.cpp).
    int BeginPleaseWait();
    void EndPleaseWait(int wait);
    // Shows the load's error with the file and its place, without waiting for the
    // box; the text shown.
    QString ShowParseError(const qrx::xml::DomDocument& dom, const QString& path);
    void CloseActiveWindow();
    // Whether work holds the active child window: a view's document, or a
    // browser window running its page work (or every document at once).
    bool ActiveWindowHeld() const;
    bool SaveActiveWindow() override;
    void WhenActiveViewShown(std::function<void()> then) override;
    bool SaveActiveWindowAs();
    bool SaveViewAs(frmView* view);
    bool SaveViewAs(DocumentViewServices* view) override;
    void ConfirmOverwrite(const QString& path, bool& mayWrite);
    bool ShowOpenFileDialog(const QString& initialFolder, bool useExtensionSets, FileFilterKind filterKind,
                            int filterIndex, bool rememberedStart, QString& path) override
    {
        return m_fileDialogs.ShowOpen(initialFolder, useExtensionSets, filterKind, filterIndex, rememberedStart, path);
    }
    bool ShowSaveFileDialog(const QString& initialFolder, bool useExtensionSets, FileFilterKind filterKind,
                            int filterIndex, bool joinFolderAndName, QString& name) override
    {
        return m_fileDialogs.ShowSave(initialFolder, useExtensionSets, filterKind, filterIndex, joinFolderAndName,
                                      name);
    }
    // The fixed dialog filters; "" for None.
    static QString FixedFileFilter(FileFilterKind kind) { return FileDialogs::FixedFileFilter(kind); }
    static QString FixedFileFilter(FileFilterKind kind, bool longForm)
    {
        return FileDialogs::FixedFileFilter(kind, longForm);
    }

    // ---- recently used files and folders (the lists and their submenus)
    RecentLists& Recent() const { return *m_recent; }
    void ReadRecentListLimits();
    void LoadRecentFiles();
    void LoadRecentFolders();
    void AddRecentFile(const QString& path);
    void AddRecentFolder(const QString& filePath);
    void RebuildRecentFileMenu();
    void SaveRecentFiles();
    void SaveRecentFolders();

    // ---- MainWindowServices
    bool OpenFile(const QString& path) override;
    void ShowHelp(const QString& helpFile, qrx::shell::HelpCommand command, int contextId) override;
    void ShowMessage(const QString& text, const QString& title) override;
    // The one-line input box of ShowInputBox, for scripts and dialogs.
    QString InputBox(const QString& title, const QString& prompt, const QString& text, bool& cancelled) override;

    // The frame's client area, which holds the child windows.
    QMdiArea* MdiArea() const { return m_mdi; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Tests reach the members below through it: the routines the frame's own
    // events call, the controls and the seams no test may leave real.
    friend struct frmMainTestAccess;

    // ---- start-up and session
    // The task pane's page has loaded and the start-up is complete: the page
    // is bound and built, the task pane brought up to date, the queued files
    // opened and the first-run help shown; then the user interface is ready.
    // Runs once.
    void TaskPaneLoaded();
    // The desktop session is ending: true when it may end. Unsaved documents
    // are never dropped silently: with interaction allowed every window is
    // closed with its questions (the answer may keep a document open),
    // without it any unsaved document stops the session from ending.
    bool CommitSessionData(bool interactionAllowed);
    // Once the window is ready: names the copies of unsaved documents that the
    // last unattended end kept (RecoveryCopies), once, and opens them when
    // the user says so.
    void AnnounceRecoveryCopies();

    // ---- message boxes
    // The box ShowMessageBox shows for a buttons code, not yet shown.
    static std::unique_ptr<QMessageBox> MakeMessageBox(const QString& prompt, int buttons, const QString& title,
                                                       QWidget* owner);
    // The answer number of a box's button (QMessageBox::StandardButton).
    static int MessageBoxAnswer(int button);
    // An OK box that stays up for the user while the caller goes on (through the
    // message hook when one is set): for failures the caller answers at once.
    void ShowMessageBoxNoWait(const QString& prompt, const QString& title);

    // ---- child windows and browser windows
    // Adds a document view or web-browser window as a child of the frame.
    QMdiSubWindow* AddChildWindow(QWidget* child);
    // The browser window that a child window holds.
    static BrowserWindowServices* BrowserOf(QMdiSubWindow* window);
    // The child window around a browser window; null when it is not a child.
    QMdiSubWindow* SubWindowOfBrowser(const BrowserWindowServices* browser) const;
    // The address a node value names when a browser window may open it: an
    // http, https or file URL, or an absolute local path as a file URL;
    // empty for anything else.
    static QString BrowsableUrl(const QString& value);
    // Makes the browser windows; tests give stand-ins without a web engine.
    using BrowserWindowFactory = std::function<QWidget*()>;
    void SetBrowserWindowFactory(BrowserWindowFactory factory) { m_browserFactory = std::move(factory); }

    // ---- commands behind menu items, toolbar buttons and drops
    // Runs the action of the toolbar button with the key; an unknown key does
    // nothing.
    void ToolbarButtonClick(const QString& key);
    void StatusBarDrop(const QMimeData* data);
    void WindowDrop(const QMimeData* data);
    // Saves every changed document that has a file; what could not be saved
    // is shown, and only a complete success says so.
    bool SaveAll();
    void ShowDocumentProperties();
    // A chosen file's URL, absolute or relative to the active document's.
    void CopyRelativeUriOfFile();
    // The path or address text of a code 128 to 767: bit 1 formats it as a
    // URL (else a document's path is copied as it is), 2 double quotes, 4
    // quoted, 8 doubled backslashes, 16 percent-encoded, (code / 32) % 8 the
    // encoding (0 UTF-8, 1 EUC-JP, else the system's).
    static QString ClipboardPathText(const QString& text, ClipboardCopyCode code, bool isPageAddress);

    // ---- state the commands leave
    QString StatusText() const;
    QString KeySequenceText() const;
    int TaskPaneTabNumber() const;
    int CharsetLowerBound() const { return 1; }
    int CharsetUpperBound() const { return int(m_charsets.size()); }
    QString CharsetName(int index) const;
    quint32 LastHtmlColor() const { return m_lastColor; }
    frmLengthyProcess* PleaseWaitWindow() const { return m_pleaseWait.get(); }
    // A search, or work showing a please-wait window with a Cancel, runs.
    bool WorkRunning() const;
    // The file dialogs (see FileDialogs).
    FileDialogs& Dialogs() { return m_fileDialogs; }

    // ---- parts, by their control names
    QWidget* TaskPane() const { return m_picTaskPane; }
    QTabBar* TaskPaneTabs() const { return m_tabTaskPane; }
    QWidget* TaskPanePage() const { return m_webTaskPane; }
    // The browser control that shows the task pane's page.
    qrx::html::HtmlHost& TaskPaneBrowser() const { return *m_webTaskPaneHost; }
    QTreeWidget* ScriptTree() const { return m_treScriptMacro; }
    QPushButton* ScriptExecuteButton() const { return m_cmdScriptExecute; }
    QToolButton* TaskPaneCloseButton() const { return m_cmdTaskPaneClose; }
    QWidget* SplitterImage() const { return m_imgSplitter; }
    QWidget* SplitterBar() const { return m_picSplitter; }
    QComboBox* HiddenCombo() const { return m_cboHidden; }
    PanelStatusBar* MainStatusBar() const { return m_status; }
    QToolBar* ToolBar() const { return m_toolbar; }
    // A menu item, submenu (its action) or toolbar button by its name.
    QAction* Item(const QString& name) const { return m_items.value(name); }
    QMenu* Menu(const QString& name) const { return m_menus.value(name); }
    // The toolbar's 27 entries, separators included, from position 1.
    QAction* ToolbarButton(int position) const;
    QMenu* CharsetMenu() const { return m_mnuCharsets; }
    qrx::shell::HelpViewer& HelpViewer() { return *m_help; }

    // ---- seams: how a program is started (tests record instead of
    // starting: false, with the reason, when it could not be), the message
    // box (prompt, buttons, title → answer) and the modal run of a dialog
    // (its exec result). No test opens a real one.
    using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments, QString& reason)>;
    void SetProcessStarter(ProcessStarter starter) { m_processStarter = std::move(starter); }
    using MessageBoxHook = std::function<int(const QString& prompt, int buttons, const QString& title)>;
    void SetMessageBoxHook(MessageBoxHook hook) { m_messageHook = std::move(hook); }
    using DialogRunner = std::function<int(QDialog& dialog)>;
    void SetDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }

    // ---- task pane
    void SetTaskPaneTabNumber(int number);
    void TaskPaneTabClick();
    // Ctrl+Tab and Ctrl+Shift+Tab cycle the tabs (shift: Shift 1, Ctrl 2).
    void TaskPaneTabKeyDown(int keyCode, int shift);
    // ---- child windows and browser windows
    // The active child when it is a loaded document view, found without asking its page
    // anything: what the command state needs.
    frmView* LoadedActiveView() const;
    // The browser window's hooks into this window's dialogs, menus and status.
    void ConnectBrowserWindow(frmBrowser* window);
    void PageSetup();
    bool PrintPreviewActiveWindow();
    // ---- commands behind menu items
    // Empties the undo lists of every open document.
    void ReleaseUndoMemory();
    void StatusBarClick();
    // Help > About: the About box, then the frame refreshed (it may have
    // switched the hidden features on).
    void ShowAbout();
    void ShowProgramsManager();
    // Tools > Options, then the frame follows the options and every settings
    // file is written.
    void ShowOptions();
    void CopyHtmlColor();
    void CopyDateAndTime();
    // A chosen file's absolute URL.
    void CopyAbsoluteUriOfFile();
    static qrx::xml::DomNode NodeToViewInBrowser(frmView& view, NodeInBrowserKind kind);
    void ConvertActiveBrowserToXhtml();
    void ShowHelpTopic(int contextId);
    // Tools > Customize: the scripting layer's dialog of menus and shortcut
    // keys, made by the factory its layer installs (nothing without one);
    // then the script tree is refreshed and every settings file written.
    void ShowCustomize();
    // ---- parts and dialogs
    ShellBrowseForFolder* FolderPicker() const { return m_folderPicker.get(); }
    // Shows a dialog modally with this window as owner.
    int RunDialog(QDialog& dialog);
    // ---- building the frame
    void BuildMenus();
    void BuildToolbar();
    void BuildTaskPane();
    QMenu* AddMenu(QMenu* parent, const char* name, const QString& caption);
    QAction* AddItem(QMenu* parent, const char* name, const QString& caption);
    void ConnectMenus();
    // Each menu item that a shipped job does shows the keys bound to it.
    void ShowMenuKeys();
    void BuildToolsMenuItems();
    bool SaveBeforeProgram(frmView* view);
    void ConnectEditCommands();
    void ConnectWindowCommands();
    void ConnectClipboardCommands();
    void ConnectViewCommands();
    // The command shape: the loaded active view or nothing; the result is
    // reported on panel 1.
    bool RunOnActiveView(const std::function<bool(frmView&)>& operation);
    // False, with the reason on the status bar, while the view has not yet drawn its document:
    // a command then finds no node to act on.
    bool ViewShownForCommand(frmView& view);
    void SetItemEnabled(const QString& name, bool enabled);
    static QString TaskPaneTabKey(int index);
    bool AnyDocumentUnsaved() const;
    QList<QMdiSubWindow*> ChildWindows() const;

    QMdiArea* m_mdi;
    QWidget* m_client;
    QWidget* m_picTaskPane = nullptr;
    QTabBar* m_tabTaskPane = nullptr;
    // The page's place in the pane; the browser control fills it.
    QWidget* m_webTaskPane = nullptr;
    qrx::html::HtmlHost* m_webTaskPaneHost = nullptr;
    std::unique_ptr<::TaskPane> m_taskPane;
    // Readiness waits for both the page and the end of the start-up.
    bool m_taskPanePageComplete = false;
    bool m_startupComplete = false;
    // A jump from the task pane's lists runs: what it opens or selects leaves the keys alone.
    bool m_jumpLeavesKeys = false;
    QTreeWidget* m_treScriptMacro = nullptr;
    QPushButton* m_cmdScriptExecute = nullptr;
    QToolButton* m_cmdTaskPaneClose = nullptr;
    QWidget* m_imgSplitter = nullptr;
    QWidget* m_picSplitter = nullptr;
    QComboBox* m_cboHidden = nullptr;
    PanelStatusBar* m_status = nullptr;
    QToolBar* m_toolbar = nullptr;
    QList<QAction*> m_toolbarButtons;
    QMenu* m_mnuCharsets = nullptr;
    QList<QAction*> m_charsetItems;
    QStringList m_charsets;
    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;

    std::unique_ptr<qrx::shell::HelpViewer> m_help;
    std::unique_ptr<ShellBrowseForFolder> m_folderPicker;
    std::unique_ptr<frmLengthyProcess> m_pleaseWait;
    // What waits for cancelled work to end (closes asked for meanwhile), and
    // the timer that looks for that end from the window's own event loop.
    QList<std::function<void()>> m_afterWork;
    QTimer* m_afterWorkTimer = nullptr;
    MessageBoxHook m_messageHook;
    DialogRunner m_dialogRunner;
    // Failed opens that panel 1 keeps showing until the user's next command (a child of the frame).
    HeldOpenFailures* m_heldOpenFailures;
    // The boxes that do not wait for their answer, shown one at a time (a child of the frame).
    MessageBoxQueue* m_noWaitBoxes;
    ProcessStarter m_processStarter;

    // Made with the task pane, whose parts it places.
    std::unique_ptr<FrameLayout> m_layout;
    int m_untitledCounter = 0;
    int m_viewCounter = 0;
    // Numbers of automatically named browser windows; never reused in a run.
    int m_browserCounter = 0;
    BrowserWindowFactory m_browserFactory;
    bool m_unloaded = false;
    bool m_endingWithoutUser = false;
    std::function<void()> m_leaveWithoutWork;
    // The colour chosen last in the colour dialog (red in the low byte).
    quint32 m_lastColor = 0;
    DialogFactory m_customizeFactory;

    // File commands and recent lists.
    void ConnectFileCommands();
    void BuildRecentMenus();
    // Item index from 1.
    void RecentFileClick(int index);
    void RecentFolderClick(int index);
    QString FileFormText(const QString& param, const QString& defaultValue);
    void SetFileFormText(const QString& param, const QString& value);
    // The open and save dialogs and where they start.
    FileDialogs m_fileDialogs{this};
    // Made with the File menu, whose submenus it fills.
    std::unique_ptr<RecentLists> m_recent;
};
