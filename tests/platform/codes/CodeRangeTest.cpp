/*
 * Runs plain integers through range checks built for three enums and compares the resulting code,
 * or its absence, with a table. The enums cover a narrow underlying type, a range with negative
 * values and a range of a single value. Results are turned into optional integers first, so one
 * row type serves all three.
 */
#include "platform/codes/CodeRange.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// A byte-sized code, as the node types are: a cast would wrap 257 to First.
enum class ByteCode : std::uint8_t { First = 1, Middle = 2, Last = 3 };
// A code whose range crosses zero, so the comparison must stay signed.
enum class SignedCode { First = -2, Zero = 0, Last = 2 };
// A range of one value.
enum class OneCode { Only = 7 };

constexpr auto ByteCodeOf = qrx::CodeInRange<ByteCode::First, ByteCode::Last>;
// Compared as unsigned, -2 would become a huge number above Last, and no value could lie in the
// range.
constexpr auto SignedCodeOf = qrx::CodeInRange<SignedCode::First, SignedCode::Last>;
constexpr auto OneCodeOf = qrx::CodeInRange<OneCode::Only, OneCode::Only>;

// Evaluated by the compiler, so the build breaks if the check stops being constexpr.
static_assert(ByteCodeOf(2) == ByteCode::Middle, "usable where a constant is needed");

struct Row
{
    const char* what;
    std::optional<int> got;
    std::optional<int> expected; // the code's number, none when refused
};

// Keeps a refusal apart from a code whose number is 0: the first gives nullopt, the second an
// optional holding 0.
template <typename Code>
std::optional<int> NumberOf(std::optional<Code> code)
{
    return code ? std::optional<int>(int(*code)) : std::nullopt;
}

} // namespace

TEST(CodeInRange, TakesTheBoundsAndRefusesEverythingAroundThem)
{
    // The wrapping rows differ from a valid code by 256: 257 - 256 = 1, 259 - 256 = 3 and -255 +
    // 256 = 1. They pass only if the integer is compared before it is narrowed. The signed row for
    // 1 shows that only the bounds count: a number without an enumerator is still accepted between
    // them.
    const Row rows[] = {
        {"byte: below first", NumberOf(ByteCodeOf(0)), std::nullopt},
        {"byte: first", NumberOf(ByteCodeOf(1)), 1},
        {"byte: last", NumberOf(ByteCodeOf(3)), 3},
        {"byte: above last", NumberOf(ByteCodeOf(4)), std::nullopt},
        {"byte: 257 would wrap to first", NumberOf(ByteCodeOf(257)), std::nullopt},
        {"byte: 259 would wrap to last", NumberOf(ByteCodeOf(259)), std::nullopt},
        {"byte: -255 would wrap to first", NumberOf(ByteCodeOf(-255)), std::nullopt},
        {"byte: int min", NumberOf(ByteCodeOf(INT_MIN)), std::nullopt},
        {"byte: int max", NumberOf(ByteCodeOf(INT_MAX)), std::nullopt},
        {"signed: below first", NumberOf(SignedCodeOf(-3)), std::nullopt},
        {"signed: first", NumberOf(SignedCodeOf(-2)), -2},
        {"signed: a number between values", NumberOf(SignedCodeOf(1)), 1},
        {"signed: last", NumberOf(SignedCodeOf(2)), 2},
        {"signed: above last", NumberOf(SignedCodeOf(3)), std::nullopt},
        {"one: below", NumberOf(OneCodeOf(6)), std::nullopt},
        {"one: the value", NumberOf(OneCodeOf(7)), 7},
        {"one: above", NumberOf(OneCodeOf(8)), std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.got, row.expected) << row.what;
}
