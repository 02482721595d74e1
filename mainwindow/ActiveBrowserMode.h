#pragma once

// Which browser window counts as the active one: only the active child, or
// failing that the first live browser window.
enum class ActiveBrowserMode {
    ActiveChild,
    OrFirstLive,
};
