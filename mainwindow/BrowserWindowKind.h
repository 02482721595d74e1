#pragma once

// How the main window looks for a browser window: by name only, or for an
// empty name also the active one, or also the first live one.
enum class BrowserWindowKind {
    ByName,
    NamedOrActive,
    NamedOrFirstLive,
};
