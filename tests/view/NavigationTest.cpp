#include "FakeViewWindow.h"
#include "ViewTestSupport.h"

#include "document/SelectionWatch.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/xpath/domnodemodel.h"
#include "platform/xml/xpath/engine.h"

#include <functional>

using namespace viewtest;

namespace {

// A short readable label of a node.
QString Label(const DomNode& n)
{
    if (n.isNull())
        return QStringLiteral("-");
    switch (n.nodeType()) {
    case DomNodeType::Element:
        return n.nodeName();
    case DomNodeType::Attribute:
        return QLatin1Char('@') + n.nodeName();
    case DomNodeType::Text:
        return QLatin1Char('\'') + n.nodeValue() + QLatin1Char('\'');
    case DomNodeType::Comment:
        return QLatin1Char('!') + n.nodeValue();
    case DomNodeType::ProcessingInstruction:
        return QLatin1Char('?') + n.nodeName();
    case DomNodeType::EntityReference:
        return QLatin1Char('&') + n.nodeName();
    default:
        return n.nodeName();
    }
}

const char* const kNav = "<?xml version='1.0'?><!--top--><r b='2' A='1' c='3'><x>t1<y/>t2</x><z/><w/></r><?end x?>";
const char* const kEntity = "<!DOCTYPE r [<!ENTITY e '<i>x</i>'>]><r><a/>&e;<b/></r>";

struct MoveCase
{
    const char* xml;
    const char* from; // the node selected first; null: nothing
    int code;
    const char* xpath;    // for codes 9 and 10
    const char* selected; // label of the node selected after; null: the move fails
    const char* message;  // the status message after a failure; null: left alone
};

const MoveCase kMoves[] = {
    // Nothing selected: code 9 finds by XPath, every other code starts at the root.
    {kNav, nullptr, 1, "", "r", nullptr},
    {kNav, nullptr, 10, "z", "r", nullptr},
    {kNav, nullptr, 9, "//z", "z", nullptr},
    // The steps from an element, and the ends of the tree.
    {kNav, "/r", 1, "", "?end", nullptr},
    {kNav, "/r", 2, "", "!top", nullptr},
    {kNav, "/r", 3, "", nullptr, "No parent node"},
    {kNav, "/r", 4, "", "x", nullptr},
    {kNav, "/r", 8, "", "w", nullptr},
    {kNav, "/r", 5, "", "@A", nullptr},
    {kNav, "/r", 6, "", "?xml", nullptr},
    {kNav, "/r", 7, "", "?end", nullptr},
    {kNav, "/r/x", 4, "", "'t1'", nullptr},
    {kNav, "/r/x", 8, "", "'t2'", nullptr},
    {kNav, "/r/x/y", 1, "", "'t2'", nullptr},
    {kNav, "/r/x/y", 2, "", "'t1'", nullptr},
    {kNav, "/r/x/y", 3, "", "x", nullptr},
    {kNav, "/r/x/y", 6, "", "'t1'", nullptr},
    {kNav, "/r/x/y", 7, "", "'t2'", nullptr},
    {kNav, "/r/w", 1, "", nullptr, "No next node"},
    {kNav, "/r/x", 2, "", nullptr, "No previous node"},
    {kNav, "/r/w", 4, "", nullptr, "No child node"},
    {kNav, "/r/w", 8, "", nullptr, nullptr},
    {kNav, "/r/w", 5, "", nullptr, "No attribute node"},
    {kNav, "/r/x/text()[1]", 5, "", nullptr, "No attribute node"},
    {kNav, "/r/x/text()[1]", 4, "", nullptr, "No child node"},
    // Attributes move in the order the view shows them (A, b, c).
    {kNav, "/r/@A", 1, "", "@b", nullptr},
    {kNav, "/r/@b", 1, "", "@c", nullptr},
    {kNav, "/r/@c", 1, "", nullptr, "No next node"},
    {kNav, "/r/@A", 2, "", nullptr, "No previous node"},
    {kNav, "/r/@c", 2, "", "@b", nullptr},
    {kNav, "/r/@c", 6, "", "@A", nullptr},
    {kNav, "/r/@A", 7, "", "@c", nullptr},
    {kNav, "/r/@b", 3, "", "r", nullptr},
    {kNav, "/r/@b", 4, "", nullptr, "No child node"},
    {kNav, "/r/@b", 8, "", nullptr, nullptr},
    {kNav, "/r/@b", 5, "", nullptr, "No attribute node"},
    // By XPath: from the document or from the selection.
    {kNav, "/r/x", 10, "y", "y", nullptr},
    {kNav, "/r/x", 10, "..", "r", nullptr},
    {kNav, "/r/x", 10, "/", nullptr, nullptr},
    {kNav, "/r/x", 9, "/", nullptr, nullptr},
    {kNav, "/r/x", 9, "//[", nullptr, nullptr},
    {kNav, "/r/x", 9, "//nothing", nullptr, nullptr},
    {kNav, "/r/x", 9, "//@c", "@c", nullptr},
    {kNav, "/r/@b", 10, "..", "r", nullptr},
    // Nothing inside an entity reference can be shown, so none is a target.
    {kEntity, "/r/a", 9, "//i", nullptr, nullptr},
    {kEntity, "/r/a", 1, "", "&e", nullptr},
    {kEntity, "/r/b", 2, "", "&e", nullptr},
};

class MoveTable : public StatusFixture, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(MoveTable, MovesTheSelectionOrSaysWhyNot)
{
    const MoveCase& c = GetParam();
    Open(QString::fromUtf8(c.xml));
    DomNode from;
    if (c.from) {
        from = Select(QString::fromUtf8(c.from));
        ASSERT_TRUE(view->SelectXmlNode(from));
    }
    manager().SetStatusMessage(QStringLiteral("before"));
    const bool moved = view->MoveSelection(*NavigationCodeOf(c.code), QString::fromUtf8(c.xpath));
    EXPECT_EQ(moved, c.selected != nullptr);
    EXPECT_EQ(manager().StatusOk(), moved);
    if (c.selected) {
        EXPECT_EQ(Label(view->SelectedNode()), QString::fromUtf8(c.selected));
        ASSERT_NE(frmViewTestAccess::SelectedDiv(*view), nullptr);
        EXPECT_EQ(view->Renderer().Links().XmlNodeOf(frmViewTestAccess::SelectedDiv(*view)), view->SelectedNode());
        EXPECT_EQ(view->IconSpanOf(frmViewTestAccess::SelectedDiv(*view))->className(), QStringLiteral("iconSel"));
    } else {
        EXPECT_EQ(manager().StatusMessage(), c.message ? QString::fromUtf8(c.message) : QStringLiteral("before"));
        EXPECT_EQ(view->SelectedNode(), from);
    }
    ExpectInvariants();
}

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << (c.from ? c.from : "nothing") << " code " << c.code << ' ' << c.xpath;
}

INSTANTIATE_TEST_SUITE_P(Codes, MoveTable, ::testing::ValuesIn(kMoves),
                         [](const auto& instance) { return "case" + std::to_string(instance.index); });

TEST_F(StatusFixture, OnAnEmptyDocumentThereIsNoNextNode)
{
    OpenDocument(std::make_shared<Document>());
    EXPECT_FALSE(view->MoveSelection(NavigationCode::NextSibling, QString()));
    EXPECT_EQ(manager().StatusMessage(), QStringLiteral("No next node"));
}

// A node reached behind a placeholder shows with the node after it.
TEST_F(StatusFixture, MovingToAHiddenNodeShowsItAndTheNextOne)
{
    Open(QStringLiteral("<r><c1/><c2/><c3/><c4/><c5/></r>"));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/c1"))));
    ASSERT_TRUE(view->MoveSelection(NavigationCode::NextSibling, QString()));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:c1 | E:c2 | E:c3 | …]"));
    ASSERT_TRUE(view->MoveSelection(NavigationCode::LastSibling, QString()));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:c1 | E:c2 | E:c3 | … | E:c5]"));
    EXPECT_EQ(frmViewTestAccess::ViewStatusText(*view), QStringLiteral("/r/c5"));
    ExpectInvariants();
}

// First, last, next, previous, parent and child 50,000 levels down.
TEST_F(StatusFixture, NavigationFiftyThousandLevelsDown)
{
    const int depth = 50000;
    auto doc = std::make_shared<Document>();
    qrx::xml::DomDocument dom = doc->DomDocument();
    DomNode bottom = dom.createElement(QStringLiteral("bottom"));
    for (const char* name : {"a", "b", "c"})
        bottom.appendChild(dom.createElement(QString::fromLatin1(name)));
    WrapDeep(dom, bottom, depth);
    OpenDocument(doc);

    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("//b")));
    struct Step
    {
        int code;
        const char* selected;
    };
    const Step steps[] = {{2, "a"}, {1, "b"}, {7, "c"}, {6, "a"}, {3, "bottom"}, {3, "d"}, {4, "bottom"}, {8, "c"}};
    for (const Step& s : steps) {
        ASSERT_TRUE(view->MoveSelection(*NavigationCodeOf(s.code), QString())) << s.code;
        EXPECT_EQ(Label(view->SelectedNode()), QString::fromLatin1(s.selected)) << s.code;
    }
    EXPECT_FALSE(view->MoveSelection(NavigationCode::NextSibling, QString()));
    EXPECT_EQ(manager().StatusMessage(), QStringLiteral("No next node"));
    EXPECT_FALSE(view->MoveSelection(NavigationCode::FirstChild, QString()));
    EXPECT_TRUE(view->SelectedNodePath().endsWith(QStringLiteral("/d[1]/bottom[1]/c[1]")));

    // Back at the top: the root has no parent.
    ASSERT_TRUE(view->SelectXmlNode(dom.documentElement()));
    EXPECT_FALSE(view->MoveSelection(NavigationCode::Parent, QString()));
    EXPECT_EQ(manager().StatusMessage(), QStringLiteral("No parent node"));
    ASSERT_TRUE(view->MoveSelection(NavigationCode::FirstChild, QString()));
    EXPECT_EQ(view->SelectedNode(), dom.documentElement().firstChild());
}

TEST_F(StatusFixture, ExpandingLevelsKeepsTheSelection)
{
    Open(QStringLiteral("<!--c--><r><a><a1><a11/><a12/></a1><a2/></a><b>t1<k/>t2</b><c/></r>"));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/b/text()[1]"))));
    ASSERT_TRUE(view->ExpandToLevel(1));
    EXPECT_EQ(Compact(*view), QStringLiteral("C:c | E:r[p1: E:a[p2: …] | E:b[p2: T:t1 | E:k | T:t2] | …]"));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/b/text()[1]")));
    EXPECT_EQ(view->IconSpanOf(frmViewTestAccess::SelectedDiv(*view))->className(), QStringLiteral("iconSel"));

    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/a"))));
    ASSERT_TRUE(view->ExpandToLevel(2));
    EXPECT_EQ(
        Compact(*view),
        QStringLiteral("C:c | E:r[p1: E:a[p2: E:a1[p3: E:a11 | E:a12] | E:a2] | E:b[p2: T:t1 | E:k | T:t2] | …]"));

    // A node at the document level stays selected too.
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/comment()"))));
    ASSERT_TRUE(view->ExpandToLevel(0));
    EXPECT_EQ(Label(view->SelectedNode()), QStringLiteral("!c"));
    EXPECT_FALSE(Compact(*view).contains(QStringLiteral("…")));

    // Nothing selected: every level of the document.
    Open(QStringLiteral("<r><a><b><c><d/><e/></c></b><f/></a><g/></r>"));
    ASSERT_TRUE(view->ExpandToLevel(0));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a[p2: E:b[p3: E:c[p4: E:d | E:e]] | E:f] | E:g]"));
    EXPECT_TRUE(view->SelectedNode().isNull());
    ExpectInvariants();
}

// An XPath asked for before the first render is applied right after it; an
// empty one is not remembered.
TEST_F(StatusFixture, AnXPathAskedForBeforeTheFirstRenderSelectsAfterIt)
{
    document = MakeDocument(QStringLiteral("<r><a/><b/><c/></r>"));
    view = std::make_unique<frmView>();
    view->AttachDocument(document);
    EXPECT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/c")));
    EXPECT_TRUE(view->SelectNodeByXPath(QString()));
    ASSERT_TRUE(WaitFor([&] { return view->IsViewReady(); }));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/c")));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a | … | E:c]"));
}

// XPath selection maps over entity references and shows attributes through
// their element; what it cannot show it does not select.
TEST_F(StatusFixture, SelectingByXPathNeverSelectsAWrongNode)
{
    Open(QString::fromUtf8(kEntity));
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/b")));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/b")));
    EXPECT_FALSE(view->SelectNodeByXPath(QStringLiteral("//i")));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/b")));
    EXPECT_FALSE(view->SelectNodeByXPath(QStringLiteral("//[")));
    EXPECT_FALSE(view->SelectNodeByXPath(QStringLiteral("/")));

    Open(QStringLiteral("<r><a/><b x='1' y='2'/></r>"));
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("//@y")));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/b/@y")));
    EXPECT_EQ(frmViewTestAccess::ViewStatusText(*view), QStringLiteral("/r/b/@y"));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/b"))));
    ASSERT_TRUE(view->SelectNodeByXPathFrom(QStringLiteral("@x"), false, 30));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/b/@x")));
    ExpectInvariants();

    // An attribute that only the DTD gives is not shown: refused, and the page is left as it was.
    Open(QStringLiteral("<!DOCTYPE r [<!ATTLIST r d CDATA \"x\">]><r><a/></r>"));
    const QString before = Compact(*view);
    EXPECT_FALSE(view->SelectNodeByXPath(QStringLiteral("/r/@d")));
    EXPECT_EQ(Compact(*view), before);
    ExpectInvariants();
}

// An XPath that runs long shows the please-wait window with a Cancel; the
// Cancel ends it with no node, whichever way the view was asked: the
// selection stays where it was and the window goes with its Cancel.
TEST_F(StatusFixture, TheCancelOfACostlyXPathSelectsNothing)
{
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 3000; ++i)
        xml += QStringLiteral("<a/>");
    Open(xml + QStringLiteral("</r>"));
    FakeViewWindow window;
    SelectionWatch::SetShowAfter(0);
    // Selected: the element that holds them all, so that every way of asking
    // (from the document or from the selection) walks them.
    const DomNode root = Select(QStringLiteral("/r"));
    // Every item counts every other: millions of steps.
    const QString costly = QStringLiteral("//a[count(preceding::a) + count(following::a) >= 0][last()]");
    const struct
    {
        const char* name;
        std::function<bool()> select;
    } cases[] = {
        {"SelectNodeByXPath", [&] { return view->SelectNodeByXPath(costly); }},
        {"SelectNodeByXPathFrom the selection", [&] { return view->SelectNodeByXPathFrom(costly, false, 30); }},
        {"MoveSelection from the document",
         [&] { return view->MoveSelection(NavigationCode::XPathFromDocument, costly); }},
        {"MoveSelection from the selection",
         [&] { return view->MoveSelection(NavigationCode::XPathFromSelection, costly); }},
        {"GetXmlNodeByXPath", [&] { return !view->GetXmlNodeByXPath(costly, true, RelativeStep::Hit).isNull(); }},
    };
    window.pressCancel = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.pleaseWait.clear();
        ASSERT_TRUE(view->SelectXmlNode(root));
        EXPECT_FALSE(c.select());
        EXPECT_EQ(view->SelectedNode(), root);
        EXPECT_EQ(window.pleaseWait, QStringList({QStringLiteral("show"), QStringLiteral("cancel"),
                                                  QStringLiteral("cancel none"), QStringLiteral("hide")}));
    }
    // Not pressed, the same selection runs to its end.
    window.pressCancel = false;
    EXPECT_TRUE(view->SelectNodeByXPath(costly));
    EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/a[3000]")));
    SelectionWatch::SetShowAfter(400);
}

// A selection stopped at the bound of its node sets selects nothing and says
// why on the status bar, whichever way the view was asked.
TEST_F(StatusFixture, ASelectionStoppedAtItsBoundSaysSo)
{
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 3000; ++i)
        xml += QStringLiteral("<a/>");
    Open(xml + QStringLiteral("</r>"));
    const DomNode root = Select(QStringLiteral("/r"));
    const qint64 previous = qrx::xml::xpath::setNodeSetLimit(qint64(1000) * qint64(sizeof(qrx::xml::xpath::XNode)));
    for (const NavigationCode code : {NavigationCode::XPathFromDocument, NavigationCode::XPathFromSelection}) {
        ASSERT_TRUE(view->SelectXmlNode(root));
        manager().SetStatusMessage(QString());
        EXPECT_FALSE(view->MoveSelection(code, QStringLiteral("//a[last()]")));
        EXPECT_EQ(view->SelectedNode(), root);
        EXPECT_FALSE(manager().StatusOk());
        EXPECT_TRUE(manager().StatusMessage().contains(QLatin1String("was stopped"))) << manager().StatusMessage().toStdString();
    }
    qrx::xml::xpath::setNodeSetLimit(previous);
}

TEST_F(StatusFixture, TheSelectedNodeItsPathAndNodesByXPath)
{
    Open(QStringLiteral("<r xmlns:p='urn:p'><p:a/><p:a><k/><k/></p:a></r>"));
    EXPECT_TRUE(view->SelectedNode().isNull());
    EXPECT_FALSE(manager().StatusOk());
    EXPECT_EQ(manager().StatusMessage(), QStringLiteral("Please select a node first."));
    EXPECT_EQ(view->SelectedNodePath(), QString());
    EXPECT_EQ(view->GetXmlNodeByXPath(QString(), false, RelativeStep::Parent), DomNode(document->DomDocument()));

    const DomNode k = Select(QStringLiteral("//k[2]"));
    ASSERT_TRUE(view->SelectXmlNode(k));
    EXPECT_EQ(view->SelectedNodePath(),
              QStringLiteral("/r/node()[local-name()=\"a\" and namespace-uri()=\"urn:p\"][2]/k[2]"));
    EXPECT_EQ(view->GetXmlNodeByXPath(QString(), false, RelativeStep::Parent), k);
    EXPECT_EQ(view->GetXmlNodeByXPath(QString(), true, RelativeStep::Hit), DomNode(document->DomDocument()));
    EXPECT_EQ(view->GetXmlNodeByXPath(QStringLiteral("//k"), true, RelativeStep::NextSibling), k);
    EXPECT_EQ(view->GetXmlNodeByXPath(QStringLiteral("."), false, RelativeStep::PreviousSibling),
              Select(QStringLiteral("//k[1]")));
    EXPECT_EQ(view->GetXmlNodeByXPath(QStringLiteral("."), false, RelativeStep::Parent), k.parentNode());
    EXPECT_TRUE(view->GetXmlNodeByXPath(QStringLiteral("//["), true, RelativeStep::Hit).isNull());
}

} // namespace
