#pragma once

// Native evaluation of the simple location paths the program builds itself (settings
// lookups, location paths, "..", bookmarks), without a libxml2 mirror. Anything it does
// not recognise is left to the other engines.

#include "platform/xml/xpath/engine.h"

namespace qrx::xml::xpath {

// true when the expression was recognised and evaluated; the hits are in `out`.
bool selectFast(const DomNode& context, const QString& expr, const NamespaceBindings& namespaces,
                bool firstOnly, QList<DomNode>& out);

} // namespace qrx::xml::xpath
