#include "core/UiTextNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

// Numbers from outside the program (automation, control tags, stored
// settings) become ids only when the program has a text of that number.
TEST(UiTextId, NumberFromOutsideBecomesAnIdOnlyWhenKnown)
{
    const struct
    {
        int number;
        std::optional<UiTextId> expected;
    } cases[] = {
        {400, UiTextId::Error},
        {11, UiTextId::QuorixXMLEditor},         // the first of the table
        {13110, UiTextId::BreakAndContinueNext}, // the last of the table
        {1100, UiTextId::MenuFile},              // a frame caption, outside the table
        {2102, UiTextId::Search},                // a table text and a frame tab share it
        {401, std::nullopt},                     // between two texts
        {0, std::nullopt},
        {-1, std::nullopt},
        {-400, std::nullopt},
        {99999, std::nullopt},
        {INT_MAX, std::nullopt},
        {INT_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<UiTextId> id = UiTextIdFromNumber(c.number);
        EXPECT_EQ(id, c.expected) << c.number;
        if (id) {
            EXPECT_EQ(UiTextNumber(*id), c.number);
        }
    }
}

} // namespace
