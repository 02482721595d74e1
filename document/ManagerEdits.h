#pragma once

#include "document/InsertPosition.h"
#include "document/RelativeStep.h"
#include "document/SortKey.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"

#include <QString>

#include <functional>
#include <memory>

class Document;

// The controller's edit operations for callers that do not want to assemble
// command objects: the XML declaration, an attribute by name, sorting
// elements, and appending a node to an open document. Every command they run
// goes through Document::ExecuteCommand and is undoable. They sit beside the
// commands rather than in the core's Manager because they need the document
// layer. None sets a status message; a reason stays in the toolkit's last
// result.
class ManagerEdits
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomElement = qrx::xml::DomElement;
    using DomDocument = qrx::xml::DomDocument;

    // What appending asks of the main window, installed by it: open a file or
    // activate its window, and select a node of a document by its location
    // path. Without them only an open document can be appended to, and
    // nothing is selected.
    static inline std::function<bool(const QString& path)> OpenFile;
    static inline std::function<bool(const std::shared_ptr<Document>& document, const QString& xpath)>
        SelectNodeInDocument;

    // Inserts the declaration before the first child, or replaces the one
    // there. Without a document the change is made directly: not recorded and
    // not reported to any view.
    static bool SetXmlDeclarationWithUndo(const QString& version, const QString& encoding, const QString& standalone,
                                          DomDocument dom, Document* document, DomNode& newDeclaration);

    // Name modes: 0 the qualified name is given; 1 prefix and local name; 2
    // prefix, local name and namespace URI, the prefix actually used being one
    // bound to the URI in scope. A prefix that needs a declaration and has
    // none gives false. A new attribute is set, a namespace declaration is
    // replaced (rebuilding the element), any other existing attribute gets
    // the value. `element` comes back as the element that stands in the tree.
    static bool SetAttributeWithUndo(Document* document, DomElement& element, int nameMode, QString& qualifiedName,
                                     QString& prefix, QString& localName, QString& namespaceUri, const QString& value);

    // Sorts the nodes that the XPath selects by the key that keyXPath selects
    // relative to each. Each node moves to the end of its own
    // parent, all of it one undo step. A node without a key keeps its place.
    // False, with nothing moved, when no node had a key or a move failed.
    static bool SortNodes(Document* document, const QString& xpath, const QString& keyXPath, SortKey keyMode,
                          bool ascending);

    // Before the node that xpath and step find, as the last child of its
    // parent, or (LastChild and None) as its last child. An attribute node is
    // set on the element found instead.
    static bool AppendNodeToDocument(const QString& path, const QString& xpath, RelativeStep step, const DomNode& node,
                                     InsertPosition position, bool select);
};
