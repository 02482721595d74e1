#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// What a delete takes with the selected node; the remove command keeps the
// number, so the values are fixed.
enum class DeleteMode {
    WithDescendants = 0,
    KeepChildren = 1,      // the element goes, its children stay in its place
    FollowingSiblings = 2, // the node and every sibling after it
    PrecedingSiblings = 3, // the node and every sibling before it
};

// The mode a number stands for; none for a number outside 0 to 3.
constexpr std::optional<DeleteMode> DeleteModeOf(int number)
{
    return qrx::CodeInRange<DeleteMode::WithDescendants, DeleteMode::PrecedingSiblings>(number);
}
