#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// Where a move or copy takes the selected node (or, for the sibling runs, the
// node with its siblings). Copies know the first ten; the toolkit's target
// finders keep these numbers.
enum class MoveCode {
    PreviousElementLastChild = 1,
    PreviousElementFirstChild = 2,
    BeforePrevious = 3,
    AfterNext = 4,
    First = 5,
    Last = 6,
    BeforeParent = 7,
    AfterParent = 8,
    NextElementLastChild = 9,
    NextElementFirstChild = 10,
    ParentPreviousElementLastChild = 11,
    ParentNextElementFirstChild = 12,
};

constexpr MoveCode kLastCopyCode = MoveCode::NextElementFirstChild;

// The code a number stands for; none for a number outside 1 to 12, or 1 to
// 10 for a copy.
constexpr std::optional<MoveCode> MoveCodeOf(int number, bool copy)
{
    return copy ? qrx::CodeInRange<MoveCode::PreviousElementLastChild, kLastCopyCode>(number)
                : qrx::CodeInRange<MoveCode::PreviousElementLastChild, MoveCode::ParentNextElementFirstChild>(number);
}
