#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// Which browser window an address is shown in. Transform outputs pick one by
// number (their output mode's low bits, plus one); the main window's menus and
// automation pass the code.
enum class BrowserWindowChoice {
    New = 1,
    ActiveOrFirstLive = 2, // made when there is none
    Named = 3,             // made when missing
};

// The choice a number stands for; none for a number outside 1 to 3.
constexpr std::optional<BrowserWindowChoice> BrowserWindowChoiceOf(int number)
{
    return qrx::CodeInRange<BrowserWindowChoice::New, BrowserWindowChoice::Named>(number);
}
