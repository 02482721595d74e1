/*
 * Ties each task pane list to its event variable and its element id, and decides which entry a
 * list event acts on. That decision reads the element held by the list's binder and depends on the
 * previous event remembered for the same list.
 */
#include "taskpane/TaskPaneState.h"

#include "platform/html/HtmlDocument.h"

using qrx::html::HtmlElement;
using qrx::html::HtmlEventBinder;

HtmlEventBinder& TaskPaneState::ListBinder(TaskPaneList list)
{
    switch (list) {
    case TaskPaneList::Palette:
        return mHTMLSelectElementPal;
    case TaskPaneList::Queries:
        return mHTMLSelectElementSeaSea;
    case TaskPaneList::Results:
        return mHTMLSelectElementSeaRes;
    case TaskPaneList::Procedures:
        return mHTMLSelectElementProSea;
    case TaskPaneList::Operations:
        return mHTMLSelectElementProOpe;
    case TaskPaneList::Bookmarks:
        break;
    }
    return mHTMLSelectElementBmk;
}

QString TaskPaneState::ListId(TaskPaneList list)
{
    switch (list) {
    case TaskPaneList::Palette:
        return QStringLiteral("palResSel");
    case TaskPaneList::Queries:
        return QStringLiteral("seaSeaResSel");
    case TaskPaneList::Results:
        return QStringLiteral("seaResSel");
    case TaskPaneList::Procedures:
        return QStringLiteral("proSeaResSel");
    case TaskPaneList::Operations:
        return QStringLiteral("proCurOpeSel");
    case TaskPaneList::Bookmarks:
        break;
    }
    return QStringLiteral("bkmResSel");
}

HtmlElement* TaskPaneState::Element(const QString& id) const
{
    return taskPaneDocument ? taskPaneDocument->getElementById(id) : nullptr;
}

int TaskPaneState::EntryToActOn(TaskPaneList list, ListEvent event)
{
    // The enum value is the array index, so the lists must number from 0 and stay below ListCount.
    ListEvent& last = lastListEvent[size_t(list)];
    const bool clickAfterChange = last == ListEvent::Change && event == ListEvent::Click;
    // Overwritten before any return, so one change swallows only one click: Change, Click, Click
    // with entry 2 selected gives 2, -1, 2.
    last = event;
    if (clickAfterChange)
        return -1;
    auto* select = static_cast<HtmlElement*>(ListBinder(list).node());
    // A binder without an element gives -1, yet the event above still counts.
    if (!select)
        return -1;
    const int index = select->selectedIndex();
    return index >= 0 ? index : -1;
}
