/*
 * Presents the options of a select as one flat list, though the tree may hold some of them one
 * level down in groups. The queries share a single walk and end it early through the callback's
 * result. Nothing is cached, so each call sees the tree as it is at that moment.
 */
#include "platform/html/HtmlOptionsCollection.h"

#include "platform/html/HtmlElement.h"

namespace qrx::html {
namespace {

// Calls f for each option in document order until it returns false, which ends the whole walk,
// also from inside a group. Groups within groups are not entered.
template <class F>
void forEachOption(const HtmlElement* select, F&& f)
{
    if (!select)
        return;
    for (HtmlNode* c = select->firstChild(); c; c = c->nextSibling()) {
        if (c->nodeType() != HtmlNode::ElementNode)
            continue;
        auto* e = static_cast<HtmlElement*>(c);
        if (e->tagName() == QLatin1String("OPTION")) {
            if (!f(e))
                return;
        } else if (e->tagName() == QLatin1String("OPTGROUP")) {
            for (HtmlNode* g = e->firstChild(); g; g = g->nextSibling()) {
                if (g->nodeType() == HtmlNode::ElementNode
                    && static_cast<HtmlElement*>(g)->tagName() == QLatin1String("OPTION")) {
                    if (!f(static_cast<HtmlElement*>(g)))
                        return;
                }
            }
        }
    }
}

} // namespace

int HtmlOptionsCollection::length() const
{
    int n = 0;
    forEachOption(m_select, [&](HtmlElement*) {
        ++n;
        return true;
    });
    return n;
}

HtmlElement* HtmlOptionsCollection::item(int index) const
{
    HtmlElement* found = nullptr;
    if (index < 0)
        return nullptr;
    forEachOption(m_select, [&](HtmlElement* e) {
        // For index 2 the test sees 2, 1, 0 and stops at the third option; past the end it never
        // hits and null remains.
        if (index-- == 0) {
            found = e;
            return false;
        }
        return true;
    });
    return found;
}

int HtmlOptionsCollection::indexOf(const HtmlElement* option) const
{
    int i = 0, found = -1;
    forEachOption(m_select, [&](HtmlElement* e) {
        if (e == option) {
            found = i;
            return false;
        }
        ++i;
        return true;
    });
    return found;
}

QList<HtmlElement*> HtmlOptionsCollection::toList() const
{
    QList<HtmlElement*> all;
    forEachOption(m_select, [&](HtmlElement* e) {
        all.push_back(e);
        return true;
    });
    return all;
}

} // namespace qrx::html
