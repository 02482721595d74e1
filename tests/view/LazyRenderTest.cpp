#include "ViewTestSupport.h"

#include "platform/xml/DomElement.h"

#include "platform/html/HeadlessHtmlHost.h"
#include "platform/html/HtmlDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

using namespace viewtest;

namespace {

QString ManyChildren(int n)
{
    QString xml = QStringLiteral("<r>");
    for (int i = 1; i <= n; ++i)
        xml += QStringLiteral("<c%1/>").arg(i);
    return xml + QStringLiteral("</r>");
}

struct RevealCase
{
    const char* name;
    std::vector<int> reveal; // children of the root, 1-based, in this order
    const char* shown;       // the root's children afterwards
};

// One placeholder per hidden run: revealing in the middle of a run splits it,
// the first or last of a run keeps one on the other side, the only one of a
// run removes it.
const RevealCase kRevealCases[] = {
    {"on opening, the first child and one placeholder", {}, "E:c1 | …"},
    {"the second child, then a placeholder for the other 998", {2}, "E:c1 | E:c2 | …"},
    {"the 500th splits the run", {500}, "E:c1 | … | E:c500 | …"},
    {"the last leaves one placeholder before it", {1000}, "E:c1 | … | E:c1000"},
    {"the last of a run keeps the placeholder before it", {5, 4}, "E:c1 | … | E:c4 | E:c5 | …"},
    {"the first of a run keeps the placeholder after it", {5, 2}, "E:c1 | E:c2 | … | E:c5 | …"},
    {"the only hidden node between two shown ones removes the placeholder", {3, 2}, "E:c1 | E:c2 | E:c3 | …"},
    {"a middle node of a run between shown ones gives two placeholders", {10, 5}, "E:c1 | … | E:c5 | … | E:c10 | …"},
    {"every node of a short tail", {999, 1000, 998}, "E:c1 | … | E:c998 | E:c999 | E:c1000"},
};

class RevealTable : public ViewFixture, public ::testing::WithParamInterface<RevealCase>
{
};

TEST_P(RevealTable, RevealingChildrenKeepsOnePlaceholderPerHiddenRun)
{
    Open(ManyChildren(1000));
    for (int i : GetParam().reveal) {
        ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/c%1").arg(i))));
        ExpectInvariants();
    }
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: ") + QString::fromUtf8(GetParam().shown) + QLatin1Char(']'));
}

INSTANTIATE_TEST_SUITE_P(Children, RevealTable, ::testing::ValuesIn(kRevealCases),
                         [](const auto& instance) { return "case" + std::to_string(instance.index); });

// A node inserted between two shown siblings goes between them, and the
// placeholder that opens the container keeps standing for the nodes before.
TEST_F(ViewFixture, InsertingBetweenShownSiblingsKeepsALeadingPlaceholder)
{
    Open(QStringLiteral("<r><a><k1/><k2/><k3/><k4/><k5/></a></r>"));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a[p2: …]]"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("//k3"))));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("//k4"))));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a[p2: … | E:k3 | E:k4 | …]]"));

    DomNode a = Select(QStringLiteral("//a"));
    const DomNode x =
        a.insertBefore(document->DomDocument().createElement(QStringLiteral("x")), Select(QStringLiteral("//k4")));
    view->RenderNodeInPlace(x, DomNode(), nullptr);
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a[p2: … | E:k3 | E:x | E:k4 | …]]"));
    ExpectInvariants();
}

// Revealing a hidden element shows it, its first child and that child's
// first child; the rest of each level is one placeholder.
TEST_F(ViewFixture, ARevealedElementShowsTwoLevelsOfFirstChildren)
{
    Open(QStringLiteral("<r><a/><b><c><d><e/></d><d2/></c><f/></b></r>"));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a | …]"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/b"))));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a | E:b[p2: E:c[p3: E:d[p4: …] | …] | …]]"));
    ExpectInvariants();
}

// A node hidden deep down brings its hidden ancestors with it.
TEST_F(ViewFixture, RevealingADeepNodeRendersItsHiddenAncestorsFirst)
{
    Open(QStringLiteral("<r><a/><b><c1/><c2><d1/><d2><e/></d2></c2></b></r>"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("//e"))));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a | E:b[p2: E:c1 | E:c2[p3: E:d1 | E:d2[p4: E:e]]]]"));
    ExpectInvariants();
}

TEST_F(ViewFixture, TheDocumentAndNodesInsideEntityReferencesCannotBeShown)
{
    Open(QStringLiteral("<!DOCTYPE r [<!ENTITY e '<i>x</i>'>]><r>&e;</r>"));
    const DomNode inside = Select(QStringLiteral("/r")).firstChild().firstChild();
    ASSERT_FALSE(inside.isNull());
    EXPECT_FALSE(view->EnsureNodeRendered(inside));
    EXPECT_FALSE(view->EnsureNodeRendered(document->DomDocument()));
    EXPECT_FALSE(view->EnsureNodeRendered(DomNode()));
    EXPECT_EQ(view->Renderer().Links().HtmlNodeOf(inside), nullptr);
    ExpectInvariants();
}

TEST_F(ViewFixture, AnAttributeOfAHiddenElementShowsWithItsElement)
{
    Open(QStringLiteral("<r><a/><b z='1' y='2'/></r>"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/b/@z"))));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a | E:b{A:y=2 A:z=1}]"));
    ExpectInvariants();
}

// An attribute added later takes its place among those shown, once.
TEST_F(ViewFixture, AnAddedAttributeTakesItsPlaceInNameOrder)
{
    Open(QStringLiteral("<r B='1' c='2'/>"));
    qrx::xml::DomElement r = Select(QStringLiteral("/r")).toElement();
    r.setAttribute(QStringLiteral("a"), QStringLiteral("0"));
    const DomNode a = Select(QStringLiteral("/r/@a"));
    view->RenderNodeInPlace(a, r, view->Renderer().Links().HtmlNodeOf(r));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r{A:a=0 A:B=1 A:c=2}"));
    view->RenderNodeInPlace(a, r, view->Renderer().Links().HtmlNodeOf(r));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r{A:a=0 A:B=1 A:c=2}"));

    // The first attribute of an element makes its attribute container.
    Open(QStringLiteral("<r><k/></r>"));
    r = Select(QStringLiteral("/r")).toElement();
    r.setAttribute(QStringLiteral("n"), QStringLiteral("v"));
    view->RenderNodeInPlace(Select(QStringLiteral("/r/@n")), r, view->Renderer().Links().HtmlNodeOf(r));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r{A:n=v}[p1: E:k]"));
    ExpectInvariants();
}

// Random documents, random reveals and insertions; the invariants must hold
// after every step.
TEST_F(ViewFixture, RandomRevealsAndInsertionsKeepTheInvariants)
{
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QRandomGenerator rng(seed);
        auto doc = std::make_shared<Document>();
        qrx::xml::DomDocument dom = doc->DomDocument();
        dom.appendChild(dom.createComment(QStringLiteral("before")));
        DomNode root = dom.appendChild(dom.createElement(QStringLiteral("root")));
        std::vector<DomNode> elements{root};
        const int size = 20 + int(rng.bounded(200));
        for (int i = 0; i < size; ++i) {
            DomNode parent = elements[rng.bounded(int(elements.size()))];
            DomNode n;
            switch (rng.bounded(6)) {
            case 0:
            case 1:
            case 2: {
                qrx::xml::DomElement e = dom.createElement(QStringLiteral("e%1").arg(i));
                static const char* const kNames[] = {"a", "B", "c", "D", "e"};
                for (int k = int(rng.bounded(4)); k > 0; --k)
                    e.setAttribute(QLatin1String(kNames[rng.bounded(5)]) + QString::number(k), QStringLiteral("v"));
                n = e;
                elements.push_back(n);
                break;
            }
            case 3:
                n = dom.createTextNode(QStringLiteral("t%1").arg(i));
                break;
            case 4:
                n = dom.createComment(QStringLiteral("c%1").arg(i));
                break;
            default:
                n = dom.createProcessingInstruction(QStringLiteral("p%1").arg(i), QStringLiteral("d"));
                break;
            }
            parent.appendChild(n);
        }
        dom.appendChild(dom.createProcessingInstruction(QStringLiteral("after"), QString()));
        OpenDocument(doc);
        ExpectInvariants();

        for (int step = 0; step < 60 && !HasFailure(); ++step) {
            const std::vector<DomNode> nodes = AllNodes(dom);
            const DomNode pick = nodes[rng.bounded(int(nodes.size()))];
            if (rng.bounded(4) == 0 && pick.nodeType() == DomNodeType::Element) {
                // A new node somewhere among the children of an element.
                DomNode ref = pick.firstChild();
                for (int k = int(rng.bounded(4)); k > 0 && !ref.isNull(); --k)
                    ref = ref.nextSibling();
                DomNode fresh = rng.bounded(2) ? DomNode(dom.createElement(QStringLiteral("new%1").arg(step)))
                                               : DomNode(dom.createTextNode(QStringLiteral("new")));
                DomNode(pick).insertBefore(fresh, ref);
                view->RenderNodeInPlace(fresh, DomNode(), nullptr);
                elements.push_back(fresh);
            } else {
                const bool shown = view->EnsureNodeRendered(pick);
                EXPECT_EQ(shown, pick.nodeType() != DomNodeType::Document);
                if (shown) {
                    EXPECT_NE(view->Renderer().Links().HtmlNodeOf(pick), nullptr) << pick.nodeName().toStdString();
                }
            }
            const QStringList problems = CheckInvariants(*view);
            ASSERT_TRUE(problems.isEmpty()) << "seed " << seed << " step " << step << ":\n"
                                            << problems.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// Rendering and revealing walk levels with work lists: a node 50,000 levels
// down is shown without a stack frame per level.
TEST_F(ViewFixture, ANodeFiftyThousandLevelsDownIsRevealed)
{
    const int depth = 50000;
    auto doc = std::make_shared<Document>();
    qrx::xml::DomDocument dom = doc->DomDocument();
    const DomNode bottom = dom.createTextNode(QStringLiteral("bottom"));
    WrapDeep(dom, bottom, depth);

    OpenDocument(doc);
    EXPECT_EQ(view->Renderer().Links().XmlToHtml().Count(), 2);
    ASSERT_TRUE(view->EnsureNodeRendered(bottom));
    HtmlElement* div = view->Renderer().Links().HtmlNodeOf(bottom);
    ASSERT_NE(div, nullptr);
    EXPECT_TRUE(div->isConnected());
    EXPECT_EQ(view->Renderer().Links().XmlToHtml().Count(), depth + 1);
    ExpectInvariants();
    // A full render drops the deep page again.
    view->RenderDocument();
    EXPECT_EQ(view->Renderer().Links().XmlToHtml().Count(), 2);
}

} // namespace

namespace {

// Insertions the page receives, counted over the recorded patches.
int PageInsertions(const qrx::html::HeadlessHtmlHost& host)
{
    int n = 0;
    for (const auto& patch : host.patches()) {
        for (const QJsonValue& op : QJsonDocument::fromJson(patch.second).array()) {
            const QString code = op.toArray().at(0).toString();
            n += code == QLatin1String("T") || code == QLatin1String("F") ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// Showing all hidden children builds each row off the page and sends the
// rows that go to one place as one insertion: the page's work does not grow
// by an insertion per part of each row.
TEST_F(ViewFixture, RowsShownTogetherReachThePageAsOneInsertion)
{
    int insertions[2] = {0, 0};
    const int rows[2] = {10, 40};
    for (int k = 0; k < 2; ++k) {
        QString xml = QStringLiteral("<r>");
        for (int i = 1; i <= rows[k]; ++i)
            xml += QStringLiteral("<row b='2' a='1'><name>n%1</name><v/></row>").arg(i);
        Open(xml + QStringLiteral("</r>"));
        auto* host = qobject_cast<qrx::html::HeadlessHtmlHost*>(view->WebBrowser1());
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r"))));
        view->HtmlDocument()->flush();
        host->setRecordPatches(true);
        ASSERT_TRUE(view->ExpandToLevel(1));
        view->HtmlDocument()->flush();
        insertions[k] = PageInsertions(*host);
        // Every row shows its attributes in name order and its first child.
        EXPECT_TRUE(
            Compact(*view).contains(QStringLiteral("E:row{A:a=1 A:b=2}[p2: E:name[p3: T:n%1] | …]").arg(rows[k])))
            << Compact(*view).left(400).toStdString();
        EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r")));
        ExpectInStep();
    }
    EXPECT_GT(insertions[0], 0);
    EXPECT_EQ(insertions[1], insertions[0]);
}
