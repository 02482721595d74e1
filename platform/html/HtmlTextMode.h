#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

namespace qrx::html {

// Which text of an element page automation reads. The numbers are the
// automation members'.
enum class HtmlTextMode {
    InnerText = 1,
    InnerHtml = 2,
    OuterText = 3,
    OuterHtml = 4,
    Attribute = 5, // the value of a named attribute
};

// The mode a number stands for; none for any other number.
constexpr std::optional<HtmlTextMode> HtmlTextModeOf(int number)
{
    return qrx::CodeInRange<HtmlTextMode::InnerText, HtmlTextMode::Attribute>(number);
}

} // namespace qrx::html
