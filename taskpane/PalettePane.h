#pragma once

#include "platform/xml/DomElement.h"
#include "taskpane/TaskPaneState.h"

#include <QString>
#include <QStringList>

class TaskPaneWindowServices;

namespace qrx::html {
class HtmlElement;
}

// The Palette pane: searching the palette by keywords, its result list, the
// current item's name, keywords and content, import and export. The page's
// buttons reach these through the task pane's dispatch; the palette copies
// and insertions of the active view are the main window's own commands.
// Operations are virtual so that the dispatch can be tested with a
// recording pane.
class PalettePane
{
public:
    // The preview shows at most this many characters of an item.
    static constexpr qsizetype PreviewLength = 1000;

    PalettePane(TaskPaneState& state, TaskPaneWindowServices& window)
        : m_state(state)
        , m_window(window)
    { }
    virtual ~PalettePane() = default;
    PalettePane(const PalettePane&) = delete;
    PalettePane& operator=(const PalettePane&) = delete;

    // The tab's refresh when it is shown: the current-item section shows
    // while an item is current, else it is cleared and hidden.
    virtual void UpdatePalettePane();
    // Shows the item in the current-item section and makes it current; an
    // unknown id leaves no item current.
    virtual void ShowPaletteItem(const QString& id);
    // The list "palResSel" delivered a change or a click; the
    // operation follows the list rule (TaskPaneState::EntryToActOn).
    virtual void OnPaletteListEvent(ListEvent event);

    virtual void SearchPaletteItems();
    virtual void RemoveSelectedPaletteItem();
    // Removes the listed items (not the whole palette) after a question.
    virtual void RemoveListedPaletteItems();
    virtual void ImportPaletteFile();
    // Writes the listed items, in list order, to a new palette file.
    virtual void ExportListedPaletteItems();
    virtual void RenameCurrentPaletteItem();
    virtual void DuplicateCurrentPaletteItem();
    virtual void ChangePaletteItemKeywords();

    void ClearCurrentPaletteItem();
    // Writes the text as plain text; beyond PreviewLength it is cut and
    // ends in a blank and an ellipsis.
    void SetPalettePreview(qrx::html::HtmlElement* preview, const QString& text);
    // The current item; null when none is current.
    qrx::xml::DomElement CurrentPaletteItem() const;

    // What the preview of the item shows, by its type and format, written
    // only as far as `length` characters (empty where an item has no
    // preview).
    static QString PreviewText(const qrx::xml::DomElement& item, qsizetype length);

    // The keyword rule of the task-pane lists: the box's words (a double-
    // quoted phrase counts as one), each wrapped in one blank; an item is
    // found when every word occurs in its blank-wrapped keywords, without
    // regard to case. No words find every item.
    static QStringList SearchWords(const QString& boxText);
    static bool KeywordsMatch(const QStringList& words, const QString& keywords);

protected:
    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;

private:
    // The values of the list's options, in list order.
    QStringList ListedIds() const;
    // The folder that app.xml keeps for the import or the export dialog.
    static QString DialogFolder(const QString& param);
    static void SetDialogFolder(const QString& param, const QString& folder);
};
