/*
 * Ties handlers to one target at a time, a node or the window, and remembers their connections for
 * a joint detach. Call bind() before on(), which attaches nothing while unbound.
 */
#include "platform/html/HtmlEventBinder.h"

#include "platform/html/HtmlWindow.h"

namespace qrx::html {

void HtmlEventBinder::bind(HtmlNode* node)
{
    clear();
    m_node = node;
}

void HtmlEventBinder::bind(HtmlWindow* window)
{
    clear();
    m_window = window;
}

HtmlEventBinder& HtmlEventBinder::on(HtmlEventType type, HtmlEventHandlers::Handler fn)
{
    if (m_node)
        m_connections.push_back(m_node->attachEvent(type, std::move(fn)));
    else if (m_window)
        m_connections.push_back(m_window->attachEvent(type, std::move(fn)));
    return *this;
}

void HtmlEventBinder::clear()
{
    // Detaching needs the target, so the pointers are reset after this loop.
    for (const HtmlEventConnection& c : m_connections) {
        if (m_node)
            m_node->detachEvent(c);
        else if (m_window)
            m_window->detachEvent(c);
    }
    m_connections.clear();
    m_node = nullptr;
    m_window = nullptr;
}

} // namespace qrx::html
