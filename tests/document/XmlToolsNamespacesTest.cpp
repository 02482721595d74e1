/*
 * Pins how XmlTools treats qualified names and namespaces: splitting and classifying a name,
 * finding the binding in scope at a node, refusing attribute names that clash, building elements
 * and attributes, and dropping declarations a fragment does not need. Most tests parse a small
 * literal document, pick nodes out of it and run a table of rows through one call. Calls on an
 * XmlTools object leave their findings in its public fields and its last-error state, so a row
 * that depends on those resets them first. The static lookups answer with a bool and an out
 * parameter that keeps its value when nothing is found.
 */
#include "XmlToolsTestSupport.h"

#include "core/ResourceStrings.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNamedNodeMap.h"

using namespace xmltools_test;

namespace {

// Gives the attribute names in map order, joined by blanks, so one string comparison checks both
// which attributes are left and their order. Namespace declarations appear like other attributes;
// an element without attributes gives an empty string.
QString Names(const DomElement& element)
{
    QStringList names;
    const DomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.length(); ++i)
        names << attributes.item(i).nodeName();
    return names.join(QLatin1Char(' '));
}

// Initialised at namespace scope, outside any test body, so loading the text must work without
// set-up by a test. The same text is expected for a clash and for an undeclared prefix.
const QString kDuplicate = ResourceStrings::LoadResText(UiTextId::DuplicateAttributeNameOrUndefinedNamespace);

} // namespace

// --- splitting and analysis ------------------------------------------------------

TEST(XmlToolsNamespaces, AnalysisOfNames)
{
    struct Row
    {
        QString name, prefix, local;
        bool global, xml, xmlns, mustDeclare;
    };
    // A name is global once its prefix is not empty, so ":n" is not, despite its colon. The xml
    // flag needs only a prefix that starts with xml ("xmlfoo"), while the xmlns flag needs exactly
    // xmlns. A declaration is required when a name is global and not xml: "p:n" needs one,
    // "xml:lang" does not.
    const Row rows[] = {
        {"n", "", "n", false, false, false, false},
        {"p:n", "p", "n", true, false, false, true},
        {"xml:lang", "xml", "lang", true, true, false, false},
        {"xmlns", "xmlns", "", true, true, true, false},
        {"xmlns:p", "xmlns", "p", true, true, true, false},
        {"xmlfoo:n", "xmlfoo", "n", true, true, false, false},
        {"XML:n", "XML", "n", true, false, false, true}, // the xml test is exact in case
        // Not names at all; the analysis only splits at the first colon.
        {"a:b:c", "a", "b:c", true, false, false, true},
        {":n", "", "n", false, false, false, false},
        {"p:", "p", "", true, false, false, true},
        {"1a:b c", "1a", "b c", true, false, false, true},
        {"", "", "", false, false, false, false},
    };
    XmlTools tools;
    for (const Row& r : rows) {
        SCOPED_TRACE(S(r.name));
        // The return value and NameSpaceMustBeDeclared must agree, so both are held to the same
        // column.
        EXPECT_EQ(tools.AnalyzeName(r.name), r.mustDeclare);
        EXPECT_EQ(tools.NodeNamePrefix, r.prefix);
        EXPECT_EQ(tools.NodeNameBase, r.local);
        EXPECT_EQ(tools.AttributeIsGlobal, r.global);
        EXPECT_EQ(tools.AttributeIsXml, r.xml);
        EXPECT_EQ(tools.AttributeIsXmlns, r.xmlns);
        EXPECT_EQ(tools.NameSpaceMustBeDeclared, r.mustDeclare);
        QString local;
        // The analysis files the bare name xmlns under the prefix xmlns with an empty local part.
        // The plain split is not held to that reading, so this one row is left out.
        if (r.name != "xmlns") {
            EXPECT_EQ(XmlTools::SplitQualifiedName(r.name, local), r.prefix);
            EXPECT_EQ(local, r.local);
        }
    }
    // Classification alone reads the prefix a caller put there.
    tools.NodeNamePrefix = "q";
    // A marker: classifying must answer true for q, a prefix that needs a declaration, without
    // clearing or replacing the URI.
    tools.NodeNameSpaceUri = "urn:kept";
    EXPECT_TRUE(tools.ClassifyNamePrefix());
    EXPECT_FALSE(tools.AttributeIsXml);
    EXPECT_EQ(tools.NodeNameSpaceUri, "urn:kept");

    QString declaration;
    bool isDefault = false;
    // The flag starts false and must become true here, then false again for p, so the call has to
    // write it both ways.
    XmlTools::GetXmlnsAttributeName("", declaration, isDefault);
    EXPECT_EQ(declaration, "xmlns");
    EXPECT_TRUE(isDefault);
    XmlTools::GetXmlnsAttributeName("p", declaration, isDefault);
    EXPECT_EQ(declaration, "xmlns:p");
    EXPECT_FALSE(isDefault);
}

// --- lookups in scope ---------------------------------------------------------------

TEST(XmlToolsNamespaces, LookupsWalkOutwardFromTheNodeInnermostFirst)
{
    XmlTools tools;
    // p is bound on r and again on m. e lies inside m and o beside it, so the same prefix gives
    // urn:inner at one and urn:outer at the other. The document type also gives e an attribute a
    // that its tag does not write.
    const DomDocument dom = Parse(tools, "<!DOCTYPE r [<!ATTLIST e a CDATA 'dtd'>]>"
                                         "<r xmlns:p='urn:outer' xmlns='urn:def' a='outer'>"
                                         "<m xmlns:p='urn:inner'><e>t</e></m><o/></r>");
    const DomElement r = dom.documentElement();
    const DomElement e = FindElement(dom, "//*[local-name()='e']");
    const DomElement o = FindElement(dom, "//*[local-name()='o']");

    struct Row
    {
        DomNode node;
        // An empty prefix asks for the default namespace, which e gets from r, two levels up.
        QString prefix;
        bool found;
        QString uri;
    };
    const Row rows[] = {
        {e, "p", true, "urn:inner"},
        {o, "p", true, "urn:outer"},
        {r, "p", true, "urn:outer"}, // the node's own declarations count
        {e, "", true, "urn:def"},
        {e, "q", false, "-"},
        {e.firstChild(), "p", false, "-"}, // the walk stops at a node that is not an element
        {dom, "p", false, "-"},
        {DomNode(), "p", false, "-"},
    };
    for (const Row& row : rows) {
        // The marker is neither a URI in the document nor empty, so rows that find nothing also
        // prove that the out parameter was left alone.
        QString uri = "-";
        EXPECT_EQ(XmlTools::LookupNamespaceUri(row.node, row.prefix, uri), row.found) << S(row.prefix);
        EXPECT_EQ(uri, row.uri) << S(row.prefix);
    }

    // A default supplied by the document type is not specified: the walk
    // passes it by and finds the outer one.
    ASSERT_FALSE(e.getAttributeNode("a").specified());
    QString value;
    // m has no attribute a, so the walk goes from e past m to r, where a='outer' is written in the
    // tag.
    EXPECT_TRUE(XmlTools::GetInheritedAttribute(e, "a", value));
    EXPECT_EQ(value, "outer");
}

TEST(XmlToolsNamespaces, PrefixLookupSkipsShadowedAndDefaultDeclarations)
{
    XmlTools tools;
    // Two prefixes stand for urn:u on r, and m takes p away for everything below it. o lies
    // outside m and still sees both.
    const DomDocument dom = Parse(tools, "<r xmlns:p='urn:u' xmlns:q='urn:u' xmlns='urn:d'>"
                                         "<m xmlns:p='urn:v'><e/></m><o/></r>");
    const DomElement e = FindElement(dom, "//*[local-name()='e']");
    const DomElement o = FindElement(dom, "//*[local-name()='o']");

    QString prefix = "unchanged";
    // p is bound to urn:v at e, so only q still stands for urn:u there.
    EXPECT_TRUE(XmlTools::LookupPrefix(e, prefix, "urn:u"));
    EXPECT_EQ(prefix, "q");
    // Both prefixes are valid at o; p, the one declared first on r, is the expected answer.
    EXPECT_TRUE(XmlTools::LookupPrefix(o, prefix, "urn:u"));
    EXPECT_EQ(prefix, "p");
    EXPECT_TRUE(XmlTools::LookupPrefix(e, prefix, "urn:v"));
    EXPECT_EQ(prefix, "p");

    // Set back because the successful lookups above left p here, which would hide whether the
    // failing ones write to it.
    prefix = "unchanged";
    EXPECT_FALSE(XmlTools::LookupPrefix(e, prefix, "urn:d")); // bound only as the default
    EXPECT_FALSE(XmlTools::LookupPrefix(e, prefix, "urn:none"));
    EXPECT_EQ(prefix, "unchanged");

    // With every prefix for the URI shadowed there is none.
    const DomDocument shadowed = Parse(tools, "<r xmlns:p='urn:u'><e xmlns:p='urn:v'/></r>");
    EXPECT_FALSE(XmlTools::LookupPrefix(FindElement(shadowed, "/r/e"), prefix, "urn:u"));
}

// --- checking a new attribute name -----------------------------------------------

TEST(XmlToolsNamespaces, CheckAttributeNameClashes)
{
    XmlTools tools;
    // p and q both stand for urn:u, so q:a and the existing p:a are the same attribute by
    // namespace and local name, though spelled differently. XML does not allow both on one
    // element.
    const DomDocument dom = Parse(tools, "<!DOCTYPE e [<!ATTLIST e d CDATA 'dflt'>]>"
                                         "<e xmlns:p='urn:u' xmlns:q='urn:u' xmlns:s='urn:v' p:a='1' b='2'/>");
    const DomElement e = dom.documentElement();
    const DomAttribute pa = e.getAttributeNode("p:a");
    const DomAttribute b = e.getAttributeNode("b");

    struct Row
    {
        QString name;
        // The attribute being renamed, or null when a new one is to be added. It must not count as
        // a clash with itself.
        DomAttribute edited;
        bool ok;
        QString uri;        // NodeNameSpaceUri afterwards
        DomAttribute clash; // XmlAttributeInConflict afterwards, when set by the call
    };
    // The conflict field alone is no verdict: p:a and b checked against themselves pass although
    // the field holds them, whereas p:a renamed to q:a passes with the field null. The return
    // value decides.
    const Row rows[] = {
        {"q:a", {}, false, "urn:u", pa}, // the same attribute under another prefix
        {"q:a", pa, true, "urn:u", {}},  // renaming p:a itself to q:a
        {"s:a", {}, true, "urn:v", {}},  // same local name, other namespace
        {"p:a", pa, true, "urn:u", pa},  // its own current name
        {"p:a", {}, false, "urn:u", pa},
        {"b", {}, false, "", b},
        {"b", b, true, "", b},
        {"c", {}, true, "", {}},
        {"xml:lang", {}, true, "", {}},
        {"xmlns:t", {}, true, "", {}},
        {"d", {}, false, "", e.getAttributeNode("d")}, // a default of the document type
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(S(r.name));
        // Without this, pa from the first row could still stand here in the second, which expects
        // null. The description is cleared for the same reason, since accepted names expect it
        // empty.
        tools.XmlAttributeInConflict = DomAttribute();
        tools.SetLastErrorDescription("");
        tools.SetLastSucceeded(true);
        EXPECT_EQ(tools.CheckAttributeName(e, r.name, r.edited), r.ok);
        EXPECT_EQ(tools.NodeNameSpaceUri, r.uri);
        EXPECT_TRUE(tools.XmlAttributeInConflict == r.clash);
        EXPECT_EQ(tools.LastErrorDescription(), r.ok ? QString() : kDuplicate);
        EXPECT_TRUE(tools.LastSucceeded()); // only the description tells of a refusal
    }

    // An undeclared prefix is refused and leaves the URI of the last analysis.
    tools.NodeNameSpaceUri = "urn:before";
    // Contrast with a clash such as q:a above, where the URI of the refused name is stored: here z
    // has no URI to store. The error text does not tell the two cases apart.
    EXPECT_FALSE(tools.CheckAttributeName(e, "z:a", {}));
    EXPECT_EQ(tools.NodeNameSpaceUri, "urn:before");
    EXPECT_EQ(tools.LastErrorDescription(), kDuplicate);
}

// --- creating elements and attributes ---------------------------------------------

TEST(XmlToolsNamespaces, ElementsInScopeAndTheNamespaceQuestion)
{
    XmlTools tools;
    // d has a default namespace, n has none, and both see p from r, so the context alone decides
    // what an unprefixed x belongs to.
    const DomDocument dom = Parse(tools, "<r xmlns:p='urn:p'><d xmlns='urn:d'/><n/></r>");
    const DomElement d = FindElement(dom, "/r/*[1]");
    const DomElement n = FindElement(dom, "/r/n");

    QStringList asked;
    QString answer;
    // The callback holds asked and answer by reference, so each row sets its reply and counts its
    // questions without installing the prompt again. An empty reply counts as cancelling.
    tools.SetNamespacePrompt([&](const QString& title, const QString& prompt) {
        asked << title + "|" + prompt;
        return answer;
    });

    struct Row
    {
        DomElement context;
        QString name;
        bool mayAsk;
        QString answer;
        QString nodeName, uri, xml;
        int questions;
    };
    // The context lends its bindings but does not receive the new element. The expected markup
    // therefore shows xmlns:p on p:x although r declares p already. A question comes up only when
    // the prefix is unbound and asking is allowed; failing that, z:x becomes a plain x in no
    // namespace.
    const Row rows[] = {
        {n, "p:x", true, "", "p:x", "urn:p", "<p:x xmlns:p=\"urn:p\"/>", 0},
        {d, "x", true, "", "x", "urn:d", "<x xmlns=\"urn:d\"/>", 0},
        {n, "x", true, "", "x", "", "<x/>", 0},
        {n, "z:x", true, "urn:z", "z:x", "urn:z", "<z:x xmlns:z=\"urn:z\"/>", 1},
        {n, "z:x", true, "", "x", "", "<x/>", 1}, // cancelled: the prefix is dropped
        {n, "z:x", false, "urn:z", "x", "", "<x/>", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(S(r.name));
        asked.clear();
        answer = r.answer;
        const DomElement created = tools.CreateElementInScope(r.context, r.name, r.mayAsk);
        ASSERT_FALSE(created.isNull());
        EXPECT_EQ(created.nodeName(), r.nodeName);
        EXPECT_EQ(created.namespaceURI(), r.uri);
        EXPECT_EQ(created.xml(), r.xml);
        EXPECT_TRUE(created.parentNode().isNull());
        // Asserted rather than expected, because first() below needs a list that is not empty.
        ASSERT_EQ(asked.size(), r.questions);
        if (r.questions) {
            EXPECT_EQ(asked.first(), "Element Namespace|Namespace for z:x?");
        }
    }

    // Without a prompt nobody is asked and the prefix is dropped.
    XmlTools quiet;
    EXPECT_EQ(quiet.CreateElementInScope(n, "z:x", true).nodeName(), "x");
}

TEST(XmlToolsNamespaces, ElementFactories)
{
    XmlTools tools;
    DomElement e = tools.CreateElementNs("p:x", "urn:p", true);
    EXPECT_EQ(e.xml(), "<p:x xmlns:p=\"urn:p\"/>");
    EXPECT_EQ(e.namespaceURI(), "urn:p");
    e = tools.CreateElementNs("x", "urn:d", true);
    EXPECT_EQ(e.namespaceURI(), "urn:d");
    // Without a prefix the namespace is carried by a default declaration, which can be read back
    // as an ordinary attribute.
    EXPECT_EQ(e.getAttribute("xmlns"), "urn:d");
    e = tools.CreateElementNs("x", "", false);
    EXPECT_EQ(e.xml(), "<x/>");

    e = tools.CreateElementFromParts("p", "x", "urn:p");
    EXPECT_EQ(e.nodeName(), "p:x");
    EXPECT_EQ(e.namespaceURI(), "urn:p");
    // An empty prefix leaves no stray colon in front of the name.
    EXPECT_EQ(tools.CreateElementFromParts("", "x", "").nodeName(), "x");

    // Cleared so that the failure checked below can only come from the next call. 1x is refused
    // because an XML name cannot start with a digit.
    tools.ClearLastError();
    EXPECT_TRUE(tools.CreateElementNs("1x", "urn:p", true).isNull());
    EXPECT_FALSE(tools.LastSucceeded());
    EXPECT_EQ(tools.LastErrorNumber(), XmlTools::ErrorInvalidArg);
}

TEST(XmlToolsNamespaces, AttributeFactories)
{
    XmlTools tools;
    const DomDocument dom = Parse(tools, "<r xmlns:p='urn:p'><c/></r>");
    const DomElement c = FindElement(dom, "/r/c");

    struct Row
    {
        QString name, uri;
        bool made;
        QString madeName, madeUri;
    };
    // A URI that is given is used as it stands. With an empty one, a prefix is looked up from c
    // outward, so p:a gets urn:p from r and z:a fails. An unprefixed a stays in no namespace, and
    // the xmlns names get their reserved namespace without any lookup.
    const Row ns[] = {
        {"a", "", true, "a", ""},
        {"xmlns", "", true, "xmlns", "http://www.w3.org/2000/xmlns/"},
        {"q:a", "urn:q", true, "q:a", "urn:q"},
        {"xmlns:q", "", true, "xmlns:q", "http://www.w3.org/2000/xmlns/"},
        {"p:a", "", true, "p:a", "urn:p"}, // found on the context's ancestor
        {"z:a", "", false, "", ""},        // undeclared
        {"xml:lang", "", false, "", ""},   // looked up like any prefix
    };
    for (const Row& r : ns) {
        SCOPED_TRACE(S(r.name));
        tools.ClearLastError();
        const DomAttribute a = tools.CreateAttributeNs(r.name, r.uri, c);
        // Stops the test on a mismatch, so the name and URI below are not read from a null
        // attribute.
        ASSERT_EQ(!a.isNull(), r.made);
        EXPECT_TRUE(tools.LastSucceeded()); // no DOM error, nothing recorded
        if (r.made) {
            EXPECT_EQ(a.nodeName(), r.madeName);
            EXPECT_EQ(a.namespaceURI(), r.madeUri);
        }
    }

    struct Parts
    {
        QString prefix, local, uri;
        bool made;
        QString madeName, madeUri;
    };
    // There is no context here to look a prefix up in, so q without a URI is refused. An
    // unprefixed name and the reserved prefixes xml and xmlns disregard the URI passed in. Unlike
    // CreateAttributeNs above, this call knows the namespace of xml by itself.
    const Parts parts[] = {
        {"", "a", "urn:ignored", true, "a", ""},
        {"q", "a", "urn:q", true, "q:a", "urn:q"},
        {"q", "a", "", false, "", ""},
        {"xml", "lang", "urn:ignored", true, "xml:lang", "http://www.w3.org/XML/1998/namespace"},
        {"xmlns", "q", "urn:ignored", true, "xmlns:q", "http://www.w3.org/2000/xmlns/"},
    };
    for (const Parts& r : parts) {
        SCOPED_TRACE(S(r.prefix + ":" + r.local));
        const DomAttribute a = tools.CreateAttributeFromParts(r.prefix, r.local, r.uri);
        ASSERT_EQ(!a.isNull(), r.made);
        if (r.made) {
            EXPECT_EQ(a.nodeName(), r.madeName);
            EXPECT_EQ(a.namespaceURI(), r.madeUri);
        }
    }

    // The last argument decides whether the URI is applied: with false, the same q:a comes out in
    // no namespace.
    EXPECT_EQ(tools.CreateAttribute("q:a", "urn:q", true).namespaceURI(), "urn:q");
    EXPECT_EQ(tools.CreateAttribute("q:a", "urn:q", false).namespaceURI(), "");
    tools.ClearLastError();
    EXPECT_TRUE(tools.CreateAttribute("a b", "", false).isNull());
    EXPECT_EQ(tools.LastErrorNumber(), XmlTools::ErrorInvalidArg);
}

// --- redundant declarations ---------------------------------------------------------

TEST(XmlToolsNamespaces, RedundantDeclarationsAreOnlyThoseWithTheSameUri)
{
    XmlTools tools;
    // At t the bindings are p to urn:v, from m, and q to urn:q. The cleaning has to compare with
    // these, not with what r declares.
    DomDocument target =
        Parse(tools, "<r xmlns:p='urn:u' xmlns:q='urn:q'><m xmlns:p='urn:v' xmlns:q='urn:q'><t/></m></r>");
    const DomElement t = FindElement(target, "//t");

    struct Row
    {
        QString markup;
        bool removed;
        QString left;
    };
    // A declaration goes only when t already binds the same prefix to the same URI. In the third
    // row q goes, while s, unknown at t, and the plain attribute a stay; one removal is enough for
    // the answer true.
    const Row rows[] = {
        // p is bound to urn:v at t (the inner declaration shadows urn:u).
        {"<x xmlns:p='urn:v'/>", true, ""},
        {"<x xmlns:p='urn:u'/>", false, "xmlns:p"},
        // q is declared twice above t with the same URI: removed once.
        {"<x xmlns:q='urn:q' xmlns:s='urn:s' a='1'/>", true, "xmlns:s a"},
        {"<x xmlns:q='urn:other'/>", false, "xmlns:q"},
        {"<x xmlns='urn:v'/>", false, "xmlns"}, // a default declaration stays
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(S(r.markup));
        DomNode fragment;
        ASSERT_TRUE(tools.ParseFragment(r.markup, fragment, false));
        // Taken before the cleaning and read after it, so the check also shows that the fragment's
        // own nodes are changed and not a copy.
        const DomElement x = fragment.firstChild().toElement();
        EXPECT_EQ(tools.RemoveRedundantNamespaceDecls(fragment, t), r.removed);
        EXPECT_EQ(Names(x), r.left);
    }

    // A fragment of several elements: each top element is cleaned.
    DomNode fragment;
    // t binds p to urn:v, so the declaration on a is redundant, but the one on b is not: without
    // it p:c would move from urn:u to urn:v.
    ASSERT_TRUE(tools.ParseFragment("<a xmlns:p='urn:v'/>text<b xmlns:p='urn:u'><p:c/></b>", fragment, false));
    EXPECT_TRUE(tools.RemoveRedundantNamespaceDecls(fragment, t));
    EXPECT_EQ(Names(fragment.firstChild().toElement()), "");
    EXPECT_EQ(Names(fragment.lastChild().toElement()), "xmlns:p");

    // Once the cleaned markup stands under the target, every node keeps the
    // namespace it was parsed with.
    DomNode b = fragment.lastChild();
    const QString before = b.firstChild().namespaceURI();
    DomNode inserted = tools.InsertNode(t, fragment, DomNode());
    ASSERT_FALSE(inserted.isNull());
    // A node in memory keeps the namespace it was created with, whatever happens to the
    // declarations around it. Only parsing the written text again shows whether the declarations
    // left are enough for c.
    DomDocument reread = Parse(tools, target.xml());
    EXPECT_EQ(FindElement(reread, "//*[local-name()='c']").namespaceURI(), before);
    EXPECT_EQ(before, "urn:u");

    DomNode text = target.createTextNode("x");
    // A text node and a null node have no declarations to give up; both answer false.
    EXPECT_FALSE(tools.RemoveRedundantNamespaceDecls(text, t));
    EXPECT_FALSE(tools.RemoveRedundantNamespaceDecls(DomNode(), t));
}
