#pragma once

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlText.h"

#include <QString>
#include <QStringList>

namespace taskpanetest {

// A compact outline of a page subtree, one node a line, two blanks of
// indent a level: an element as TAG#id, its other attributes, {its style},
// then its form state (value, checked, selected, the chosen entry of a
// list); a text node as its text in quotes.
inline void Outline(const qrx::html::HtmlNode* node, int depth, QStringList& lines)
{
    const QString indent(depth * 2, u' ');
    if (node->nodeType() != qrx::html::HtmlNode::ElementNode) {
        lines << indent + u'"' + static_cast<const qrx::html::HtmlText*>(node)->data() + u'"';
        return;
    }
    const auto* e = static_cast<const qrx::html::HtmlElement*>(node);
    QString line = indent + e->tagName();
    if (!e->id().isEmpty())
        line += u'#' + e->id();
    for (const auto& [name, value] : e->attributes()) {
        if (name == QLatin1String("id"))
            continue;
        line += u' ' + name + QStringLiteral("=\"") + value + u'"';
    }
    if (!e->style().isEmpty())
        line += QStringLiteral(" {") + e->style().cssText().trimmed() + u'}';
    if (e->isTextControl() && !e->value().isEmpty())
        line += QStringLiteral(" value=\"") + e->value() + u'"';
    if (e->isCheckable() && e->checked())
        line += QStringLiteral(" [checked]");
    if (e->is("OPTION") && e->selected())
        line += QStringLiteral(" [selected]");
    if (e->is("SELECT"))
        line += QStringLiteral(" [index %1]").arg(e->selectedIndex());
    lines << line;
    for (const qrx::html::HtmlNode* c = e->firstChild(); c; c = c->nextSibling())
        Outline(c, depth + 1, lines);
}

inline QString Outline(const qrx::html::HtmlNode* node)
{
    QStringList lines;
    if (node)
        Outline(node, 0, lines);
    return lines.join(u'\n') + u'\n';
}

} // namespace taskpanetest
