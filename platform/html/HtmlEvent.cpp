/*
 * Sets an event's type and source, the two values without setters.
 */
#include "platform/html/HtmlEvent.h"

namespace qrx::html {

HtmlEvent::HtmlEvent(HtmlEventType type, HtmlElement* src)
    : m_type(type)
    , m_src(src)
{ }

} // namespace qrx::html
