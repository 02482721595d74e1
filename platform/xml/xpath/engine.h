#pragma once

// The one entry point for selections (selectNodes / selectSingleNode).
//
// select() takes the context node, the expression text, the language and the namespace
// bindings, and returns the hits in document order (only the first when firstOnly).
// Errors are DomError E_FAIL with a description that gives the position.
//
// Engines:
//  - the native evaluator (native.h) on the DOM's own tree answers every selection;
//  - the mirror evaluates with libxml2's XPath on a libxml2 copy of the tree, when the
//    environment sets QRX_XPATH_ENGINE=mirror (and as the tests' oracle).
// Data model on every engine: entity references are transparent, xmlns declarations are
// not attributes, the XML declaration and the document type are not nodes, a detached
// tree stands under a synthetic document node.

#include "platform/xml/DomNode.h"

#include <QList>
#include <QString>

#include <functional>

namespace qrx::xml::xpath {

enum class Language { XPath, XSLPattern };

struct NamespaceBinding
{
    QString prefix;
    QString uri;
};
using NamespaceBindings = QList<NamespaceBinding>;

// Parses the SelectionNamespaces text: xmlns:p='uri' (or "uri") separated by white space.
// Throws DomError E_FAIL on bad text.
NamespaceBindings parseSelectionNamespaces(const QString& text);

enum class EngineKind { Native, Mirror };
// Mirror when QRX_XPATH_ENGINE=mirror, otherwise the default engine.
EngineKind configuredEngine();

// Asked every few thousand steps of each native evaluation on this thread while set, and so
// inside one long step too; a false answer stops the evaluation, which throws DomError
// hr::E_ABORT and hands out none of the nodes found so far. Returns the hook it replaces, for
// the caller to put back.
using ContinueHook = std::function<bool()>;
ContinueHook exchangeContinueHook(ContinueHook hook);
// The hook in force on this thread (empty when none).
const ContinueHook& continueHook();

// The memory one node set of a native evaluation may take (bytes; 0: a quarter of the
// machine's): a set that would grow past it stops the evaluation, which throws DomError
// hr::E_OUTOFMEMORY naming the limit. Returns the limit it replaces.
qint64 setNodeSetLimit(qint64 bytes);
// The limit in force, in bytes.
qint64 nodeSetLimit();

QList<DomNode> select(const DomNode& context, const QString& expr, Language language,
                      const NamespaceBindings& namespaces, bool firstOnly = false);

// libxml2's XPath 1.0 on a mirror (also the test oracle).
QList<DomNode> selectWithMirror(const DomNode& context, const QString& expr, const NamespaceBindings& namespaces);

// Uses the SelectionLanguage and SelectionNamespaces of the context's owner document.
QList<DomNode> selectFromDocumentSettings(const DomNode& context, const QString& expr, bool firstOnly);

// The same settings, on the context's subtree as a tree of its own with every entity reference
// left out together with its expansion: the answers a detached copy of the subtree without its
// references would give, as nodes of the real tree and without making the copy. Native engine.
QList<DomNode> selectInSubtreeWithoutReferences(const DomNode& context, const QString& expr, bool firstOnly);

} // namespace qrx::xml::xpath
