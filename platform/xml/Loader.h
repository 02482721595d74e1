#pragma once

#include <QByteArray>
#include <QString>

struct _xmlDoc;
struct _xmlNode;

namespace qrx::xml {

class DomDocument;

namespace detail {
struct DocImpl;
struct NodeImpl;
} // namespace detail

// load and loadXML: libxml2 parses, one pass converts its tree into ours.
bool loadFile(DomDocument& doc, const QString& pathOrFileUrl);
bool loadText(DomDocument& doc, const QString& text);
// Empties the document and records its load of `url` as cancelled (hr::E_ABORT); false.
bool cancelLoad(DomDocument& doc, const QString& url);

// Appends the converted top-level nodes of a libxml2 document to `parent` (used for
// transform results); top-level white space is left out. Whitespace-only text inside is
// dropped when dropWhitespace is set.
void appendConverted(detail::NodeImpl* parent, _xmlDoc* src, bool dropWhitespace);

// Decodes the raw bytes of an XML document as its BOM or declaration says; empty when
// the encoding is unknown.
QString decodeXmlBytes(const QByteArray& bytes);

// The text of <!DOCTYPE ...> in decoded document text, or empty when there is none.
QString scanDoctype(const QString& text);

} // namespace qrx::xml
