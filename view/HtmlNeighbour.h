#pragma once

// Which rendered sibling of a node's HTML the view steps to: the next or the
// previous one, or the first or last child of its parent.
enum class HtmlNeighbour {
    Next,
    Previous,
    First,
    Last,
};
