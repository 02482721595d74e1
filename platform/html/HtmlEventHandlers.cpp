/*
 * Keeps one target's handlers in attach order and finds them by id or type with a linear scan.
 */
#include "platform/html/HtmlEventHandlers.h"

#include "platform/html/HtmlEvent.h"

#include <atomic>

namespace qrx::html {
namespace {
// Starts at 1 because id 0 marks an invalid connection. One counter serves all targets, so a
// connection of one target matches no handler of another.
std::atomic<quint64> g_nextHandlerId{1};
}

HtmlEventConnection HtmlEventHandlers::attach(HtmlEventType type, Handler fn)
{
    if (!fn)
        return {};
    const quint64 id = g_nextHandlerId++;
    m_entries.push_back({id, type, std::move(fn)});
    return {id};
}

bool HtmlEventHandlers::detach(HtmlEventConnection c)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->id == c.id) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

bool HtmlEventHandlers::isAttached(quint64 id) const
{
    for (const Entry& e : m_entries)
        if (e.id == id)
            return true;
    return false;
}

bool HtmlEventHandlers::has(HtmlEventType type) const
{
    for (const Entry& e : m_entries)
        if (e.type == type)
            return true;
    return false;
}

void HtmlEventHandlers::invoke(HtmlEventType type, HtmlEvent& ev) const
{
    // Copy first: a handler may attach or detach handlers of this very target.
    std::vector<std::pair<quint64, Handler>> calls;
    for (const Entry& e : m_entries)
        if (e.type == type)
            calls.emplace_back(e.id, e.fn);
    for (auto& [id, fn] : calls) {
        // The copy can be out of date by now. A handler attached during this run is not in it and
        // waits for the next event.
        if (!isAttached(id))
            continue;
        // A later handler's true does not undo an earlier false.
        if (!fn(ev))
            ev.setReturnValue(false);
    }
}

} // namespace qrx::html
