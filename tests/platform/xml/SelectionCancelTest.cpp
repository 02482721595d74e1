// A selection stopped from outside while it runs: the continue hook is asked
// inside predicates, unions, function arguments and long steps, a false answer
// ends the evaluation as cancelled with no node handed out and nothing left
// behind, and the hook in place before comes back.

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"
#include "platform/xml/xpath/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

} // namespace
