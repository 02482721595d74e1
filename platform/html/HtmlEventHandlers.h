#pragma once

#include "platform/html/HtmlEventConnection.h"
#include "platform/html/HtmlEventType.h"

#include <functional>
#include <vector>

namespace qrx::html {

class HtmlEvent;

// Handlers attached to one event target (a node or the window). A handler's False
// cancels the event's default action, like setting returnValue to False.
class HtmlEventHandlers
{
public:
    using Handler = std::function<bool(HtmlEvent&)>;

    HtmlEventConnection attach(HtmlEventType type, Handler fn);
    bool detach(HtmlEventConnection c);
    bool isAttached(quint64 id) const;
    bool has(HtmlEventType type) const;
    // Calls the handlers of the type in attach order. A handler detached by an
    // earlier one is skipped.
    void invoke(HtmlEventType type, HtmlEvent& ev) const;

private:
    struct Entry
    {
        quint64 id;
        HtmlEventType type;
        Handler fn;
    };
    std::vector<Entry> m_entries;
};

} // namespace qrx::html
