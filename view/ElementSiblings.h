#pragma once

#include "platform/html/HtmlElement.h"

// Steps between the elements of the page, skipping text nodes: the view's
// shapes are made of elements only, but a step must never land on text.
namespace ElementSiblings {

inline qrx::html::HtmlElement* AsElement(qrx::html::HtmlNode* node)
{
    return node && node->nodeType() == qrx::html::HtmlNode::ElementNode ? static_cast<qrx::html::HtmlElement*>(node)
                                                                        : nullptr;
}

inline qrx::html::HtmlElement* Next(const qrx::html::HtmlNode* node)
{
    for (qrx::html::HtmlNode* n = node ? node->nextSibling() : nullptr; n; n = n->nextSibling())
        if (auto* e = AsElement(n))
            return e;
    return nullptr;
}

inline qrx::html::HtmlElement* Previous(const qrx::html::HtmlNode* node)
{
    for (qrx::html::HtmlNode* n = node ? node->previousSibling() : nullptr; n; n = n->previousSibling())
        if (auto* e = AsElement(n))
            return e;
    return nullptr;
}

} // namespace ElementSiblings
