#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

namespace qrx::html {

// How page automation finds its element: by name (with the index among the
// elements of that name) or by id. The numbers are the automation members'.
enum class HtmlElementMode {
    ByName = 1,
    ById = 2,
};

// The mode a number stands for; none for any other number.
constexpr std::optional<HtmlElementMode> HtmlElementModeOf(int number)
{
    return qrx::CodeInRange<HtmlElementMode::ByName, HtmlElementMode::ById>(number);
}

} // namespace qrx::html
