#pragma once

#include "platform/xml/DomError.h"
#include "platform/xml/DomNodeType.h"

#include <QString>

namespace qrx::xml {

namespace detail {
struct NodeImpl;
}

class DomNodeList;
class DomNamedNodeMap;
class DomDocument;
class DomElement;
class DomAttribute;
class DomCharacterData;
class DomText;
class DomCDATASection;
class DomComment;
class DomProcessingInstruction;
class DomEntityReference;
class DomEntity;
class DomNotation;
class DomDocumentType;
class DomDocumentFragment;

// A nullable, counted handle on a node of the DOM. Copies share the node; == is identity.
// A handle keeps its node (and the node's document) alive. Refused calls throw DomError.
// Calls on a null handle throw DomError E_INVALIDARG, except the queries isNull(),
// identity() (0) and the conversions.
class DomNode
{
public:
    DomNode() = default;
    DomNode(const DomNode& other);
    DomNode(DomNode&& other) noexcept;
    DomNode& operator=(const DomNode& other);
    DomNode& operator=(DomNode&& other) noexcept;
    ~DomNode();

    bool isNull() const { return d == nullptr; }
    explicit operator bool() const { return d != nullptr; }
    bool operator==(const DomNode& other) const { return d == other.d; }
    bool operator!=(const DomNode& other) const { return d != other.d; }

    DomNodeType nodeType() const;
    QString nodeName() const;
    QString nodeValue() const; // "" for types without a value
    bool hasNodeValue() const;
    void setNodeValue(const QString& value);
    QString prefix() const;
    QString baseName() const;
    QString namespaceURI() const;
    bool specified() const; // false only for DTD default attributes

    DomNode parentNode() const; // null for attributes
    DomNode firstChild() const;
    DomNode lastChild() const;
    DomNode previousSibling() const;
    DomNode nextSibling() const;
    DomNodeList childNodes() const; // a snapshot
    bool hasChildNodes() const;
    DomNamedNodeMap attributes() const; // elements only; empty map otherwise
    DomDocument ownerDocument() const;  // null for a document
    DomNode definition() const;         // entity reference -> its entity in the owner's document type

    DomNode insertBefore(const DomNode& newChild, const DomNode& ref); // null ref appends
    DomNode replaceChild(const DomNode& newChild, const DomNode& oldChild);
    DomNode removeChild(const DomNode& oldChild);
    DomNode appendChild(const DomNode& newChild);
    DomNode cloneNode(bool deep) const;

    QString xml() const;
    QString text() const;
    void setText(const QString& text);

    // Selection with the owner document's SelectionLanguage and SelectionNamespaces.
    DomNodeList selectNodes(const QString& expr) const;  // DomError on a bad expression
    DomNode selectSingleNode(const QString& expr) const; // first in document order, or null

    QString transformNode(const DomNode& styleSheet) const;
    void transformNodeToObject(const DomNode& styleSheet, const DomDocument& output) const;

    quint64 identity() const; // 64-bit, never reused in a run; 0 for a null handle

    DomElement toElement() const;
    DomAttribute toAttribute() const;
    DomCharacterData toCharacterData() const;
    DomText toText() const;
    DomCDATASection toCDATASection() const;
    DomComment toComment() const;
    DomProcessingInstruction toProcessingInstruction() const;
    DomEntityReference toEntityReference() const;
    DomEntity toEntity() const;
    DomNotation toNotation() const;
    DomDocumentType toDocumentType() const;
    DomDocumentFragment toDocumentFragment() const;
    DomDocument toDocument() const;

    // Internal: wraps a node of the layer's own tree.
    explicit DomNode(detail::NodeImpl* impl);
    detail::NodeImpl* impl() const { return d; }

protected:
    detail::NodeImpl* checked() const;
    detail::NodeImpl* d = nullptr;
};

size_t qHash(const DomNode& node, size_t seed = 0);

} // namespace qrx::xml
