#pragma once

#include "taskpane/TaskPaneState.h"

#include <QHash>
#include <QString>

#include <functional>

class BookmarkPane;
class PalettePane;
class ProcedurePane;
class SearchPane;
class TaskPaneWindowServices;
class TransformPane;

namespace qrx::html {
class HtmlElement;
class HtmlEvent;
} // namespace qrx::html

// Turns what the user does on the task pane's page into pane operations. The
// page has no script of its own: the body's click, double click, key down and
// key up and the change and click of the six lists reach the handlers here,
// which look at the element the event concerns (its tag and id, compared
// exactly) and call the operation the tables name. Radio buttons and check
// boxes of the search form and of the operation editor are stored into the
// current query or operation as they are clicked.
class TaskPaneDispatch
{
public:
    TaskPaneDispatch(TaskPaneState& state, TaskPaneWindowServices& window, PalettePane& palette, SearchPane& search,
                     ProcedurePane& procedure, BookmarkPane& bookmark, TransformPane& transform);
    TaskPaneDispatch(const TaskPaneDispatch&) = delete;
    TaskPaneDispatch& operator=(const TaskPaneDispatch&) = delete;

    // Attaches the handlers to the state's body and list variables; called
    // after each binding of the page.
    void HookPageEvents();

    // The body's click: a button, a radio button or check box, or one of the
    // operation editor's drop-downs. Always lets the click's default action
    // happen (a box has its new state already when this reads it).
    bool OnBodyClick(qrx::html::HtmlEvent& event);
    // The body's double click selects the whole text of a text box or text
    // area (true); anywhere else its default action is cancelled (false).
    bool OnBodyDblClick(qrx::html::HtmlEvent& event);
    // The single entry points of the body's keys. A key pressed on a focused
    // button of the page belongs to the active document view; a key released
    // in a text box or text area stores the form of the shown tab.
    bool OnBodyKeyDown(qrx::html::HtmlEvent& event);
    bool OnBodyKeyUp(qrx::html::HtmlEvent& event);
    // A list delivered a change or a click: the list's pane operation.
    void OnListEvent(TaskPaneList list, ListEvent event);

    // Stores the search form on the Search tab and the operation editor on
    // the Procedure tab; nothing on any other tab.
    void SaveTaskPaneFormOnKeyUp();
    // Gives the focus to the active document view (the status bar's result
    // panel cleared); nothing without one.
    void FocusActiveViewFromTaskPane();

private:
    void BuildButtonTable();
    void BuildInputTables();
    // Stores a radio button's or check box's choice; false for an id in no table.
    bool StoreInput(const qrx::html::HtmlElement& input);

    // One attribute of a child element of the current query; the form is
    // loaded again afterwards when `reload` is set.
    struct QueryInput
    {
        QString child;
        QString attribute;
        QString value; // empty: the check box's state as "True" or "False"
        bool reload = true;
    };
    // One attribute of the current operation: a fixed value, the check box's
    // state, or the text of an XPath box.
    struct OperationInput
    {
        enum class Kind { Value, State, TextOf };
        QString attribute;
        Kind kind = Kind::Value;
        QString value; // the value, or the id of the text box
    };

    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;
    PalettePane& m_palette;
    SearchPane& m_search;
    ProcedurePane& m_procedure;
    BookmarkPane& m_bookmark;
    TransformPane& m_transform;
    QHash<QString, std::function<void()>> m_buttons;
    QHash<QString, QueryInput> m_queryInputs;
    QHash<QString, OperationInput> m_operationInputs;
};
