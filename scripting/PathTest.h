#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// The existence tests of the automation member PathIs. Its numbers 0 to 15
// are the path kinds that UrlOrFile tells; 16 and 17 are these.
enum class PathTest {
    FileExists = 16,
    FolderExists = 17,
};

// The test a number stands for; none for any number but 16 and 17.
constexpr std::optional<PathTest> PathTestOf(int number)
{
    return qrx::CodeInRange<PathTest::FileExists, PathTest::FolderExists>(number);
}
