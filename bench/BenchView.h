// The document view in the benchmarks of windows.
#pragma once

#include "platform/html/HtmlDocument.h"
#include "platform/htmlview/HtmlView.h"
#include "view/frmView.h"

#include <QList>
#include <QString>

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

// Document sizes in MB named on the command line; 10 and 100 when none are.
inline QList<int> SizesFromArguments(int argc, char* argv[])
{
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10, 100};
    return sizes;
}

} // namespace qrx::bench
