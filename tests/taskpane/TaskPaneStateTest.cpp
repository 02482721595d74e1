/*
 * Feeds change and click events for the pane's lists to EntryToActOn and checks which entry index
 * comes back. A click directly after a change yields -1, because the change has already acted on
 * that entry; the other events tested yield the selected index. The state between events is
 * lastListEvent, which has one slot per list, so the result depends on the order of calls.
 */
#include "TaskPaneFixture.h"

namespace {

using namespace taskpanetest;

class ListRule : public TaskPaneTest
{
protected:
    // A list of the page with three entries, none selected.
    HtmlElement* Fill(TaskPaneList list)
    {
        HtmlElement* select = El(TaskPaneState::ListId(list).toLatin1().constData());
        for (const char* text : {"one", "two", "three"}) {
            const qrx::html::HtmlRef<HtmlElement> option = Page().createElement(QStringLiteral("OPTION"));
            option->setText(QLatin1String(text));
            select->add(option);
        }
        return select;
    }
};

// The rule by event sequences: what each event acts on (-1: nothing), and the
// event recorded after it.
TEST_F(ListRule, AClickRightAfterAChangeDoesNothing)
{
    Start();
    const struct
    {
        const char* name;
        int selected; // -1: no entry selected
        QList<ListEvent> events;
        // Runs parallel to events. In the second case the change returns 1, the click after it
        // finds Change recorded and returns -1, and the next click finds Click recorded and
        // returns 1 again.
        QList<int> actedOn;
    } cases[] = {
        {"a mouse selection: change then click acts once", 1, {ListEvent::Change, ListEvent::Click}, {1, -1}},
        {"a second click on the entry acts again",
         1,
         {ListEvent::Change, ListEvent::Click, ListEvent::Click},
         {1, -1, 1}},
        {"arrow keys: every change acts", 2, {ListEvent::Change, ListEvent::Change, ListEvent::Change}, {2, 2, 2}},
        {"a click without a selection only records", -1, {ListEvent::Click, ListEvent::Click}, {-1, -1}},
        {"a click first acts", 0, {ListEvent::Click, ListEvent::Change, ListEvent::Click}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one state object, so the last event of one case would otherwise count as
        // the event before the first of the next.
        State().lastListEvent.fill(ListEvent::None);
        HtmlElement* select = El("palResSel");
        // Fill appends, so without emptying the list the options of earlier cases would pile up.
        select->setInnerText(QString());
        Fill(TaskPaneList::Palette);
        select->setSelectedIndex(c.selected);
        QList<int> acted;
        for (ListEvent e : c.events) {
            acted << State().EntryToActOn(TaskPaneList::Palette, e);
            EXPECT_EQ(State().lastListEvent[size_t(TaskPaneList::Palette)], e);
        }
        EXPECT_EQ(acted, c.actedOn);
    }
}

// Each list keeps its own last event.
TEST_F(ListRule, EachListKeepsItsOwnLastEvent)
{
    Start();
    Fill(TaskPaneList::Palette)->setSelectedIndex(0);
    Fill(TaskPaneList::Bookmarks)->setSelectedIndex(1);
    EXPECT_EQ(State().EntryToActOn(TaskPaneList::Palette, ListEvent::Change), 0);
    EXPECT_EQ(State().EntryToActOn(TaskPaneList::Bookmarks, ListEvent::Click), 1);
    // The bookmark click in between did not overwrite the palette's Change, so this click still
    // counts as its echo.
    EXPECT_EQ(State().EntryToActOn(TaskPaneList::Palette, ListEvent::Click), -1);
    EXPECT_EQ(State().lastListEvent[size_t(TaskPaneList::Queries)], ListEvent::None);
}

} // namespace
