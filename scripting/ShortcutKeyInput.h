#pragma once

#include <QString>

// One key combination of a shortcut: a Windows virtual-key code with the
// states of Ctrl, Shift and Alt. Setting the code decides whether the key can
// take part in a shortcut and what it is called.
class ShortcutKeyInput
{
public:
    // The modifier mask of stored key texts and of dialog key events.
    enum Modifier { ShiftFlag = 1, CtrlFlag = 2, AltFlag = 4 };

    bool Alt = false;
    bool Ctrl = false;
    bool Shift = false;
    bool IsDefinableKey = false;
    bool IsEffectiveKey = false;

    short KeyCode() const { return m_keyCode; }
    void SetKeyCode(short keyCode);

    // "Ctrl+Shift+F5"; "" for a key that is not definable.
    QString Description() const;
    // "^+F5"; "" for a key that is not definable.
    QString IndexString() const;
    ShortcutKeyInput Clone() const;
    // Ctrl from 2, Shift from 1, Alt from 4; other bits are ignored.
    void SetModifiers(int flags);
    int Modifiers() const;

private:
    short m_keyCode = 0;
    QString m_keyName;
};
