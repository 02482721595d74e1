/*
 * A tree node holding one string, which data() and nodeValue() both return; its constructor is
 * private, so only HtmlDocument, a friend, and the class's own members can create one.
 */
#pragma once

#include "platform/html/HtmlNode.h"

namespace qrx::html {

class HtmlText : public HtmlNode
{
public:
    int nodeType() const override { return TextNode; }
    QString nodeName() const override { return QStringLiteral("#text"); }
    QString data() const { return m_data; }
    QString nodeValue() const { return m_data; }
    void setData(const QString& data);
    HtmlRef<HtmlNode> cloneNode(bool deep) const override;

private:
    friend class HtmlDocument;
    HtmlText(HtmlDocument* doc, const QString& data)
        : HtmlNode(doc)
        , m_data(data)
    { }

    QString m_data;
};

} // namespace qrx::html
