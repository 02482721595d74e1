/*
 * Turns model subtrees into HTML markup, or into nested JSON values that can be compared with the
 * page. Both forms come from recursive walks that only read the nodes. Markup goes from outerHTML
 * or innerHTML into write, which escapes text and attribute values by separate rules; mirror walks
 * on its own and keeps its strings raw.
 */
#include "platform/html/HtmlSerializer.h"

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace qrx::html::HtmlSerializer {
namespace {

// Elements that HTML gives no end tag: write stops after their start tag, so children of such a
// node are not written.
bool isVoid(const HtmlElement* e)
{
    static const char* const voids[] = {"AREA",  "BASE", "BR",   "COL",   "EMBED",  "HR",    "IMG",
                                        "INPUT", "LINK", "META", "PARAM", "SOURCE", "TRACK", "WBR"};
    for (const char* v : voids)
        if (e->is(v))
            return true;
    return false;
}

void write(const HtmlNode* n, QString& out)
{
    if (n->nodeType() == HtmlNode::TextNode) {
        out += escapeText(static_cast<const HtmlText*>(n)->data());
        return;
    }
    // Whatever is not a text node is taken to be an element; a further node type would need its
    // own branch before this cast.
    const auto* e = static_cast<const HtmlElement*>(n);
    const QString tag = e->tagName().toLower();
    out += QLatin1Char('<') + tag;
    for (const auto& a : e->attributes())
        out += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + escapeAttribute(a.second) + QLatin1Char('"');
    // Escaped like other attribute values, since a double quote inside a property value would end
    // the attribute early.
    if (!e->style().isEmpty())
        out += QStringLiteral(" style=\"") + escapeAttribute(e->style().cssText()) + QLatin1Char('"');
    out += QLatin1Char('>');
    if (isVoid(e))
        return;
    for (const HtmlNode* c = e->firstChild(); c; c = c->nextSibling())
        write(c, out);
    out += QStringLiteral("</") + tag + QLatin1Char('>');
}

} // namespace

// One pass over the source characters, so the ampersand of an inserted entity is not escaped
// again.
QString escapeText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case 0xA0:
            out += QLatin1String("&nbsp;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Angle brackets stay as they are, being allowed inside a quoted value; the double quote must be
// replaced.
QString escapeAttribute(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case 0xA0:
            out += QLatin1String("&nbsp;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A null node gives an empty string, while innerHTML needs a real element.
QString outerHTML(const HtmlNode* node)
{
    QString out;
    if (node)
        write(node, out);
    return out;
}

QString innerHTML(const HtmlElement* element)
{
    QString out;
    for (const HtmlNode* c = element->firstChild(); c; c = c->nextSibling())
        write(c, out);
    return out;
}

QJsonValue mirror(const HtmlNode* node)
{
    if (node->nodeType() == HtmlNode::TextNode)
        return static_cast<const HtmlText*>(node)->data();
    const auto* e = static_cast<const HtmlElement*>(node);
    QJsonObject attrs; // QJsonObject keeps its keys sorted
    for (const auto& a : e->attributes())
        attrs.insert(a.first, a.second);
    QJsonObject style;
    // A property that the runtime style also sets is left out, because the page shows the runtime
    // value there: display "none" under a runtime "block" gives no display key.
    for (const auto& p : e->style().properties())
        if (e->runtimeStyle().getProperty(p.first).isEmpty())
            style.insert(p.first, p.second);
    // Only form controls add keys here; other elements keep an empty object so that the children
    // stay at index 4.
    QJsonObject state;
    if (e->isTextControl())
        state.insert(QStringLiteral("value"), e->value());
    if (e->isCheckable())
        state.insert(QStringLiteral("checked"), e->checked());
    if (e->is("OPTION"))
        state.insert(QStringLiteral("selected"), e->selected());
    if (e->is("SELECT"))
        state.insert(QStringLiteral("selectedIndex"), e->selectedIndex());
    QJsonArray kids;
    for (const HtmlNode* c = e->firstChild(); c; c = c->nextSibling())
        kids.append(mirror(c));
    return QJsonArray{e->tagName(), attrs, style, state, kids};
}

} // namespace qrx::html::HtmlSerializer
