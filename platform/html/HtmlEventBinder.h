#pragma once

#include "platform/html/HtmlEventHandlers.h"
#include "platform/html/HtmlNode.h"

#include <vector>

namespace qrx::html {

class HtmlWindow;

// A variable whose events reach the program: bind it to a node (or the window),
// attach handlers with on(); clear() detaches them all, after which no event of
// the old target reaches them.
class HtmlEventBinder
{
public:
    HtmlEventBinder() = default;
    ~HtmlEventBinder() { clear(); }
    HtmlEventBinder(const HtmlEventBinder&) = delete;
    HtmlEventBinder& operator=(const HtmlEventBinder&) = delete;

    void bind(HtmlNode* node);
    void bind(HtmlWindow* window);
    HtmlEventBinder& on(HtmlEventType type, HtmlEventHandlers::Handler fn);
    void clear();
    HtmlNode* node() const { return m_node.get(); }
    bool isBound() const { return m_node || m_window; }

private:
    HtmlRef<HtmlNode> m_node;
    HtmlWindow* m_window = nullptr;
    std::vector<HtmlEventConnection> m_connections;
};

} // namespace qrx::html
