/*
 * Translates keys and modifiers between Qt's values and numeric key codes, in both directions.
 * Letters and digits have the same number on both sides, F1 to F12 are a shifted range, and the
 * other keys go through one table, searched from the top whichever way the translation runs.
 * FromKeyEvent joins the key and modifier translations for one event, and 0 means that there is no
 * match.
 */
#include "platform/ui/KeyCodes.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace {

// Keys whose Qt value is not the virtual-key code itself.
constexpr std::array<std::pair<int, int>, 20> kNamedKeys{{
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Return, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    // Second names of keys above: Enter on the keypad, Tab with Shift.
    {Qt::Key_Enter, 13},
    {Qt::Key_Backtab, 9},
}};

} // namespace

int KeyCodes::FromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // 65-90 in both
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return modifiers & Qt::KeypadModifier ? 0 : qtKey; // 48-57 in both
    // F5 is four above F1, so it gives 112 + 4 = 116; ToQtKey takes the same offset off again.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    for (const auto& [key, code] : kNamedKeys) {
        if (key == qtKey)
            return code;
    }
    return 0;
}

int KeyCodes::ToQtKey(int keyCode)
{
    if ((keyCode >= 65 && keyCode <= 90) || (keyCode >= 48 && keyCode <= 57))
        return keyCode;
    if (keyCode >= 112 && keyCode <= 123)
        return Qt::Key_F1 + (keyCode - 112);
    // The first name of a code is its key.
    for (const auto& [key, code] : kNamedKeys) {
        // Code 13 meets Return before the keypad's Enter, and code 9 meets Tab before Backtab, so
        // the order of the table matters.
        if (code == keyCode)
            return key;
    }
    return 0;
}

int KeyCodes::FromQtModifiers(Qt::KeyboardModifiers modifiers)
{
    // Shift with Alt gives 1 | 4 = 5; other modifiers, such as Meta, are dropped.
    return (modifiers & Qt::ShiftModifier ? Shift : 0) | (modifiers & Qt::ControlModifier ? Ctrl : 0)
           | (modifiers & Qt::AltModifier ? Alt : 0);
}

Qt::KeyboardModifiers KeyCodes::ToQtModifiers(int mask)
{
    Qt::KeyboardModifiers m;
    if (mask & Shift)
        m |= Qt::ShiftModifier;
    if (mask & Ctrl)
        m |= Qt::ControlModifier;
    if (mask & Alt)
        m |= Qt::AltModifier;
    return m;
}

bool KeyCodes::FromKeyEvent(const QKeyEvent& event, int& keyCode, int& modifiers)
{
    const int code = FromQtKey(event.key(), event.modifiers());
    // On false both outputs keep the values the caller gave them.
    if (code == 0)
        return false;
    keyCode = code;
    modifiers = FromQtModifiers(event.modifiers());
    return true;
}
