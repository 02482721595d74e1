#pragma once

#include "taskpane/OperationEditor.h"
#include "taskpane/TaskPaneState.h"

#include <QString>

class TaskPaneWindowServices;

// The Procedure pane: the procedure collection and its list, the current
// procedure with its list of operations, and the editor of the selected
// operation. Operations are virtual so that the dispatch can be tested with
// a recording pane.
class ProcedurePane
{
public:
    ProcedurePane(TaskPaneState& state, TaskPaneWindowServices& window)
        : m_state(state)
        , m_window(window)
        , m_editor(state, window)
    { }
    virtual ~ProcedurePane() = default;
    ProcedurePane(const ProcedurePane&) = delete;
    ProcedurePane& operator=(const ProcedurePane&) = delete;

    // The tab's refresh when it is shown.
    virtual void UpdateProcedurePane();
    // Shows the procedure in "paneProCur" and makes it current.
    virtual void ShowProcedure(const QString& id);
    // Stores the operation editor into the current operation.
    virtual void SaveOperationForm() { m_editor.SaveOperationForm(); }
    // The lists "proSeaResSel" and "proCurOpeSel" delivered a change or a click; the
    // operation follows the list rule (TaskPaneState::EntryToActOn).
    virtual void OnProcedureListEvent(ListEvent event);
    virtual void OnOperationListEvent(ListEvent event) { m_editor.OnOperationListEvent(event); }

    virtual void SearchProcedures();
    virtual void AddNewProcedure();
    virtual void RemoveSelectedProcedure();
    virtual void RenameCurrentProcedure();
    virtual void DuplicateCurrentProcedure();
    virtual void ChangeProcedureKeywords();
    virtual void ExecuteCurrentProcedure() { m_editor.ExecuteCurrentProcedure(); }
    // Insert: before the selected operation; otherwise at the end.
    virtual void AddOperation(bool insert) { m_editor.AddOperation(insert); }
    virtual void RemoveCurrentOperation() { m_editor.RemoveCurrentOperation(); }
    virtual void MoveCurrentOperation(bool toEnd, bool upward) { m_editor.MoveCurrentOperation(toEnd, upward); }

    void ClearProcedureList();
    void ShowProcedurePane();
    void ClearCurrentProcedure();
    OperationEditor& Editor() { return m_editor; }

protected:
    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;

private:
    OperationEditor m_editor;
};
