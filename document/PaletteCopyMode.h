#pragma once

#include "platform/codes/CodeRange.h"

// What a copy to the palette stores. 128 and above all mean a link to the
// page of a browser window, every other number the node tree, as they always
// have.
enum class PaletteCopyMode {
    NodeTree = 1,
    Attributes = 2,
    NodeAlone = 3,
    Children = 4,
    WebLink = 128,
};

constexpr PaletteCopyMode PaletteCopyModeOf(int number)
{
    if (number >= int(PaletteCopyMode::WebLink))
        return PaletteCopyMode::WebLink;
    return qrx::CodeInRange<PaletteCopyMode::NodeTree, PaletteCopyMode::Children>(number).value_or(
        PaletteCopyMode::NodeTree);
}
