#pragma once

#include "platform/codes/CodeRange.h"

// What Modify opens on the selected node: the form of the node, or the source
// of an element. Every number other than 2 has always meant the node form, so
// the conversion keeps that.
enum class ModifyMode {
    Node = 1,
    Source = 2,
};

constexpr ModifyMode ModifyModeOf(int number)
{
    return qrx::CodeInRange<ModifyMode::Node, ModifyMode::Source>(number).value_or(ModifyMode::Node);
}
