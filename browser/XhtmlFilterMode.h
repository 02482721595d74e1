#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// How much the XHTML conversion filters out of a page; the numbers are the
// wizard's list entries, the stored setting's and the filter's levels.
enum class XhtmlFilterMode {
    None = 0,
    Little = 1, // scripts, fonts, objects, frames, excessive line breaks
    More = 2,   // also comments, form elements and most presentational markup
};

// The mode a number stands for; none for a number outside 0 to 2.
constexpr std::optional<XhtmlFilterMode> XhtmlFilterModeOf(int number)
{
    return qrx::CodeInRange<XhtmlFilterMode::None, XhtmlFilterMode::More>(number);
}

// The level the page filter takes for a mode.
constexpr int XhtmlFilterLevel(XhtmlFilterMode mode)
{
    return static_cast<int>(mode);
}
