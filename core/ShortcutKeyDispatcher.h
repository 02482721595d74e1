#pragma once

// The shortcut-key dispatcher the controller feeds key presses into. The
// scripting layer implements it; until one is installed no key is bound.
class ShortcutKeyDispatcher
{
public:
    virtual ~ShortcutKeyDispatcher() = default;

    // Feeds one key press into the pending multi-key sequence: 1 when the
    // sequence begins a longer binding, 2 when a bound script job ran, 3 when
    // nothing is bound.
    virtual int DispatchShortcutKey(int keyCode, bool shift, bool ctrl, bool alt) = 0;
};
