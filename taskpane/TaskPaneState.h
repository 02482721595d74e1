#pragma once

#include "platform/html/HtmlEventBinder.h"

#include <QString>

#include <array>

namespace qrx::html {
class HtmlDocument;
class HtmlElement;
} // namespace qrx::html

// The tabs of the task pane in tab order; the number is the tab's position
// from 1 (None for a key that names no tab).
enum class TaskPaneTab { None = 0, Palette = 1, Search = 2, Procedure = 3, Transform = 4, Bookmark = 5, Script = 6 };

// The six lists of the page whose change and click events reach the window,
// in the order of their event variables.
enum class TaskPaneList { Palette, Queries, Results, Procedures, Operations, Bookmarks };

// What a list last delivered: nothing yet, a change, a click.
enum class ListEvent { None = 0, Change = 1, Click = 2 };

// The fields the task pane's shell, its dispatch and every pane share: the
// bound page, the event variables of its body and lists, the selected tab,
// the current item of each pane and the last event of each list. They live as
// long as the main window; the panes change the current ids, only the shell
// changes the tab.
class TaskPaneState
{
public:
    static constexpr int ListCount = 6;

    // The page bound last; null until the first binding.
    qrx::html::HtmlDocument* taskPaneDocument = nullptr;
    // Delivers click, double click, key down and key up of the page's body.
    qrx::html::HtmlEventBinder mHtmlBody;
    // Deliver change and click of palResSel, seaSeaResSel, seaResSel,
    // proSeaResSel, proCurOpeSel and bkmResSel.
    qrx::html::HtmlEventBinder mHTMLSelectElementPal;
    qrx::html::HtmlEventBinder mHTMLSelectElementSeaSea;
    qrx::html::HtmlEventBinder mHTMLSelectElementSeaRes;
    qrx::html::HtmlEventBinder mHTMLSelectElementProSea;
    qrx::html::HtmlEventBinder mHTMLSelectElementProOpe;
    qrx::html::HtmlEventBinder mHTMLSelectElementBmk;

    TaskPaneTab taskPaneState = TaskPaneTab::None;
    QString currentPaletteItemId;
    QString currentQueryId;
    QString currentProcedureId;
    int currentOperationIndex = -1;
    QString currentBookmarkId;
    std::array<ListEvent, ListCount> lastListEvent{};

    // The event variable of a list.
    qrx::html::HtmlEventBinder& ListBinder(TaskPaneList list);
    // The id of a list's element on the page.
    static QString ListId(TaskPaneList list);

    // The element of the bound page with that id; null without a page.
    qrx::html::HtmlElement* Element(const QString& id) const;

    // The rule every list operation follows: a click that comes right after
    // a change (one mouse selection delivers both) does nothing; otherwise
    // the selected entry is acted on. The event is recorded in every case.
    // Returns the index of the entry to act on, or -1 for none.
    int EntryToActOn(TaskPaneList list, ListEvent event);
};
