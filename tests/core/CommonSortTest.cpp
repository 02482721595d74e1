/*
 * Checks the in-place quicksort on vectors of owning pointers, built from plain ints by one helper
 * and turned back into ints by another, and on a list of raw pointers. A case sorts between two
 * inclusive index bounds and compares the result with a written-out order, with std::sort, or at
 * its two ends. The last test sends name items through the same sort to pin down their comparison,
 * which looks at text by locale and ignores case.
 */
#include "core/CommonSort.h"
#include "core/SortGeneralItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// A numeric item, as the node and list items compare.
class Num : public IComparable
{
public:
    explicit Num(int v)
        : value(v)
    { }
    int value;
    qint32 CompareTo(const IComparable& other) const override
    {
        // The cast is unchecked, so a list under test may hold nothing but Num items.
        const int o = static_cast<const Num&>(other).value;
        // Comparing instead of subtracting keeps the sign right for ints far apart, where a
        // difference could overflow.
        return value < o ? -1 : (value > o ? 1 : 0);
    }
};

std::vector<std::unique_ptr<Num>> make(const std::vector<int>& values)
{
    std::vector<std::unique_ptr<Num>> items;
    for (int v : values)
        items.push_back(std::make_unique<Num>(v));
    return items;
}

std::vector<int> values(const std::vector<std::unique_ptr<Num>>& items)
{
    std::vector<int> v;
    for (const auto& i : items)
        v.push_back(i->value);
    return v;
}

TEST(CommonSort, SortsRangesInPlaceAndLeavesTheRestAlone)
{
    auto items = make({9, 3, 1, 2, 0});
    // Both bounds are inclusive: 3, 1, 2 at indexes 1 to 3 become 1, 2, 3, while the 9 and the 0
    // outside stay put.
    CommonSort::QuickSort(items, 1, 3);
    EXPECT_EQ(values(items), (std::vector<int>{9, 1, 2, 3, 0}));
    // A range of one item and a reversed range (first 3, last 1) must both change nothing.
    CommonSort::QuickSort(items, 2, 2);
    CommonSort::QuickSort(items, 3, 1);
    EXPECT_EQ(values(items), (std::vector<int>{9, 1, 2, 3, 0}));
    auto one = make({5});
    CommonSort::QuickSort(one, 0, 0);
    EXPECT_EQ(values(one), (std::vector<int>{5}));
}

TEST(CommonSort, AgreesWithTheStandardSortOnRandomInputWithDuplicates)
{
    std::mt19937 rng(42);
    for (int round = 0; round < 50; ++round) {
        // Lengths run from 0 to 299, and an empty vector would pass -1 as the last index. With
        // values limited to 0 to 19, longer vectors must hold duplicates.
        std::vector<int> v(rng() % 300);
        for (int& x : v)
            x = int(rng() % 20);
        auto items = make(v);
        CommonSort::QuickSort(items, 0, qsizetype(items.size()) - 1);
        std::sort(v.begin(), v.end());
        ASSERT_EQ(values(items), v) << "round " << round;
    }
}

// A quicksort that puts every key equal to the pivot on one side recurses as
// deep as the array is long and takes quadratic time on equal keys.
TEST(CommonSort, ManyEqualKeysFinish)
{
    auto items = make(std::vector<int>(200000, 7));
    // The smallest key goes in last, so it has to travel past 200000 equal keys to reach the
    // front.
    items.push_back(std::make_unique<Num>(3));
    CommonSort::QuickSort(items, 0, qsizetype(items.size()) - 1);
    EXPECT_EQ(items.front()->value, 3);
    EXPECT_EQ(items.back()->value, 7);
}

TEST(CommonSort, WorksOnRawPointerLists)
{
    Num a(2), b(1), c(3);
    QList<IComparable*> list{&a, &b, &c};
    CommonSort::QuickSort(list, 0, 2);
    // This compares pointers, so it shows that the list entries themselves were reordered.
    EXPECT_EQ(list, (QList<IComparable*>{&b, &a, &c}));
}

TEST(SortGeneralItem, ComparesNamesWithoutCaseByLocale)
{
    auto item = [](const char* name) {
        auto i = std::make_unique<SortGeneralItem>();
        i->ItemName = QString::fromUtf8(name);
        return i;
    };
    std::vector<std::unique_ptr<SortGeneralItem>> items;
    for (const char* n : {"b", "A", "a", "10", "9", "\xC3\xA9t\xC3\xA9", "ete"})
        items.push_back(item(n));
    CommonSort::QuickSort(items, 0, qsizetype(items.size()) - 1);
    QStringList names;
    for (const auto& i : items)
        names << i->ItemName.toLower();
    // Digits compare as text, so "10" comes before "9", and the accent only decides after the
    // plain letters tie. Lower-casing the names hides which of the equal "a" and "A" came first.
    EXPECT_EQ(names, (QStringList{"10", "9", "a", "a", "b", "ete", QString::fromUtf8("\xC3\xA9t\xC3\xA9")}));
    EXPECT_EQ(item("abc")->CompareTo(*item("ABC")), 0);
    EXPECT_EQ(item("a")->CompareTo(*item("b")), -1);
    EXPECT_EQ(item("b")->CompareTo(*item("a")), 1);
    EXPECT_EQ(IComparable().CompareTo(*item("a")), 0);
}

} // namespace
