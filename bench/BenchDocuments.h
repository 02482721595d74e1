// Documents the document-layer benchmarks load, so their figures describe
// the same kind of content.
#pragma once

#include <QElapsedTimer>
#include <QString>

namespace qrx::bench {

// Mixed content: sections of items with attributes, text, CDATA, comments,
// processing instructions and namespaced children, four levels deep; about
// 5 KB per section.
inline QString MixedDocument(int sections)
{
    QString s;
    s.reserve(sections * 5200);
    s += "<?xml version='1.0'?><root xmlns:p='urn:p'>";
    for (int i = 0; i < sections; ++i) {
        s += QStringLiteral("<section n='%1'>").arg(i);
        for (int j = 0; j < 20; ++j) {
            s += QStringLiteral("<item id='i%1_%2' p:kind='k%2'>text %2<![CDATA[cdata]]>more"
                                "<!--note--><?pi data?><p:sub a='1'><leaf>x</leaf><leaf>y</leaf>"
                                "</p:sub></item>")
                     .arg(i)
                     .arg(j);
        }
        s += "</section>";
    }
    s += "</root>";
    return s;
}

inline double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace qrx::bench
