/*
 * Checks what XmlTools does to nodes and the tree around them: reading and replacing the XML
 * declaration, creating nodes, unwrapping elements, expanding entity references, copying children
 * and attributes, and escaping text. Factories hand back detached nodes that a separate call puts
 * in place, mostly through an out parameter beside a bool, and several tests preset that parameter
 * to show whether it was written. Where a step may fail midway, the document's text is taken
 * beforehand and compared afterwards. A recorded failure outlasts a later success, so tests that
 * read the last result start with a new XmlTools or set the result themselves.
 */
#include "XmlToolsTestSupport.h"

#include "platform/xml/DomFaultInjection.h"

using namespace xmltools_test;

// --- XML declaration -----------------------------------------------------------

TEST(XmlToolsDeclaration, DataIsBuiltInItsFixedForm)
{
    struct Row
    {
        QString version, encoding, standalone, data;
    };
    // An empty version falls back to 1.0, since a declaration must have one, while an empty
    // encoding or standalone is left out altogether. The order is the one XML demands: version,
    // encoding, standalone.
    const Row rows[] = {
        {"", "", "", "version=\"1.0\""},
        {"1.1", "UTF-8", "yes", "version=\"1.1\" encoding=\"UTF-8\" standalone=\"yes\""},
        {"1.0", "", "no", "version=\"1.0\" standalone=\"no\""},
        {"", "Shift_JIS", "", "version=\"1.0\" encoding=\"Shift_JIS\""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(XmlTools::XmlDeclarationData(r.version, r.encoding, r.standalone), r.data);
        // The full text is the same data between the instruction's delimiters, so the two
        // functions cannot drift apart unnoticed.
        EXPECT_EQ(XmlTools::XmlDeclarationText(r.version, r.encoding, r.standalone), "<?xml " + r.data + "?>");
    }
}

TEST(XmlToolsDeclaration, FoundOnlyAsTheFirstChild)
{
    XmlTools tools;
    EXPECT_FALSE(XmlTools::GetXmlDeclaration(Parse(tools, "<?xml version='1.0'?><r/>")).isNull());
    EXPECT_TRUE(XmlTools::GetXmlDeclaration(Parse(tools, "<!--c--><r/>")).isNull());
    // This instruction's target merely begins with xml, so the whole target has to be compared.
    EXPECT_TRUE(XmlTools::GetXmlDeclaration(Parse(tools, "<?xml-stylesheet href='a'?><r/>")).isNull());
    // A document without children has no first child to look at, which counts as having no
    // declaration.
    EXPECT_TRUE(XmlTools::GetXmlDeclaration(tools.CreateDomDocument(false, false, false)).isNull());

    // A comment first hides a declaration-like instruction that follows.
    DomDocument dom = Parse(tools, "<!--c--><r/>");
    DomNode pi;
    ASSERT_TRUE(tools.CreateXmlDeclaration("1.0", "", "", pi));
    EXPECT_TRUE(XmlTools::GetXmlDeclaration(dom).isNull());
}

TEST(XmlToolsDeclaration, ParsedIntoPseudoAttributesInOrder)
{
    XmlTools tools;
    const DomDocument dom = Parse(tools, "<?xml version='1.0' encoding='Shift_JIS' standalone='yes'?><r/>");
    // The declaration comes back as an element whose attributes are the pseudo-attributes, so
    // callers can read them with the ordinary attribute calls. The element has no parent and is
    // not part of dom.
    const DomElement parsed = tools.ParseXmlDeclaration(dom);
    ASSERT_FALSE(parsed.isNull());
    EXPECT_TRUE(parsed.parentNode().isNull());
    const DomNamedNodeMap attrs = parsed.attributes();
    ASSERT_EQ(attrs.length(), 3);
    EXPECT_EQ(attrs.item(0).nodeName(), "version");
    EXPECT_EQ(attrs.item(1).nodeName(), "encoding");
    EXPECT_EQ(attrs.item(2).nodeName(), "standalone");
    EXPECT_EQ(tools.GetDeclaredEncoding(dom), "Shift_JIS");
    // A declaration without an encoding and a document without a declaration both give an empty
    // string, so the result does not tell the two apart.
    EXPECT_EQ(tools.GetDeclaredEncoding(Parse(tools, "<?xml version='1.0'?><r/>")), "");
    EXPECT_EQ(tools.GetDeclaredEncoding(Parse(tools, "<r/>")), "");
}

TEST(XmlToolsDeclaration, SetOnAnEmptyDocumentInsertsTheOnlyChild)
{
    XmlTools tools;
    DomDocument dom = tools.CreateDomDocument(false, false, false);
    DomNode added, old;
    // Starts as the opposite of the expected answer, so the call has to write it.
    bool hadOld = true;
    ASSERT_TRUE(tools.SetXmlDeclaration("1.0", "UTF-8", "", dom, added, hadOld, old));
    EXPECT_FALSE(hadOld);
    EXPECT_TRUE(old.isNull());
    ASSERT_EQ(dom.childNodes().length(), 1);
    EXPECT_EQ(dom.firstChild(), added);
}

TEST(XmlToolsDeclaration, SetReplacesTheOldOneInItsPlace)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<?xml version='1.0' encoding='UTF-8'?><!--c--><r/>");
    // Kept to show below that the old node itself is handed back, not a copy with the same text.
    const DomNode before = dom.firstChild();
    DomNode added, old;
    bool hadOld = false;
    ASSERT_TRUE(tools.SetXmlDeclaration("1.0", "UTF-16", "no", dom, added, hadOld, old));
    EXPECT_TRUE(hadOld);
    EXPECT_EQ(old, before);
    EXPECT_TRUE(old.parentNode().isNull());
    // Still three children: the new declaration took the old one's position, and the comment and r
    // stayed behind it. A declaration anywhere but first would not be valid XML.
    ASSERT_EQ(dom.childNodes().length(), 3);
    EXPECT_EQ(dom.firstChild(), added);
    EXPECT_EQ(added.nodeValue(), "version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"");
    EXPECT_EQ(dom.childNodes().item(1).nodeType(), DomNodeType::Comment);
    EXPECT_EQ(tools.GetDeclaredEncoding(dom), "UTF-16");
}

TEST(XmlToolsDeclaration, RefusedDeclarationLeavesTheDocumentAlone)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<?xml version='1.0'?><r/>");
    const QString before = dom.xml();
    DomNode added, old;
    bool hadOld = false;
    // The characters ?> would end the instruction early, so no such declaration can be created.
    // The existing one must then still be in place.
    EXPECT_FALSE(tools.SetXmlDeclaration("1.0?>", "", "", dom, added, hadOld, old));
    // Still false although dom has a declaration: a refused call reports nothing about the old
    // one.
    EXPECT_FALSE(hadOld);
    EXPECT_TRUE(added.isNull());
    EXPECT_EQ(dom.xml(), before);
    EXPECT_FALSE(tools.LastSucceeded());
}

// --- node factories -----------------------------------------------------------------

TEST(XmlToolsFactories, CommentRepairRemovesDashPairsAndLineEndDashes)
{
    struct Row
    {
        QString text, repaired;
    };
    // XML forbids two dashes in a row inside a comment and a dash at its end. Pairs are removed
    // first, then a blank is put after a dash that ends a line: "a--b-" becomes "ab-" and then
    // "ab- ". Three dashes lose one pair and keep a dash, four lose both pairs.
    const Row rows[] = {
        {"a--b-", "ab- "}, {"x---y", "x-y"}, {"end-", "end- "}, {"one-\ntwo-", "one- \ntwo- "}, {"a----b", "ab"},
    };
    for (const Row& r : rows) {
        // A new object for each row, so the failure checked below was recorded by this row's first
        // attempt.
        XmlTools tools;
        QString text = r.text;
        DomNode node;
        // The text is passed in and out: the caller's string ends up equal to the content of the
        // node.
        ASSERT_TRUE(tools.CreateComment(text, node, true)) << S(r.text);
        EXPECT_EQ(text, r.repaired);
        EXPECT_EQ(node.nodeValue(), r.repaired);
        // The refusal of the first attempt stays in the last result.
        EXPECT_FALSE(tools.LastSucceeded());
        EXPECT_NE(tools.LastErrorNumber(), 0);
    }
}

TEST(XmlToolsFactories, CommentWithoutRepairFailsAndKeepsTheText)
{
    XmlTools tools;
    QString text = "a--b";
    DomNode node;
    EXPECT_FALSE(tools.CreateComment(text, node, false));
    EXPECT_EQ(text, "a--b");
    EXPECT_TRUE(node.isNull());

    text = "fine";
    // Needed because the refusal above would otherwise still be recorded. Allowing repair must
    // make no difference to text accepted at the first attempt.
    tools.SetLastSucceeded(true);
    ASSERT_TRUE(tools.CreateComment(text, node, true));
    EXPECT_EQ(text, "fine");
    EXPECT_TRUE(tools.LastSucceeded());
}

TEST(XmlToolsFactories, RefusedNamesAndTextsGiveFalseWithoutTouchingTheOutNode)
{
    XmlTools tools;
    DomNode node, seed;
    ASSERT_TRUE(tools.CreateTextNode("seed", seed));
    // Starts as a real node, so a call that cleared it on failure would be noticed as well as one
    // that replaced it.
    node = seed;
    // Each call breaks a different rule: a name starting with a digit, the target xml, reserved in
    // every mix of case, a text that would close its instruction, one that would close its CDATA
    // section, and a control character that XML 1.0 does not allow.
    EXPECT_FALSE(tools.CreateEntityReference("1x", node));
    EXPECT_FALSE(tools.CreateProcessingInstruction("XmL", "d", node));
    EXPECT_FALSE(tools.CreateProcessingInstruction("p", "a?>b", node));
    EXPECT_FALSE(tools.CreateCDataSection("]]>", node));
    EXPECT_FALSE(tools.CreateTextNode(QString(QChar(1)), node));
    EXPECT_EQ(node, seed);
}

TEST(XmlToolsFactories, NodesFromTheScratchGoIntoAnyDocument)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r/>");
    DomNode text, cdata, pi, ref;
    ASSERT_TRUE(tools.CreateTextNode("t", text));
    ASSERT_TRUE(tools.CreateCDataSection("c", cdata));
    ASSERT_TRUE(tools.CreateProcessingInstruction("p", "d", pi));
    ASSERT_TRUE(tools.CreateEntityReference("amp", ref));
    DomElement r = dom.documentElement();
    for (const DomNode& n : {text, cdata, pi, ref})
        ASSERT_FALSE(tools.AppendChild(r, n).isNull());
    EXPECT_EQ(r.childNodes().length(), 4);
    // Appending also moves the node to the new owner, as the handle held since its creation shows.
    EXPECT_EQ(text.ownerDocument(), dom);
}

// --- tree wrappers -------------------------------------------------------------

TEST(XmlToolsUnwrap, ChildrenTakeTheElementsPlace)
{
    XmlTools tools;
    // w has three children of different kinds, and siblings on both sides, so a child put in the
    // wrong place or order shows in the text.
    DomDocument dom = Parse(tools, "<r><x/><w>a<b/><!--c--></w><y/></r>");
    DomNode w = dom.selectSingleNode("/r/w");
    const DomNode held = w;
    DomNode next;
    ASSERT_TRUE(tools.UnwrapElement(w, next));
    EXPECT_EQ(dom.documentElement().xml(), "<r><x/>a<b/><!--c--><y/></r>");
    // next is the first child moved out: x stays at index 0, so the text a is now at index 1.
    EXPECT_EQ(next, dom.documentElement().childNodes().item(1));
    EXPECT_EQ(w, held);
    EXPECT_TRUE(w.parentNode().isNull());
    // The children are moved, not cloned, so the element is left empty as well as detached.
    EXPECT_FALSE(w.hasChildNodes());
}

// A refusal at any step, moving a child out (tried twice) or taking the
// element away, leaves the tree as it was.
TEST(XmlToolsUnwrap, AFailureAtAnyStepChangesNothing)
{
    struct Row
    {
        const char* step;
        // Which DOM operation of the call is the first to fail, counted from 1. The next field
        // says how many fail in a row.
        int failAt;
        int failures;
    };
    // With three children, operations 1 to 3 are the moves and 4 is the removal of w. A move is
    // tried a second time, so it takes two failures to defeat it; the removal needs only one.
    const Row rows[] = {{"first move", 1, 2}, {"second move", 2, 2}, {"last move", 3, 2}, {"removal", 4, 1}};
    for (const Row& row : rows) {
        XmlTools tools;
        DomDocument dom = Parse(tools, "<r><x/><w>a<b/><!--c--></w><y/></r>");
        const QString before = dom.xml();
        DomNode w = dom.selectSingleNode("/r/w");
        DomNode next;
        DomFaultInjection::Arm(row.failAt, row.failures);
        const bool unwrapped = tools.UnwrapElement(w, next);
        // The armed state belongs to DomFaultInjection and not to dom, so it is dropped straight
        // after the call. Otherwise faults left over could hit later DOM work. No assertion that
        // leaves the test stands between arming and disarming.
        DomFaultInjection::Disarm();
        EXPECT_FALSE(unwrapped) << row.step;
        EXPECT_EQ(dom.xml(), before) << row.step;
        EXPECT_EQ(w.parentNode(), dom.documentElement()) << row.step;
    }
}

TEST(XmlToolsUnwrap, EmptyElementReportsItsFormerNextSibling)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r><x/><w/><y/></r>");
    DomNode w = dom.selectSingleNode("/r/w");
    const DomNode y = dom.selectSingleNode("/r/y");
    DomNode next;
    ASSERT_TRUE(tools.UnwrapElement(w, next));
    // With no child to report, next is the sibling that followed the element.
    EXPECT_EQ(next, y);
    EXPECT_EQ(dom.documentElement().xml(), "<r><x/><y/></r>");

    DomDocument last = Parse(tools, "<r><x/><w/></r>");
    DomNode lastW = last.selectSingleNode("/r/w");
    // Preset to a real node, so the null below must have been written by the call: w was the last
    // child and nothing follows it.
    next = y;
    ASSERT_TRUE(tools.UnwrapElement(lastW, next));
    EXPECT_TRUE(next.isNull());
}

TEST(XmlToolsUnwrap, FailuresUnderTheDocumentChangeNothing)
{
    struct Row
    {
        const char* why;
        QString text;
        bool capturesAnError;
    };
    // A document can have only one element child and no text child, so neither x and y together
    // nor loose text can take the place of r. The text case is refused before any DOM call fails,
    // so it records no error.
    const Row rows[] = {
        {"two element children", "<!--a--><r><x/><y/></r><!--z-->", true},
        {"a comment, then two elements", "<r><!--c--><x>1</x><y/><?p?></r>", true},
        {"a text child is refused at once", "<r><x/>text</r>", false},
    };
    for (const Row& row : rows) {
        XmlTools tools;
        DomDocument dom = Parse(tools, row.text);
        const QString before = dom.xml();
        DomNode root = dom.documentElement();
        const DomNode heldRoot = root;
        tools.SetLastSucceeded(true);
        DomNode next;
        EXPECT_FALSE(tools.UnwrapElement(root, next)) << row.why;
        EXPECT_EQ(dom.xml(), before) << row.why;
        // Compares the node itself, because a root rebuilt with the same content would also pass
        // the text comparison above.
        EXPECT_EQ(dom.documentElement(), heldRoot) << row.why;
        EXPECT_TRUE(next.isNull()) << row.why;
        EXPECT_EQ(tools.LastSucceeded(), !row.capturesAnError) << row.why;
    }
}

TEST(XmlToolsTree, ExpandEntityReferencesCopiesTheContentInPlace)
{
    XmlTools tools;
    // The entity e holds both text and an element and is used at two depths, so each use needs its
    // own copy. The entity named empty has nothing to copy.
    DomDocument dom = Parse(tools, "<!DOCTYPE r [<!ENTITY e 'text<i>it</i>'><!ENTITY empty ''>]>"
                                   "<r><p>a&e;b<q>&e;</q>&empty;</p></r>");
    tools.ExpandEntityReferences(dom);
    const DomNode p = dom.selectSingleNode("/r/p");
    ASSERT_FALSE(p.isNull());
    // The reference to empty stays where it is, since there is no content to put in its place.
    EXPECT_EQ(p.xml(), "<p>atext<i>it</i>b<q>text<i>it</i></q>&empty;</p>");
    // The children of p start with a at 0, the copied text at 1 and i at 2: the copy is not merged
    // with the text beside it.
    EXPECT_EQ(p.childNodes().item(1).nodeValue(), "text");
    EXPECT_EQ(p.childNodes().item(2).nodeName(), "i");
    // The copies are ordinary, changeable nodes.
    DomNode copied = p.childNodes().item(2);
    DomNode extra;
    ASSERT_TRUE(tools.CreateTextNode("!", extra));
    EXPECT_FALSE(tools.AppendChild(copied, extra).isNull());
}

// A large document's expansion tells how far it has come, over the root's children, and stops
// when told to.
TEST(XmlToolsTree, ExpandEntityReferencesReportsProgressAndStops)
{
    QString text = "<!DOCTYPE r [<!ENTITY e 'x'>]><r>";
    for (int i = 0; i < 20000; ++i)
        text += "<p>&e;</p>";
    text += "</r>";
    XmlTools tools;
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        DomDocument dom = Parse(tools, text);
        QList<QPair<qint64, qint64>> reports;
        // Returning false asks the expansion to stop, and the call then answers false as well.
        const bool done = tools.ExpandEntityReferences(dom, [&](qint64 at, qint64 total) {
            reports.append({at, total});
            return !stop;
        });
        EXPECT_EQ(done, !stop);
        ASSERT_FALSE(reports.isEmpty());
        // Checks both directions: a stopped run makes exactly one report, as the callback is not
        // called again after saying no, and a full run must make more than one.
        EXPECT_EQ(reports.size() == 1, stop);
        for (int i = 0; i < reports.size(); ++i) {
            // The total is the number of children of r, one for each p, and does not change during
            // the run.
            EXPECT_EQ(reports[i].second, 20000);
            EXPECT_LE(reports[i].first, reports[i].second);
            if (i > 0) {
                EXPECT_GE(reports[i].first, reports[i - 1].first);
            }
        }
        // The children are taken from the last: the first is the last one left.
        EXPECT_EQ(dom.selectSingleNode("/r/p[1]").xml(), stop ? "<p>&e;</p>" : "<p>x</p>");
    }
}

TEST(XmlToolsTree, AppendChildrenMovesOrClones)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r><s>a<b/>c</s><t/><u/></r>");
    DomNode s = dom.selectSingleNode("/r/s");
    tools.AppendChildren(s, dom.selectSingleNode("/r/t"), true);
    EXPECT_EQ(dom.documentElement().xml(), "<r><s>a<b/>c</s><t>a<b/>c</t><u/></r>");
    // False moves the children where true above cloned them, so s ends up empty. They are added
    // after whatever the target already holds.
    tools.AppendChildren(s, dom.selectSingleNode("/r/u"), false);
    EXPECT_EQ(dom.documentElement().xml(), "<r><s/><t>a<b/>c</t><u>a<b/>c</u></r>");
    // A null source is accepted; there is no result to compare, so the call only has to return.
    tools.AppendChildren(DomNode(), dom.selectSingleNode("/r/u"), false);
}

TEST(XmlToolsTree, RemoveElementChildrenExceptKeepsOtherKinds)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r>t<a/><!--c--><keep/><b>x</b></r>");
    // Only direct children that are elements go, and b takes its text along. The spared one is
    // recognised as a node, not by its name.
    tools.RemoveElementChildrenExcept(dom.documentElement(), dom.selectSingleNode("/r/keep"));
    EXPECT_EQ(dom.documentElement().xml(), "<r>t<!--c--><keep/></r>");
}

TEST(XmlToolsTree, CopyAttributesHonoursItsThreeFlags)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r><s xmlns:p='urn:p' a='1' b='2'/><p:item xmlns:p='urn:p' b='old'/></r>");
    const DomElement source = dom.selectSingleNode("/r/s").toElement();
    DomElement target = dom.documentElement().lastChild().toElement();

    // With the last flag false, an attribute the target already has keeps its value: b stays old
    // while a is added. With true, further down, b is overwritten.
    tools.CopyAttributes(source, target, false, true, false);
    EXPECT_EQ(target.getAttribute("a"), "1");
    EXPECT_EQ(target.getAttribute("b"), "old");
    // The three are xmlns:p, a and b: a namespace declaration counts like any other attribute.
    EXPECT_EQ(XmlTools::CountSpecifiedAttributes(target), 3);

    tools.CopyAttributes(source, target, false, true, true);
    EXPECT_EQ(target.getAttribute("b"), "2");
}

TEST(XmlToolsTree, CountsLeaveOutDtdDefaults)
{
    XmlTools tools;
    DomDocument dom = tools.CreateDomDocument(false, true, false);
    ASSERT_TRUE(dom.loadXML("<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r d CDATA 'dv' s CDATA #IMPLIED>]>"
                            "<r s='1'/>"));
    // The parser adds d='dv' from the document type, so r has more attributes than its tag shows.
    // Both counts and the start tag must pass over d and keep only s.
    const DomElement r = dom.documentElement();
    EXPECT_EQ(XmlTools::CountSpecifiedAttributes(r), 1);
    EXPECT_EQ(XmlTools::CountSpecifiedInMap(r.attributes()), 1);
    EXPECT_EQ(XmlTools::GetStartTag(r, false, false, false, 0), "<r s=\"1\">");
}

TEST(XmlToolsTree, JoinQualifiedName)
{
    struct Row
    {
        QString prefix, local, joined;
        bool both;
    };
    // The colon is written only when both parts are present; a single part comes back alone,
    // whichever it is.
    const Row rows[] = {{"x", "y", "x:y", true}, {"", "y", "y", false}, {"x", "", "x", false}, {"", "", "", false}};
    for (const Row& r : rows) {
        // Starts as the opposite of the expected value, so a call that never wrote the flag would
        // fail.
        bool both = !r.both;
        EXPECT_EQ(XmlTools::JoinQualifiedName(r.prefix, r.local, both), r.joined);
        EXPECT_EQ(both, r.both);
    }
}

// --- escaping -------------------------------------------------------------------

TEST(XmlToolsEscape, FlagsTable)
{
    struct Row
    {
        const char* what;
        QString in;
        bool quote, hex, basic, named;
        // Chooses which quote is escaped when quote is set: 0 the double quote, 1 the apostrophe.
        // The other kind is left as it is.
        int apos;
        QString out;
    };
    const Row rows[] = {
        {"basic and double quote", "a<b & \"c\" 'd'", true, false, true, false, 0, "a&lt;b &amp; &quot;c&quot; 'd'"},
        {"basic and apostrophe", "a<b & \"c\" 'd'", true, false, true, false, 1, "a&lt;b &amp; \"c\" &apos;d&apos;"},
        {"existing references are escaped again", "&amp;", false, false, true, false, 0, "&amp;amp;"},
        {"nothing set", "<&\"\u00e9>", false, false, false, false, 0, "<&\"\u00e9>"},
        {"quote alone", "\"<\"", true, false, false, false, 0, "&quot;<&quot;"},
        {"named and hexadecimal", "\u00a9\u00e9", false, true, false, true, 0, "&copy;&#xE9;"},
        {"hexadecimal only", "\u00a0\u20ac", false, true, false, false, 0, "&#xA0;&#x20AC;"},
        {"named table", "\u00a0\u00a9\u00ae\u2122\u00a1\u00a2\u00a3\u00a5\u2013\u2014\u2018\u2019\u201c\u201d\u20ac",
         false, false, false, true, 0,
         "&nbsp;&copy;&reg;&trade;&iexcl;&cent;&pound;&yen;&ndash;&mdash;&lsquo;&rsquo;&ldquo;&rdquo;&euro;"},
        {"named then basic never double-escapes", "\u00a9&", false, false, true, true, 0, "&copy;&amp;"},
        {"one reference per code point",
         QString::fromUtf8("a\xF0\x9F\x98\x80"
                           "b"),
         false, true, false, false, 0, "a&#x1F600;b"},
        {"characters below 128 stay", "abc\t\n", false, true, true, false, 0, "abc\t\n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(XmlTools::EscapeText(r.in, r.quote, r.hex, r.basic, r.named, r.apos), r.out) << r.what;
}

TEST(XmlToolsEscape, NonAsciiReferencesParseBackToTheSameText)
{
    XmlTools tools;
    // Mixes characters of two, three and four UTF-8 bytes. The four-byte ones are surrogate pairs
    // in a QString, and a reference to half a pair would not parse.
    const QString text = QString::fromUtf8("x\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xF0\x90\x8D\x88y");
    const QString escaped = XmlTools::EscapeNonAscii(text);
    // The text has no markup characters of its own, so escaping the non-ASCII ones is enough to
    // put it between tags.
    const DomDocument dom = Parse(tools, "<r>" + escaped + "</r>");
    EXPECT_EQ(dom.documentElement().text(), text);
}

TEST(XmlToolsEscape, StartTags)
{
    XmlTools tools;
    const DomDocument dom = Parse(tools, "<r><e id='7' title='say \"hi\" &amp; &#xE9;'/></r>");
    const DomElement e = dom.selectSingleNode("/r/e").toElement();
    // With every option off, the attributes appear just as their own xml() writes them, so the
    // expectation is built from that and not spelled out.
    EXPECT_EQ(XmlTools::GetStartTag(e, false, false, false, 0),
              "<e " + e.attributes().item(0).xml() + " " + e.attributes().item(1).xml() + ">");
    // The first true closes the tag as an empty element, and the final 1 picks apostrophes around
    // the values. The double quotes inside can then stay, whereas with 0 below they become &quot;.
    EXPECT_EQ(XmlTools::GetStartTag(e, true, false, false, 1), "<e id='7' title='say \"hi\" &amp; \u00e9' />");
    EXPECT_EQ(XmlTools::GetStartTag(e, false, true, false, 0),
              "<e id=\"7\" title=\"say &quot;hi&quot; &amp; &#xE9;\">");
}
