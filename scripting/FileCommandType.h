#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// The automation member FileCommand's command types.
enum class FileCommandType {
    Handshake = 0, // opens or closes the gate for file opens
    OpenWithDialog = 1,
    New = 2,
    NewFromTemplate = 3,
    Save = 4,
};

// The type a number stands for; none for a number outside 0 to 4.
constexpr std::optional<FileCommandType> FileCommandTypeOf(int number)
{
    return qrx::CodeInRange<FileCommandType::Handshake, FileCommandType::Save>(number);
}
