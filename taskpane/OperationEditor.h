#pragma once

#include "platform/xml/DomDocument.h"
#include "taskpane/TaskPaneState.h"

#include <QString>

class TaskPaneWindowServices;

namespace qrx::html {
class HtmlElement;
}

// The editor of one operation of the current procedure, below its operation
// list: the node it works on, the section of its kind and the two sections
// several kinds share; adding, inserting, removing and moving operations; and
// Execute on the active view's selection.
//
// A drop-down whose stored value matches none of its entries is left with no
// entry selected, so storing the editor keeps the stored value instead of
// writing whichever entry was shown before.
class OperationEditor
{
public:
    OperationEditor(TaskPaneState& state, TaskPaneWindowServices& window)
        : m_state(state)
        , m_window(window)
    { }
    OperationEditor(const OperationEditor&) = delete;
    OperationEditor& operator=(const OperationEditor&) = delete;

    // Stores the editor into the operation shown so far, then shows the
    // operation at the index of that procedure (none: the editor is hidden).
    void ShowOperation(const QString& procedureId, int index);
    void SaveOperationForm();
    void OnOperationListEvent(ListEvent event);
    void AddOperation(bool insert);
    void RemoveCurrentOperation();
    void MoveCurrentOperation(bool toEnd, bool upward);
    // Runs the current procedure on the selected node of the active view (on
    // its document when nothing is selected), one Undo; a failure of the run
    // is reported on the status bar.
    void ExecuteCurrentProcedure();

    // Operation kinds as the store numbers them; defined beside the field map.
    enum class Kind;

    // The section of an operation kind.
    static QString OperationPaneId(Kind kind);

private:
    void LoadFields(qrx::xml::DomElement operation, Kind kind);
    // Option buttons of a node choice: X when the value differs from ".".
    void LoadNodeChoice(qrx::xml::DomElement operation, const char* attribute, const char* self, const char* other,
                        const char* box);
    // Selects the entry whose value equals the attribute; none when no entry does.
    void LoadDropDown(qrx::xml::DomElement operation, const char* attribute, const char* defaultValue, const char* id);
    void SaveDropDown(qrx::xml::DomElement operation, const char* attribute, const char* id);
    QString NodeChoice(const char* self, const char* box) const;

    qrx::html::HtmlElement* El(const char* id) const;
    void Show(const char* id, bool shown) const;
    QString Value(const char* id) const;
    void SetValue(const char* id, const QString& value) const;
    void Check(const char* id, bool on) const;
    bool Checked(const char* id) const;

    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;
};
