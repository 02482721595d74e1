#pragma once

#include "mainwindow/DeferredHtmlHost.h"
#include "mainwindow/frmMain.h"

#include <QMessageBox>

#include <memory>

// The main window's members that only its own events call, its controls and
// the seams a test installs so that nothing real (a message box, a modal
// dialog, a program, a browser engine) ever opens. The window befriends this
// struct alone; everything else goes through its public members.
struct frmMainTestAccess
{
    // ---- start-up and session
    static void TaskPaneLoaded(frmMain& w) { w.TaskPaneLoaded(); }
    static bool CommitSessionData(frmMain& w, bool interactionAllowed)
    {
        return w.CommitSessionData(interactionAllowed);
    }

    // ---- child windows and browser windows
    static QMdiSubWindow* AddChildWindow(frmMain& w, QWidget* child) { return w.AddChildWindow(child); }
    static BrowserWindowServices* BrowserOf(QMdiSubWindow* window) { return frmMain::BrowserOf(window); }
    static QMdiSubWindow* SubWindowOfBrowser(const frmMain& w, const BrowserWindowServices* browser)
    {
        return w.SubWindowOfBrowser(browser);
    }
    static QString BrowsableUrl(const QString& value) { return frmMain::BrowsableUrl(value); }

    // ---- commands behind menu items, toolbar buttons and drops
    static void ToolbarButtonClick(frmMain& w, const QString& key) { w.ToolbarButtonClick(key); }
    static void StatusBarDrop(frmMain& w, const QMimeData* data) { w.StatusBarDrop(data); }
    static void WindowDrop(frmMain& w, const QMimeData* data) { w.WindowDrop(data); }
    static bool SaveAll(frmMain& w) { return w.SaveAll(); }
    // A close (or other step) waits for cancelled work to end.
    static bool AfterWorkPending(frmMain& w) { return !w.m_afterWork.isEmpty(); }
    static void ShowDocumentProperties(frmMain& w) { w.ShowDocumentProperties(); }
    static void CopyRelativeUriOfFile(frmMain& w) { w.CopyRelativeUriOfFile(); }
    static QString ClipboardPathText(const QString& text, ClipboardCopyCode code, bool isPageAddress)
    {
        return frmMain::ClipboardPathText(text, code, isPageAddress);
    }

    // ---- state the commands leave
    static QString StatusText(const frmMain& w) { return w.StatusText(); }
    static QString KeySequenceText(const frmMain& w) { return w.KeySequenceText(); }
    static int TaskPaneTabNumber(const frmMain& w) { return w.TaskPaneTabNumber(); }
    static int CharsetLowerBound(const frmMain& w) { return w.CharsetLowerBound(); }
    static int CharsetUpperBound(const frmMain& w) { return w.CharsetUpperBound(); }
    static QString CharsetName(const frmMain& w, int index) { return w.CharsetName(index); }
    static quint32 LastHtmlColor(const frmMain& w) { return w.LastHtmlColor(); }
    static frmLengthyProcess* PleaseWaitWindow(const frmMain& w) { return w.PleaseWaitWindow(); }

    // ---- parts, by their control names
    static QWidget* TaskPane(const frmMain& w) { return w.TaskPane(); }
    static QTabBar* TaskPaneTabs(const frmMain& w) { return w.TaskPaneTabs(); }
    static QWidget* TaskPanePage(const frmMain& w) { return w.TaskPanePage(); }
    // The engine's control itself once the frame has made it.
    static qrx::html::HtmlHost& TaskPaneBrowser(const frmMain& w)
    {
        auto* deferred = qobject_cast<DeferredHtmlHost*>(&w.TaskPaneBrowser());
        return deferred && deferred->Realized() ? *deferred->Realized() : w.TaskPaneBrowser();
    }
    static QTreeWidget* ScriptTree(const frmMain& w) { return w.ScriptTree(); }
    static QPushButton* ScriptExecuteButton(const frmMain& w) { return w.ScriptExecuteButton(); }
    static QToolButton* TaskPaneCloseButton(const frmMain& w) { return w.TaskPaneCloseButton(); }
    static QWidget* SplitterImage(const frmMain& w) { return w.SplitterImage(); }
    static QWidget* SplitterBar(const frmMain& w) { return w.SplitterBar(); }
    static QComboBox* HiddenCombo(const frmMain& w) { return w.HiddenCombo(); }
    static PanelStatusBar* MainStatusBar(const frmMain& w) { return w.MainStatusBar(); }
    static QToolBar* ToolBar(const frmMain& w) { return w.ToolBar(); }
    static QAction* Item(const frmMain& w, const QString& name) { return w.Item(name); }
    static QMenu* Menu(const frmMain& w, const QString& name) { return w.Menu(name); }
    static QAction* ToolbarButton(const frmMain& w, int position) { return w.ToolbarButton(position); }
    static QMenu* CharsetMenu(const frmMain& w) { return w.CharsetMenu(); }
    static qrx::shell::HelpViewer& HelpViewer(frmMain& w) { return w.HelpViewer(); }

    // ---- seams
    using BrowserWindowFactory = frmMain::BrowserWindowFactory;
    using ProcessStarter = frmMain::ProcessStarter;
    using MessageBoxHook = frmMain::MessageBoxHook;
    using DialogRunner = frmMain::DialogRunner;
    static void SetBrowserWindowFactory(frmMain& w, BrowserWindowFactory factory)
    {
        w.SetBrowserWindowFactory(std::move(factory));
    }
    static void SetProcessStarter(frmMain& w, ProcessStarter starter) { w.SetProcessStarter(std::move(starter)); }
    static void SetMessageBoxHook(frmMain& w, MessageBoxHook hook) { w.SetMessageBoxHook(std::move(hook)); }
    static void SetDialogRunner(frmMain& w, DialogRunner runner) { w.SetDialogRunner(std::move(runner)); }

    // ---- the message box a buttons code makes (never shown modally by a test)
    static std::unique_ptr<QMessageBox> MakeMessageBox(const QString& prompt, int buttons, const QString& title)
    {
        return frmMain::MakeMessageBox(prompt, buttons, title, nullptr);
    }
    static int MessageBoxAnswer(int button) { return frmMain::MessageBoxAnswer(button); }
    static void AnnounceRecoveryCopies(frmMain& w) { w.AnnounceRecoveryCopies(); }
};
