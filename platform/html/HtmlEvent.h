/*
 * Carries one page event to its handlers and their answer back. Type and source come with the
 * constructor, and the setters add whichever key, mouse or from/to details apply, the rest keeping
 * neutral defaults. Handlers answer through the return value and the bubble flag, which are read
 * after they have run.
 */
#pragma once

#include "platform/html/HtmlEventType.h"

#include <QString>

namespace qrx::html {

class HtmlElement;

// The window's current event while handlers run (parentWindow()->event()).
class HtmlEvent
{
public:
    HtmlEvent(HtmlEventType type, HtmlElement* src);

    HtmlEventType eventType() const { return m_type; }
    QString type() const { return htmlEventTypeName(m_type); }
    HtmlElement* srcElement() const { return m_src; }
    HtmlElement* fromElement() const { return m_from; }
    HtmlElement* toElement() const { return m_to; }
    int keyCode() const { return m_keyCode; }
    bool shiftKey() const { return m_shift; }
    bool ctrlKey() const { return m_ctrl; }
    bool altKey() const { return m_alt; }
    int button() const { return m_button; }
    int clientX() const { return m_x; }
    int clientY() const { return m_y; }
    bool returnValue() const { return m_returnValue; }
    void setReturnValue(bool v) { m_returnValue = v; }
    bool cancelBubble() const { return m_cancelBubble; }
    void setCancelBubble(bool v) { m_cancelBubble = v; }

    void setFromTo(HtmlElement* from, HtmlElement* to)
    {
        m_from = from;
        m_to = to;
    }
    void setKeys(int keyCode, bool shift, bool ctrl, bool alt)
    {
        m_keyCode = keyCode;
        m_shift = shift;
        m_ctrl = ctrl;
        m_alt = alt;
    }
    void setMouse(int button, int x, int y)
    {
        m_button = button;
        m_x = x;
        m_y = y;
    }

private:
    HtmlEventType m_type;
    // The element pointers are plain ones: the event does not keep its elements alive.
    HtmlElement* m_src;
    HtmlElement* m_from = nullptr;
    HtmlElement* m_to = nullptr;
    int m_keyCode = 0;
    bool m_shift = false, m_ctrl = false, m_alt = false;
    int m_button = 0, m_x = 0, m_y = 0;
    // Starts true, so an event that no handler objects to counts as accepted.
    // HtmlEventHandlers::invoke() only lowers it to false.
    bool m_returnValue = true;
    bool m_cancelBubble = false;
};

} // namespace qrx::html
