#pragma once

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
    if (number < int(HtmlElementMode::ByName) || number > int(HtmlElementMode::ById))
        return std::nullopt;
    return HtmlElementMode(number);
}

} // namespace qrx::html
