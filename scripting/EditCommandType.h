#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// The automation member EditCommand's command types; each takes its own mode.
enum class EditCommandType {
    Modify = 1,
    Undo = 2,
    Redo = 3,
    Delete = 4,
    Move = 5,
    ShowHidden = 6,
    CopyToPalette = 7,
    Copy = 8,
};

// The type a number stands for; none for a number outside 1 to 8.
constexpr std::optional<EditCommandType> EditCommandTypeOf(int number)
{
    return qrx::CodeInRange<EditCommandType::Modify, EditCommandType::Copy>(number);
}
