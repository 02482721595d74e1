#pragma once

// The kind of in-place edit open in a view: none, a node's own form, a form
// for a node about to be inserted, an element's source. The numbers are the
// ones the edit state has always had.
enum class EditKind {
    None = 0,
    Node = 1,
    NewNode = 2,
    Source = 3,
};
