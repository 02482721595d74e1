#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace qrx {

// The code a number stands for, for a code whose values run without a gap
// from First to Last; none for any other number. Numbers arrive from
// automation, menus and stored settings as int: the check is made on the int
// itself, before any cast, so a number that a narrow enum would wrap (257 for
// a byte-sized one) is refused rather than taken as another code.
template <auto First, auto Last>
constexpr std::optional<decltype(First)> CodeInRange(int number)
{
    using Code = decltype(First);
    static_assert(std::is_enum_v<Code> && std::is_same_v<Code, decltype(Last)>, "bounds of one enum");
    using Number = std::underlying_type_t<Code>;
    static_assert(Number(First) <= Number(Last), "First comes before Last");
    if (std::cmp_less(number, Number(First)) || std::cmp_greater(number, Number(Last)))
        return std::nullopt;
    return Code(number);
}

} // namespace qrx
