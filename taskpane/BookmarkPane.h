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
    BookmarkPane(TaskPaneState& state, TaskPaneWindowServices& window) : m_state(state), m_window(window) {}
    virtual ~BookmarkPane() = default;
    BookmarkPane(const BookmarkPane&) = delete;
    BookmarkPane& operator=(const BookmarkPane&) = delete;

    // The tab's refresh when it is shown.
    virtual void UpdateBookmarkPane() { }
    // The list "bkmResSel" delivered a change or a click; the
    // operation follows the list rule (TaskPaneState::EntryToActOn).
    virtual void OnBookmarkListEvent(ListEvent /*event*/) { }

    virtual void SearchBookmarks() { }
    virtual void RemoveSelectedBookmark() { }
    virtual void RemoveListedBookmarks() { }
    // Path mode 0: the full location path; 2: the path through an id.
    virtual void AddSelectionBookmark(int /*pathMode*/) { }
    virtual void AddSearchResultBookmarks() { }
    virtual void ChangeBookmarkKeywords() { }

protected:
    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;
};
