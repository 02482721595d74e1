#pragma once

#include "taskpane/TaskPaneState.h"

#include <QString>

class TaskPaneWindowServices;

// The Bookmark pane: searching the bookmarks by keywords, adding the
// selected node or the search result, the current bookmark's keywords, and
// jumping to a bookmark from the list. Operations are virtual so that the
// dispatch can be tested with a recording pane.
class BookmarkPane
{
public:
    BookmarkPane(TaskPaneState& state, TaskPaneWindowServices& window)
        : m_state(state)
        , m_window(window)
    { }
    virtual ~BookmarkPane() = default;
    BookmarkPane(const BookmarkPane&) = delete;
    BookmarkPane& operator=(const BookmarkPane&) = delete;

    // The tab's refresh when it is shown.
    virtual void UpdateBookmarkPane();
    // The list "bkmResSel" delivered a change or a click; the
    // operation follows the list rule (TaskPaneState::EntryToActOn), then
    // jumps to the picked bookmark (again when it is the current one).
    virtual void OnBookmarkListEvent(ListEvent event);

    virtual void SearchBookmarks();
    virtual void RemoveSelectedBookmark();
    // Removes the listed bookmarks (not the whole store) after a question.
    virtual void RemoveListedBookmarks();
    // Path mode 0: the full location path; 2: the path through an id (the
    // full path for a node that has none).
    virtual void AddSelectionBookmark(int pathMode);
    virtual void AddSearchResultBookmarks();
    virtual void ChangeBookmarkKeywords();

    void ShowBookmark(const QString& id);
    void ClearCurrentBookmark();
    // Activates or opens the bookmark's document and selects its node; the
    // outcome, and why it failed, goes to the status bar. The bookmark is
    // kept whatever happens.
    bool JumpToBookmark(const QString& id);

protected:
    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;
};
