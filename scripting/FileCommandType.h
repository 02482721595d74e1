#pragma once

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
    if (number < int(FileCommandType::Handshake) || number > int(FileCommandType::Save))
        return std::nullopt;
    return FileCommandType(number);
}
