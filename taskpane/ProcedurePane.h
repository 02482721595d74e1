#pragma once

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
    ProcedurePane(TaskPaneState& state, TaskPaneWindowServices& window) : m_state(state), m_window(window) {}
    virtual ~ProcedurePane() = default;
    ProcedurePane(const ProcedurePane&) = delete;
    ProcedurePane& operator=(const ProcedurePane&) = delete;

    // The tab's refresh when it is shown.
    virtual void UpdateProcedurePane() { }
    // Shows the procedure in "paneProCur" and makes it current.
    virtual void ShowProcedure(const QString& /*id*/) { }
    // Stores the operation editor into the current operation.
    virtual void SaveOperationForm() { }
    // The lists "proSeaResSel" and "proCurOpeSel" delivered a change or a click; the
    // operation follows the list rule (TaskPaneState::EntryToActOn).
    virtual void OnProcedureListEvent(ListEvent /*event*/) { }
    virtual void OnOperationListEvent(ListEvent /*event*/) { }

    virtual void SearchProcedures() { }
    virtual void AddNewProcedure() { }
    virtual void RemoveSelectedProcedure() { }
    virtual void RenameCurrentProcedure() { }
    virtual void DuplicateCurrentProcedure() { }
    virtual void ChangeProcedureKeywords() { }
    virtual void ExecuteCurrentProcedure() { }
    // Insert: before the selected operation; otherwise at the end.
    virtual void AddOperation(bool /*insert*/) { }
    virtual void RemoveCurrentOperation() { }
    virtual void MoveCurrentOperation(bool /*toEnd*/, bool /*upward*/) { }

protected:
    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;
};
