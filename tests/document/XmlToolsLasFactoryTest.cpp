#include "XmlToolsTestSupport.h"

#include "document/XmlToolsLasFactory.h"
#include "prolog/LasNode.h"

using namespace xmltools_test;
using qrx::prolog::LasNode;
using qrx::prolog::LasNodePtr;

namespace {

LasNodePtr Element(const char* name, std::initializer_list<std::pair<const char*, const char*>> attributes = {})
{
    auto e = std::make_shared<LasNode>();
    e->nodeType = 1;
    e->LetNodeName(QString::fromUtf8(name));
    for (const auto& [n, v] : attributes)
        EXPECT_TRUE(e->SetAttribute(QString::fromUtf8(n), QString::fromUtf8(v)));
    return e;
}

} // namespace

TEST(XmlToolsLasFactory, ConvertedElementsComeFromTheToolkitInTheirNamespace)
{
    XmlTools tools;
    XmlToolsLasFactory factory(tools);
    const LasNodePtr html = Element("html", {{"xmlns", "http://www.w3.org/1999/xhtml"}, {"lang", "en"}});
    html->AppendElementWithText(QStringLiteral("title"), QStringLiteral("a < b"), 0);
    const DomNode made = html->CreateDomNode(factory);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.namespaceURI(), QStringLiteral("http://www.w3.org/1999/xhtml"));
    // A light node knows only its own declarations: the child is in no namespace.
    EXPECT_EQ(made.xml(), QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">"
                                         "<title xmlns=\"\">a &lt; b</title></html>"));

    // The node belongs to no tree yet and goes into any document.
    DomDocument target = Parse(tools, QStringLiteral("<r/>"));
    EXPECT_FALSE(tools.AppendChild(target.documentElement(), made).isNull());
}

TEST(XmlToolsLasFactory, RefusalsLandInTheToolkitsLastResult)
{
    XmlTools tools;
    XmlToolsLasFactory factory(tools);
    EXPECT_TRUE(Element("1bad")->CreateDomNode(factory).isNull());
    EXPECT_FALSE(tools.LastSucceeded());
    EXPECT_NE(tools.LastErrorNumber(), 0);

    // A comment the DOM refuses is mended by the toolkit, and the light node keeps it.
    auto comment = std::make_shared<LasNode>();
    comment->nodeType = 8;
    comment->LetNodeValue(QStringLiteral("a--b-"));
    const DomNode made = comment->CreateDomNode(factory);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.nodeValue(), comment->NodeValue());
    EXPECT_FALSE(comment->NodeValue().contains(QStringLiteral("--")));
    EXPECT_FALSE(comment->NodeValue().endsWith(QLatin1Char('-')));
}
