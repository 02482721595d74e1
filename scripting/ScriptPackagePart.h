#pragma once

#include "platform/codes/CodeRange.h"

#include <optional>

// What the automation member QScriptPackage reads of a script package: the
// path of its file or the folder that holds it.
enum class ScriptPackagePart {
    FilePath = 1,
    Folder = 2,
};

// The part a number stands for; none for a number outside 1 and 2.
constexpr std::optional<ScriptPackagePart> ScriptPackagePartOf(int number)
{
    return qrx::CodeInRange<ScriptPackagePart::FilePath, ScriptPackagePart::Folder>(number);
}
