/*
 * Checks how a key code with modifier flags becomes a display text and a compact index text, and
 * how sequences of such keys are parsed, formatted, extended and copied. Stored text is a flat
 * list of modifier and code pairs, so 2,75,2,67 is two keys. A key that cannot be bound has empty
 * texts, and the sequence tests build on that: Parse keeps such a key in its place, while Add and
 * Clone drop it.
 */
#include "scripting/ShortcutKeyInputs.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

ShortcutKeyInput Key(int code, int modifiers = 0)
{
    ShortcutKeyInput input;
    input.SetModifiers(modifiers);
    // The cast keeps -1 as -1, so the table can include a negative code.
    input.SetKeyCode(short(code));
    return input;
}

// Each code: whether it can be bound, whether it is more than a modifier,
// and its texts with the modifiers given (Shift 1, Ctrl 2, Alt 4).
TEST(ShortcutKeyInput, CodesNamesAndTexts)
{
    struct Case
    {
        int code;
        int modifiers;
        bool definable;
        bool effective;
        const char* description;
        const char* index;
    };
    // Flags add up: 7 is 1 + 2 + 4, so code 90 reads Ctrl+Shift+Alt+Z and ^+&Z. The texts put Ctrl
    // before Shift, which is not the order of the bit values.
    const Case cases[] = {
        {75, 2, true, true, "Ctrl+K", "^K"},
        {75, 0, true, true, "K", "K"},
        {65, 0, true, true, "A", "A"},
        {90, 7, true, true, "Ctrl+Shift+Alt+Z", "^+&Z"},
        {36, 5, true, true, "Shift+Alt+Home", "+&Home"},
        {46, 6, true, true, "Ctrl+Alt+Delete", "^&Delete"},
        {116, 3, true, true, "Ctrl+Shift+F5", "^+F5"},
        {112, 0, true, true, "F1", "F1"},
        {123, 0, true, true, "F12", "F12"},
        {32, 0, true, true, "Space", "Space"},
        {13, 0, true, true, "Return", "Return"},
        {27, 0, true, true, "Escape", "Escape"},
        {8, 0, true, true, "Back", "Back"},
        {45, 0, true, true, "Insert", "Insert"},
        {33, 0, true, true, "PageUp", "PageUp"},
        {34, 0, true, true, "PageDown", "PageDown"},
        {35, 0, true, true, "End", "End"},
        {37, 0, true, true, "Left", "Left"},
        {38, 0, true, true, "Up", "Up"},
        {39, 0, true, true, "Right", "Right"},
        {40, 0, true, true, "Down", "Down"},
        // Digits, Tab, the keypad, F13 and codes outside the table.
        {48, 2, false, true, "", ""},
        {9, 2, false, true, "", ""},
        {144, 0, false, true, "", ""},
        {96, 0, false, true, "", ""},
        {124, 0, false, true, "", ""},
        {64, 0, false, true, "", ""},
        {91, 0, false, true, "", ""},
        {0, 0, false, true, "", ""},
        {-1, 0, false, true, "", ""},
        // The modifier keys themselves.
        {16, 1, false, false, "", ""},
        {17, 2, false, false, "", ""},
        {18, 4, false, false, "", ""},
    };
    for (const Case& c : cases) {
        const ShortcutKeyInput input = Key(c.code, c.modifiers);
        EXPECT_EQ(input.IsDefinableKey, c.definable) << c.code;
        EXPECT_EQ(input.IsEffectiveKey, c.effective) << c.code;
        EXPECT_EQ(input.Description(), QLatin1String(c.description)) << c.code;
        EXPECT_EQ(input.IndexString(), QLatin1String(c.index)) << c.code;
        // The flags read back even for a key whose texts are empty.
        EXPECT_EQ(input.Modifiers(), c.modifiers) << c.code;
        const ShortcutKeyInput copy = input.Clone();
        EXPECT_EQ(copy.Description(), input.Description()) << c.code;
        EXPECT_EQ(copy.KeyCode(), input.KeyCode()) << c.code;
    }
}

// Flag bits above Alt are ignored; a new object binds nothing.
TEST(ShortcutKeyInput, ModifierMaskAndNewObject)
{
    // 10 is 8 + 2: the 8 is dropped and Ctrl remains.
    EXPECT_EQ(Key(65, 10).Description(), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(Key(65, 6).Description(), QStringLiteral("Ctrl+Alt+A"));
    const ShortcutKeyInput fresh;
    EXPECT_FALSE(fresh.IsDefinableKey);
    EXPECT_FALSE(fresh.IsEffectiveKey);
    EXPECT_EQ(fresh.KeyCode(), 0);
}

// Stored key texts: what they read as, and what they format back to.
TEST(ShortcutKeyInputs, StoredTextsReadAndFormatBack)
{
    struct Case
    {
        const char* text;
        int count;
        const char* description;
        const char* index;
        const char* formatted;
    };
    // A comma goes in only once there is text before it. In 0,48,2,75 the first key adds nothing,
    // so the index is ^K, while in 2,75,0,48 the comma is already due and stays at the end. Format
    // works from the keys and not from their texts, so it keeps the 48 in both; flags of 10 come
    // back masked as 2.
    const Case cases[] = {
        {"2,75,2,67", 2, "Ctrl+K,Ctrl+C", "^K,^C", "2,75,2,67"},
        {"", 0, "", "", ""},
        {"0,48,2,75", 2, "Ctrl+K", "^K", "0,48,2,75"},
        {"2,75,0,48", 2, "Ctrl+K,", "^K,", "2,75,0,48"},
        {"6,65", 1, "Ctrl+Alt+A", "^&A", "6,65"},
        {"10,65", 1, "Ctrl+A", "^A", "2,65"},
        {"0,46", 1, "Delete", "Delete", "0,46"},
        {"1,113,2,75,4,88", 3, "Shift+F2,Ctrl+K,Alt+X", "+F2,^K,&X", "1,113,2,75,4,88"},
    };
    for (const Case& c : cases) {
        ShortcutKeyInputs keys;
        EXPECT_TRUE(keys.Parse(QLatin1String(c.text))) << c.text;
        EXPECT_EQ(keys.Count(), c.count) << c.text;
        EXPECT_EQ(keys.Description(), QLatin1String(c.description)) << c.text;
        EXPECT_EQ(keys.IndexString(), QLatin1String(c.index)) << c.text;
        EXPECT_EQ(keys.Format(), QLatin1String(c.formatted)) << c.text;
    }
}

// A text that is no sequence reads as nothing and says so.
TEST(ShortcutKeyInputs, MalformedTextsAreRefused)
{
    // Refused are an odd count of numbers, a part that is empty or no whole number, and a number
    // too large for a 16-bit short, such as 99999 or 70000.
    for (const char* text :
         {"2", "2,75,2", "x,75", "2,K", "2,75,,67", "2,99999", "70000,75", "2.5,75", "2,75;2,67", ","}) {
        ShortcutKeyInputs keys;
        // Fills the object first, so the checks below show that a failed Parse also discards the
        // keys held before.
        keys.Parse(QStringLiteral("2,75"));
        EXPECT_FALSE(keys.Parse(QLatin1String(text))) << text;
        EXPECT_EQ(keys.Count(), 0) << text;
        EXPECT_EQ(keys.IndexString(), QString()) << text;
    }
}

// Add keeps only definable keys and caches the index string as it goes; the
// cache is not recomputed when a member changes later; Clone drops what is
// not definable; Clear empties both.
TEST(ShortcutKeyInputs, AddCloneAndClear)
{
    ShortcutKeyInputs keys;
    keys.Add(Key(75, 2));
    keys.Add(Key(48, 2));
    keys.Add(Key(17, 2));
    // Added through a shared pointer, so the test can change the member after it has been stored.
    auto c = std::make_shared<ShortcutKeyInput>(Key(67, 2));
    keys.Add(c);
    EXPECT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.IndexString(), QStringLiteral("^K,^C"));
    // Item counts from 1. Codes 48 and 17 were dropped and took no place, so this key is number 2.
    EXPECT_EQ(keys.Item(2), c) << "the object itself is stored";
    c->Shift = true;
    EXPECT_EQ(keys.IndexString(), QStringLiteral("^K,^C"));
    // Description is built from the members at each call, so it shows the new Shift where the
    // index string does not.
    EXPECT_EQ(keys.Description(), QStringLiteral("Ctrl+K,Ctrl+Shift+C"));

    ShortcutKeyInputs parsed;
    parsed.Parse(QStringLiteral("0,48,2,75"));
    const ShortcutKeyInputs copy = parsed.Clone();
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Format(), QStringLiteral("2,75"));
    // Both items are Ctrl+K. It moves from place 2 to place 1 because the 48 ahead of it is not
    // copied.
    EXPECT_NE(copy.Item(1), parsed.Item(2)) << "members are cloned";

    keys.Clear();
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(keys.IndexString(), QString());
    EXPECT_EQ(keys.Format(), QString());
}

} // namespace
