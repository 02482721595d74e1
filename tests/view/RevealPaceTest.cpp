/*
 * Checks how many rows the next slice should get, given how long earlier slices took. One table
 * row gives the least size, the slices recorded after the restart and the size expected next. The
 * test feeds them to a fresh RevealPace in order and asks for the next size once, at the end.
 */
#include "view/RevealPace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kMs = 1'000'000;

// Slices recorded (rows, time taken) after a restart at the least size, and
// the size of the slice that follows.
struct PaceCase
{
    const char* name;
    int least;
    std::vector<std::pair<int, qint64>> slices;
    int next;
};

void PrintTo(const PaceCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sizes imply a budget of 40 ms: 1000 rows in 100 ms cost 0.1 ms each, so 400 fit. At 0.4 ms a
// row only 100 would fit, and the least size of 150 wins.
const PaceCase kPaceCases[] = {
    {"a reveal starts at the least size", 150, {}, 150},
    {"cheap rows grow the slice at most twofold", 150, {{150, 3 * kMs}}, 300},
    {"a slice over the budget shrinks to what fits", 150, {{1000, 100 * kMs}}, 400},
    {"rows dearer than the budget allows keep the least size", 150, {{150, 60 * kMs}}, 150},
    {"growth stops at the largest size", 150, {{1500, 1 * kMs}}, RevealPace::kLargest},
    {"a least size above the largest is kept", 5000, {{5000, 1 * kMs}}, 5000},
    {"an empty slice changes nothing", 150, {{150, 3 * kMs}, {0, 500 * kMs}}, 300},
    {"the last slice decides: dear rows after cheap ones", 150, {{150, 1 * kMs}, {300, 120 * kMs}}, 150},
    {"a test's slice of one row stays one row when slow", 1, {{1, 80 * kMs}}, 1},
};

class Pace : public ::testing::TestWithParam<PaceCase>
{
};

TEST_P(Pace, NextSliceFitsTheBudget)
{
    const PaceCase& c = GetParam();
    RevealPace pace;
    pace.Record(10, 1); // left from an earlier reveal: a restart forgets it
    pace.Restart(c.least);
    for (const auto& [rows, nsecs] : c.slices)
        pace.Record(rows, nsecs);
    EXPECT_EQ(pace.NextRows(), c.next);
}

INSTANTIATE_TEST_SUITE_P(Slices, Pace, ::testing::ValuesIn(kPaceCases));

} // namespace
