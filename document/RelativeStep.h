#pragma once

#include "platform/codes/CodeRange.h"

// From the node an XPath finds, the step to the node that is meant.
enum class RelativeStep {
    Hit = 0, // the node found itself
    NextSibling = 1,
    PreviousSibling = 2,
    Parent = 3,
    FirstChild = 4,
    LastChild = 5,
};

// The step a number stands for; every number outside 1 to 5 means the node
// found itself.
constexpr RelativeStep RelativeStepOf(int number)
{
    return qrx::CodeInRange<RelativeStep::NextSibling, RelativeStep::LastChild>(number).value_or(RelativeStep::Hit);
}
