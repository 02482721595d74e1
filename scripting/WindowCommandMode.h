#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// The automation member WindowCommand's modes.
enum class WindowCommandMode {
    Close = 1,
    TileHorizontal = 2,
    TileVertical = 3,
    Cascade = 4,
    Arrange = 5,
    Refresh = 6,
};

// The mode a number stands for; none for a number outside 1 to 6.
constexpr std::optional<WindowCommandMode> WindowCommandModeOf(int number)
{
    return qrx::CodeInRange<WindowCommandMode::Close, WindowCommandMode::Refresh>(number);
}
