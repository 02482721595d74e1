#pragma once

#include "taskpane/TaskPaneState.h"

#include <QString>

class TaskPaneWindowServices;

// The Search pane: the query collection and its list, the current query's
// form (location, pattern, what to do with the result), running the query
// and stepping through its result list. Operations are virtual so that the
// dispatch can be tested with a recording pane.
class SearchPane
{
public:
    SearchPane(TaskPaneState& state, TaskPaneWindowServices& window) : m_state(state), m_window(window) {}
    virtual ~SearchPane() = default;
    SearchPane(const SearchPane&) = delete;
    SearchPane& operator=(const SearchPane&) = delete;

    // The tab's refresh when it is shown.
    virtual void UpdateQueryPane() { }
    // Loads the query into the form and makes it current.
    virtual void ShowQuery(const QString& /*id*/) { }
    // Stores the form into the current query.
    virtual void SaveQueryForm() { }
    // The lists "seaSeaResSel" and "seaResSel" delivered a change or a click; the
    // operation follows the list rule (TaskPaneState::EntryToActOn).
    virtual void OnQueryListEvent(ListEvent /*event*/) { }
    virtual void OnResultListEvent(ListEvent /*event*/) { }

    virtual void SearchQueries() { }
    virtual void AddNewQuery() { }
    virtual void RemoveSelectedQuery() { }
    virtual void RenameCurrentQuery() { }
    virtual void DuplicateCurrentQuery() { }
    virtual void ChangeQueryKeywords() { }
    virtual void AddQueryFolder() { }
    virtual void RemoveQueryFolder() { }
    virtual void SetQueryProcedure() { }
    virtual void SubmitQuery() { }
    virtual void ShowFirstSearchResult() { }
    virtual void ShowPreviousSearchResult() { }
    virtual void ShowNextSearchResult() { }
    virtual void ShowLastSearchResult() { }

protected:
    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;
};
