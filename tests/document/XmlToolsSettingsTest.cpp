/*
 * Exercises how XmlTools finds, creates and removes nodes in a settings document and how its typed
 * attribute readers fall back to a default. The tests parse their documents through Parse and
 * compare the returned element with the node in the tree, then recount the children, so a stray
 * append shows up as well as a wrong match. Null nodes and null elements are passed too, and must
 * give a null, zero, false or empty result.
 */
#include "XmlToolsTestSupport.h"

using namespace xmltools_test;

namespace {

// The root has three object children. Two share the name Options, and the first of these holds two
// params both named A, so a test can tell the first match from a later one.
const char* kSettings = "<appSetting>"
                        "<object name='Options'><param name='A' value='1'/><param name='A' value='second'/></object>"
                        "<object name='Options'/>"
                        "<object name='FormMain'><object name='TaskPane'/></object>"
                        "</appSetting>";

} // namespace

TEST(XmlToolsSettings, ChildElementIsTheFirstOfItsNameOrANewOne)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, kSettings);
    const DomElement root = dom.documentElement();
    EXPECT_EQ(tools.GetOrAddChildElement(root, "object", false), root.firstChild());
    EXPECT_TRUE(tools.GetOrAddChildElement(root, "missing", false).isNull());
    EXPECT_EQ(root.childNodes().length(), 3);

    // A created element goes last and has no namespace. Asking again finds it, so the count rises
    // from 3 to 4 and stays there.
    const DomElement added = tools.GetOrAddChildElement(root, "missing", true);
    ASSERT_FALSE(added.isNull());
    EXPECT_EQ(root.lastChild(), added);
    EXPECT_EQ(added.namespaceURI(), "");
    EXPECT_EQ(tools.GetOrAddChildElement(root, "missing", true), added);
    EXPECT_EQ(root.childNodes().length(), 4);

    EXPECT_TRUE(tools.GetOrAddChildElement(DomNode(), "x", true).isNull());
}

TEST(XmlToolsSettings, NamesThatAreNoNamesSelectNothingAndCreateNothing)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, kSettings);
    const DomElement root = dom.documentElement();
    // Most of these mean something in XPath: "object[2]" would select the second Options object. A
    // null result shows that the name is not evaluated as an expression, even when creation is
    // asked for.
    for (const char* name : {"object | //param", "*", "..", "object[2]", ""}) {
        EXPECT_TRUE(tools.GetOrAddChildElement(root, name, false).isNull()) << name;
        EXPECT_TRUE(tools.GetOrAddChildElement(root, name, true).isNull()) << name;
    }
    EXPECT_EQ(root.childNodes().length(), 3);
    EXPECT_FALSE(tools.LastSucceeded()); // the refused creation is in the last result
}

TEST(XmlToolsSettings, ChildByAttributeFindsOrAppends)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, kSettings);
    const DomElement root = dom.documentElement();
    const DomElement options = root.firstChild().toElement();
    EXPECT_EQ(tools.GetOrAddChildElementByAttr(root, "object", "name", "Options", true), options);
    EXPECT_EQ(tools.GetOrAddChildElementByAttr(options, "param", "name", "A", false), options.firstChild());

    // Quotes matter if the value is put into an XPath literal, since XPath 1.0 has no escape for a
    // literal holding both kinds. The null string is stored as an empty attribute and must be
    // found again like the others.
    for (const QString& value :
         {QString("plain"), QString("with \"double\""), QString("it's"), QString("both ' and \""), QString()}) {
        const DomElement made = tools.GetOrAddChildElementByAttr(root, "object", "name", value, true);
        ASSERT_FALSE(made.isNull()) << S(value);
        EXPECT_EQ(made.getAttribute("name"), value);
        EXPECT_EQ(tools.GetOrAddChildElementByAttr(root, "object", "name", value, true), made) << S(value);
        EXPECT_EQ(tools.GetOrAddChildElementByAttr(root, "object", "name", value, false), made) << S(value);
    }
    // One append for each of the five values; the repeated calls, with and without creation, added
    // nothing.
    EXPECT_EQ(root.childNodes().length(), 3 + 5);
    EXPECT_TRUE(tools.GetOrAddChildElementByAttr(DomNode(), "object", "name", "x", true).isNull());
}

TEST(XmlToolsSettings, DocumentElementIsKeptOrMade)
{
    XmlTools tools;
    DomDocument withRoot = Parse(tools, kSettings);
    // An existing root wins over the requested name: "other" is neither looked for nor created.
    EXPECT_EQ(tools.GetOrAddDocumentElement(withRoot, "other", false, ""), withRoot.documentElement());

    DomDocument empty = tools.CreateDomDocument(false, false, false);
    const DomElement plain = tools.GetOrAddDocumentElement(empty, "appSetting", false, "");
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(empty.documentElement(), plain);
    EXPECT_EQ(plain.namespaceURI(), "");

    DomDocument ns = tools.CreateDomDocument(false, false, false);
    const DomElement prefixed = tools.GetOrAddDocumentElement(ns, "p:store", true, "urn:store");
    ASSERT_FALSE(prefixed.isNull());
    EXPECT_EQ(prefixed.namespaceURI(), "urn:store");
    EXPECT_EQ(prefixed.getAttribute("xmlns:p"), "urn:store");
    // Parsing the serialized text again proves that the namespace declaration is really written
    // out, not just held in memory.
    DomDocument back = Parse(tools, ns.xml());
    EXPECT_EQ(back.documentElement().namespaceURI(), "urn:store");

    EXPECT_TRUE(tools.GetOrAddDocumentElement(DomDocument(), "x", false, "").isNull());
}

TEST(XmlToolsSettings, BooleanAttributes)
{
    // A null stored means that the attribute is not set at all; storedAfter is the text expected
    // once the reader has run.
    struct Row
    {
        const char* stored;
        bool fallback;
        bool expected;
        const char* storedAfter;
    };
    // Convertible text is left exactly as written: " 2 " reads as true because it is not zero, and
    // keeps its spaces.
    const Row rows[] = {
        {"True", false, true, "True"},    {"false", true, false, "false"},
        {"TRUE", false, true, "TRUE"},    {"1", false, true, "1"},
        {"-1", false, true, "-1"},        {"0", true, false, "0"},
        {" 2 ", false, true, " 2 "},      {"0.5", false, true, "0.5"},
        {"yes", true, true, "True"},                                     // not convertible: the default is stored
        {"", false, false, "False"},      {nullptr, true, true, "True"}, // missing: the default is stored
        {nullptr, false, false, "False"},
    };
    for (const Row& r : rows) {
        XmlTools tools;
        DomDocument dom = Parse(tools, "<e/>");
        DomElement e = dom.documentElement();
        if (r.stored)
            e.setAttribute("b", r.stored);
        EXPECT_EQ(tools.GetAttrBoolean(e, "b", r.fallback), r.expected) << (r.stored ? r.stored : "missing");
        EXPECT_EQ(e.getAttribute("b"), QString(r.storedAfter)) << (r.stored ? r.stored : "missing");
    }
    XmlTools tools;
    // A null element gives false even though the default is true.
    EXPECT_FALSE(tools.GetAttrBoolean(DomElement(), "b", true));
}

TEST(XmlToolsSettings, LongAttributes)
{
    struct Row
    {
        const char* stored;
        bool write;
        qint32 expected;
        const char* storedAfter;
    };
    // The lowest 32-bit value is accepted, while 2147483648, one above the highest, gives the
    // default 99. With write false, "abc" still returns 99 but stays in the document.
    const Row rows[] = {
        {"12", true, 12, "12"},         {"12.5", true, 12, "12.5"}, // halves round to even
        {"13.5", true, 14, "13.5"},     {"-2.5", true, -2, "-2.5"},
        {" 7 ", true, 7, " 7 "},        {"-2147483648", true, -2147483648, "-2147483648"},
        {"2147483648", true, 99, "99"}, // outside 32 bits: the default
        {"1,000", true, 99, "99"},      // group separators are no number
        {"abc", true, 99, "99"},        {"abc", false, 99, "abc"},
        {"", true, 99, "99"},           {nullptr, true, 99, "99"},
        {nullptr, false, 99, ""},
    };
    for (const Row& r : rows) {
        XmlTools tools;
        DomDocument dom = Parse(tools, "<e/>");
        DomElement e = dom.documentElement();
        if (r.stored)
            e.setAttribute("n", r.stored);
        EXPECT_EQ(tools.GetAttrLong(e, "n", 99, r.write), r.expected) << (r.stored ? r.stored : "missing");
        EXPECT_EQ(e.getAttribute("n"), QString(r.storedAfter)) << (r.stored ? r.stored : "missing");
    }
    XmlTools tools;
    // Without an element the result is 0, not the default 5.
    EXPECT_EQ(tools.GetAttrLong(DomElement(), "n", 5, true), 0);
}

TEST(XmlToolsSettings, StringAttributes)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<e s=''/>");
    DomElement e = dom.documentElement();
    // An empty string counts as a value here, whereas the boolean and long readers replace it with
    // the default.
    EXPECT_EQ(tools.GetAttrString(e, "s", "dflt", true), "");
    EXPECT_EQ(tools.GetAttrString(e, "t", "dflt", false), "dflt");
    // getAttribute returns an empty string for a missing attribute as well, so the attribute node
    // is checked to prove that nothing was written.
    EXPECT_TRUE(e.getAttributeNode("t").isNull());
    EXPECT_EQ(tools.GetAttrString(e, "u", "dflt", true), "dflt");
    EXPECT_EQ(e.getAttribute("u"), "dflt");
    EXPECT_EQ(tools.GetAttrString(DomElement(), "s", "dflt", true), "");
}

TEST(XmlToolsSettings, RemoveAllChildren)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, kSettings);
    tools.RemoveAllChildren(dom.documentElement());
    EXPECT_FALSE(dom.documentElement().hasChildNodes());
    tools.RemoveAllChildren(DomNode());

    // Children the DOM will not let go end the loop instead of spinning.
    DomDocument withRef = Parse(tools, "<!DOCTYPE r [<!ENTITY e '<a/><b/>'>]><r>&e;</r>");
    DomNode ref = withRef.documentElement().firstChild();
    ASSERT_EQ(ref.nodeType(), DomNodeType::EntityReference);
    // The children of an entity reference are read-only, so the first removal fails. The call must
    // return with the children still there and the failure left in the last result.
    tools.RemoveAllChildren(ref);
    EXPECT_TRUE(ref.hasChildNodes());
    EXPECT_FALSE(tools.LastSucceeded());
}
