/*
 * Runs the HTML tree through inserting, moving, removing, cloning, id lookup, page handles and
 * markup output, and compares what can be read back. Two table-driven suites build a small fixed
 * body, apply one operation from a table row, and check the outcome as a short string; the other
 * tests each build their own document. Nodes are held through counted HtmlRef variables while
 * operations get raw pointers, so a node taken out of the page stays valid as long as the test
 * still holds it. Several tests depend on exactly when the last such reference goes away.
 */
#include "platform/html/HtmlDocument.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace qrx::html;

namespace {

// Every sibling and parent link agrees with its counterpart.
void expectConsistent(const HtmlNode* parent)
{
    // Starts as null because the first child must report no previous sibling.
    const HtmlNode* prev = nullptr;
    for (const HtmlNode* c = parent->firstChild(); c; c = c->nextSibling()) {
        EXPECT_EQ(c->parentNode(), parent);
        EXPECT_EQ(c->previousSibling(), prev);
        // Recurses once per level, so this helper suits the small trees of the table cases, not
        // very deep ones.
        expectConsistent(c);
        prev = c;
    }
    // After the loop prev is the last child reached, or null if there was none, so an empty parent
    // must also have a null lastChild.
    EXPECT_EQ(parent->lastChild(), prev);
}

// Children of body as the tags/texts they hold, e.g. "A,B,C".
QString shape(const HtmlNode* parent)
{
    QStringList out;
    for (const HtmlNode* c = parent->firstChild(); c; c = c->nextSibling()) {
        // Only text nodes are told apart; any other node is cast to HtmlElement, so the tree
        // passed in may hold nothing but text and elements.
        if (c->nodeType() == HtmlNode::TextNode)
            out << static_cast<const HtmlText*>(c)->data();
        else
            out << static_cast<const HtmlElement*>(c)->id()
                       + (c->hasChildNodes() ? QLatin1Char('(') + shape(c) + QLatin1Char(')') : QString());
    }
    // Text shows its data and elements show their id, with parentheses only when there are
    // children. An element b holding an empty text node would therefore read "b()" and not "b".
    return out.join(QLatin1Char(','));
}

struct TreeCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever they need
    // arrives as an argument. Parameters a case ignores are written as auto and take their types
    // from this signature.
    void (*op)(HtmlDocument&, HtmlElement* a, HtmlElement* b, HtmlElement* c, HtmlElement* d);
    const char* expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TreeCase. It makes a failure show the case name instead of the raw bytes of the struct.
void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TreeOps : public ::testing::TestWithParam<TreeCase>
{
};

// Starting tree: body(a, b(d), c)
TEST_P(TreeOps, keepsLinksAndOrder)
{
    HtmlDocument doc;
    // The id doubles as the label that shape() prints, so each node of the starting tree can be
    // recognised in the expected string.
    auto mk = [&](const char* id) {
        auto e = doc.createElement(QStringLiteral("div"));
        e->setId(QString::fromLatin1(id));
        return e;
    };
    // These references last until the end of the test, which keeps the raw pointers handed to the
    // operation valid even after it removes a node from the tree.
    auto a = mk("a"), b = mk("b"), c = mk("c"), d = mk("d");
    doc.body()->appendChild(a);
    doc.body()->appendChild(b);
    doc.body()->appendChild(c);
    b->appendChild(d);
    GetParam().op(doc, a, b, c, d);
    // shape() follows only firstChild and nextSibling, so a wrong parent, previousSibling or
    // lastChild would go unnoticed here; the consistency check after it covers those links.
    EXPECT_EQ(shape(doc.body()), QString::fromLatin1(GetParam().expected));
    expectConsistent(doc.body());
}

// The last argument turns each case name into part of the test name, so names must be unique and
// made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Html, TreeOps,
                         ::testing::Values(TreeCase{"appendMovesNode",
                                                    [](HtmlDocument& doc, HtmlElement* a, auto, auto, auto) {
                                                        // Here a is already a child of body, so appending
                                                        // has to unlink it from the front before linking it
                                                        // at the end.
                                                        doc.body()->appendChild(a);
                                                    },
                                                    "b(d),c,a"},
                                           TreeCase{"insertBeforeFirst",
                                                    [](HtmlDocument& doc, auto, auto, HtmlElement* c, auto) {
                                                        // Moving the last child to the front changes both
                                                        // ends at once: c becomes firstChild and b becomes
                                                        // lastChild.
                                                        doc.body()->insertBefore(c, doc.body()->firstChild());
                                                    },
                                                    "c,a,b(d)"},
                                           TreeCase{"insertBeforeNullAppends",
                                                    [](HtmlDocument& doc, HtmlElement* a, auto, auto, auto) {
                                                        // A null reference node means the end of the list,
                                                        // giving the same result as appendChild.
                                                        doc.body()->insertBefore(a, nullptr);
                                                    },
                                                    "b(d),c,a"},
                                           TreeCase{"insertBeforeItself",
                                                    [](HtmlDocument& doc, auto, HtmlElement* b, auto, auto) {
                                                        // The node is its own reference, so unlinking it
                                                        // first would lose the position to insert at. The
                                                        // order must come out unchanged.
                                                        doc.body()->insertBefore(b, b);
                                                    },
                                                    "a,b(d),c"},
                                           TreeCase{"removeMiddle",
                                                    [](HtmlDocument& doc, auto, HtmlElement* b, auto, auto) {
                                                        // The subtree goes along with its root, so d
                                                        // disappears from the page together with b.
                                                        doc.body()->removeChild(b);
                                                    },
                                                    "a,c"},
                                           TreeCase{"removeLast",
                                                    [](HtmlDocument& doc, auto, auto, HtmlElement* c, auto) {
                                                        // With c gone, lastChild of body has to fall back to
                                                        // b.
                                                        doc.body()->removeChild(c);
                                                    },
                                                    "a,b(d)"},
                                           TreeCase{"removeNodeDeep",
                                                    [](HtmlDocument&, auto, HtmlElement* b, auto, auto) {
                                                        // With true the node leaves together with its
                                                        // children, so the result equals that of removeChild
                                                        // on the parent.
                                                        b->removeNode(true);
                                                    },
                                                    "a,c"},
                                           TreeCase{"removeNodeShallowKeepsChildren",
                                                    [](HtmlDocument&, auto, HtmlElement* b, auto, auto) {
                                                        // With false only b leaves, and its child d moves up
                                                        // into the place b had, between a and c.
                                                        b->removeNode(false);
                                                    },
                                                    "a,d,c"},
                                           TreeCase{"replaceChild",
                                                    [](HtmlDocument& doc, HtmlElement* a, auto, HtmlElement* c, auto) {
                                                        // The new child comes first and the one to replace
                                                        // second. Since c is already in the body it also
                                                        // leaves its old place: a,b(d),c becomes c,b(d).
                                                        doc.body()->replaceChild(c, a);
                                                    },
                                                    "c,b(d)"},
                                           TreeCase{"ancestorIntoDescendantRefused",
                                                    [](HtmlDocument&, auto, HtmlElement* b, auto, HtmlElement* d) {
                                                        // Since d lies inside b, this move would close a
                                                        // loop of parents. It must return null and leave the
                                                        // tree as it was.
                                                        EXPECT_EQ(d->appendChild(b), nullptr);
                                                    },
                                                    "a,b(d),c"},
                                           TreeCase{"foreignReferenceRefused",
                                                    [](HtmlDocument& doc, HtmlElement* a, auto, auto, HtmlElement* d) {
                                                        // The reference d is a child of b, not of body, so
                                                        // there is no valid position. That a is still first
                                                        // afterwards shows the refusal left it linked where
                                                        // it was.
                                                        EXPECT_EQ(doc.body()->insertBefore(a, d), nullptr);
                                                    },
                                                    "a,b(d),c"},
                                           TreeCase{"childUnderTextRefused",
                                                    [](HtmlDocument& doc, HtmlElement* a, auto, auto, auto) {
                                                        auto text = doc.createTextNode(QStringLiteral("t"));
                                                        doc.body()->appendChild(text);
                                                        // Text nodes take no children, and a must keep its
                                                        // old place after the refusal. The text itself stays
                                                        // in the page after the local reference ends,
                                                        // because body holds it.
                                                        EXPECT_EQ(text->appendChild(a), nullptr);
                                                    },
                                                    "a,b(d),c,t"},
                                           TreeCase{"cloneDeepIsIndependent",
                                                    [](HtmlDocument& doc, auto, HtmlElement* b, auto, auto) {
                                                        auto copy = b->cloneNode(true);
                                                        doc.body()->appendChild(copy);
                                                        // Removes d from the copy only. The copy then prints
                                                        // as "b" while the original still prints as "b(d)",
                                                        // so the two share no children.
                                                        static_cast<HtmlElement*>(copy.get())
                                                            ->firstChild()
                                                            ->removeNode(true);
                                                    },
                                                    "a,b(d),c,b"},
                                           TreeCase{"cloneShallowHasNoChildren",
                                                    [](HtmlDocument& doc, auto, HtmlElement* b, auto, auto) {
                                                        // The shallow copy keeps the id but not the child,
                                                        // hence "b" in front and "b(d)" further on.
                                                        doc.body()->insertBefore(b->cloneNode(false),
                                                                                 doc.body()->firstChild());
                                                    },
                                                    "b,a,b(d),c"},
                                           TreeCase{"innerTextReplacesChildren",
                                                    [](HtmlDocument&, auto, HtmlElement* b, auto, auto) {
                                                        // The previous child d is dropped and one text node
                                                        // takes its place.
                                                        b->setInnerText(QStringLiteral("x"));
                                                    },
                                                    "a,b(x),c"},
                                           TreeCase{"innerTextEmptyLeavesNoChild",
                                                    [](HtmlDocument&, auto, HtmlElement* b, auto, auto) {
                                                        // Empty text must create no text node at all; an
                                                        // empty one would show up as "b()".
                                                        b->setInnerText({});
                                                    },
                                                    "a,b,c"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(HtmlNode, identityIsNeverReusedAndRefsKeepDetachedNodesAlive)
{
    HtmlDocument doc;
    HtmlRef<HtmlNode> kept;
    quint64 first = 0;
    {
        // When this scope ends, e is released and kept becomes the only reference the test has to
        // the node.
        auto e = doc.createElement(QStringLiteral("span"));
        first = e->identity();
        doc.body()->appendChild(e);
        // removeChild hands back a reference to the removed node, which is what carries it past
        // the end of the scope.
        kept = doc.body()->removeChild(e);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->parentNode(), nullptr);
    // The element was created with a lower-case name, but nodeName reports it in capitals.
    EXPECT_EQ(kept->nodeName(), QStringLiteral("SPAN"));
    auto other = doc.createElement(QStringLiteral("span"));
    // The first span is still alive through kept, so both numbers are compared between two nodes
    // existing at the same time.
    EXPECT_NE(other->identity(), first);
    EXPECT_NE(other->pageHandle(), kept->pageHandle());
    // In a document, body holds handle 1.
    EXPECT_EQ(doc.body()->pageHandle(), 1u);
}

// Handles come from the page's events: each must find its node while it lives and
// nothing once it is gone, also after many thousands of nodes came and went.
TEST(HtmlNode, handlesFindLiveNodesOnlyAcrossManyCreatedAndDropped)
{
    HtmlDocument doc;
    auto early = doc.createElement(QStringLiteral("P"));
    doc.body()->appendChild(early);
    quint32 dropped = 0;
    // Each text node loses its only reference at the end of its pass, so dropped ends up as the
    // handle of a node that no longer exists.
    for (int i = 0; i < 20000; ++i) {
        auto t = doc.createTextNode(QStringLiteral("t"));
        dropped = t->pageHandle();
    }
    auto late = doc.createElement(QStringLiteral("B"));
    EXPECT_EQ(doc.nodeByHandle(doc.body()->pageHandle()), doc.body());
    EXPECT_EQ(doc.nodeByHandle(early->pageHandle()), early.get());
    // The element was never put into the page, yet its handle finds it: this lookup covers nodes
    // that are alive, unlike getElementById, which needs them in the page.
    EXPECT_EQ(doc.nodeByHandle(late->pageHandle()), late.get());
    EXPECT_EQ(doc.nodeByHandle(dropped), nullptr);
    EXPECT_EQ(doc.nodeByHandle(early->pageHandle() + 1), nullptr);
    // Zero stands for no node.
    EXPECT_EQ(doc.nodeByHandle(0), nullptr);
    // A number far beyond the newest handle must give null as well, so the lookup has to cope with
    // values outside what it has handed out.
    EXPECT_EQ(doc.nodeByHandle(late->pageHandle() + 100000), nullptr);
    // Copied beforehand, because the next line releases the last reference and the node can no
    // longer be asked.
    const quint32 h = late->pageHandle();
    late = nullptr;
    // The lookup itself must not keep nodes alive, and its entry has to go when the node does.
    EXPECT_EQ(doc.nodeByHandle(h), nullptr);
    auto next = doc.createElement(QStringLiteral("I"));
    EXPECT_EQ(doc.nodeByHandle(next->pageHandle()), next.get());
}

TEST(HtmlNode, nodesOutlivingTheirDocumentAreInert)
{
    HtmlRef<HtmlElement> survivor;
    {
        // Destroyed at the closing brace while survivor still refers to a child of its body, so
        // the document must cut its nodes loose on the way out.
        HtmlDocument doc;
        survivor = doc.createElement(QStringLiteral("div"));
        doc.body()->appendChild(survivor);
    }
    EXPECT_EQ(survivor->ownerDocument(), nullptr);
    // Plain attributes live in the element itself and can still be written and read without a
    // document.
    survivor->setClassName(QStringLiteral("x"));
    survivor->setInnerText(QStringLiteral("t")); // no document: no text node made
    EXPECT_EQ(survivor->className(), QStringLiteral("x"));
    // With no document there is no layout to ask, and the position reads as 0.
    EXPECT_EQ(survivor->offsetTop(), 0);
}

// Being part of the page follows whole subtrees in and out of it.
TEST(HtmlNode, connectednessFollowsSubtreesInAndOutOfThePage)
{
    HtmlDocument doc;
    auto x = doc.createElement(QStringLiteral("div"));
    auto y = doc.createElement(QStringLiteral("div"));
    auto z = doc.createTextNode(QStringLiteral("z"));
    // The subtree is put together from the bottom while detached, so the later insertion of x has
    // to carry the change down to y and z.
    y->appendChild(z);
    x->appendChild(y);
    EXPECT_TRUE(doc.body()->isConnected());
    EXPECT_FALSE(x->isConnected() || y->isConnected() || z->isConnected());
    doc.body()->appendChild(x);
    EXPECT_TRUE(x->isConnected() && y->isConnected() && z->isConnected());
    // Empties x, which detaches y with z still below it; the local references keep both alive for
    // the steps that follow.
    x->setInnerText({});
    EXPECT_TRUE(x->isConnected());
    EXPECT_FALSE(y->isConnected() || z->isConnected());
    // Body now holds y(z) followed by x, so z is connected again through its parent.
    doc.body()->insertBefore(y, x);
    EXPECT_TRUE(y->isConnected() && z->isConnected());
    y->removeNode(false); // its text stays in the page, in its place
    EXPECT_FALSE(y->isConnected());
    EXPECT_TRUE(z->isConnected());
    // At this point body holds z and x. Putting the emptied y in place of x leaves z and y in the
    // page.
    doc.body()->replaceChild(y, x);
    EXPECT_TRUE(y->isConnected());
    EXPECT_FALSE(x->isConnected());
    // A detached node is never inside the page, however deep the parent.
    EXPECT_EQ(x->appendChild(x), nullptr);
    // Allowed, because x is detached and y is not inside it. From here on y is the parent of x, so
    // the reverse move on the next line would form a loop.
    EXPECT_NE(y->appendChild(x), nullptr);
    EXPECT_EQ(x->appendChild(y), nullptr);
    // Body is an ancestor of x by way of y, so it cannot go below it.
    EXPECT_EQ(x->appendChild(doc.body()), nullptr);
}

// Nesting as deep as a view shows a very deep document: built one level at a
// time inside the page, then emptied, and dropped with the document, without
// a stack frame per level.
TEST(HtmlNode, aPageNestedHundredThousandDeepIsBuiltEmptiedAndDropped)
{
    const int depth = 100000;
    HtmlRef<HtmlElement> deepest;
    HtmlRef<HtmlElement> survivor;
    {
        HtmlDocument doc;
        // The first round takes the chain apart by emptying the body, the second leaves it in
        // place so that destroying the document has to do it.
        for (int round = 0; round < 2; ++round) {
            HtmlElement* parent = doc.body();
            for (int i = 0; i < depth; ++i) {
                auto e = doc.createElement(QStringLiteral("DIV"));
                parent->appendChild(e);
                // A raw pointer is enough here: e ends with this pass, but the node is already
                // held by its parent in the tree.
                parent = e;
            }
            // Held by reference so that the node can still be asked after the body has been
            // emptied.
            deepest = parent;
            EXPECT_TRUE(deepest->isConnected());
            // An ancestor never goes under its own descendant.
            EXPECT_EQ(deepest->appendChild(doc.body()->firstChild()), nullptr);
            if (round == 0) {
                doc.body()->setInnerText({});
                EXPECT_FALSE(deepest->isConnected());
                deepest = nullptr;
            }
        }
        // Keeps the second-deepest element, so two linked nodes outlive the document while the
        // long chain above them is dropped.
        survivor = static_cast<HtmlElement*>(deepest->parentNode());
    }
    EXPECT_EQ(survivor->ownerDocument(), nullptr);
    EXPECT_FALSE(survivor->isConnected());
    // The link between the two kept nodes must hold even though their ancestors are gone.
    EXPECT_EQ(survivor->firstChild(), deepest.get());
}

struct IdCase
{
    const char* name;
    // As in TreeCase, a function pointer that only lambdas without captures can fill.
    void (*op)(HtmlDocument&, HtmlElement* x, HtmlElement* y);
    const char* lookFor;
    const char* expectedTitle; // title of the element found, "" for none
};
// Shows the case name in failure output, found through the namespace of IdCase.
void PrintTo(const IdCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdIndex : public ::testing::TestWithParam<IdCase>
{
};

// body(x id=k title=X, y id=m title=Y)
TEST_P(IdIndex, followsTheTree)
{
    HtmlDocument doc;
    auto x = doc.createElement(QStringLiteral("div"));
    auto y = doc.createElement(QStringLiteral("div"));
    x->setTitle(QStringLiteral("X"));
    y->setTitle(QStringLiteral("Y"));
    doc.body()->appendChild(x);
    doc.body()->appendChild(y);
    // The ids are set after both elements are in the page, so the lookup has to follow setId on
    // connected elements and not just insertions.
    x->setId(QStringLiteral("k"));
    y->setId(QStringLiteral("m"));
    GetParam().op(doc, x, y);
    HtmlElement* found = doc.getElementById(QString::fromLatin1(GetParam().lookFor));
    // The title tells which element was found, as the id cannot when two elements share it. A null
    // QString compares equal to an empty one, so finding nothing matches "".
    EXPECT_EQ(found ? found->title() : QString(), QString::fromLatin1(GetParam().expectedTitle));
}

// Expected titles follow document order when ids repeat: with k on both, X wins as the first
// child. In viaAttribute the name is given in capitals and must still reach the same id as setId.
INSTANTIATE_TEST_SUITE_P(
    Html, IdIndex,
    ::testing::Values(
        IdCase{"plain", [](HtmlDocument&, auto, auto) {}, "k", "X"},
        IdCase{"removed", [](HtmlDocument&, HtmlElement* x, auto) { x->removeNode(true); }, "k", ""},
        IdCase{"removedWithParent",
               [](HtmlDocument& doc, HtmlElement* x, HtmlElement* y) {
                   // Moves x below y first, so that removing y tests an id that leaves the page
                   // deeper down and not on the removed node itself.
                   doc.body()->removeChild(x);
                   y->appendChild(x);
                   y->removeNode(true);
               },
               "k", ""},
        IdCase{"reinserted",
               [](HtmlDocument& doc, HtmlElement* x, auto) {
                   // Holds the node between leaving and returning; coming back must make its id
                   // findable again without another setId.
                   auto keep = doc.body()->removeChild(x);
                   doc.body()->appendChild(keep);
               },
               "k", "X"},
        IdCase{"changed", [](HtmlDocument&, HtmlElement* x, auto) { x->setId(QStringLiteral("n")); }, "k", ""},
        IdCase{"changedNewName", [](HtmlDocument&, HtmlElement* x, auto) { x->setId(QStringLiteral("n")); }, "n", "X"},
        IdCase{"viaAttribute",
               [](HtmlDocument&, HtmlElement* x, auto) { x->setAttribute(QStringLiteral("ID"), QStringLiteral("n")); },
               "n", "X"},
        IdCase{"attributeRemoved",
               [](HtmlDocument&, HtmlElement* x, auto) { x->removeAttribute(QStringLiteral("id")); }, "k", ""},
        IdCase{"duplicateFirstInDocumentOrder",
               [](HtmlDocument&, auto, HtmlElement* y) { y->setId(QStringLiteral("k")); }, "k", "X"},
        IdCase{"duplicateAfterMove",
               [](HtmlDocument& doc, HtmlElement* x, HtmlElement* y) {
                   y->setId(QStringLiteral("k"));
                   // The order changes from x,y to y,x, so the first element with id k is now y.
                   // The lookup must not stick to whichever element was registered first.
                   doc.body()->appendChild(x);
               },
               "k", "Y"},
        IdCase{"detachedNotFound",
               [](HtmlDocument& doc, auto, auto) {
                   auto z = doc.createElement(QStringLiteral("div"));
                   // An id on an element that was never inserted must not be found.
                   z->setId(QStringLiteral("z"));
               },
               "z", ""},
        IdCase{"innerTextDropsIds",
               [](HtmlDocument& doc, HtmlElement* x, auto) {
                   auto inner = doc.createElement(QStringLiteral("span"));
                   // Set while the element is still detached, so its id can only become findable
                   // through the insertion below; emptying x must then take it out again.
                   inner->setId(QStringLiteral("in"));
                   inner->setTitle(QStringLiteral("I"));
                   x->appendChild(inner);
                   x->setInnerText({});
               },
               "in", ""},
        IdCase{"innerHtmlAddsIds",
               [](HtmlDocument&, HtmlElement* x, auto) {
                   // Elements made by the parser must be entered in the id lookup like those
                   // inserted one by one.
                   x->setInnerHTML(QStringLiteral("<INPUT id='r1' title='R' type='radio'>"));
               },
               "r1", "R"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(HtmlElement, innerTextHasLineFeedsForBreaksAndBlocks)
{
    HtmlDocument doc;
    auto root = doc.createElement(QStringLiteral("div"));
    doc.body()->appendChild(root);
    root->setInnerHTML(QStringLiteral("one<BR>two<DIV>three</DIV>four<SPAN> five</SPAN>"
                                      "<DIV style='display:none'>hidden</DIV><SELECT><OPTION>o</OPTION></SELECT>"));
    // The BR gives one line feed, and the DIV gives one before and one after "three". The SPAN is
    // inline, so "four" and " five" stay on one line. The hidden DIV and the SELECT add neither
    // text nor a trailing line feed.
    EXPECT_EQ(root->innerText(), QStringLiteral("one\ntwo\nthree\nfour five"));
}

TEST(HtmlElement, styleIsCamelCaseAndRuntimeStyleStaysOutOfMarkup)
{
    HtmlDocument doc;
    auto e = doc.createElement(QStringLiteral("div"));
    e->style().setMarginLeft(QStringLiteral("1em"));
    e->style().setDisplay(QStringLiteral("none"));
    // Takes effect when read through runtimeStyle, but must not appear in the style attribute or
    // the markup.
    e->runtimeStyle().setTextDecorationUnderline(true);
    e->setClassName(QStringLiteral("nd1"));
    EXPECT_EQ(e->style().display(), QStringLiteral("none"));
    EXPECT_TRUE(e->runtimeStyle().textDecorationUnderline());
    // Properties come out hyphenated in the order they were set. The style attribute stands after
    // class although the class was set later.
    EXPECT_EQ(e->outerHTML(), QStringLiteral("<div class=\"nd1\" style=\"margin-left: 1em; display: none;\"></div>"));
    // An empty value removes the property altogether, so only the margin remains in the attribute.
    e->style().setDisplay({});
    e->runtimeStyle().setTextDecorationUnderline(false);
    EXPECT_FALSE(e->runtimeStyle().textDecorationUnderline());
    EXPECT_EQ(e->getAttribute(QStringLiteral("style")).toString(), QStringLiteral("margin-left: 1em;"));
    // A missing attribute gives a null value, which callers can tell apart from one that is
    // present but empty.
    EXPECT_TRUE(e->getAttribute(QStringLiteral("missing")).isNull());
}

// Elements with the same single class may hold one list of attributes
// between them: a change to one of them, whichever attribute it touches,
// leaves the others as they were.
TEST(HtmlElement, elementsOfOneClassChangeApart)
{
    struct Change
    {
        const char* name;
        void (*apply)(HtmlElement&);
        const char* markup;
    };
    // Each row changes an element that starts with class x only. Removing the class drops the
    // attribute, while setting it to a null string keeps it as class="".
    const Change changes[] = {
        {"another class", [](HtmlElement& e) { e.setClassName(QStringLiteral("y")); }, "<div class=\"y\"></div>"},
        {"an id after it", [](HtmlElement& e) { e.setId(QStringLiteral("i")); }, "<div class=\"x\" id=\"i\"></div>"},
        {"an attribute after it", [](HtmlElement& e) { e.setAttribute(QStringLiteral("title"), QStringLiteral("t")); },
         "<div class=\"x\" title=\"t\"></div>"},
        {"the class removed", [](HtmlElement& e) { e.removeAttribute(QStringLiteral("class")); }, "<div></div>"},
        {"the class emptied", [](HtmlElement& e) { e.setClassName(QString()); }, "<div class=\"\"></div>"},
    };
    HtmlDocument doc;
    for (const Change& c : changes) {
        // Adds the row's name to any failure below, since all rows run inside one test.
        SCOPED_TRACE(c.name);
        auto changed = doc.createElement(QStringLiteral("DIV"));
        auto other = doc.createElement(QStringLiteral("DIV"));
        changed->setClassName(QStringLiteral("x"));
        other->setClassName(QStringLiteral("x"));
        // Cloned before the change, so the copy is a third element that must keep class x whatever
        // happens to its source.
        auto copy = changed->cloneNode(false);
        c.apply(*changed);
        EXPECT_EQ(changed->outerHTML(), QLatin1String(c.markup));
        EXPECT_EQ(other->outerHTML(), QStringLiteral("<div class=\"x\"></div>"));
        EXPECT_EQ(static_cast<HtmlElement*>(copy.get())->outerHTML(), QStringLiteral("<div class=\"x\"></div>"));
    }
    // An element with more attributes keeps its own order when its class changes.
    auto e = doc.createElement(QStringLiteral("DIV"));
    e->setId(QStringLiteral("i"));
    e->setClassName(QStringLiteral("x"));
    // Changing the class replaces the value where it stands, so id stays in front.
    e->setClassName(QStringLiteral("z"));
    EXPECT_EQ(e->outerHTML(), QStringLiteral("<div id=\"i\" class=\"z\"></div>"));
}

TEST(HtmlSerializer, escapesTextAndAttributes)
{
    HtmlDocument doc;
    auto e = doc.createElement(QStringLiteral("span"));
    e->setTitle(QStringLiteral("a\"b&c"));
    e->setInnerText(QStringLiteral("<x> & y"));
    // Quotes and ampersands are escaped in the attribute, angle brackets and ampersands in the
    // text. Each character is escaped once: the ampersand that begins &quot; is not escaped again.
    EXPECT_EQ(e->outerHTML(), QStringLiteral("<span title=\"a&quot;b&amp;c\">&lt;x&gt; &amp; y</span>"));
}

} // namespace
