/*
 * Sends clicks, keys, hovers, focus changes and hand-made page events through the HTML model and
 * checks which handlers run, in what order and with what answer. The dispatch tests build a small
 * HtmlDocument, attach handlers to elements or through an HtmlEventBinder, and let them write to a
 * local log or counter that is compared at the end. HtmlEventSimulator plays the user; two tests
 * fill an HtmlPageEvent themselves to control its target handle, sequence number or form state.
 * The last part checks how HtmlPagePolicy decides from event, tag and keys whether a default
 * action is prevented.
 */
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlEvent.h"
#include "platform/html/HtmlEventBinder.h"
#include "platform/html/HtmlEventSimulator.h"
#include "platform/html/HtmlPatchSink.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace qrx::html;

namespace {

// body > outer(DIV) > inner(SPAN); handlers log "<where>" and answer per case.
struct DispatchCase
{
    // Becomes part of the gtest name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    bool innerResult;
    bool innerCancelBubble;
    // Has no effect in a case where innerCancelBubble is true, since the body is then not reached.
    bool bodyResult;
    const char* log;
    // The answer of the whole dispatch, not of the last handler: one false among the handlers that
    // ran makes it false.
    bool returnValue;
};
void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Dispatch : public ::testing::TestWithParam<DispatchCase>
{
};

// The handlers are attached in the order body, inner, outer, so a log that starts with inner can
// only come from the walk up the tree, not from the order of attachment.
TEST_P(Dispatch, bubblesFromTargetToBody)
{
    const DispatchCase& c = GetParam();
    HtmlDocument doc;
    auto outer = doc.createElement(QStringLiteral("DIV"));
    auto inner = doc.createElement(QStringLiteral("SPAN"));
    doc.body()->appendChild(outer);
    outer->appendChild(inner);
    QStringList log;
    HtmlEventBinder body;
    body.bind(doc.body());
    body.on(HtmlEventType::Click, [&](HtmlEvent& ev) {
        // srcElement stays the clicked SPAN while the body's handler runs, so the entry reads
        // body:SPAN and not body:BODY.
        log << QStringLiteral("body:") + ev.srcElement()->tagName();
        return c.bodyResult;
    });
    inner->attachEvent(HtmlEventType::Click, [&](HtmlEvent& ev) {
        log << QStringLiteral("inner");
        // Ends the walk after this element when true; the handler's own answer below still counts.
        ev.setCancelBubble(c.innerCancelBubble);
        return c.innerResult;
    });
    outer->attachEvent(HtmlEventType::Click, [&](HtmlEvent&) {
        log << QStringLiteral("outer");
        return true;
    });
    // Must stay silent during a click: an entry from here would break the log comparison in each
    // case.
    outer->attachEvent(HtmlEventType::DblClick, [&](HtmlEvent&) {
        log << QStringLiteral("wrong type");
        return true;
    });
    const bool rv = HtmlEventSimulator(&doc).click(inner).returnValue;
    EXPECT_EQ(log.join(QLatin1Char(',')), QString::fromLatin1(c.log));
    EXPECT_EQ(rv, c.returnValue);
    // The window holds a current event only while a dispatch runs, so it is null again here.
    EXPECT_EQ(doc.parentWindow()->event(), nullptr);
}

// False is sticky: in falseFromElement inner answers false, outer and body then answer true, and
// the result is still false. Bubbling and the answer are independent: both cancelBubble cases log
// inner alone, yet one ends with true and the other with false.
INSTANTIATE_TEST_SUITE_P(
    Html, Dispatch,
    ::testing::Values(DispatchCase{"allTrue", true, false, true, "inner,outer,body:SPAN", true},
                      DispatchCase{"falseFromElement", false, false, true, "inner,outer,body:SPAN", false},
                      DispatchCase{"falseFromBody", true, false, false, "inner,outer,body:SPAN", false},
                      DispatchCase{"cancelBubbleStops", true, true, true, "inner", true},
                      DispatchCase{"cancelBubbleKeepsFalse", false, true, true, "inner", false}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(HtmlDispatch, currentEventIsSetDuringHandlersWithItsKeys)
{
    HtmlDocument doc;
    auto in = doc.createElement(QStringLiteral("INPUT"));
    doc.body()->appendChild(in);
    int key = 0;
    bool ctrl = false;
    HtmlElement* src = nullptr;
    doc.body()->attachEvent(HtmlEventType::KeyDown, [&](HtmlEvent&) {
        // Taken from the window instead of the handler's parameter, as that is the access under
        // test. The event is gone after the dispatch, so its key, Ctrl state and source are copied
        // out here.
        HtmlEvent* ev = doc.parentWindow()->event();
        key = ev->keyCode();
        ctrl = ev->ctrlKey();
        src = ev->srcElement();
        return true;
    });
    // Shift is false and Ctrl is true. The key goes to the INPUT while the handler sits on the
    // body, so key becomes 116 only if the event bubbles.
    HtmlEventSimulator(&doc).keyDown(in, 116, false, true);
    EXPECT_EQ(key, 116);
    EXPECT_TRUE(ctrl);
    EXPECT_EQ(src, in.get());
    EXPECT_EQ(doc.parentWindow()->event(), nullptr);
}

TEST(HtmlDispatch, hoverReportsFromAndTo)
{
    HtmlDocument doc;
    auto a = doc.createElement(QStringLiteral("DIV"));
    auto b = doc.createElement(QStringLiteral("DIV"));
    doc.body()->appendChild(a);
    doc.body()->appendChild(b);
    QStringList log;
    auto name = [&](HtmlElement* e) {
        // Anything that is neither a nor b, null included, shows as a dash, so a missing end of
        // the move is visible in the log.
        return e == a.get() ? QStringLiteral("a") : e == b.get() ? QStringLiteral("b") : QStringLiteral("-");
    };
    // MouseOver is attached first, yet the log expects mouseout first: the order comes from
    // hover() and not from the attachment. Both events carry the same pair, from a to b.
    for (HtmlEventType t : {HtmlEventType::MouseOver, HtmlEventType::MouseOut})
        doc.body()->attachEvent(t, [&](HtmlEvent& ev) {
            log << ev.type() + QLatin1Char(':') + name(ev.fromElement()) + QLatin1Char('>') + name(ev.toElement());
            return true;
        });
    HtmlEventSimulator(&doc).hover(a, b);
    EXPECT_EQ(log.join(QLatin1Char(' ')), QStringLiteral("mouseout:a>b mouseover:a>b"));
}

TEST(HtmlDispatch, noHandlerRunsAfterTheBinderIsCleared)
{
    HtmlDocument doc;
    int calls = 0;
    HtmlEventBinder body;
    body.bind(doc.body());
    body.on(HtmlEventType::Click, [&](HtmlEvent&) {
        ++calls;
        return true;
    });
    HtmlEventSimulator sim(&doc);
    sim.click(doc.body());
    // The same simulator clicks the same body before and after this call, so a count of 1 shows
    // that clearing alone silenced the handler.
    body.clear();
    sim.click(doc.body());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(body.isBound());
}

TEST(HtmlDispatch, handlerClearingTheBinderStopsTheRestOfThatDispatch)
{
    HtmlDocument doc;
    QStringList log;
    HtmlEventBinder body;
    body.bind(doc.body());
    body.on(HtmlEventType::Click, [&](HtmlEvent&) {
        log << QStringLiteral("first");
        // Clears the binder while one of its own handlers is still running. The handler must be
        // able to finish and return, and the second one, already due for this click, must be
        // skipped.
        body.clear();
        return true;
    });
    body.on(HtmlEventType::Click, [&](HtmlEvent&) {
        log << QStringLiteral("second");
        return true;
    });
    HtmlEventSimulator(&doc).click(doc.body());
    EXPECT_EQ(log, QStringList{QStringLiteral("first")});
}

TEST(HtmlDispatch, handlerRemovingTheTargetIsSafe)
{
    HtmlDocument doc;
    auto span = doc.createElement(QStringLiteral("SPAN"));
    doc.body()->appendChild(span);
    QStringList log;
    span->attachEvent(HtmlEventType::Click, [&](HtmlEvent& ev) {
        // The node leaves the tree before the log entry is written, so the entry "span" also shows
        // that the handler runs on to its end after the removal.
        ev.srcElement()->removeNode(true);
        log << QStringLiteral("span");
        return true;
    });
    // The test keeps a plain pointer, which does not hold the node. Keeping the reference instead
    // would hide a dispatch that fails to hold its target while handlers run.
    HtmlElement* raw = span.get();
    span = nullptr; // only the tree holds it now
    doc.body()->attachEvent(HtmlEventType::Click, [&](HtmlEvent&) {
        log << QStringLiteral("body");
        return true;
    });
    HtmlEventSimulator(&doc).click(raw);
    // The path is fixed when the dispatch starts, as in the browser.
    EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("span,body"));
}

TEST(HtmlDispatch, eventsForNodesNoLongerInThePageAreDropped)
{
    HtmlDocument doc;
    auto span = doc.createElement(QStringLiteral("SPAN"));
    doc.body()->appendChild(span);
    // Read while the SPAN is still in the page. The variable span keeps the node itself alive
    // after removeNode, so the first event below names an existing node that is merely out of the
    // tree.
    const quint32 h = span->pageHandle();
    span->removeNode(true);
    int calls = 0;
    doc.body()->attachEvent(HtmlEventType::Click, [&](HtmlEvent&) {
        ++calls;
        return true;
    });
    HtmlPageEvent ev;
    ev.target = h;
    EXPECT_TRUE(doc.dispatchPageEvent(ev));
    // This handle was taken from no node. Both kinds of lost target answer true and run no
    // handler, not even the one on the body, so calls stays 0.
    ev.target = 999999;
    EXPECT_TRUE(doc.dispatchPageEvent(ev));
    EXPECT_EQ(calls, 0);
}

// A handler that asks for the page's form state gets the state its event
// brought, without asking the page, which answers only after the handler.
TEST(HtmlDispatch, handlersReadFormStateWithoutAskingThePage)
{
    // Counts how often the document asks the page for its state; the other members do nothing, as
    // this test needs no patches or layout.
    struct CountingSink : HtmlPatchSink
    {
        int pulls = 0;
        void applyPatch(quint64, const QByteArray&) override { }
        void scheduleFlush() override { }
        int layoutQuery(const HtmlElement*, LayoutProperty) override { return 0; }
        bool pullState() override
        {
            ++pulls;
            return true;
        }
    } sink;
    HtmlDocument doc;
    doc.setPatchSink(&sink);
    auto field = doc.createElement(QStringLiteral("INPUT"));
    doc.body()->appendChild(field);
    QString seen;
    doc.body()->attachEvent(HtmlEventType::Click, [&](HtmlEvent&) {
        // Must succeed without a pull, because the state brought by the event has been applied
        // before the handlers run.
        EXPECT_TRUE(doc.syncFromPage());
        seen = field->value();
        return true;
    });
    HtmlPageEvent ev;
    ev.target = field->pageHandle();
    // Marks the state as seen after the last flush, so it is not taken for older than what the
    // code has set.
    ev.pageSeq = doc.lastFlushedSeq();
    ev.state = {{field->pageHandle(), QStringLiteral("typed"), false, -1}};
    doc.dispatchPageEvent(ev);
    EXPECT_EQ(seen, QStringLiteral("typed"));
    EXPECT_EQ(sink.pulls, 0);
    // Outside a dispatch no event has brought the state, so the same call now has to ask the page,
    // and pulls goes from 0 to 1.
    EXPECT_TRUE(doc.syncFromPage());
    EXPECT_EQ(sink.pulls, 1);
    doc.setPatchSink(nullptr);
}

TEST(HtmlDispatch, windowFocusGoesToWindowHandlers)
{
    HtmlDocument doc;
    QStringList log;
    HtmlEventBinder win;
    win.bind(doc.parentWindow());
    win.on(HtmlEventType::Focus, [&](HtmlEvent&) {
        log << QStringLiteral("window");
        return true;
    });
    doc.body()->attachEvent(HtmlEventType::Focus, [&](HtmlEvent&) {
        log << QStringLiteral("body");
        return true;
    });
    HtmlEventSimulator sim(&doc);
    // Over the two calls each handler runs exactly once, the window's first: window focus does not
    // also reach the body's handler, nor body focus the window's.
    sim.focus(true);
    sim.focus(false);
    EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("window,body"));
}

// event x target x keys -> prevented, for both page kinds.
struct PolicyCase
{
    HtmlEventType type;
    const char* tag;
    int key;
    bool shift, ctrl, alt;
    // Expected answer for a document view; panePrevents is the one for the task pane. A Tab on the
    // body is prevented in the first and left alone in the second.
    bool viewPrevents;
    bool panePrevents;
};
void PrintTo(const PolicyCase& c, std::ostream* os)
{
    *os << htmlEventTypeName(c.type).toStdString() << " " << c.tag << " " << c.key << (c.shift ? " shift" : "")
        << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "");
}

class Policy : public ::testing::TestWithParam<PolicyCase>
{
};

// Asks three policies about the same input; a default-constructed one must prevent nothing,
// whatever the case. HtmlConsumedKeys is static state that document views also consult, so a test
// that sets keys has to reset them, or the plain A case here could turn true.
TEST_P(Policy, decidesDefaultActions)
{
    const PolicyCase& c = GetParam();
    const QString tag = QString::fromLatin1(c.tag);
    EXPECT_EQ(HtmlPagePolicy::documentView().prevents(c.type, tag, c.key, c.shift, c.ctrl, c.alt), c.viewPrevents);
    EXPECT_EQ(HtmlPagePolicy::taskPane().prevents(c.type, tag, c.key, c.shift, c.ctrl, c.alt), c.panePrevents);
    EXPECT_FALSE(HtmlPagePolicy().prevents(c.type, tag, c.key, c.shift, c.ctrl, c.alt));
}

using T = HtmlEventType;
// Modifiers must match exactly: Ctrl+N (78) is prevented, but Ctrl+Alt+N is not, and Ctrl+A on the
// body is, but Ctrl+Shift+A is not. The tag matters too, as Ctrl+A is left to INPUT and TEXTAREA.
// No name generator is given, so gtest numbers these cases by position, and a case put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Html, Policy,
    ::testing::Values(PolicyCase{T::ContextMenu, "DIV", 0, false, false, false, true, false},
                      PolicyCase{T::SelectStart, "SPAN", 0, false, false, false, true, true},
                      PolicyCase{T::SelectStart, "INPUT", 0, false, false, false, false, false},
                      PolicyCase{T::SelectStart, "TEXTAREA", 0, false, false, false, false, false},
                      PolicyCase{T::DblClick, "SPAN", 0, false, false, false, false, false},
                      PolicyCase{T::KeyDown, "BODY", 78, false, true, false, true, true},  // Ctrl+N
                      PolicyCase{T::KeyDown, "INPUT", 70, false, true, false, true, true}, // Ctrl+F
                      PolicyCase{T::KeyDown, "TEXTAREA", 65, false, true, false, false,
                                 false},                                                     // Ctrl+A selects the field
                      PolicyCase{T::KeyDown, "INPUT", 65, false, true, false, false, false}, // ... in either kind
                      PolicyCase{T::KeyDown, "BODY", 65, false, true, false, true, true},    // Ctrl+A, not the page
                      PolicyCase{T::KeyDown, "SPAN", 65, false, true, false, true, true},
                      PolicyCase{T::KeyDown, "BODY", 80, false, true, false, true, true},     // Ctrl+P
                      PolicyCase{T::KeyDown, "BODY", 116, false, false, false, true, true},   // F5
                      PolicyCase{T::KeyDown, "BODY", 116, false, true, false, true, true},    // Ctrl+F5
                      PolicyCase{T::KeyDown, "BODY", 117, false, false, false, true, true},   // F6
                      PolicyCase{T::KeyDown, "BODY", 117, false, true, false, true, true},    // Ctrl+F6
                      PolicyCase{T::KeyDown, "BODY", 117, true, false, false, true, true},    // Shift+F6
                      PolicyCase{T::KeyDown, "BODY", 65, false, false, false, false, false},  // plain A
                      PolicyCase{T::KeyDown, "BODY", 65, true, true, false, false, false},    // Ctrl+Shift+A
                      PolicyCase{T::KeyDown, "BODY", 78, false, true, true, false, false},    // Ctrl+Alt+N
                      PolicyCase{T::KeyDown, "BODY", 115, false, false, false, false, false}, // F4
                      PolicyCase{T::KeyDown, "BODY", 9, false, false, false, true, false},    // Tab on the body
                      PolicyCase{T::KeyDown, "BODY", 9, true, false, false, true, false},     // Shift+Tab on the body
                      PolicyCase{T::KeyDown, "BODY", 9, false, true, false, false, false},    // Ctrl+Tab
                      PolicyCase{T::KeyDown, "INPUT", 9, false, false, false, false, false},  // Tab in a form
                      PolicyCase{T::KeyPress, "BODY", 97, false, false, false, false, false},
                      PolicyCase{T::Click, "A", 0, false, false, false, false, false}));

// Ties the simulator to the document's policy: prevented must be what documentView() says for
// Ctrl+A, a context menu and a double click.
TEST(HtmlPolicy, simulatorReportsThePolicyDecision)
{
    HtmlDocument doc;
    doc.setPagePolicy(HtmlPagePolicy::documentView());
    HtmlEventSimulator sim(&doc);
    EXPECT_TRUE(sim.key(doc.body(), 65, false, true).prevented);
    EXPECT_TRUE(sim.contextMenu(doc.body()).prevented);
    EXPECT_FALSE(sim.dblClick(doc.body()).prevented);
}

} // namespace
