/*
 * Checks how calls on XmlTools change the result it remembers: a success flag, an error number and
 * a description. A table pairs each call with its expected effect on these three, and one
 * parameterised test runs once per row. The test first brings a new toolkit into a known state,
 * then makes the row's call and compares. Expectations are relative to that state, so a row can
 * demand that a value stays as it was. A separate test covers the state before any call.
 */
#include "XmlToolsTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <cctype>
#include <functional>
#include <optional>

using namespace xmltools_test;

namespace {

// Must not be empty, or the test could not tell a description left alone from one that was
// cleared.
const QString kPrior = QStringLiteral("prior description");
const QString kStyleSheet =
    QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                   "<xsl:template match='/'><out/></xsl:template></xsl:stylesheet>");

// Replaced asks only for a text that is neither empty nor the prior one, so the wording of error
// messages is free to change.
enum class Desc { Unchanged, Empty, Replaced };

struct LastResultCase
{
    // Also becomes the test's name once other characters are turned into underscores, so names
    // must still differ after that.
    const char* name;
    // Chosen as the opposite of what the call would set. A success that should leave the flag
    // alone starts from false, a failure that should do so starts from true; otherwise an unwanted
    // write would go unseen.
    bool priorFlag;
    // Runs the call; the fixture's document is "<r><a/>text</r>".
    std::function<void(XmlTools&, DomDocument&, const QString& folder)> call;
    std::optional<bool> flag;      // nullopt: as before the call
    std::optional<HResult> number; // nullopt: as before the call
    Desc description;
};

// The number left by the failing call that prepares each run. It differs from E_FAIL and
// PathNotFound, which the captured failures expect, so a number left over cannot pass for a new
// one.
HResult PriorNumber()
{
    return hr::E_INVALIDARG;
}

// The assertions inside the calls confirm that each really succeeded or failed as its row says. A
// failed one returns only from the lambda, so the checks after the call still run.
const LastResultCase kCases[] = {
    {"factory success leaves all", false,
     [](XmlTools& t, DomDocument&, const QString&) {
         DomNode n;
         ASSERT_TRUE(t.CreateTextNode("x", n));
     },
     std::nullopt, std::nullopt, Desc::Unchanged},
    {"factory failure is captured", true,
     [](XmlTools& t, DomDocument&, const QString&) {
         DomNode n;
         // A CDATA section cannot contain "]]>", which ends it, so the node is refused.
         ASSERT_FALSE(t.CreateCDataSection("a]]>b", n));
     },
     false, hr::E_FAIL, Desc::Replaced},
    {"insert success leaves all", false,
     [](XmlTools& t, DomDocument& d, const QString&) {
         DomNode n;
         ASSERT_TRUE(t.CreateCommentNode("c", n));
         ASSERT_FALSE(t.InsertNode(d.documentElement(), n, DomNode()).isNull());
     },
     std::nullopt, std::nullopt, Desc::Unchanged},
    {"insert failure is captured", true,
     [](XmlTools& t, DomDocument& d, const QString&) {
         DomNode n;
         ASSERT_TRUE(t.CreateTextNode("x", n));
         // A document cannot have a text node as its child. Creating the node beforehand leaves
         // the result alone, as the first row shows, so the captured error comes from the
         // insertion.
         ASSERT_TRUE(t.InsertNode(d, n, DomNode()).isNull());
     },
     false, hr::E_FAIL, Desc::Replaced},
    {"remove failure is captured", true,
     [](XmlTools& t, DomDocument& d, const QString&) {
         // The element "a" is a child of the root element and not of the document, so the removal
         // is refused.
         ASSERT_TRUE(t.RemoveChild(d, d.documentElement().firstChild()).isNull());
     },
     false, hr::E_FAIL, Desc::Replaced},
    {"append success leaves all", false,
     [](XmlTools& t, DomDocument& d, const QString&) {
         DomNode n;
         ASSERT_TRUE(t.CreateTextNode("x", n));
         ASSERT_FALSE(t.AppendChild(d.documentElement(), n).isNull());
     },
     std::nullopt, std::nullopt, Desc::Unchanged},
    {"selection without a hit sets the flag only", false,
     [](XmlTools& t, DomDocument& d, const QString&) { ASSERT_TRUE(t.SelectSingleNode(d, "/r/zzz").isNull()); }, true,
     std::nullopt, Desc::Unchanged},
    {"selection with a hit sets the flag only", false,
     [](XmlTools& t, DomDocument& d, const QString&) { ASSERT_FALSE(t.SelectSingleNode(d, "/r/a").isNull()); }, true,
     std::nullopt, Desc::Unchanged},
    {"bad expression is captured", true,
     [](XmlTools& t, DomDocument& d, const QString&) { ASSERT_TRUE(t.SelectSingleNode(d, "/r/[").isNull()); }, false,
     hr::E_FAIL, Desc::Replaced},
    {"node list selection sets the flag only", false,
     [](XmlTools& t, DomDocument& d, const QString&) { ASSERT_TRUE(t.SelectNodes(d, "//a").has_value()); }, true,
     std::nullopt, Desc::Unchanged},
    {"bad node list expression is captured", true,
     [](XmlTools& t, DomDocument& d, const QString&) { ASSERT_FALSE(t.SelectNodes(d, "//a[").has_value()); }, false,
     hr::E_FAIL, Desc::Replaced},
    {"relative selection sets the flag only", false,
     [](XmlTools& t, DomDocument& d, const QString&) {
         ASSERT_FALSE(t.SelectRelativeNode(d, "/r/a", RelativeStep::NextSibling).isNull());
     },
     true, std::nullopt, Desc::Unchanged},
    {"find without a hit clears only the flag", true,
     [](XmlTools& t, DomDocument& d, const QString&) {
         // A miss counts as failure here, whereas SelectSingleNode sets the flag to true for the
         // same path. The number and description stay, so a false flag alone does not mean a new
         // error was captured.
         ASSERT_TRUE(t.SelectSingleNodeSkippingEntityRefs(d, "/r/zzz").isNull());
     },
     false, std::nullopt, Desc::Unchanged},
    {"find with a hit sets the flag only", false,
     [](XmlTools& t, DomDocument& d, const QString&) {
         ASSERT_FALSE(t.SelectSingleNodeSkippingEntityRefs(d, "/r/a").isNull());
     },
     true, std::nullopt, Desc::Unchanged},
    {"find with a bad expression is captured", true,
     [](XmlTools& t, DomDocument& d, const QString&) {
         ASSERT_TRUE(t.SelectSingleNodeSkippingEntityRefs(d, "/r/[").isNull());
     },
     false, hr::E_FAIL, Desc::Replaced},
    {"save success clears the error but keeps its number", false,
     [](XmlTools& t, DomDocument& d, const QString& folder) { ASSERT_TRUE(t.SaveDocument(d, folder + "/ok.xml")); },
     true, std::nullopt, Desc::Empty},
    {"save failure is captured", true,
     [](XmlTools& t, DomDocument& d, const QString& folder) {
         ASSERT_FALSE(t.SaveDocument(d, folder + "/missing/folder/x.xml"));
     },
     false, hr::PathNotFound, Desc::Replaced},
    {"fragment success leaves all", false,
     [](XmlTools& t, DomDocument&, const QString&) {
         DomNode f;
         ASSERT_TRUE(t.ParseFragment("a<b/>c", f, false));
     },
     std::nullopt, std::nullopt, Desc::Unchanged},
    {"fragment failure keeps the number", true,
     [](XmlTools& t, DomDocument&, const QString&) {
         DomNode f;
         // The unclosed element gives a false flag and a new description while the number is still
         // the earlier one, so the two may belong to different failures.
         ASSERT_FALSE(t.ParseFragment("<b>", f, false));
     },
     false, std::nullopt, Desc::Replaced},
    {"load failure leaves all", true,
     [](XmlTools& t, DomDocument& d, const QString& folder) {
         // The flag stays true although the load fails, so a caller has to go by the return value.
         ASSERT_FALSE(t.LoadDocument(folder + "/none.xml", d, false, false, false, 1));
     },
     std::nullopt, std::nullopt, Desc::Unchanged},
    {"doctype document success leaves all", false,
     [](XmlTools& t, DomDocument&, const QString&) {
         ASSERT_FALSE(t.CreateDocumentWithDoctype("", "", "", "r", false, "", "r.dtd", "").isNull());
     },
     std::nullopt, std::nullopt, Desc::Unchanged},
    {"transform success sets the flag only", false,
     [](XmlTools& t, DomDocument& d, const QString&) {
         QString out;
         // The stylesheet is parsed with the same toolkit before the transform runs, so this row
         // also needs that parse to leave the number and description alone.
         ASSERT_TRUE(t.TransformNode(d, Parse(t, kStyleSheet), out));
     },
     true, std::nullopt, Desc::Unchanged},
    {"transform failure is captured", true,
     [](XmlTools& t, DomDocument& d, const QString&) {
         QString out;
         ASSERT_FALSE(t.TransformNode(d, Parse(t, "<notxsl/>"), out));
     },
     false, hr::E_FAIL, Desc::Replaced},
    {"clearing sets the flag and empties the description", false,
     [](XmlTools& t, DomDocument&, const QString&) { t.ClearLastError(); }, true, std::nullopt, Desc::Empty},
};

class LastResult : public ::testing::TestWithParam<LastResultCase>
{
};

} // namespace

// A new toolkit reports no success although nothing has failed yet; the number 0 and the empty
// text tell this state from a captured error.
TEST(XmlToolsLastResult, StartsFailedWithNoNumberAndNoText)
{
    XmlTools tools;
    EXPECT_FALSE(tools.LastSucceeded());
    EXPECT_EQ(tools.LastErrorNumber(), 0);
    EXPECT_EQ(tools.LastErrorDescription(), QString());
}

// The order matters: the document is parsed before the prior state is set, so whatever parsing
// does to the result is overwritten and only the row's call can account for a difference.
TEST_P(LastResult, FollowsTheCallsRule)
{
    const LastResultCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r><a/>text</r>");

    // A known prior state: an earlier captured error, then the flag and text set.
    DomNode unused;
    // An XML name cannot start with a digit, so this fails and leaves a real error number. The
    // setters come afterwards because the failure also writes the flag and description.
    ASSERT_FALSE(tools.CreateEntityReference("1bad", unused));
    ASSERT_EQ(tools.LastErrorNumber(), PriorNumber());
    tools.SetLastSucceeded(c.priorFlag);
    tools.SetLastErrorDescription(kPrior);

    c.call(tools, dom, folder.path());

    // An empty optional falls back to the prior value. For a successful save the flag goes from
    // false to true, the number stays E_INVALIDARG and the description becomes empty.
    EXPECT_EQ(tools.LastSucceeded(), c.flag.value_or(c.priorFlag));
    EXPECT_EQ(tools.LastErrorNumber(), c.number.value_or(PriorNumber()));
    switch (c.description) {
    case Desc::Unchanged:
        EXPECT_EQ(tools.LastErrorDescription(), kPrior);
        break;
    case Desc::Empty:
        EXPECT_EQ(tools.LastErrorDescription(), QString());
        break;
    case Desc::Replaced:
        EXPECT_NE(tools.LastErrorDescription(), kPrior);
        EXPECT_FALSE(tools.LastErrorDescription().isEmpty());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(XmlTools, LastResult, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LastResultCase>& instance) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "save failure is captured" becomes "save_failure_is_captured". The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             std::string name;
                             for (const char* p = instance.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });
