#pragma once

#include "taskpane/TaskPaneState.h"

#include <QString>

class TaskPaneWindowServices;

// The Palette pane: searching the palette by keywords, its result list, the
// current item's name, keywords and content, import and export. The page's
// buttons reach these through the task pane's dispatch; the palette copies
// and insertions of the active view are the main window's own commands.
// Operations are virtual so that the dispatch can be tested with a
// recording pane.
class PalettePane
{
public:
    PalettePane(TaskPaneState& state, TaskPaneWindowServices& window) : m_state(state), m_window(window) {}
    virtual ~PalettePane() = default;
    PalettePane(const PalettePane&) = delete;
    PalettePane& operator=(const PalettePane&) = delete;

    // The tab's refresh when it is shown.
    virtual void UpdatePalettePane() { }
    // Shows the item in the current-item section and makes it current.
    virtual void ShowPaletteItem(const QString& /*id*/) { }
    // The list "palResSel" delivered a change or a click; the
    // operation follows the list rule (TaskPaneState::EntryToActOn).
    virtual void OnPaletteListEvent(ListEvent /*event*/) { }

    virtual void SearchPaletteItems() { }
    virtual void RemoveSelectedPaletteItem() { }
    virtual void RemoveListedPaletteItems() { }
    virtual void ImportPaletteFile() { }
    virtual void ExportListedPaletteItems() { }
    virtual void RenameCurrentPaletteItem() { }
    virtual void DuplicateCurrentPaletteItem() { }
    virtual void ChangePaletteItemKeywords() { }

protected:
    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;
};
