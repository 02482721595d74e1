#pragma once

#include <QString>

namespace qrx::html {

class HtmlElement;

// The markup subset the program writes into innerHTML: tags with quoted or
// unquoted attributes, self-closing and void elements, character references,
// comments (dropped). Nodes are created by the element's document and appended.
namespace HtmlFragmentParser {
void parseInto(HtmlElement* parent, const QString& markup);
QString decodeEntities(const QString& text);
} // namespace HtmlFragmentParser

} // namespace qrx::html
