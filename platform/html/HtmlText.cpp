/*
 * Changes a text node's data, journaling it only for a connected node of a journaling document,
 * and clones the node through its document.
 */
#include "platform/html/HtmlText.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlPatch.h"

namespace qrx::html {

void HtmlText::setData(const QString& data)
{
    if (data == m_data)
        return;
    m_data = data;
    if (HtmlDocument* doc = ownerDocument(); doc && doc->isJournaling() && isConnected())
        doc->addOp(HtmlPatch::setData(pageHandle(), data));
}

HtmlRef<HtmlNode> HtmlText::cloneNode(bool) const
{
    // The document creates the copy, so a node without one yields null.
    if (!ownerDocument())
        return nullptr;
    return ownerDocument()->createTextNode(m_data);
}

} // namespace qrx::html
