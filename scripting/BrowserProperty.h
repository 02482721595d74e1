#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// What automation reads of a browser window; the numbers are the automation
// member's modes.
enum class BrowserProperty {
    Name = 1,
    Address = 2,
    PageTitle = 3,
};

// The property a number stands for; none for a number outside 1 to 3.
constexpr std::optional<BrowserProperty> BrowserPropertyOf(int number)
{
    return qrx::CodeInRange<BrowserProperty::Name, BrowserProperty::PageTitle>(number);
}
