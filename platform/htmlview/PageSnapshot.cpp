/*
 * Carries a page's top-level nodes from the engine into C++ and turns them into input for the
 * conversion. The script returns each node as an array of four values that fromVariant() reads by
 * position, so the two must change together. conversionInput() then picks the form by node type
 * and keeps document order.
 */
#include "platform/htmlview/PageSnapshot.h"

#include <QVariantList>
#include <QVariantMap>

namespace qrx::html {

QString PageSnapshot::script()
{
    // A document type has no outerHTML, so its declaration is rebuilt from its name and
    // identifiers; SYSTEM is written only when no public identifier precedes.
    return QStringLiteral(R"JS((function () {
    function doctype(n) {
        var s = '<!DOCTYPE ' + n.name;
        if (n.publicId) s += ' PUBLIC "' + n.publicId + '"';
        if (n.systemId) s += (n.publicId ? ' "' : ' SYSTEM "') + n.systemId + '"';
        return s + '>';
    }
    return {
        nodes: Array.from(document.childNodes).map(function (n) {
            return [n.nodeType, n.nodeName, n.nodeType === 10 ? doctype(n) : (n.data === undefined ? '' : n.data),
                    n.nodeType === 1 ? n.outerHTML : ''];
        }),
        charset: document.characterSet, contentType: document.contentType, title: document.title
    };
})())JS");
}

PageSnapshot PageSnapshot::fromVariant(const QVariant& result)
{
    PageSnapshot s;
    const QVariantMap o = result.toMap();
    const auto nodes = o.constFind(QStringLiteral("nodes"));
    // A result without "nodes" stays invalid, while an empty node list still counts as valid.
    if (nodes == o.constEnd())
        return s;
    s.m_valid = true;
    const QVariantList list = nodes->toList();
    s.m_nodes.reserve(list.size());
    for (const QVariant& v : list) {
        const QVariantList a = v.toList();
        if (a.size() < 4)
            continue;
        s.m_nodes.append({a.at(0).toInt(), a.at(1).toString(), a.at(2).toString(), a.at(3).toString()});
    }
    s.m_charset = o.value(QStringLiteral("charset")).toString();
    s.m_contentType = o.value(QStringLiteral("contentType")).toString();
    s.m_title = o.value(QStringLiteral("title")).toString();
    return s;
}

QList<PageSnapshot::Part> PageSnapshot::conversionInput() const
{
    QList<Part> out;
    for (const Node& n : m_nodes) {
        switch (n.nodeType) {
        case 10:
            out.append({Part::CommentElement, n.data});
            break;
        // Data "?pi x?" becomes "<?pi x?>". The size test keeps a lone "?", which both starts and
        // ends with one, an ordinary comment: "<!--?-->".
        case 8:
            // Both are comments of the page: the conversion writes them as
            // such, never parses them as markup or text.
            if (n.data.size() >= 2 && n.data.startsWith(QLatin1Char('?')) && n.data.endsWith(QLatin1Char('?')))
                out.append({Part::CommentElement, QLatin1Char('<') + n.data + QLatin1Char('>')});
            else
                out.append({Part::CommentElement, QStringLiteral("<!--") + n.data + QStringLiteral("-->")});
            break;
        case 1:
            out.append({Part::Markup, n.outerHtml});
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace qrx::html
