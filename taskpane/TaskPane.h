#pragma once

#include "taskpane/BookmarkPane.h"
#include "taskpane/PalettePane.h"
#include "taskpane/ProcedurePane.h"
#include "taskpane/SearchPane.h"
#include "taskpane/TaskPaneDispatch.h"
#include "taskpane/TaskPaneState.h"
#include "taskpane/TransformPane.h"

#include <QPointer>
#include <QString>

class QWidget;
class TaskPaneWindowServices;

namespace qrx::html {
class HtmlHost;
}

namespace qrx::xml {
class DomElement;
}

// The task pane's shell inside the main window: binds the page once the
// browser control has loaded it and has it built, switches tabs (the Script
// tab shows the script tree and its Execute button instead of the page),
// moves the focus to a tab's first field, keeps the four keyword boxes in
// app.xml and reloads the current item of a tab. It owns the state every
// pane shares, the five panes and the dispatch of the page's events.
class TaskPane
{
public:
    // The browser control that shows the page, the widget the page stands
    // in, and the two controls the Script tab shows instead (any may be null
    // where a test has none).
    TaskPane(qrx::html::HtmlHost& webTaskPane, QWidget* page, QWidget* scriptTree, QWidget* scriptExecute,
             TaskPaneWindowServices& window);
    ~TaskPane();
    TaskPane(const TaskPane&) = delete;
    TaskPane& operator=(const TaskPane&) = delete;

    // Binds the control's current page and builds it, then fills the
    // keyword boxes. Nothing while the control has no page yet.
    void BindTaskPanePage();
    // Brings the task pane up to date (after the page has loaded, or after
    // the About dialog): the palette store normalised, the selected tab
    // shown and its current item loaded again.
    void ActivateTaskPane(const QString& selectedTabKey);
    // Shows the tab of the key (a pane key, or "tabKeyMacro" for the Script
    // tab), refreshes it and focuses its first field.
    void ShowTaskPaneTab(const QString& key);
    // The page's body and then the element get the focus; failures ignored.
    void FocusTaskPaneElement(const QString& id);
    void RestoreTaskPaneKeywords();
    void RestoreKeywordBox(const qrx::xml::DomElement& formMain, const QString& sectionName, const QString& boxId);
    // Writes the keyword boxes into the in-memory app.xml; nothing while no
    // page was ever bound, so the stored keywords are kept.
    void SaveTaskPaneKeywords();
    void SaveKeywordBox(const qrx::xml::DomElement& formMain, const QString& sectionName, const QString& boxId);
    void ReloadCurrentTaskPaneItem();

    // The tab a key names; None for any other text (exact comparison).
    static TaskPaneTab TabOfKey(const QString& key);

    TaskPaneState& State() { return m_state; }
    TaskPaneDispatch& Dispatch() { return m_dispatch; }
    PalettePane& Palette() { return m_palette; }
    SearchPane& Search() { return m_search; }
    ProcedurePane& Procedure() { return m_procedure; }
    BookmarkPane& Bookmark() { return m_bookmark; }
    TransformPane& Transform() { return m_transform; }

private:
    // Shows the pane DIV of the key and hides the other panes.
    void ShowPane(const QString& key);
    void RefreshAndFocus(TaskPaneTab tab);
    void SetVisible(QWidget* widget, bool visible);

    qrx::html::HtmlHost& m_web;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_scriptTree;
    QPointer<QWidget> m_scriptExecute;
    TaskPaneState m_state;
    PalettePane m_palette;
    SearchPane m_search;
    ProcedurePane m_procedure;
    BookmarkPane m_bookmark;
    TransformPane m_transform;
    TaskPaneDispatch m_dispatch;
};
