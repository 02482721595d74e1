#pragma once

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlPageEvent.h"
#include "platform/html/HtmlRef.h"

#include <QHash>
#include <QString>

namespace qrx::html {

class HtmlDocument;

// Plays the page's part for tests: user clicks, keys, typing and hovering go
// through HtmlDocument::dispatchPageEvent exactly as the bridge delivers them,
// with the page's form state and default-action policy.
class HtmlEventSimulator
{
public:
    struct Result
    {
        bool returnValue = true; // what the handlers answered
        bool prevented = false;  // the page policy cancelled the default action
    };

    explicit HtmlEventSimulator(HtmlDocument* doc)
        : m_doc(doc)
    { }

    Result click(HtmlElement* target);
    Result dblClick(HtmlElement* target);
    Result contextMenu(HtmlElement* target);
    Result selectStart(HtmlElement* target);
    Result keyDown(HtmlElement* target, int keyCode, bool shift = false, bool ctrl = false, bool alt = false);
    Result keyPress(HtmlElement* target, int charCode, bool shift = false, bool ctrl = false, bool alt = false);
    Result keyUp(HtmlElement* target, int keyCode, bool shift = false, bool ctrl = false, bool alt = false);
    // keydown, keypress (for a character key without Ctrl or Alt), keyup; the
    // result is the keydown's.
    Result key(HtmlElement* target, int keyCode, bool shift = false, bool ctrl = false, bool alt = false);
    // Types into a text control: key events per character and the control's page
    // value, which reaches the model with the next event (or a state pull).
    void type(HtmlElement* target, const QString& text);
    // The user picks an option: change, then click, as a list delivers them.
    Result choose(HtmlElement* select, int index);
    // The pointer moves from one element to another (either may be null).
    void hover(HtmlElement* from, HtmlElement* to);
    // Focus and blur of the body (the window when windowTarget).
    Result focus(bool windowTarget = false);
    Result blur(bool windowTarget = false);
    Result fire(HtmlPageEvent ev);

    // The page's pending form state (controls the user changed since the last event).
    QList<HtmlControlState> pageState() const { return m_dirty.values(); }

private:
    HtmlControlState stateOf(HtmlElement* e) const;
    Result send(HtmlEventType type, HtmlElement* target, int keyCode = 0, bool shift = false, bool ctrl = false,
                bool alt = false, HtmlElement* related = nullptr);

    HtmlDocument* m_doc;
    QHash<quint32, HtmlControlState> m_dirty;
    // Held: a handler may take the focused control out of the page and drop it.
    HtmlRef<HtmlElement> m_focus;
};

} // namespace qrx::html
