#pragma once

#include "platform/codes/CodeRange.h"

#include <cstdint>
#include <optional>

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

// The type a number stands for (the numbers are the DOM's own); none for a
// number outside 1 to 12.
constexpr std::optional<DomNodeType> DomNodeTypeOf(int number)
{
    return qrx::CodeInRange<DomNodeType::Element, DomNodeType::Notation>(number);
}

} // namespace qrx::xml
