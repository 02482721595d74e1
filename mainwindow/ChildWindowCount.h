#pragma once

// Which child windows the main window counts: all of them, or only loaded
// document views and live browser windows.
enum class ChildWindowCount {
    All,
    Live,
};
