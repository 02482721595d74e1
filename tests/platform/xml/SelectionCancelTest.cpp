// A selection stopped from outside while it runs: the continue hook is asked
// inside predicates, unions, function arguments, long steps and the sorts into
// document order, a false answer ends the evaluation as cancelled with no node
// handed out and nothing left behind, and the hook in place before comes back.
// A node set that would pass its memory bound ends the selection with an error
// naming the bound.

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"
#include "platform/xml/xpath/domnodemodel.h"
#include "platform/xml/xpath/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using namespace qrx::xml;

namespace {

// Enough nodes that each expression below spends many thousands of steps in
// the part it names: 10,000 items, each with a child and an attribute.
DomDocument largeDocument()
{
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 10000; ++i)
        xml += QStringLiteral("<a n='%1' ref='a%1'><b>t%1</b></a>").arg(i);
    xml += QStringLiteral("<c/></r>");
    DomDocument d = DomDocument::create();
    EXPECT_TRUE(d.loadXML(xml));
    return d;
}

// The hook while the scope lives, the one before it afterwards.
class HookScope
{
public:
    explicit HookScope(xpath::ContinueHook hook)
        : m_previous(xpath::exchangeContinueHook(std::move(hook)))
    { }
    ~HookScope() { xpath::exchangeContinueHook(std::move(m_previous)); }

private:
    xpath::ContinueHook m_previous;
};

// The result code of a selection, with its hits when it succeeded.
struct Outcome
{
    std::optional<HResult> code;
    qsizetype hits = -1;
};

Outcome selectAll(const DomNode& context, const QString& expr)
{
    Outcome o;
    try {
        o.hits = context.selectNodes(expr).length();
    } catch (const DomError& e) {
        o.code = e.hresult();
    }
    return o;
}

struct Point
{
    const char* where;
    const char* expr;
    qsizetype hits; // what the expression selects when it runs to its end
};

const Point kPoints[] = {
    {"a predicate", "/r/c[count(preceding-sibling::a/b) > 9999]", 1},
    {"a predicate over every node", "//a[@n >= 0]", 10000},
    {"a union", "//b | //a/@n", 20000},
    {"a function argument", "/r[sum(a/@n) = 49995000]", 1},
    {"a function argument that is a path", "/r/c[string-length(concat(//a[last()]/b, 'x')) = 6]", 1},
    {"a location step over a large node set", "/r/a/b/text()", 10000},
    {"a step from many contexts", "//a/parent::r", 1},
    {"a comparison over a node set", "/r[a/@n = '-1']", 0},
    {"the preceding nodes of many contexts", "//b/preceding::a", 9999},
    {"the following nodes of many contexts", "//a/following::b", 9999},
    {"the ancestors of many contexts, sorted", "//b/ancestor::* | //b", 20001},
};

// Each point stops at the first question, and after two that went on: the
// result is "cancelled", never hits; the document is as it was; and the
// same expression, asked again without the hook, finds everything.
TEST(SelectionCancel, EachCancelPointEndsAsCancelledWithNothingLeft)
{
    DomDocument d = largeDocument();
    const QString before = d.xml();
    for (const Point& p : kPoints) {
        const QString expr = QString::fromLatin1(p.expr);
        for (const int stopAt : {1, 3}) {
            int asked = 0;
            Outcome o;
            {
                const HookScope scope([&] { return ++asked < stopAt; });
                o = selectAll(d, expr);
            }
            EXPECT_EQ(o.code, std::optional<HResult>(hr::E_ABORT)) << p.where << " stop at " << stopAt;
            EXPECT_EQ(o.hits, -1) << p.where;
            EXPECT_EQ(asked, stopAt) << p.where;
        }
        EXPECT_EQ(d.xml(), before) << p.where;
        const Outcome full = selectAll(d, expr);
        EXPECT_FALSE(full.code.has_value()) << p.where;
        EXPECT_EQ(full.hits, p.hits) << p.where;
    }
}

// A hook that lets every selection go on changes no answer, and is asked
// while a long one runs; a short one may end before its first question.
TEST(SelectionCancel, AHookThatGoesOnChangesNoAnswer)
{
    DomDocument d = largeDocument();
    for (const Point& p : kPoints) {
        int asked = 0;
        Outcome o;
        {
            const HookScope scope([&] {
                ++asked;
                return true;
            });
            o = selectAll(d, QString::fromLatin1(p.expr));
        }
        EXPECT_FALSE(o.code.has_value()) << p.where;
        EXPECT_EQ(o.hits, p.hits) << p.where;
        EXPECT_GT(asked, 0) << p.where;
    }
    int asked = 0;
    const HookScope scope([&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(selectAll(d, QStringLiteral("/r/c")).hits, 1);
    EXPECT_EQ(asked, 0);
}

// A single node asked for stops the same way; the hook in place before the
// scope comes back after it, and with none set nothing is asked.
TEST(SelectionCancel, TheHookBeforeComesBack)
{
    DomDocument d = largeDocument();
    int outerAsked = 0;
    const xpath::ContinueHook outer = [&] {
        ++outerAsked;
        return true;
    };
    const xpath::ContinueHook none = xpath::exchangeContinueHook(outer);
    EXPECT_FALSE(bool(none));
    {
        const HookScope scope([] { return false; });
        try {
            d.selectSingleNode(QStringLiteral("//a[count(following-sibling::a) < 0]"));
            ADD_FAILURE() << "the selection was not cancelled";
        } catch (const DomError& e) {
            EXPECT_EQ(e.hresult(), hr::E_ABORT);
        }
    }
    EXPECT_EQ(outerAsked, 0);
    EXPECT_EQ(selectAll(d, QStringLiteral("//a[@n >= 0]")).hits, 10000);
    EXPECT_GT(outerAsked, 0);
    xpath::exchangeContinueHook({});
}

// The sort into document order counts its steps with the evaluation's: a large
// set out of order (the nodes of a union, of a reverse step) asks the hook as
// it goes, a false answer stops it inside, and a hook that goes on gets the
// set in order.
TEST(SelectionCancel, TheSortIntoDocumentOrderAsksTheHook)
{
    DomDocument d = largeDocument();
    std::vector<xpath::XNode> shuffled;
    const DomNodeList as = d.selectNodes(QStringLiteral("//a | //b"));
    for (qsizetype i = 0; i < as.length(); ++i)
        shuffled.push_back(xpath::DomNodeModel::fromImpl(as.item(i).impl()));
    std::vector<xpath::XNode> inOrder = shuffled;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    shuffled.insert(shuffled.end(), inOrder.begin(), inOrder.begin() + 100); // repeats go too

    const xpath::DomNodeModel model;
    for (const int stopAt : {1, 3}) {
        int asked = 0;
        xpath::StepCounter steps;
        steps.setCheck([&] { return ++asked < stopAt; });
        std::vector<xpath::XNode> v = shuffled;
        EXPECT_THROW(model.sortUnique(v, steps), xpath::XPathCancelled) << "stop at " << stopAt;
        EXPECT_EQ(asked, stopAt);
    }
    int asked = 0;
    xpath::StepCounter steps;
    steps.setCheck([&] {
        ++asked;
        return true;
    });
    std::vector<xpath::XNode> v = shuffled;
    model.sortUnique(v, steps);
    EXPECT_TRUE(v == inOrder);
    EXPECT_GE(asked, int(shuffled.size() / xpath::StepCounter::kStepsPerCheck));
}

// The limit on a node set's memory, for the scope's life.
class NodeSetLimitScope
{
public:
    explicit NodeSetLimitScope(qint64 bytes)
        : m_previous(xpath::setNodeSetLimit(bytes))
    { }
    ~NodeSetLimitScope() { xpath::setNodeSetLimit(m_previous); }

private:
    qint64 m_previous;
};

// A node set past its bound stops the selection with an error that names the
// bound; under it the same document answers as usual. Steps from many contexts
// whose nodes overlap (neighbours, ancestors) keep each node once, so their sets
// stay within the nodes of the tree instead of growing with its square.
TEST(SelectionCancel, NodeSetsStayWithinTheirBound)
{
    DomDocument d = largeDocument();
    // 12,000 nodes: more than any one kind of node the document holds, far less
    // than the overlapping steps below would gather if each context kept its own.
    const NodeSetLimitScope limit(qint64(12000) * qint64(sizeof(xpath::XNode)));
    QString text;
    try {
        d.selectNodes(QStringLiteral("//a | //b"));
        ADD_FAILURE() << "the selection passed its bound";
    } catch (const DomError& e) {
        EXPECT_EQ(e.hresult(), hr::E_OUTOFMEMORY);
        text = e.description();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("0.183 MB"))) << text.toStdString();

    const struct
    {
        const char* expr;
        qsizetype hits;
    } kWithin[] = {
        {"//a/preceding::a", 9999},           {"//a/preceding::a[1]", 9999}, {"//a/following::b", 9999},
        {"//b/text()/following::a[1]", 9999}, {"//b/ancestor::*", 10001},    {"//b/ancestor-or-self::*[2]", 10000},
    };
    for (const auto& row : kWithin) {
        const Outcome o = selectAll(d, QString::fromLatin1(row.expr));
        EXPECT_FALSE(o.code.has_value()) << row.expr;
        EXPECT_EQ(o.hits, row.hits) << row.expr;
    }
}

} // namespace
