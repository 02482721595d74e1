#pragma once

#include <QJsonValue>
#include <QString>

namespace qrx::html {

class HtmlNode;
class HtmlElement;

// Markup of the model (lower-case tags, double-quoted attributes, the inline
// style as its attribute; the runtime style left out), and the normalized form
// that the page produces for the mirror check.
namespace HtmlSerializer {
QString outerHTML(const HtmlNode* node);
QString innerHTML(const HtmlElement* element);
QString escapeText(const QString& s);
QString escapeAttribute(const QString& s);
// [TAG, {attributes, sorted}, {style}, {form state}, [children]] or "text".
QJsonValue mirror(const HtmlNode* node);
} // namespace HtmlSerializer

} // namespace qrx::html
