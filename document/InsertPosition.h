#pragma once

#include "platform/codes/CodeRange.h"

// Where a new node goes, seen from the selected node. The menus, the task
// pane and the automation members pass these as numbers; a number outside 1
// to 3 becomes None, which no insertion accepts.
enum class InsertPosition {
    None = 0,
    Before = 1,    // the selected node's parent, before the selected node
    Append = 2,    // the selected node's parent, at the end
    LastChild = 3, // the selected node, at the end
};

constexpr InsertPosition InsertPositionOf(int number)
{
    return qrx::CodeInRange<InsertPosition::Before, InsertPosition::LastChild>(number).value_or(InsertPosition::None);
}
