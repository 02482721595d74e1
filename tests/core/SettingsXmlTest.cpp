/*
 * Pins down how the SettingsXml helpers read numbers and Booleans from text, read attributes with
 * a fallback value, and remove or look up child elements. A table row pairs one input with its
 * expected answer, and the attribute table also holds the element's markup after the read, so an
 * unwanted write shows up. Number parsing depends on a user locale held statically in
 * OptionsDictionary, which a scoped helper sets and resets. The attribute and child tests parse a
 * small markup string into a fresh document and work on its root element.
 */
#include "core/OptionsDictionary.h"
#include "core/SettingsXml.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace qrx::xml;

namespace {

// Sets the user locale for the length of a scope. The destructor resets it, so one block cannot
// leave its locale behind for the next. Two of these must not overlap, because the first to be
// destroyed resets the locale for both.
struct UserLocale
{
    explicit UserLocale(const QLocale& l) { OptionsDictionary::SetUserLocale(l); }
    ~UserLocale() { OptionsDictionary::ResetUserLocale(); }
};

// Uses EXPECT_TRUE because the fatal ASSERT macros need a function that returns void. A parse
// failure is therefore recorded, but the calling test still goes on with whatever root element the
// document has.
DomElement Element(DomDocument& doc, const char* markup)
{
    EXPECT_TRUE(doc.loadXML(QString::fromUtf8(markup)));
    return doc.documentElement();
}

TEST(SettingsXml, NumbersReadInTheCLocaleFirstThenTheUsersWithoutGroupSeparators)
{
    struct Case
    {
        const char* text;
        std::optional<qint32> english, german;
    };
    // The C locale is tried first, so "1.500" is 1.5 and rounds to 2 even for the German user, for
    // whom the dot is a group separator. "1,500" fails in C, then reads as 1.5 in German and also
    // gives 2. The range check follows rounding: -2147483648.4 rounds to the lowest qint32 and
    // passes, while 2147483648 is one too high. That lowest value is spelled -2147483647 - 1
    // because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {"12", 12, 12},
        {" 12.5 ", 12, 12}, // halves to even
        {"13.5", 14, 14},
        {"-0.5", 0, 0},
        {"12,5", std::nullopt, 12}, // only the German user writes a decimal comma
        {"13,5", std::nullopt, 14},
        // Read as C with group separators this would be 1500 for the German user too.
        {"1,500", std::nullopt, 2},
        {"1.500", 2, 2},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, std::nullopt},
        {"-2147483648.4", -2147483647 - 1, -2147483647 - 1},
        {"1e3", 1000, 1000},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        {
            // The inner block ends this locale's lifetime before the German one begins.
            UserLocale user(QLocale(QLocale::English, QLocale::UnitedStates));
            EXPECT_EQ(SettingsXml::ParseLong(QString::fromUtf8(c.text)), c.english);
        }
        {
            UserLocale user(QLocale(QLocale::German, QLocale::Germany));
            EXPECT_EQ(SettingsXml::ParseLong(QString::fromUtf8(c.text)), c.german);
        }
    }
}

TEST(SettingsXml, BooleansAreTrueFalseInAnyCaseOrNumbers)
{
    // Numbers count as true when they are not zero before any rounding: "0.4" is true here,
    // although ParseLong would round it to 0.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"True", true},        {"false", false},   {" TRUE ", true},        {"1", true},
        {"-1", true},          {"0", false},       {"0.0", false},          {"0.4", true},
        {"yes", std::nullopt}, {"", std::nullopt}, {"Truth", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SettingsXml::ParseBoolean(QString::fromUtf8(text)), expected) << text;
}

TEST(SettingsXml, AttributeReadersWriteTheirDefaultsAsTheyShould)
{
    struct Case
    {
        const char* what;
        const char* markup;
        // Returning text lets the string, long and Boolean readers share one table.
        // QString::number turns a bool into "1" or "0".
        std::function<QString(DomElement)> read; // the answer as text
        const char* answer;
        const char* after; // the element afterwards
    };
    // A readable value is returned without being rewritten: "7.5" gives 8 and stays "7.5". An
    // empty string attribute counts as present, so its default is not used.
    const Case cases[] = {
        {"string present", "<e a=\"x\"/>", [](DomElement e) { return SettingsXml::GetAttrString(e, "a", "d", true); },
         "x", "<e a=\"x\"/>"},
        {"string missing, written", "<e/>", [](DomElement e) { return SettingsXml::GetAttrString(e, "a", "d", true); },
         "d", "<e a=\"d\"/>"},
        {"string missing, not written", "<e/>",
         [](DomElement e) { return SettingsXml::GetAttrString(e, "a", "d", false); }, "d", "<e/>"},
        {"string present but empty", "<e a=\"\"/>",
         [](DomElement e) { return SettingsXml::GetAttrString(e, "a", "d", true); }, "", "<e a=\"\"/>"},
        {"long present", "<e a=\"7.5\"/>",
         [](DomElement e) { return QString::number(SettingsXml::GetAttrLong(e, "a", 3, true)); }, "8",
         "<e a=\"7.5\"/>"},
        {"long unreadable, default written", "<e a=\"x\"/>",
         [](DomElement e) { return QString::number(SettingsXml::GetAttrLong(e, "a", 3, true)); }, "3", "<e a=\"3\"/>"},
        {"long unreadable, left", "<e a=\"x\"/>",
         [](DomElement e) { return QString::number(SettingsXml::GetAttrLong(e, "a", 3, false)); }, "3", "<e a=\"x\"/>"},
        {"Boolean present", "<e a=\"false\"/>",
         [](DomElement e) { return QString::number(SettingsXml::GetAttrBoolean(e, "a", true)); }, "0",
         "<e a=\"false\"/>"},
        {"Boolean unreadable, always written", "<e a=\"maybe\"/>",
         [](DomElement e) { return QString::number(SettingsXml::GetAttrBoolean(e, "a", true)); }, "1",
         "<e a=\"True\"/>"},
        {"Boolean missing", "<e/>",
         [](DomElement e) { return QString::number(SettingsXml::GetAttrBoolean(e, "a", false)); }, "0",
         "<e a=\"False\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DomDocument doc = DomDocument::create();
        // The reader gets a copy of this handle, yet both refer to the same node, so a default
        // written through the copy appears in e.xml() below.
        const DomElement e = Element(doc, c.markup);
        EXPECT_EQ(c.read(e), QString::fromUtf8(c.answer));
        EXPECT_EQ(e.xml(), QString::fromUtf8(c.after));
    }
    // A null element gives the empty value of the type, not the default passed in: 0 rather than
    // 3, and false rather than true.
    EXPECT_EQ(SettingsXml::GetAttrString(DomElement(), "a", "d", true), QString());
    EXPECT_EQ(SettingsXml::GetAttrLong(DomElement(), "a", 3, true), 0);
    EXPECT_FALSE(SettingsXml::GetAttrBoolean(DomElement(), "a", true));
}

TEST(SettingsXml, WritesAndRemovalsGoThroughTheCallersFunctions)
{
    DomDocument doc = DomDocument::create();
    const DomElement e = Element(doc, "<e><a/><b/><c/></e>");
    QStringList writes;
    // Notes what it was asked to write, leaves the element alone and reports failure. The readers
    // must still return their defaults.
    const SettingsXml::AttributeWriter refuse = [&](DomElement&, const QString& name, const QString& value) {
        writes << name + u'=' + value;
        return false;
    };
    EXPECT_EQ(SettingsXml::GetAttrLong(e, "n", 4, true, refuse), 4);
    EXPECT_FALSE(SettingsXml::GetAttrBoolean(e, "f", false, refuse));
    EXPECT_EQ(writes, (QStringList{"n=4", "f=False"}));
    EXPECT_FALSE(e.getAttributeNode("n"));

    // A child that will not go ends the loop instead of repeating the refusal.
    int calls = 0;
    // The first call removes a and the second refuses b. The loop then stops, so c is not offered
    // and the count is 2.
    SettingsXml::RemoveAllChildren(e, [&](DomNode& parent, const DomNode& child) {
        ++calls;
        if (child.nodeName() == u"b")
            return false;
        parent.removeChild(child);
        return true;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(e.xml(), QStringLiteral("<e><b/><c/></e>"));
    SettingsXml::RemoveAllChildren(e);
    EXPECT_FALSE(e.hasChildNodes());
    // A null parent must be accepted and simply have nothing to remove.
    SettingsXml::RemoveAllChildren(DomNode());
}

TEST(SettingsXml, ChildByAttributeComparesExactlyAndFindsAnyValue)
{
    DomDocument doc = DomDocument::create();
    // The near misses are deliberate parts of the search: an object without a name, a param with
    // the wanted value, and a name that differs in case all come before or beside the two real
    // matches.
    const DomElement e = Element(doc, "<e><object/><object name=\"\"/><param name=\"a&quot;b\"/>"
                                      "<object name=\"a&quot;b\"/><object name=\"A&quot;B\"/>"
                                      "<object name=\"a&quot;b\" n=\"2\"/></e>");
    const DomElement quoted = SettingsXml::FindChildByAttribute(e, "object", "name", "a\"b");
    ASSERT_FALSE(quoted.isNull());
    EXPECT_FALSE(quoted.getAttributeNode("n")); // the first in document order
    // An element without the attribute is not one with an empty value.
    EXPECT_EQ(SettingsXml::FindChildByAttribute(e, "object", "name", "").xml(), QStringLiteral("<object name=\"\"/>"));
    EXPECT_TRUE(SettingsXml::FindChildByAttribute(e, "object", "name", "a'b").isNull());
    EXPECT_TRUE(SettingsXml::FindChildByAttribute(e, "Object", "name", "a\"b").isNull());
    EXPECT_TRUE(SettingsXml::FindChildByAttribute(DomNode(), "object", "name", "x").isNull());
}

} // namespace
