#include "ViewTestSupport.h"

#include "platform/html/HtmlSerializer.h"

using namespace viewtest;

namespace {

struct RenderCase
{
    const char* name;
    const char* xml;
    const char* shown; // the compact form of the page after the first render
};

// What the first render shows of each kind of node: the node kinds and their
// texts, names with prefixes, document type text, white-space folding, the
// attribute order and which levels are rendered.
const RenderCase kRenderCases[] = {
    {"a processing instruction, attributes and a placeholder for the rest", "<?app go?><a x='1'><b/>text</a>",
     "P:app go | E:a{A:x=1}[p1: E:b | …]"},
    {"a processing instruction without data shows its target and one blank", "<?t?><r/>", "P:t  | E:r"},
    {"comments around the root are all shown", "<!--one--><r/><!--two-->", "C:one | E:r | C:two"},
    {"text folds every run of white space into one blank", "<r>a  b\n\tc</r>", "E:r[p1: T:a b c]"},
    {"a CDATA section folds white space too", "<r><![CDATA[x \r\n y]]></r>", "E:r[p1: CD:x y]"},
    {"a comment folds white space", "<r><!-- x\n\ny --></r>", "E:r[p1: C: x y ]"},
    {"an attribute value keeps its blanks", "<r v='a  b'/>", "E:r{A:v=a  b}"},
    {"attributes show in name order without regard to case", "<r b='1' A='2' c='3'/>", "E:r{A:A=2 A:b=1 A:c=3}"},
    {"prefixed names and namespace declarations", "<p:item xmlns:p='urn:p' p:at='v'><p:sub/></p:item>",
     "E:p:item{A:p:at=v A:xmlns:p=urn:p}[p1: E:p:sub]"},
    {"a document type with a system identifier", "<!DOCTYPE html SYSTEM \"a.dtd\"><html/>",
     "DT:html SYSTEM \"a.dtd\" | E:html"},
    {"a document type with nothing after its name shows the name and a blank", "<!DOCTYPE a><a/>", "DT:a  | E:a"},
    {"attributes with DTD defaults only get no attribute container", "<!DOCTYPE r [<!ATTLIST r d CDATA \"x\">]><r/>",
     "DT:r [<!ATTLIST r d CDATA \"x\">] | E:r"},
    {"an entity reference shows its name, never its content", "<!DOCTYPE r [<!ENTITY e \"<i>x</i>\">]><r>&e;</r>",
     "DT:r [<!ENTITY e \"<i>x</i>\">] | E:r[p1: ER:e]"},
    {"below the root only the first child, and its first child, are shown", "<r><a><b><c/></b><d/></a><e/><f/></r>",
     "E:r[p1: E:a[p2: …] | …]"},
    {"an element without attributes and children is its wrapper alone", "<r/>", "E:r"},
};

class RenderTable : public ViewFixture, public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P(RenderTable, FirstRenderShowsTheExpectedTree)
{
    Open(QString::fromUtf8(GetParam().xml));
    EXPECT_EQ(Compact(*view), QString::fromUtf8(GetParam().shown));
    ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Documents, RenderTable, ::testing::ValuesIn(kRenderCases),
                         [](const auto& instance) { return "case" + std::to_string(instance.index); });

// The HTML of a node DIV as the page receives it, for one node of each kind:
// the icon SPAN is empty (the page's style draws the label).
TEST_F(ViewFixture, NodeDivsHaveTheClassesLabelsAndTextOfTheirKind)
{
    Open(QStringLiteral("<?pi d?><r a='1'>t<![CDATA[c]]><!--m--></r>"));
    struct Expect
    {
        const char* xpath;
        const char* html;
    } cases[] = {
        {"/processing-instruction()", R"(<div class="ndP"><span class="ntP"></span><span>pi d</span></div>)"},
        {"/r", R"(<div class="ndE"><span class="ntE"></span><span>r</span></div>)"},
        {"/r/@a", R"(<div class="ndA"><span class="ntA"></span><span>a=1</span></div>)"},
        {"/r/text()", R"(<div class="ndT"><span class="ntT"></span><span>t</span></div>)"},
    };
    for (const Expect& e : cases) {
        const DomNode n = Select(QString::fromUtf8(e.xpath));
        ASSERT_FALSE(n.isNull()) << e.xpath;
        ASSERT_TRUE(view->EnsureNodeRendered(n)) << e.xpath;
        HtmlElement* div = view->Renderer().Links().HtmlNodeOf(n);
        ASSERT_NE(div, nullptr) << e.xpath;
        EXPECT_EQ(qrx::html::HtmlSerializer::outerHTML(div), QString::fromUtf8(e.html)) << e.xpath;
    }
    const auto placeholder = view->BuildPlaceholderHtml();
    EXPECT_EQ(qrx::html::HtmlSerializer::outerHTML(placeholder),
              QStringLiteral(R"(<div class="ndCl"><span class="ntCl">・・・</span><span>Node(s)</span></div>)"));
    EXPECT_TRUE(frmView::IsPlaceholder(placeholder));
    EXPECT_EQ(view->BuildNodeHtml(document->DomDocument()), nullptr);
}

// A value longer than a row shows is cut there and ends in an ellipsis (a
// pair of surrogates is never split); a value that fits is shown whole. The
// edit form holds the whole value.
TEST_F(ViewFixture, LongValuesAreCutInTheRowAndWholeInTheForm)
{
    const qsizetype limit = frmView::kRowTextLimit;
    const QString fits(limit, QLatin1Char('f'));
    const QString longer = QString(limit - 1, QLatin1Char('x')) + QStringLiteral("\U0001F600tail");
    const QString nameAndValueFit(limit - 2, QLatin1Char('v')); // with "a=" the row is full
    Open(QStringLiteral("<r a='%3' b='%2'><c>%1</c><d>%2</d><!--%2--><?p %2?></r>").arg(fits, longer, nameAndValueFit));
    const QString cut = QString(limit - 1, QLatin1Char('x')) + QChar(0x2026);
    const struct
    {
        const char* xpath;
        QString row;
        QString whole; // the value the edit form holds
    } cases[] = {
        {"/r/c/text()", fits, fits},
        {"/r/d/text()", cut, longer},
        {"/r/comment()", cut, longer},
        {"/r/@a", QStringLiteral("a=") + nameAndValueFit, nameAndValueFit},
        {"/r/@b", (QStringLiteral("b=") + cut).left(limit) + QChar(0x2026), longer},
        {"/r/processing-instruction()", (QStringLiteral("p ") + cut).left(limit) + QChar(0x2026), longer},
    };
    for (const auto& c : cases) {
        const DomNode n = Select(QString::fromUtf8(c.xpath));
        ASSERT_TRUE(view->EnsureNodeRendered(n)) << c.xpath;
        HtmlElement* div = view->Renderer().Links().HtmlNodeOf(n);
        ASSERT_NE(div, nullptr) << c.xpath;
        EXPECT_EQ(view->ContentSpanOf(div)->innerText(), c.row) << c.xpath;
        const frmView::ElementRef form = view->BuildEditForm(n);
        ASSERT_NE(form, nullptr) << c.xpath;
        const QList<HtmlElement*> areas = form->getElementsByTagName(QStringLiteral("TEXTAREA"));
        ASSERT_EQ(areas.size(), 1) << c.xpath;
        EXPECT_EQ(areas[0]->value(), c.whole) << c.xpath;
    }
}

// Containers take p1 to p4 by depth and start over at the fifth level.
TEST_F(ViewFixture, ChildrenContainersCycleThroughFourDepthClasses)
{
    Open(QStringLiteral("<a><b><c><d><e><f><g/></f></e></d></c></b></a>"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("//g"))));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:a[p1: E:b[p2: E:c[p3: E:d[p4: E:e[p1: E:f[p2: E:g]]]]]]"));
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    const char* classes[] = {"p1", "p2", "p3", "p4", "p1", "p2"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(view->ChildrenContainerClass(Select(QStringLiteral("//") + QLatin1String(names[i]))),
                  QLatin1String(classes[i]))
            << names[i];
    // A node not rendered gets its class from the tree.
    Open(QStringLiteral("<a><b><c><d><e><f><g/></f></e></d></c></b></a>"));
    EXPECT_EQ(view->ChildrenContainerClass(Select(QStringLiteral("//e"))), QStringLiteral("p1"));
    EXPECT_EQ(view->ChildrenContainerClass(Select(QStringLiteral("//d"))), QStringLiteral("p4"));
    ExpectInvariants();
}

TEST_F(ViewFixture, AnEmptyDomAndAMissingDomRenderAnEmptyBodyAndMakeTheViewReady)
{
    auto empty = std::make_shared<Document>();
    OpenDocument(empty);
    EXPECT_EQ(Compact(*view), QString());
    EXPECT_TRUE(view->IsViewReady());

    auto none = std::make_shared<Document>();
    none->SetDomDocument(qrx::xml::DomDocument());
    OpenDocument(none);
    EXPECT_EQ(Compact(*view), QString());
    EXPECT_TRUE(view->IsViewReady());
}

// A full render starts from nothing: revealed nodes go, links are new.
TEST_F(ViewFixture, AFullRenderForgetsWhatWasRevealed)
{
    Open(QStringLiteral("<r><a/><b/><c/></r>"));
    ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/c"))));
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a | … | E:c]"));
    frmViewTestAccess::SetViewStatusText(*view, QStringLiteral("/r/c"));
    view->RenderDocument();
    EXPECT_EQ(Compact(*view), QStringLiteral("E:r[p1: E:a | …]"));
    EXPECT_EQ(view->Renderer().Links().HtmlNodeOf(Select(QStringLiteral("/r/c"))), nullptr);
    EXPECT_EQ(frmViewTestAccess::ViewStatusText(*view), QString());
    ExpectInvariants();
}

// A fresh DIV replaces the content of a shown node; the DIV and its link stay.
TEST_F(ViewFixture, RebuildNodeContentKeepsTheDivAndItsLink)
{
    Open(QStringLiteral("<r>old  text</r>"));
    const DomNode text = Select(QStringLiteral("/r/text()"));
    HtmlElement* div = view->Renderer().Links().HtmlNodeOf(text);
    ASSERT_NE(div, nullptr);
    static_cast<HtmlElement*>(div->firstChild())->setClassName(QStringLiteral("iconSel"));
    text.toCharacterData().setData(QStringLiteral("new\n\ntext"));
    view->RebuildNodeContent(text, div);
    EXPECT_EQ(view->Renderer().Links().HtmlNodeOf(text), div);
    EXPECT_EQ(qrx::html::HtmlSerializer::outerHTML(div),
              QStringLiteral(R"(<div class="ndT"><span class="ntT"></span><span>new text</span></div>)"));
}

} // namespace
