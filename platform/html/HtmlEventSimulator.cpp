/*
 * Turns simulated user actions into page events and hands them to the document. The actions build
 * their event in send(), or directly for focus and blur, and all end in fire(), which adds the
 * pending form state and the focused control before dispatching. Control changes gather in
 * m_dirty, keyed by page handle, so an action must record its change there before it sends the
 * event that should carry it.
 */
#include "platform/html/HtmlEventSimulator.h"

#include "platform/html/HtmlDocument.h"

namespace qrx::html {

HtmlControlState HtmlEventSimulator::stateOf(HtmlElement* e) const
{
    // A pending change outranks the model, which does not know of it until an event delivers it.
    const auto it = m_dirty.constFind(e->pageHandle());
    if (it != m_dirty.constEnd())
        return *it;
    return {e->pageHandle(), e->value(), e->checked(), e->selectedIndex()};
}

HtmlEventSimulator::Result HtmlEventSimulator::fire(HtmlPageEvent ev)
{
    Result r;
    HtmlNode* t = m_doc->nodeByHandle(ev.target);
    // A handle that yields no element is judged by the policy as BODY.
    const QString tag =
        t && t->nodeType() == HtmlNode::ElementNode ? static_cast<HtmlElement*>(t)->tagName() : QStringLiteral("BODY");
    r.prevented = m_doc->pagePolicy().prevents(ev.type, tag, ev.keyCode, ev.shift, ev.ctrl, ev.alt);
    // Read before the dispatch, so the event keeps the number as it stood when raised, whatever
    // the handlers cause to be flushed.
    ev.pageSeq = m_doc->lastFlushedSeq();
    for (const HtmlControlState& s : std::as_const(m_dirty))
        ev.state.append(s);
    // Emptied before the handlers run, so each change travels with one event and pageState() does
    // not report it again from within a handler.
    m_dirty.clear();
    // A control that a handler took out of the page is not reported as active.
    if (m_focus && m_focus->isConnected())
        ev.activeElement = m_focus->pageHandle();
    r.returnValue = m_doc->dispatchPageEvent(ev);
    return r;
}

HtmlEventSimulator::Result HtmlEventSimulator::send(HtmlEventType type, HtmlElement* target, int keyCode, bool shift,
                                                    bool ctrl, bool alt, HtmlElement* related)
{
    HtmlPageEvent ev;
    ev.type = type;
    ev.target = target ? target->pageHandle() : m_doc->body()->pageHandle();
    ev.related = related ? related->pageHandle() : 0;
    ev.keyCode = keyCode;
    ev.shift = shift;
    ev.ctrl = ctrl;
    ev.alt = alt;
    return fire(ev);
}

HtmlEventSimulator::Result HtmlEventSimulator::click(HtmlElement* target)
{
    if (target && !target->disabled()) {
        // The page toggles a check box (checks a radio) before the handlers run,
        // and a click always carries its target's state.
        HtmlControlState s = stateOf(target);
        if (target->isCheckable()) {
            // Clicking a checked radio leaves it checked, while a check box flips its pending or
            // model state.
            s.checked = target->type() == QLatin1String("radio") ? true : !s.checked;
            m_dirty.insert(s.handle, s);
        } else if (target->isTextControl() || target->is("SELECT")) {
            m_dirty.insert(s.handle, s);
        }
        if (target->isTextControl() || target->is("SELECT") || target->isCheckable() || target->is("BUTTON"))
            m_focus = target;
    }
    return send(HtmlEventType::Click, target);
}

HtmlEventSimulator::Result HtmlEventSimulator::dblClick(HtmlElement* target)
{
    return send(HtmlEventType::DblClick, target);
}

HtmlEventSimulator::Result HtmlEventSimulator::contextMenu(HtmlElement* target)
{
    return send(HtmlEventType::ContextMenu, target);
}

HtmlEventSimulator::Result HtmlEventSimulator::selectStart(HtmlElement* target)
{
    return send(HtmlEventType::SelectStart, target);
}

HtmlEventSimulator::Result HtmlEventSimulator::keyDown(HtmlElement* target, int keyCode, bool shift, bool ctrl,
                                                       bool alt)
{
    return send(HtmlEventType::KeyDown, target, keyCode, shift, ctrl, alt);
}

HtmlEventSimulator::Result HtmlEventSimulator::keyPress(HtmlElement* target, int charCode, bool shift, bool ctrl,
                                                        bool alt)
{
    return send(HtmlEventType::KeyPress, target, charCode, shift, ctrl, alt);
}

HtmlEventSimulator::Result HtmlEventSimulator::keyUp(HtmlElement* target, int keyCode, bool shift, bool ctrl, bool alt)
{
    return send(HtmlEventType::KeyUp, target, keyCode, shift, ctrl, alt);
}

HtmlEventSimulator::Result HtmlEventSimulator::key(HtmlElement* target, int keyCode, bool shift, bool ctrl, bool alt)
{
    const Result down = keyDown(target, keyCode, shift, ctrl, alt);
    const bool character = (keyCode >= 48 && keyCode <= 90) || keyCode == 32 || keyCode == 13;
    // A prevented keydown suppresses the keypress, but the keyup below is sent regardless.
    if (!down.prevented && character && !ctrl && !alt) {
        int ch = keyCode;
        // Letter key codes are those of the capitals: key 65 without Shift gives character 97
        // ('a'), and with Shift stays 65 ('A').
        if (keyCode >= 65 && keyCode <= 90 && !shift)
            ch = keyCode + 32;
        keyPress(target, ch, shift, ctrl, alt);
    }
    keyUp(target, keyCode, shift, ctrl, alt);
    return down;
}

void HtmlEventSimulator::type(HtmlElement* target, const QString& text)
{
    if (!target)
        return;
    m_focus = target;
    for (QChar c : text) {
        // The key code ignores case and Shift carries it: 'a' sends key 65 without Shift and then
        // character 97, 'A' sends key 65 with Shift and then character 65. Other characters use
        // their own code for both.
        const int vk = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        const bool shift = c.isUpper();
        const Result down = keyDown(target, vk, shift);
        if (!down.prevented) {
            keyPress(target, c.unicode(), shift);
            if (target->isTextControl()) {
                // Read after the keypress handlers, so the character is appended to any value they
                // set. The keyup below then delivers the new value.
                HtmlControlState s = stateOf(target);
                s.value += c;
                m_dirty.insert(s.handle, s);
            }
        }
        keyUp(target, vk, shift);
    }
}

HtmlEventSimulator::Result HtmlEventSimulator::choose(HtmlElement* select, int index)
{
    if (!select || !select->is("SELECT"))
        return {};
    HtmlControlState s = stateOf(select);
    s.selectedIndex = index;
    m_dirty.insert(s.handle, s);
    m_focus = select;
    send(HtmlEventType::Change, select);
    // The change event emptied m_dirty, so the state goes in again for the click to carry the
    // chosen index too.
    m_dirty.insert(s.handle, s);
    return send(HtmlEventType::Click, select);
}

void HtmlEventSimulator::hover(HtmlElement* from, HtmlElement* to)
{
    // The old element is left before the new one is entered, and each event names the other
    // element as related.
    if (from)
        send(HtmlEventType::MouseOut, from, 0, false, false, false, to);
    if (to)
        send(HtmlEventType::MouseOver, to, 0, false, false, false, from);
}

HtmlEventSimulator::Result HtmlEventSimulator::focus(bool windowTarget)
{
    HtmlPageEvent ev;
    ev.type = HtmlEventType::Focus;
    // Handle 0 stands for the window here.
    ev.target = windowTarget ? 0 : m_doc->body()->pageHandle();
    return fire(ev);
}

HtmlEventSimulator::Result HtmlEventSimulator::blur(bool windowTarget)
{
    HtmlPageEvent ev;
    ev.type = HtmlEventType::Blur;
    ev.target = windowTarget ? 0 : m_doc->body()->pageHandle();
    return fire(ev);
}

} // namespace qrx::html
