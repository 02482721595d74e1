#pragma once

#include <QByteArray>

// The "HTML Format" clipboard text around a UTF-8 fragment: a header of four
// eight-digit byte offsets (StartHTML, EndHTML, StartFragment, EndFragment),
// then "<html><body>", the start comment, the fragment, the end comment and
// the closing tags, all lines ended by CR LF. StartFragment points at the CR LF
// that ends the start comment. Returns an empty array when the text would not
// fit the eight-digit fields.
namespace CfHtml {
QByteArray Build(const QByteArray& utf8Fragment);
// The HTML part, from "<html>" on.
QByteArray HtmlPart(const QByteArray& cfHtml);
} // namespace CfHtml
