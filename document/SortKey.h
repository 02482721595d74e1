#pragma once

// How a sort reads its keys: the text with case ignored, or the first run of
// digits as a number. The value is the sort mode the node comparison reads.
enum class SortKey {
    Text = 1,
    Number = 2,
};
