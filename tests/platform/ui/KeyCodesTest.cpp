/*
 * Checks the conversion between Qt keys and numeric key codes in both directions, and between Qt
 * modifiers and a small bit mask. One table of pairs drives the round trips, a second test lists
 * keys and codes that must give 0, and the last one sends whole key events through the combined
 * conversion. The tests share no state.
 */
#include "platform/ui/KeyCodes.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <vector>

namespace {

// Every key a shortcut of the keyboard settings can hold, and the other keys
// that have codes (digits, Tab, the modifier keys themselves).
std::vector<std::pair<int, int>> keysWithCodes()
{
    std::vector<std::pair<int, int>> keys;
    // A letter's code is its upper-case character value, so the key ten places after Key_A is
    // paired with 'K', 75.
    for (int c = 'A'; c <= 'Z'; ++c)
        keys.emplace_back(Qt::Key_A + (c - 'A'), c);
    for (int c = '0'; c <= '9'; ++c)
        keys.emplace_back(Qt::Key_0 + (c - '0'), c);
    // F1 to F12 take 112 to 123 without a gap, which makes Key_F13 and code 124 the first ones
    // past the end.
    for (int f = 0; f < 12; ++f)
        keys.emplace_back(Qt::Key_F1 + f, 112 + f);
    const std::pair<int, int> named[] = {
        {Qt::Key_Space, 32},   {Qt::Key_Return, 13},   {Qt::Key_Left, 37},   {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},   {Qt::Key_Down, 40},     {Qt::Key_Escape, 27}, {Qt::Key_Backspace, 8},
        {Qt::Key_Delete, 46},  {Qt::Key_Insert, 45},   {Qt::Key_Home, 36},   {Qt::Key_End, 35},
        {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34}, {Qt::Key_Tab, 9},     {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
    };
    keys.insert(keys.end(), std::begin(named), std::end(named));
    return keys;
}

} // namespace

TEST(KeyCodes, EveryKeyWithACodeMapsBothWays)
{
    const auto keys = keysWithCodes();
    for (const auto& [qtKey, code] : keys) {
        EXPECT_EQ(KeyCodes::FromQtKey(qtKey), code) << std::hex << qtKey;
        EXPECT_EQ(KeyCodes::ToQtKey(code), qtKey) << code;
    }
    // Second names of the same keys.
    EXPECT_EQ(KeyCodes::FromQtKey(Qt::Key_Enter, Qt::KeypadModifier), 13);
    // Qt reports Shift+Tab as Key_Backtab. It shares code 9 with Key_Tab, and since 9 can turn
    // back into only one key, it cannot stand in the two-way table.
    EXPECT_EQ(KeyCodes::FromQtKey(Qt::Key_Backtab, Qt::ShiftModifier), 9);
    // Arrows and the like on the keypad are the same keys.
    EXPECT_EQ(KeyCodes::FromQtKey(Qt::Key_Home, Qt::KeypadModifier), 36);
}

TEST(KeyCodes, KeysThatCannotBeBoundHaveNoCode)
{
    // The modifier can decide the result: Key_5 alone has code 53, but with KeypadModifier it must
    // give 0.
    const std::pair<int, Qt::KeyboardModifiers> refused[] = {
        {Qt::Key_5, Qt::KeypadModifier},
        {Qt::Key_F13, {}},
        {Qt::Key_Plus, {}},
        {Qt::Key_Comma, {}},
        {Qt::Key_NumLock, {}},
        {Qt::Key_Meta, {}},
        {Qt::Key_Menu, {}},
        {Qt::Key_Print, {}},
        {Qt::Key_AltGr, {}},
        {Qt::Key_unknown, {}},
        {Qt::Key_Eacute, {}},
        {0, {}},
    };
    for (const auto& [qtKey, modifiers] : refused)
        EXPECT_EQ(KeyCodes::FromQtKey(qtKey, modifiers), 0) << std::hex << qtKey;
    // Several of these sit right beside a valid range: 47 and 58 around the digits, 64 and 91
    // around the letters, 111 and 124 around the function keys.
    for (const int code : {0, 1, 7, 47, 58, 64, 91, 96, 105, 111, 124, 144, 186, 255, -1, 65536})
        EXPECT_EQ(KeyCodes::ToQtKey(code), 0) << code;
}

TEST(KeyCodes, ModifiersAndKeyEvents)
{
    // The bits add up: Shift 1 and Control 2 make 3, and Alt 4 brings all three together to 7.
    const std::pair<Qt::KeyboardModifiers, int> masks[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::AltModifier, 4},
        {Qt::ControlModifier | Qt::ShiftModifier, 3},
        {Qt::ShiftModifier | Qt::AltModifier, 5},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, 7},
    };
    for (const auto& [modifiers, mask] : masks) {
        EXPECT_EQ(KeyCodes::FromQtModifiers(modifiers), mask);
        EXPECT_EQ(KeyCodes::ToQtModifiers(mask), modifiers);
        // Keypad and Meta carry no bit of the mask.
        EXPECT_EQ(KeyCodes::FromQtModifiers(modifiers | Qt::KeypadModifier | Qt::MetaModifier), mask);
    }

    int code = -1, mask = -1;
    EXPECT_TRUE(KeyCodes::FromKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier), code, mask));
    EXPECT_EQ(code, 75);
    EXPECT_EQ(mask, 2);
    EXPECT_TRUE(KeyCodes::FromKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier), code, mask));
    EXPECT_EQ(code, 9);
    EXPECT_EQ(mask, 1);
    // Reset after the successful calls, so that the -1 values below prove the refused call wrote
    // to neither output.
    code = mask = -1;
    EXPECT_FALSE(KeyCodes::FromKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_F20, Qt::AltModifier), code, mask));
    EXPECT_EQ(code, -1) << "a refused key leaves the outputs alone";
    EXPECT_EQ(mask, -1);
}
