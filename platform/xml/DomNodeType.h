#pragma once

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
    if (number < int(DomNodeType::Element) || number > int(DomNodeType::Notation))
        return std::nullopt;
    return DomNodeType(number);
}

} // namespace qrx::xml
