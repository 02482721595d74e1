#pragma once

#include "view/frmView.h"
#include "frmViewTestAccess.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/OptionsDictionary.h"
#include "core/SortXmlNode.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlHost.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomNamedNodeMap.h"

#include "TestMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace viewtest {

using qrx::html::HtmlElement;
using qrx::html::HtmlNode;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

// Runs the event loop until cond holds; false after the limit (a hang fails).
inline bool WaitFor(const std::function<bool()>& cond, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A document whose DOM holds the text, white space kept as written.
inline std::shared_ptr<Document> MakeDocument(const QString& xml, bool preserveWhiteSpace = true)
{
    auto doc = std::make_shared<Document>();
    qrx::xml::DomDocument dom = doc->DomDocument();
    dom.setPreserveWhiteSpace(preserveWhiteSpace);
    EXPECT_TRUE(dom.loadXML(xml)) << dom.parseError().reason.toStdString();
    doc->SetTitle(QStringLiteral("test"));
    return doc;
}

inline HtmlElement* AsElement(HtmlNode* n)
{
    return n && n->nodeType() == HtmlNode::ElementNode ? static_cast<HtmlElement*>(n) : nullptr;
}

inline QList<HtmlElement*> ElementChildren(const HtmlNode* n)
{
    QList<HtmlElement*> out;
    for (HtmlNode* c = n ? n->firstChild() : nullptr; c; c = c->nextSibling())
        if (auto* e = AsElement(c))
            out.append(e);
    return out;
}

// The rendered tree in a compact form that also checks the shapes it reads:
// a node DIV as "label:text", an element wrapper as its node DIV, then
// "{attribute DIVs}" and "[pN: children]", a placeholder as "…", siblings
// separated by " | ". Anything out of shape shows as "?" and a reason.
QString CompactHtml(const HtmlElement* container);

inline QString Compact(const frmView& view)
{
    return view.HtmlBody() ? CompactHtml(view.HtmlBody()) : QStringLiteral("?no body");
}

// The view's invariants against its document: each shown node's DIV in its
// parent's container in DOM order with exactly one placeholder per run of
// hidden siblings, container classes by depth, attribute containers holding
// exactly the specified attributes in name order, both link maps agreeing,
// every node DIV linked and shown, no empty container. Walks with work lists.
// Returns the problems found (empty when all hold).
QStringList CheckInvariants(const frmView& view);

// A document whose element holds `bottom` (a node of its DOM) `depth` "d"
// elements down. Built from the bottom up: each insertion then has no
// ancestors to check.
inline void WrapDeep(qrx::xml::DomDocument& dom, const DomNode& bottom, int depth)
{
    DomNode top = bottom;
    for (int i = 0; i < depth; ++i) {
        DomNode element = dom.createElement(QStringLiteral("d"));
        element.appendChild(top);
        top = element;
    }
    dom.appendChild(top);
}

// The node type a table's number stands for; a number outside the DOM's
// fails the test that reads it.
inline DomNodeType NodeTypeOf(int number)
{
    return qrx::xml::DomNodeTypeOf(number).value();
}

// Every node of a tree (attributes included) in document order.
std::vector<DomNode> AllNodes(const DomNode& root);

// The view against a fresh render of its document: each is revealed to the
// nodes the other shows until both show the same, then their compact forms
// are compared. Empty when they agree, else both forms.
QString DifferenceFromFreshRender(frmView& view);

// A view on a document, rendered.
struct ViewFixture : ::testing::Test
{
    void Open(const QString& xml, bool preserveWhiteSpace = true)
    {
        document = MakeDocument(xml, preserveWhiteSpace);
        OpenDocument(document);
    }
    void OpenDocument(const std::shared_ptr<Document>& doc)
    {
        document = doc;
        view = std::make_unique<frmView>();
        view->AttachDocument(document);
        ASSERT_TRUE(WaitFor([&] { return view->IsViewReady(); })) << "the view never rendered";
    }
    DomNode Select(const QString& xpath) const { return document->DomDocument().selectSingleNode(xpath); }
    HtmlElement* DivOf(const QString& xpath) const { return view->Renderer().Links().HtmlNodeOf(Select(xpath)); }
    void ExpectInvariants() const
    {
        const QStringList problems = CheckInvariants(*view);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }

    // The view is consistent on its own and agrees with a fresh render.
    void ExpectInStep(const std::string& where = std::string())
    {
        const QStringList problems = CheckInvariants(*view);
        EXPECT_TRUE(problems.isEmpty()) << where << "\n" << problems.join(QLatin1Char('\n')).toStdString();
        if (!problems.isEmpty())
            return;
        const QString difference = DifferenceFromFreshRender(*view);
        EXPECT_TRUE(difference.isEmpty()) << where << "\n" << difference.toStdString();
    }

    void TearDown() override
    {
        view.reset();
        document.reset();
    }

    std::shared_ptr<Document> document;
    std::unique_ptr<frmView> view;
};

// A view with a controller, for operations that report through the
// last-operation status.
struct StatusFixture : ViewFixture
{
    void SetUp() override
    {
        GlobalModule::gManager = std::make_unique<Manager>();
        GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
        DocumentGlobals::Reset();
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        DocumentGlobals::Reset();
        GlobalModule::gOptions.reset();
        GlobalModule::gManager.reset();
    }
    Manager& manager() { return *GlobalModule::gManager; }
};

} // namespace viewtest
