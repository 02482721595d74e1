// The document view in the benchmarks of windows.
#pragma once

#include "platform/html/HtmlDocument.h"
#include "platform/htmlview/HtmlView.h"
#include "view/frmView.h"

namespace qrx::bench {

// The page has every change and has laid out the last row: the stand-in
// for "painted" that the HTML layer's own benchmark uses too.
inline void ToPainted(frmView& view)
{
    auto* host = static_cast<qrx::html::HtmlView*>(view.WebBrowser1());
    view.HtmlDocument()->flush();
    host->ping();
    qrx::html::HtmlNode* last = view.HtmlBody();
    while (last && last->lastChild())
        last = last->lastChild();
    while (last && last->nodeType() != qrx::html::HtmlNode::ElementNode)
        last = last->parentNode();
    if (last)
        static_cast<qrx::html::HtmlElement*>(last)->offsetTop();
}

} // namespace qrx::bench
