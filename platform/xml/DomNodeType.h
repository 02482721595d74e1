#pragma once

#include <cstdint>

namespace qrx::xml {

// One byte: every node of the tree stores it.
enum class DomNodeType : std::uint8_t {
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
