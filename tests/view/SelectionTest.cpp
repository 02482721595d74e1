/*
 * Tests the lookups between document nodes and the page elements that show them, and the selection
 * and scrolling built on those lookups. A test opens a small document, reveals chosen nodes so
 * that the others stay behind placeholders, then asks the view for a DIV, a node, a neighbour or a
 * part of a DIV and compares the answers in both directions. Reveal order and source order matter,
 * since the expected strings and indexes follow from them. The first test does the same on
 * randomly edited documents, where the links have been through many updates.
 */
#include "ViewTestSupport.h"

#include "platform/html/HeadlessHtmlHost.h"

#include "../document/RandomCommands.h"

#include <random>

using namespace viewtest;

namespace {

// Gathers the placeholder DIVs below root in page order, the order in which the tests below index
// them.
QList<HtmlElement*> Placeholders(HtmlElement* root)
{
    QList<HtmlElement*> out;
    for (HtmlElement* e : root->getElementsByTagName(QStringLiteral("DIV")))
        if (frmView::IsPlaceholder(e))
            out.append(e);
    return out;
}

// After edits, every shown node and its DIV find each other both ways, and
// every placeholder leads to the first node of the run it stands for.
TEST_F(StatusFixture, LookupsGoBothWaysAfterEdits)
{
    // The seed drives both the generated document with its commands and the choice of nodes to
    // reveal, so the seed in the trace is enough to repeat a failing run.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        randomcommands::Generator g(seed);
        Open(g.Document());
        std::mt19937 pick(seed);
        for (int i = 0; i < 25; ++i) {
            // The list is rebuilt in each round because the command before it may have removed or
            // added nodes.
            const std::vector<DomNode> nodes = AllNodes(document->DomDocument());
            // The result is not checked: revealing a node here only varies what is shown when the
            // next command runs.
            view->EnsureNodeRendered(nodes[pick() % nodes.size()]);
            try {
                document->ExecuteCommand(randomcommands::RandomCommand(g, *document));
            } catch (const qrx::xml::DomError&) {
                // Random commands may be refused; the view's invariants are checked either way.
            }
        }
        // The lookups below take a consistent page for granted, so a broken invariant ends the
        // test here instead of showing up as many unclear mismatches.
        ASSERT_TRUE(CheckInvariants(*view).isEmpty());

        for (const DomNode& n : AllNodes(document->DomDocument())) {
            HtmlElement* div = view->Renderer().Links().HtmlNodeOf(n);
            // A node without a link is hidden behind a placeholder; the second loop below covers
            // those.
            if (!div)
                continue;
            DomNode found;
            HtmlElement* foundDiv = nullptr;
            ASSERT_TRUE(view->HitTest(view->ContentSpanOf(div), found, foundDiv));
            EXPECT_EQ(found, n);
            EXPECT_EQ(foundDiv, div);
            ASSERT_TRUE(view->HitTest(view->IconSpanOf(div), found, foundDiv));
            EXPECT_EQ(found, n);
            // An attribute's DIV leads back to its owner element. The checks of outer HTML and
            // selection further down are for the other node types, hence the continue.
            if (n.nodeType() == DomNodeType::Attribute) {
                EXPECT_EQ(view->OwnerElementOfAttributeHtml(div), DocumentGlobals::Tools().GetParentElement(n));
                continue;
            }
            EXPECT_EQ(view->NodeDivOf(view->OuterHtmlOfNode(n)), div);
            // Selecting it by node marks exactly its DIV.
            ASSERT_TRUE(view->SelectXmlNode(n));
            // No ClearSelection runs between two rounds, so SelectXmlNode itself has to move the
            // selection from the previous DIV to this one.
            EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), div);
            EXPECT_EQ(view->IconSpanOf(div)->className(), QStringLiteral("iconSel"));
        }

        for (HtmlElement* p : Placeholders(view->HtmlBody())) {
            HtmlElement* placeholder = nullptr;
            HtmlElement* anchor = nullptr;
            DomNode hidden;
            ASSERT_TRUE(view->FindHiddenNodeAt(view->ContentSpanOf(p), placeholder, hidden, anchor));
            EXPECT_EQ(placeholder, p);
            EXPECT_EQ(view->Renderer().Links().HtmlNodeOf(hidden), nullptr);
            // If the sibling before the found node were hidden too, the run would begin earlier
            // and the lookup would have skipped a node. A null sibling means the run opens its
            // container.
            const DomNode before = hidden.previousSibling();
            EXPECT_TRUE(before.isNull() || view->Renderer().Links().HtmlNodeOf(before)) << "not the first of its run";
        }
        ExpectInStep();
    }
}

// A click on a placeholder finds the first node it hides: after the shown
// node before it, or the parent's first child when it opens its container.
TEST_F(ViewFixture, APlaceholderLeadsToTheFirstNodeItHides)
{
    Open(QStringLiteral("<r><a><k1/><k2/><k3/></a><b/><c/><d/></r>"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/c"))));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("//k3"))));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("//k1"))));
    // Three runs stay hidden, each a single node: k2 between k1 and k3, b between a and c, and d
    // after c. Their placeholders appear in that order, which is the order of the expected table.
    ASSERT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a[p2: E:k1 | … | E:k3] | … | E:c | …]"));
    const QList<HtmlElement*> placeholders = Placeholders(view->HtmlBody());
    ASSERT_EQ(placeholders.size(), 3);
    struct Expect
    {
        const char* hidden;
        const char* anchor;
    };
    // The anchor is the DIV of the shown sibling just before the placeholder, so k2 is found from
    // k1, b from a and d from c.
    const Expect expected[] = {{"//k2", "//k1"}, {"/r/b", "/r/a"}, {"/r/d", "/r/c"}};
    for (int i = 0; i < 3; ++i) {
        HtmlElement* placeholder = nullptr;
        HtmlElement* anchor = nullptr;
        DomNode hidden;
        // The click lands on the label's SPAN or on the placeholder itself.
        HtmlElement* target = i == 1 ? placeholders[i] : view->IconSpanOf(placeholders[i]);
        ASSERT_TRUE(view->FindHiddenNodeAt(target, placeholder, hidden, anchor)) << i;
        EXPECT_EQ(hidden, Select(QString::fromUtf8(expected[i].hidden)));
        EXPECT_EQ(anchor, DivOf(QString::fromUtf8(expected[i].anchor)));
    }
    HtmlElement* placeholder = nullptr;
    HtmlElement* anchor = nullptr;
    DomNode hidden;
    // The DIV of a shown node is no placeholder, so the lookup reports that nothing is hidden
    // there.
    EXPECT_FALSE(view->FindHiddenNodeAt(DivOf(QStringLiteral("/r/c")), placeholder, hidden, anchor));

    Open(QStringLiteral("<r><a><k1/><k2/><k3/></a></r>"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("//k3"))));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("//k1"))));
    // The tree is changed directly and the view told by hand, without a command. The removed node
    // no longer knows its parent, so the former parent is passed along with it.
    view->UpdateRemovedNode(DomNode(Select(QStringLiteral("/r/a"))).removeChild(Select(QStringLiteral("//k1"))),
                            Select(QStringLiteral("/r/a")));
    ASSERT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a[p2: … | E:k3]]"));
    // value(0) yields a null pointer for an empty list, where indexing would be out of range. With
    // k1 gone no shown sibling stands before the placeholder, so the anchor falls back to the DIV
    // of the parent a, and the hidden node is a's first child, k2.
    ASSERT_TRUE(view->FindHiddenNodeAt(Placeholders(view->HtmlBody()).value(0), placeholder, hidden, anchor));
    EXPECT_EQ(hidden, Select(QStringLiteral("//k2")));
    EXPECT_EQ(anchor, DivOf(QStringLiteral("/r/a")));
}

TEST_F(ViewFixture, SelectingMarksOneNodeAndShowsItsPath)
{
    Open(QStringLiteral("<r><a>t</a><a x='1'/></r>"));
    // Both elements have the same name, so the status path needs an index to tell a[1] from a[2].
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/a[2]/@x"))));
    HtmlElement* first = DivOf(QStringLiteral("/r/a[1]"));
    HtmlElement* attribute = DivOf(QStringLiteral("/r/a[2]/@x"));

    view->SelectRenderedNode(first, Select(QStringLiteral("/r/a[1]")));
    EXPECT_EQ(frmViewTestAccess::ViewStatusText(*view), QStringLiteral("/r/a[1]"));
    view->ClearSelection();
    view->SelectRenderedNode(attribute, Select(QStringLiteral("/r/a[2]/@x")));
    EXPECT_EQ(frmViewTestAccess::ViewStatusText(*view), QStringLiteral("/r/a[2]/@x"));
    // Clearing gives the first DIV its plain classes back: the icon class of its node type, ntE
    // for an element as ntA for an attribute, and no class on the content.
    EXPECT_EQ(view->IconSpanOf(first)->className(), QStringLiteral("ntE"));
    EXPECT_EQ(view->ContentSpanOf(first)->className(), QString());
    EXPECT_EQ(view->IconSpanOf(attribute)->className(), QStringLiteral("iconSel"));
    EXPECT_EQ(view->ContentSpanOf(attribute)->className(), QStringLiteral("sel"));

    // A hidden node changes nothing: selection, classes and path stay.
    view->SelectRenderedNode(attribute, Select(QStringLiteral("/r/a[1]/text()")));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/a[2]/@x")));
    EXPECT_EQ(frmViewTestAccess::ViewStatusText(*view), QStringLiteral("/r/a[2]/@x"));

    view->ClearSelection();
    EXPECT_EQ(view->IconSpanOf(attribute)->className(), QStringLiteral("ntA"));
    EXPECT_EQ(frmViewTestAccess::ViewStatusText(*view), QString());
    EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr);
}

// The node's top goes to the ratio of the window's height, not of the page's:
// the page here is far taller than its window.
TEST_F(ViewFixture, ScrollingPlacesTheNodeAtAShareOfTheWindowHeight)
{
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 60; ++i)
        xml += QStringLiteral("<c/>");
    Open(xml + QStringLiteral("</r>"));
    // Fifty rows are revealed one after the other so that the last one lies well below the first
    // window height.
    for (int i = 1; i <= 50; ++i)
        ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/c[%1]").arg(i))));
    auto* host = qobject_cast<qrx::html::HeadlessHtmlHost*>(view->WebBrowser1());
    ASSERT_NE(host, nullptr);
    // The two heights are set far apart so that a ratio of the wrong one is noticed: 30 percent of
    // the window is 120, of the body it would be 1500.
    host->setBodyOffsetHeight(5000);
    host->setViewportHeight(400);
    HtmlElement* far = DivOf(QStringLiteral("/r/c[50]"));
    const int top = far->offsetTop();
    // The cases subtract up to 400 from top. A smaller top would run into the page's upper edge
    // and hide a wrong ratio.
    ASSERT_GT(top, 400);
    struct Case
    {
        int ratio;
        int expected;
    };
    // Ratios are held within 0 to 100: -5 scrolls like 0 and 150 like 100, a full window height of
    // 400. In between, 30 gives 400 * 30 / 100 = 120.
    const Case cases[] = {{-5, top}, {0, top}, {30, top - 120}, {100, top - 400}, {150, top - 400}};
    for (const Case& c : cases) {
        view->ScrollToNodeAtRatio(far, c.ratio);
        EXPECT_EQ(view->HtmlBody()->scrollTop(), c.expected) << c.ratio;
    }
    // A node near the top leaves the page at its top.
    view->ScrollToNodeAtRatio(DivOf(QStringLiteral("/r")), 100);
    // The root's top less 400 would be negative, so the position is held at 0.
    EXPECT_EQ(view->HtmlBody()->scrollTop(), 0);
    // The option gives the ratio of a plain scroll.
    GlobalModule::Options().Set(QStringLiteral("ViewSelectionPositionRatio"), 50);
    view->ScrollToNode(far);
    // Half of the window height of 400 is 200.
    EXPECT_EQ(view->HtmlBody()->scrollTop(), top - 200);
}

TEST_F(ViewFixture, TheHitTestClimbsToTheNearestNodeDiv)
{
    Open(QStringLiteral("<r a='1'><b/></r>"));
    DomNode node;
    HtmlElement* div = nullptr;
    EXPECT_FALSE(view->HitTest(view->HtmlBody(), node, div));
    HtmlElement* r = DivOf(QStringLiteral("/r"));
    // The containers of r's children and attributes are no hit, although they belong to r: the
    // lookup does not fall back to the element that owns them.
    EXPECT_FALSE(view->HitTest(view->ChildContainerOf(r), node, div));
    EXPECT_FALSE(view->HitTest(view->AttributeContainerOf(r), node, div));
    EXPECT_FALSE(view->HitTest(nullptr, node, div));
    // From inside an attribute the nearest node DIV is the attribute's own, so the hit is @a and
    // not its owner r.
    ASSERT_TRUE(view->HitTest(view->ContentSpanOf(DivOf(QStringLiteral("/r/@a"))), node, div));
    EXPECT_EQ(node, Select(QStringLiteral("/r/@a")));
}

// The parts of a node DIV are read by position; an edit form takes the
// content SPAN's place.
TEST_F(ViewFixture, PartsOfANodeDivAndOfItsEditForms)
{
    Open(QStringLiteral("<r a='1'>t</r>"));
    qrx::html::HtmlDocument* page = view->HtmlDocument();
    // Builds the two shapes of an edit form. The named one has the INPUT as its second child and
    // the TEXTAREA as its fifth; the plain one starts with the TEXTAREA. The parts are found by
    // position, so the order of the appendChild calls matters.
    auto form = [&](bool named) {
        auto f = page->createElement(QStringLiteral("DIV"));
        if (named) {
            f->appendChild(page->createTextNode(QStringLiteral("Name: ")));
            f->appendChild(page->createElement(QStringLiteral("INPUT")));
            f->appendChild(page->createElement(QStringLiteral("BR")));
            f->appendChild(page->createTextNode(QStringLiteral("Value: ")));
        }
        f->appendChild(page->createElement(QStringLiteral("TEXTAREA")));
        f->appendChild(page->createElement(QStringLiteral("BUTTON")));
        f->appendChild(page->createElement(QStringLiteral("BUTTON")));
        return f;
    };
    HtmlElement* attribute = DivOf(QStringLiteral("/r/@a"));
    EXPECT_EQ(view->IconSpanOf(attribute)->className(), QStringLiteral("ntA"));
    EXPECT_EQ(view->ContentSpanOf(attribute)->innerText(), QStringLiteral("a=1"));
    // Outside editing the content is a plain SPAN, which has no name field to find.
    EXPECT_EQ(view->NameInputOf(attribute), nullptr);
    attribute->replaceChild(form(true), view->ContentSpanOf(attribute));
    // ContentSpanOf goes by place, not by tag, and therefore returns the form's DIV now.
    EXPECT_TRUE(view->ContentSpanOf(attribute)->is("DIV"));
    EXPECT_TRUE(view->NameInputOf(attribute)->is("INPUT"));
    EXPECT_TRUE(view->ValueTextAreaOf(attribute)->is("TEXTAREA"));
    // An attribute starts editing at its name, a text node at its only field, the text area.
    EXPECT_EQ(view->FocusControlOf(attribute, DomNodeType::Attribute), view->NameInputOf(attribute));

    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/text()"))));
    HtmlElement* text = DivOf(QStringLiteral("/r/text()"));
    text->replaceChild(form(false), view->ContentSpanOf(text));
    EXPECT_TRUE(view->EditControlOf(text)->is("TEXTAREA"));
    EXPECT_EQ(view->FocusControlOf(text, DomNodeType::Text), view->EditControlOf(text));
    EXPECT_EQ(view->NameInputOf(text), nullptr); // its second child is a BUTTON
    // The plain form has three children, so there is none in the fifth place, where the named form
    // keeps its value.
    EXPECT_EQ(view->ValueTextAreaOf(text), nullptr);
}

// Neighbours in the page and the nodes they show; a placeholder shows none.
TEST_F(ViewFixture, NeighboursInThePageAndTheirNodes)
{
    // The attributes are written b, a, c but the page shows a, b, c. The neighbours asked for
    // below follow the page.
    Open(QStringLiteral("<r b='2' a='1' c='3'><x/><y/><z/></r>"));
    HtmlElement* a = DivOf(QStringLiteral("/r/@a"));
    HtmlElement* b = DivOf(QStringLiteral("/r/@b"));
    HtmlElement* c = DivOf(QStringLiteral("/r/@c"));
    EXPECT_EQ(view->HtmlNeighbourOf(b, HtmlNeighbour::Next), c);
    EXPECT_EQ(view->HtmlNeighbourOf(b, HtmlNeighbour::Previous), a);
    EXPECT_EQ(view->HtmlNeighbourOf(b, HtmlNeighbour::First), a);
    EXPECT_EQ(view->HtmlNeighbourOf(b, HtmlNeighbour::Last), c);
    EXPECT_EQ(view->HtmlNeighbourOf(c, HtmlNeighbour::Next), nullptr);
    EXPECT_EQ(view->HtmlNeighbourOf(nullptr, HtmlNeighbour::Next), nullptr);

    HtmlElement* xOuter = view->OuterHtmlOfNode(Select(QStringLiteral("/r/x")));
    HtmlElement* sibling = nullptr;
    // The node starts out as the root so that the null expected below proves the call resets it
    // for a placeholder.
    DomNode node = Select(QStringLiteral("/r"));
    ASSERT_TRUE(view->NextRenderedSibling(xOuter, sibling, node));
    EXPECT_TRUE(frmView::IsPlaceholder(sibling));
    EXPECT_TRUE(node.isNull());
    // x is the first child, so nothing is rendered before it and the call reports false.
    EXPECT_FALSE(view->PreviousRenderedSibling(xOuter, sibling, node));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/y"))));
    HtmlElement* yOuter = view->OuterHtmlOfNode(Select(QStringLiteral("/r/y")));
    ASSERT_TRUE(view->PreviousRenderedSibling(yOuter, sibling, node));
    EXPECT_EQ(node, Select(QStringLiteral("/r/x")));
    // Nothing stands before x, so the adjacent sibling is the one after it, y, which has been
    // revealed by now.
    ASSERT_TRUE(view->AdjacentRenderedSibling(xOuter, sibling, node));
    EXPECT_EQ(node, Select(QStringLiteral("/r/y")));
}

} // namespace
