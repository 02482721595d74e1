#pragma once

#include "core/MainWindowServices.h"
#include "document/DocumentWindowServices.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QMdiArea;

namespace qrx::shell {
class HelpViewer;
}

// The editor's main window: a multiple-document frame. It restores and saves
// its own state in the settings object "FormMain" and triggers the writing of
// every settings file when it unloads. Menus, toolbar, task pane and commands
// come with their own changes.
class frmMain : public QMainWindow, public MainWindowServices, public DocumentWindowServices
{
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    QMdiArea* MdiArea() const { return m_mdi; }

    // Load handler: position, size, window state and visible parts from the
    // settings; localised with the application font.
    void LoadHandler();
    // Unload handler: stores the window's state, then the options, then every
    // settings file; a file that could not be written is reported once.
    // Runs once, when the window closes.
    void UnloadHandler();
    // Called once by the start-up right after the window is shown.
    void CompleteStartup();
    // The task pane's page has loaded: open the queued files, show the
    // first-run help, and the user interface is ready.
    void TaskPaneLoaded();

    bool StatusBarShown() const { return m_statusBarShown; }
    bool ToolbarShown() const { return m_toolbarShown; }
    bool TaskPaneShown() const { return m_taskPaneShown; }
    int TaskPaneWidthTwips() const { return m_taskPaneWidth; }

    // MainWindowServices
    bool OpenFile(const QString& path) override;
    void ShowHelp(const QString& helpFile, int command, int contextId) override;
    void ShowMessage(const QString& text, const QString& title) override;

    // DocumentWindowServices
    QString NextViewId() override;
    void UpdateUndoRedoState() override;
    void RefreshTransformPane() override;

    // Replaces the message box (tests never open a real dialog).
    void SetMessageBoxHook(std::function<void(const QString&, const QString&)> hook) { m_messageHook = std::move(hook); }
    qrx::shell::HelpViewer& HelpViewer() { return *m_help; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* m_mdi;
    std::unique_ptr<qrx::shell::HelpViewer> m_help;
    std::function<void(const QString&, const QString&)> m_messageHook;
    bool m_statusBarShown = true;
    bool m_toolbarShown = true;
    bool m_taskPaneShown = true;
    int m_taskPaneWidth = 4000;
    // The place and size as app.xml holds them, in twips, so that an unmoved
    // window stores the very same numbers again.
    QRect m_storedGeometry;
    int m_viewCounter = 0;
    bool m_unloaded = false;
};
