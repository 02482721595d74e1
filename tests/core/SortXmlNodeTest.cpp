/*
 * Checks the ordering of SortXmlNode items, both directly through CompareTo and through
 * CommonSort::QuickSort. The comparison takes its mode and direction from two GlobalModule
 * variables, so a test sets them before it sorts or compares. Items are built from text keys, and
 * the sorted order is read back from the nodes they carry rather than from the keys themselves.
 */
#include "core/CommonSort.h"
#include "core/GlobalModule.h"
#include "core/SortXmlNode.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qrx::xml::DomDocument;

struct SortCase
{
    const char* name;
    // In these tests 2 compares the numeric keys, while 0 and 1 compare the text keys.
    int mode;
    int direction;
    std::vector<const char*> keys; // text keys; numeric cases read them as numbers
    std::vector<const char*> expected;
};

// Each item carries an element whose name is its key, so the result also shows
// that the node travels with its key.
std::vector<std::unique_ptr<SortXmlNode>> Items(DomDocument& dom, const std::vector<const char*>& keys)
{
    std::vector<std::unique_ptr<SortXmlNode>> items;
    for (const char* k : keys) {
        auto item = std::make_unique<SortXmlNode>();
        const QString key = QString::fromUtf8(k);
        auto e = dom.createElement(QStringLiteral("k"));
        e.setAttribute(QStringLiteral("v"), key);
        item->SetNode(e);
        item->SetKeyText(key);
        item->SetKeyNumber(key.toDouble());
        items.push_back(std::move(item));
    }
    return items;
}

QStringList NodeKeys(const std::vector<std::unique_ptr<SortXmlNode>>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i->Node().toElement().getAttribute(QStringLiteral("v"));
    return out;
}

TEST(SortXmlNode, SortsByModeAndDirection)
{
    // "10" and "9" show the difference between the modes: as numbers 9 comes first, as text "10"
    // does, because '1' sorts before '9'.
    const std::vector<SortCase> cases = {
        {"numeric ascending", 2, 1, {"3", "1", "2"}, {"1", "2", "3"}},
        {"numeric descending", 2, -1, {"3", "1", "2"}, {"3", "2", "1"}},
        {"numbers as numbers", 2, 1, {"10", "9"}, {"9", "10"}},
        {"numbers as text", 0, 1, {"10", "9"}, {"10", "9"}},
        {"fractions and negatives", 2, 1, {"2.5", "-1", "2"}, {"-1", "2", "2.5"}},
        {"text descending", 1, -1, {"apple", "Cherry", "banana"}, {"Cherry", "banana", "apple"}},
        {"single item", 2, 1, {"5"}, {"5"}},
    };
    for (const auto& c : cases) {
        // These globals outlive the test, so a new test must set its own values and not count on
        // any default.
        GlobalModule::gSortMode = c.mode;
        GlobalModule::gSortDirection = c.direction;
        DomDocument dom = DomDocument::create();
        auto items = Items(dom, c.keys);
        // The upper bound is the index of the last item, not the item count.
        CommonSort::QuickSort(items, 0, qsizetype(items.size()) - 1);
        QStringList expected;
        for (const char* e : c.expected)
            expected << QString::fromUtf8(e);
        EXPECT_EQ(NodeKeys(items), expected) << c.name;
    }
}

TEST(SortXmlNode, TextKeysIgnoreCase)
{
    GlobalModule::gSortMode = 0;
    GlobalModule::gSortDirection = 1;
    DomDocument dom = DomDocument::create();
    auto items = Items(dom, {"b", "A", "a"});
    CommonSort::QuickSort(items, 0, 2);
    const QStringList keys = NodeKeys(items);
    // "A" and "a" compare equal, so their order between themselves is left open; only the place of
    // "b" is fixed.
    EXPECT_EQ(keys.last(), QStringLiteral("b"));
    EXPECT_EQ(keys.mid(0, 2).join(QString()).toLower(), QStringLiteral("aa"));
    EXPECT_EQ(items[0]->CompareTo(*items[1]), 0);
}

TEST(SortXmlNode, EqualKeysCompareEqualInBothModesAndOtherItemsAnswerZero)
{
    DomDocument dom = DomDocument::create();
    auto items = Items(dom, {"7", "7"});
    for (int mode : {0, 2}) {
        GlobalModule::gSortMode = mode;
        // Equal keys must give 0 in both directions, so reversing the order cannot put one before
        // the other.
        for (int direction : {1, -1}) {
            GlobalModule::gSortDirection = direction;
            EXPECT_EQ(items[0]->CompareTo(*items[1]), 0);
        }
    }
    // A comparable that is not a SortXmlNode has no key to compare with, and the answer is 0.
    EXPECT_EQ(items[0]->CompareTo(IComparable()), 0);
    SortXmlNode fresh;
    EXPECT_TRUE(fresh.Node().isNull());
    EXPECT_EQ(fresh.KeyNumber(), 0.0);
    EXPECT_TRUE(fresh.KeyText().isEmpty());
}

} // namespace
