#pragma once

// The native engine behind the selection entry point: parses (with a small cache of compiled
// queries), evaluates on the DOM's own tree and returns DomNode handles in document order.

#include "platform/xml/xpath/engine.h"

namespace qrx::xml::xpath {

// Throws DomError E_FAIL naming the position for a bad expression or a result that is no node set.
QList<DomNode> selectNative(const DomNode& context, const QString& expr, Language language,
                            const NamespaceBindings& namespaces, bool firstOnly = false);

// The same on the context's subtree taken as a tree of its own, entity references and their
// expansions left out (SubtreeNodeModel).
QList<DomNode> selectNativeInSubtree(const DomNode& context, const QString& expr, Language language,
                                     const NamespaceBindings& namespaces, bool firstOnly = false);

} // namespace qrx::xml::xpath
