#pragma once

namespace qrx::xml {

class DomDocument;

// A save ends top-level nodes with the line ends of the file the document was read from (LF for
// a new document). Stores that have always been written with CR LF after every top-level node,
// the last one included, ask for that form here.
bool crLfLineEnds(const DomDocument& document);
void setCrLfLineEnds(DomDocument& document, bool value);

} // namespace qrx::xml
