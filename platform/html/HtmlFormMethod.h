#pragma once

#include "platform/codes/CodeRange.h"

namespace qrx::html {

// What page automation does to a form it finds; a button or an input is
// clicked whatever the method. The numbers are the automation member's.
enum class HtmlFormMethod {
    None = 0, // the form is left as it is
    Submit = 1,
    Reset = 2,
};

// The method a number stands for; every other number leaves the form as it is.
constexpr HtmlFormMethod HtmlFormMethodOf(int number)
{
    return qrx::CodeInRange<HtmlFormMethod::Submit, HtmlFormMethod::Reset>(number).value_or(HtmlFormMethod::None);
}

} // namespace qrx::html
