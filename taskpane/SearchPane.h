#pragma once

#include "platform/xml/DomDocument.h"
#include "taskpane/TaskPaneState.h"

#include <QString>

class TaskPaneWindowServices;

namespace qrx::html {
class HtmlElement;
}

// The Search pane: the query collection and its list, the current query's
// form (location, pattern, what to do with the result), running the query
// and stepping through its result list. Operations are virtual so that the
// dispatch can be tested with a recording pane.
//
// The form writes through to the query: its text boxes at each key release
// and before the query is run, reloaded, or its method changed. While a
// search runs (the engine lets window events through), a second Submit, any
// edit or removal of the running query and the result list's jumps are
// refused with a message on the status bar.
class SearchPane
{
public:
    SearchPane(TaskPaneState& state, TaskPaneWindowServices& window)
        : m_state(state)
        , m_window(window)
    { }
    virtual ~SearchPane() = default;
    SearchPane(const SearchPane&) = delete;
    SearchPane& operator=(const SearchPane&) = delete;

    // The tab's refresh when it is shown.
    virtual void UpdateQueryPane();
    // Loads the query into the form and makes it current.
    virtual void ShowQuery(const QString& id);
    // Stores the form into the current query.
    virtual void SaveQueryForm();
    // The lists "seaSeaResSel" and "seaResSel" delivered a change or a click; the
    // operation follows the list rule (TaskPaneState::EntryToActOn).
    virtual void OnQueryListEvent(ListEvent event);
    virtual void OnResultListEvent(ListEvent event);
    // A click on one of the form's radio buttons or check boxes: the typed
    // text is stored first (the click may switch the method), then the
    // choice, then the form is loaded again when `reload` is set. Refused
    // while the current query runs.
    virtual void StoreQueryChoice(const QString& child, const QString& attribute, const QString& value, bool reload);

    virtual void SearchQueries();
    virtual void AddNewQuery();
    virtual void RemoveSelectedQuery();
    virtual void RenameCurrentQuery();
    virtual void DuplicateCurrentQuery();
    virtual void ChangeQueryKeywords();
    virtual void AddQueryFolder();
    virtual void RemoveQueryFolder();
    virtual void SetQueryProcedure();
    virtual void SubmitQuery();
    virtual void ShowFirstSearchResult();
    virtual void ShowPreviousSearchResult();
    virtual void ShowNextSearchResult();
    virtual void ShowLastSearchResult();

    void ClearQueryList();
    void ClearCurrentQuery();
    // Fills the count text and the result list from the result store.
    void ShowSearchResults(bool showSection, bool visible);
    // Jumps to the hit of the result entry and reports on the status bar.
    void OpenSearchResult(int index);

    // The id of the query a Submit is running; "" between runs.
    QString RunningQueryId() const { return m_runningQueryId; }
    // The method a query without one is shown and run with.
    static QString DefaultMethod() { return QStringLiteral("XPath"); }
    // The most entries the result list shows.
    static constexpr int MaxListedResults = 200;

protected:
    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;

private:
    // Refuses (with a message) what a running search must not meet: true
    // when a search runs and, with an id given, it runs that query.
    bool RefusedWhileSearching(const QString& queryId = QString());
    void LoadQueryForm(const qrx::xml::DomElement& query);
    void LoadSimpleForm(qrx::xml::DomElement searchNode);
    void LoadFolders(const qrx::xml::DomElement& location);
    void LoadExtensionSets(qrx::xml::DomElement location);
    void LoadResultAction(const qrx::xml::DomElement& query);
    void NavigateTo(int index);

    qrx::html::HtmlElement* El(const char* id) const;
    void Show(const char* id, bool shown) const;
    void SetText(const char* id, const QString& text) const;
    void SetValue(const char* id, const QString& value) const;
    QString Value(const char* id) const;
    void Check(const char* id, bool on) const;
    // Checks the first button when `first` is set, else the second.
    void Choose(const char* first, const char* second, bool first_) const;

    QString m_runningQueryId;
};
