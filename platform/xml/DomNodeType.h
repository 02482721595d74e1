#pragma once

namespace qrx::xml {

enum class DomNodeType {
    Element = 1,
    Attribute,
    Text,
    CDataSection,
    EntityReference,
    Entity,
    ProcessingInstruction,
    Comment,
    Document,
    DocumentType,
    DocumentFragment,
    Notation,
};

} // namespace qrx::xml
