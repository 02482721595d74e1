#include "platform/ui/Twips.h"

#include <gtest/gtest.h>

TEST(Twips, FifteenToThePixelRoundedToTheNearest)
{
    const std::pair<int, int> cases[] = {
        {0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {200, 13}, {9000, 600}, {-7, 0}, {-8, -1}, {-200, -13},
    };
    for (const auto& [twips, pixels] : cases)
        EXPECT_EQ(Twips::ToPixels(twips), pixels) << twips;
    EXPECT_EQ(Twips::FromPixels(13), 195);
}

TEST(Twips, AStoredValueSurvivesALoadAndASaveUnlessTheWindowMoved)
{
    // Every value, also those that are no multiple of 15, comes back as stored.
    for (int stored = -3000; stored <= 3000; ++stored)
        ASSERT_EQ(Twips::FromPixels(Twips::ToPixels(stored), stored), stored) << stored;
    // Moved by a pixel: the new place, in whole pixels.
    EXPECT_EQ(Twips::FromPixels(Twips::ToPixels(200) + 1, 200), 210);
    const QRect stored(200, 207, 9000, 6001);
    const QRect shown = Twips::ToPixels(stored);
    EXPECT_EQ(shown, QRect(13, 14, 600, 400));
    EXPECT_EQ(Twips::FromPixels(shown, stored), stored);
    EXPECT_EQ(Twips::FromPixels(shown.adjusted(0, 0, 10, 0), stored), QRect(200, 207, 9150, 6001));
}
