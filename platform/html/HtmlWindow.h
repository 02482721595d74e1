#pragma once

#include "platform/html/HtmlEventHandlers.h"

namespace qrx::html {

class HtmlEvent;

// parentWindow of a document: the current event during a dispatch, and the
// window's own handlers (its focus event).
class HtmlWindow
{
public:
    HtmlEvent* event() const { return m_event; }
    HtmlEventConnection attachEvent(HtmlEventType type, HtmlEventHandlers::Handler fn)
    {
        return m_handlers.attach(type, std::move(fn));
    }
    bool detachEvent(HtmlEventConnection c) { return m_handlers.detach(c); }
    const HtmlEventHandlers& handlers() const { return m_handlers; }

private:
    friend class HtmlDocument;
    HtmlEvent* m_event = nullptr;
    HtmlEventHandlers m_handlers;
};

} // namespace qrx::html
