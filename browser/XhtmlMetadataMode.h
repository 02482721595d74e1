#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// The Dublin Core metadata the XHTML conversion adds to the page's head; the
// numbers are the wizard's list entries and the stored setting's.
enum class XhtmlMetadataMode {
    None = 0,
    MetaElements = 1, // DC.Title, DC.Source and DC.Date as meta elements
    Rdf = 2,          // one RDF description
};

// The mode a number stands for; none for a number outside 0 to 2.
constexpr std::optional<XhtmlMetadataMode> XhtmlMetadataModeOf(int number)
{
    return qrx::CodeInRange<XhtmlMetadataMode::None, XhtmlMetadataMode::Rdf>(number);
}
