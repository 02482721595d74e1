#pragma once

#include "platform/codes/CodeRange.h"

// The bytes a percent-encoding writes for a character.
enum class PercentEncoding {
    Utf8 = 0,
    EucJp = 1,    // from the character's Shift_JIS code
    CodePage = 2, // the system code page
};

// The encoding a number stands for: 0 and 1 as named, every other number the
// system code page.
constexpr PercentEncoding PercentEncodingOf(int number)
{
    return qrx::CodeInRange<PercentEncoding::Utf8, PercentEncoding::EucJp>(number).value_or(PercentEncoding::CodePage);
}
