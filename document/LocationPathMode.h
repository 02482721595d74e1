#pragma once

// The form of the XPath that leads to a node.
enum class LocationPathMode {
    Full = 0,             // a step per level, safe across namespaces, with positions
    Short = 1,            // a step per level by name, for showing
    ThroughId = 2,        // one step through an id attribute where the node has one
    ElementPositions = 3, // element positions only ("*[2]")
};
