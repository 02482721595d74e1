/*
 * Walks a tree depth first with a stack of frames, each naming a parent and the child given last.
 * Next has AtEnd pop the finished frames, takes the following child from the top one and may push
 * a frame for that child's own children.
 */
#include "view/RevealQueue.h"

#include "platform/xml/DomNodeType.h"

using qrx::xml::DomNodeType;

void RevealQueue::Start(const DomNode& node, int levels)
{
    if (!node.isNull())
        m_frames.push_back({node, DomNode(), levels < 0 ? -1 : levels});
}

RevealQueue::DomNode RevealQueue::Following(const Frame& frame)
{
    if (frame.last.isNull())
        return frame.parent.firstChild();
    return frame.last.parentNode() == frame.parent ? frame.last.nextSibling() : DomNode();
}

bool RevealQueue::AtEnd()
{
    while (!m_frames.empty()) {
        if (!Following(m_frames.back()).isNull())
            return false;
        m_frames.pop_back();
    }
    return true;
}

bool RevealQueue::Next(DomNode& node)
{
    if (AtEnd())
        return false;
    Frame& top = m_frames.back();
    node = Following(top);
    top.last = node;
    // Copied because the push_back below may reallocate m_frames and leave top dangling.
    const int levels = top.levels;
    // Started with levels 1, the walk gives children and grandchildren: the latter's frame holds
    // 0, which pushes nothing.
    if (levels != 0 && node.nodeType() == DomNodeType::Element && node.hasChildNodes())
        m_frames.push_back({node, DomNode(), levels < 0 ? -1 : levels - 1});
    return true;
}

bool RevealQueue::InDocument() const
{
    if (m_frames.empty())
        return false;
    DomNode n = m_frames.front().parent;
    while (!n.isNull() && n.nodeType() != DomNodeType::Document)
        n = n.parentNode();
    return !n.isNull();
}
