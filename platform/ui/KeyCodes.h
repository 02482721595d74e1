#pragma once

#include <Qt>

class QKeyEvent;

// Qt's keys and the Windows virtual-key codes that the keyboard settings
// store and that key events of pages carry. Only the keys a shortcut can be
// made of, and the modifier keys themselves, have codes; every other key
// answers 0 and cannot be bound.
class KeyCodes
{
public:
    // The modifier mask of stored shortcuts.
    enum Modifier { Shift = 1, Ctrl = 2, Alt = 4 };

    // 0 for a key without a code. Digits typed on the keypad (KeypadModifier)
    // are keypad keys and have none; Backtab is Tab.
    static int FromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // 0 for a code without a key.
    static int ToQtKey(int keyCode);

    static int FromQtModifiers(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers ToQtModifiers(int mask);

    // The code and modifier mask of a key press; false when the key has no code.
    static bool FromKeyEvent(const QKeyEvent& event, int& keyCode, int& modifiers);
};
