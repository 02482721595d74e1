// Palette items inserted at the selection: stored nodes, described nodes with
// their namespaces (into scopes that bind the prefixes, bind them elsewhere,
// or not at all), runs of children and attribute items.
#include "CommandTable.h"
#include "FakeViewWindow.h"

#include "document/CommandInterface.h"

using namespace viewtest;

namespace {

// Described nodes: each made from markup, so that a description carries
// what the toolkit records of a real node.
const char* const kDescribed[][2] = {
    {"ns", "<p:e2 xmlns:p='urn:p' p:a='1'><p:f/></p:e2>"},
    {"plain", "<n/>"},
};

// Items come in two formats: raw holds the markup itself, node describes each node by type,
// prefix, name, value and namespace. The types are the DOM node type numbers: 1 element, 2
// attribute, 3 text, 6 entity, 11 fragment, so kids stands for a run of children. The attribute in
// clash uses the prefix q but the namespace urn:q, so it collides with an s:n whose prefix is
// bound to the same namespace.
const char* const kStore =
    "<palette>"
    "<fragment name='raw' format='raw'><k v='1'/><!--c--></fragment>"
    "<fragment name='kids' format='node' type='11'>"
    "<node type='1' prefix='' name='a' val='' ns=''/><node type='3' prefix='' name='' val='t' ns=''/>"
    "</fragment>"
    "<fragment name='atts' format='node' type='2'>"
    "<node type='2' prefix='' name='k' val='1' ns=''/><node type='2' prefix='' name='a' val='9' ns=''/>"
    "</fragment>"
    "<fragment name='clash' format='node' type='2'>"
    "<node type='2' prefix='q' name='n' val='2' ns='urn:q'/><node type='2' prefix='' name='k' val='1' ns=''/>"
    "</fragment>"
    "<fragment name='none' format='node' type='2'/>"
    "<fragment name='typeless' format='node'><node type='1' prefix='' name='a' val='' ns=''/></fragment>"
    "<fragment name='entity' format='node' type='6'/>"
    "</palette>";

// Wraps one insertion as an operation for the table. Positions are 1 before the selection, 2 at
// the end of its parent and 3 as its last child; another number, such as 0, makes the insertion
// fail. The lambda copies the pointer, not the text, so name has to be a string that outlives the
// table, as a literal does.
ViewOp Palette(int position, const char* name)
{
    return [=](frmView& v) { return v.InsertPaletteItem(InsertPositionOf(position), QString::fromUtf8(name)); };
}

struct PaletteInsert : CommandTable
{
    void SetUp() override
    {
        CommandTable::SetUp();
        ASSERT_TRUE(window.palette.loadXML(QString::fromUtf8(kStore)));
        XmlTools& tools = DocumentGlobals::Tools();
        // The described items are added after the load, since loading replaces the content of the
        // palette document.
        for (const auto& [name, markup] : kDescribed) {
            DomNode parsed;
            ASSERT_TRUE(tools.ParseFragment(QString::fromUtf8(markup), parsed, false));
            qrx::xml::DomElement item = window.palette.createElement(QStringLiteral("fragment"));
            item.setAttribute(QStringLiteral("name"), QString::fromUtf8(name));
            item.setAttribute(QStringLiteral("format"), QStringLiteral("node"));
            item.setAttribute(QStringLiteral("type"), QStringLiteral("1"));
            // Only the first child of the parsed fragment is described, and the type above is
            // fixed at 1, so each markup in kDescribed needs a single element as its top node.
            item.appendChild(tools.DescribePaletteNode(parsed.firstChild()));
            window.palette.documentElement().appendChild(item);
        }
    }
    FakeViewWindow window;
};

// A row gives the start document, the selection, the operation, its result, the document
// afterwards (nullptr where nothing is inserted), the selection afterwards, an expected message id
// and, in some rows, the number of undo steps. For the item ns, the declaration of p is left out
// only where the scope already binds p to urn:p; an unbound p or one bound to urn:other gets it on
// the inserted element. In the clash row q:n is refused but k is still set, so the result is false
// with one step.
const CommandCase kCases[] = {
    {"stored nodes as the last children", "<r a='1'><e/></r>", "/r/e", Palette(3, "raw"), true,
     "<r a='1'><e><k v='1'/><!--c--></e></r>", "/r/e", std::nullopt},
    {"stored nodes before the selection", "<r a='1'><e/></r>", "/r/e", Palette(1, "raw"), true,
     "<r a='1'><k v='1'/><!--c--><e/></r>", "/r/e", std::nullopt},
    {"stored nodes appended to the parent", "<r a='1'><e/><z/></r>", "/r/e", Palette(2, "raw"), true,
     "<r a='1'><e/><z/><k v='1'/><!--c--></r>", "/r/e", std::nullopt},
    {"a described element into a scope binding its prefix", "<r xmlns:p='urn:p'><e/></r>", "/r/e", Palette(3, "ns"),
     true, "<r xmlns:p='urn:p'><e><p:e2 p:a='1'><p:f/></p:e2></e></r>", "/r/e", std::nullopt},
    {"a described element into a scope without its prefix", "<r><e/></r>", "/r/e", Palette(3, "ns"), true,
     "<r><e><p:e2 xmlns:p='urn:p' p:a='1'><p:f/></p:e2></e></r>", "/r/e", std::nullopt},
    {"a described element where its prefix means another namespace", "<r xmlns:p='urn:other'><e/></r>", "/r/e",
     Palette(3, "ns"), true, "<r xmlns:p='urn:other'><e><p:e2 xmlns:p='urn:p' p:a='1'><p:f/></p:e2></e></r>", "/r/e",
     std::nullopt},
    {"a run of described children in order", "<r><e/></r>", "/r/e", Palette(3, "kids"), true, "<r><e><a/>t</e></r>",
     "/r/e", std::nullopt},
    {"an element item beside the document element", "<r><e/></r>", "/r", Palette(2, "plain"), false, nullptr, "/r",
     std::nullopt},
    {"an element item before the document element", "<r><e/></r>", "/r", Palette(1, "plain"), false, nullptr, "/r",
     std::nullopt},
    {"a comment item beside the document element", "<r><e/></r>", "/r", Palette(2, "raw"), false, nullptr, "/r",
     std::nullopt},
    {"an unknown item", "<r><e/></r>", "/r/e", Palette(3, "missing"), false, nullptr, "/r/e", std::nullopt},
    {"nothing selected", "<r><e/></r>", "", Palette(3, "raw"), false, nullptr, "", std::nullopt},
    {"a position outside the three", "<r><e/></r>", "/r/e", Palette(0, "raw"), false, nullptr, "/r/e", std::nullopt},
    {"an item of a type that cannot be inserted", "<r><e/></r>", "/r/e", Palette(3, "entity"), false, nullptr, "/r/e",
     std::nullopt},
    {"an item without a type", "<r><e/></r>", "/r/e", Palette(3, "typeless"), false, nullptr, "/r/e", std::nullopt},
    {"attributes set and replaced one step each", "<r a='1'><e/></r>", "/r", Palette(3, "atts"), true,
     "<r a='9' k='1'><e/></r>", "/r", std::nullopt, 2},
    {"attributes go onto the owner of a selected attribute", "<r a='1' b='2'><e/></r>", "/r/@b", Palette(1, "atts"),
     true, "<r a='9' b='2' k='1'><e/></r>", "/r", std::nullopt, 2},
    {"attributes with a text selected", "<r>t</r>", "/r/text()", Palette(3, "atts"), false, nullptr, "/r/text()",
     std::nullopt},
    {"an empty attribute item selects the element", "<r a='1'><e/></r>", "/r/e", Palette(3, "none"), true, nullptr,
     "/r/e", std::nullopt, 0},
    {"one clashing attribute does not stop the others", "<r xmlns:s='urn:q' s:n='0'/>", "/r", Palette(3, "clash"),
     false, "<r xmlns:s='urn:q' s:n='0' k='1'/>", "/r", UiTextId::DuplicateAttributeNameOrUndefinedNamespace, 1},
};

TEST_P(PaletteInsert, RunUndoRedo)
{
    Check(GetParam());
}

// Each row becomes a test of its own, so a new case needs only a new row in kCases.
INSTANTIATE_TEST_SUITE_P(Table, PaletteInsert, ::testing::ValuesIn(kCases), CommandCaseName);

TEST_F(PaletteInsert, AttributeItemsRecordASetOrAReplaceStepEach)
{
    Open(QStringLiteral("<r a='1'/>"));
    // The insertion works relative to the selection and fails without one, so this has to come
    // first.
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r"))));
    ASSERT_TRUE(view->InsertPaletteItem(InsertPosition::LastChild, QStringLiteral("atts")));
    const auto& steps = document->UndoList();
    // Stops the test on a wrong size, because the lines below index the list.
    ASSERT_EQ(steps.size(), 2u);
    // The steps follow the order of the item's nodes: k is new on r and is set, then a already
    // exists with the value 1 and is replaced by 9.
    EXPECT_EQ(steps[0]->GetDescription(), QStringLiteral("Set Attribute"));
    EXPECT_EQ(steps[1]->GetDescription(), QStringLiteral("Replace Attribute"));
}

TEST_F(PaletteInsert, TheCurrentItemServesAnEmptyNameAndATypelessItemGetsTypeZero)
{
    Open(QStringLiteral("<r><e/></r>"));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/e"))));
    // With kids as the current item, the empty name below inserts the same a element and text t as
    // asking for kids by name.
    window.currentItem = QStringLiteral("kids");
    EXPECT_TRUE(view->InsertPaletteItem(InsertPosition::LastChild, QString()));
    EXPECT_EQ(document->DomDocument().documentElement().xml(), QStringLiteral("<r><e><a/>t</e></r>"));

    // The refused call still has an effect: it writes type 0 into the palette item itself. The
    // stored fragment has no such attribute, so the value read back can only come from this call.
    EXPECT_FALSE(view->InsertPaletteItem(InsertPosition::LastChild, QStringLiteral("typeless")));
    EXPECT_EQ(window.FindPaletteItem(QStringLiteral("typeless")).getAttribute(QStringLiteral("type")),
              QStringLiteral("0"));
}

// Runs on StatusFixture, which is not given the FakeViewWindow that PaletteInsert holds. The same
// document, selection and position succeed with the item raw when that window is there, so the
// missing window is what makes the insertion fail.
TEST_F(StatusFixture, WithoutAMainWindowThereIsNoPaletteItem)
{
    Open(QStringLiteral("<r><e/></r>"));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/e"))));
    EXPECT_FALSE(view->InsertPaletteItem(InsertPosition::LastChild, QStringLiteral("raw")));
}

} // namespace
