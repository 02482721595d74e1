#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// Where the XHTML conversion wizard sends the converted page; the numbers are
// its option buttons' and the stored setting's.
enum class XhtmlOutputMode {
    NewDocument = 0,
    SaveToFile = 1,
    AppendToDocument = 2, // below the node an XPath picks in an existing file
};

// The mode a number stands for; none for a number outside 0 to 2.
constexpr std::optional<XhtmlOutputMode> XhtmlOutputModeOf(int number)
{
    return qrx::CodeInRange<XhtmlOutputMode::NewDocument, XhtmlOutputMode::AppendToDocument>(number);
}
