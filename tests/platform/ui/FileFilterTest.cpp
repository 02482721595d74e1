#include "platform/ui/FileFilter.h"

#include <gtest/gtest.h>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(FileFilter, PairsBecomeNameFiltersThatIgnoreCase)
{
    const struct
    {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"XML Files (*.xml)|*.xml", {q("XML Files (*.xml) (*.[xX][mM][lL])")}},
        {"XML|*.xml;*.XSL|All Files (*.*)|*.*", {q("XML (*.[xX][mM][lL] *.[xX][sS][lL])"), q("All Files (*.*) (*)")}},
        // Blanks around the patterns and empty patterns drop out.
        {"Docs| *.htm ; *.html ;", {q("Docs (*.[hH][tT][mM] *.[hH][tT][mM][lL])")}},
        // A trailing description without patterns is no filter.
        {"XML|*.xml|Dangling", {q("XML (*.[xX][mM][lL])")}},
        // No pattern at all still filters nothing out rather than everything.
        {"Nothing|", {q("Nothing (*)")}},
        // Digits, wildcards and a class the pattern brings stay as written.
        {"Mixed|a1?.[ch]", {q("Mixed ([aA]1?.[ch])")}},
        // Letters beyond ASCII fold too.
        {"Greek|*.ξml", {q("Greek (*.[ξΞ][mM][lL])")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileFilter::NameFilters(q(c.filter)), c.expected) << c.filter;
}

TEST(FileFilter, ANameFilterLeadsBackToItsPairAndPosition)
{
    const QString filter = q("XML (*.xml)|*.xml;*.xsd|Programs|*.exe;*.com|All|*.*");
    const QStringList names = FileFilter::NameFilters(filter);
    const QList<FileFilter::Entry> entries = FileFilter::Parse(filter);
    ASSERT_EQ(names.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FileFilter::IndexOf(names, names[i]), i + 1);
        const FileFilter::Entry back = FileFilter::FromNameFilter(names[i]);
        EXPECT_EQ(back.description, entries[i].description);
    }
    EXPECT_EQ(FileFilter::FromNameFilter(names[0]).patterns, (QStringList{q("*.xml"), q("*.xsd")}));
    EXPECT_EQ(FileFilter::FromNameFilter(names[2]).patterns, QStringList{q("*")});
    EXPECT_EQ(FileFilter::IndexOf(names, q("Other (*)")), 0);
    EXPECT_EQ(FileFilter::FromNameFilter(q("no patterns")), FileFilter::Entry{});
}
