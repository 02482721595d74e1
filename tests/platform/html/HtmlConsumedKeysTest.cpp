#include "platform/html/HtmlConsumedKeys.h"
#include "platform/html/HtmlPagePolicy.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

using qrx::html::HtmlConsumedKeys;
using qrx::html::HtmlEventType;
using qrx::html::HtmlPagePolicy;

// Consumed keys are cancelled in document views outside form controls; all
// keys but Tab and the modifiers while everything is consumed; never in the
// task pane; the page learns them from the policy's JSON.
TEST(HtmlConsumedKeys, DocumentViewsCancelThemOutsideControls)
{
    HtmlConsumedKeys::Set({{46, false, false, false}, {75, true, false, false}}, false);
    const HtmlPagePolicy view = HtmlPagePolicy::documentView();
    const struct
    {
        const char* tag;
        int code;
        bool ctrl;
        bool shift;
        bool prevented;
    } cases[] = {
        {"BODY", 46, false, false, true},    {"DIV", 75, true, false, true},     {"BODY", 75, false, false, false},
        {"BODY", 75, true, true, false},     {"INPUT", 46, false, false, false}, {"TEXTAREA", 75, true, false, false},
        {"SELECT", 46, false, false, false}, {"BODY", 67, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view.prevents(HtmlEventType::KeyDown, QLatin1String(c.tag), c.code, c.shift, c.ctrl, false),
                  c.prevented)
            << c.tag << " " << c.code;
        EXPECT_FALSE(HtmlPagePolicy::taskPane().prevents(HtmlEventType::KeyDown, QLatin1String(c.tag), c.code, c.shift,
                                                         c.ctrl, false));
    }
    EXPECT_FALSE(view.prevents(HtmlEventType::KeyUp, QStringLiteral("BODY"), 46));
    EXPECT_EQ(view.toJson().value(QStringLiteral("consumedKeys")).toArray().size(), 2);

    HtmlConsumedKeys::Set({}, true);
    for (int code : {67, 88, 49, 46})
        EXPECT_TRUE(view.prevents(HtmlEventType::KeyDown, QStringLiteral("BODY"), code, false, true, false)) << code;
    for (int code : {16, 17, 18})
        EXPECT_FALSE(view.prevents(HtmlEventType::KeyDown, QStringLiteral("BODY"), code, false, false, false)) << code;
    EXPECT_FALSE(view.prevents(HtmlEventType::KeyDown, QStringLiteral("BODY"), 9, false, true, false));
    EXPECT_FALSE(view.prevents(HtmlEventType::KeyDown, QStringLiteral("INPUT"), 67, false, true, false));
    HtmlConsumedKeys::Set({}, false);
}

// A page follows the shortcut sequences itself, so it gets them with its
// policy; open pages hear of a changed binding, not of each key of a sequence.
TEST(HtmlConsumedKeys, PagesGetTheSequencesAndHearOfChangedBindings)
{
    const QList<HtmlConsumedKeys::Key> ctrlKX{{75, true, false, false}, {88, false, false, false}};
    int told = 0;
    const int id = HtmlConsumedKeys::AddListener([&] { ++told; });
    HtmlConsumedKeys::Set({}, false, {ctrlKX});
    EXPECT_EQ(told, 1);
    HtmlConsumedKeys::Set({}, true, {ctrlKX});
    EXPECT_EQ(told, 1) << "a pending sequence changes nothing a page holds";
    EXPECT_EQ(HtmlPagePolicy::documentView().toJson().value(QStringLiteral("sequences")).toArray(),
              (QJsonArray{QJsonArray{QJsonArray{75, true, false, false}, QJsonArray{88, false, false, false}}}));
    HtmlConsumedKeys::Set({{46, false, false, false}}, false, {ctrlKX});
    EXPECT_EQ(told, 2);
    HtmlConsumedKeys::RemoveListener(id);
    HtmlConsumedKeys::Set({}, false);
    EXPECT_EQ(told, 2);
}

} // namespace

// Ctrl+Enter commits a document view's edit form: no field of the page takes
// it as a new line first; other pages keep it, and plain Enter stays a field's.
TEST(HtmlConsumedKeys, CtrlEnterIsNoNewLineInDocumentViews)
{
    const HtmlPagePolicy view = HtmlPagePolicy::documentView();
    for (const char* tag : {"TEXTAREA", "INPUT", "BUTTON"}) {
        EXPECT_TRUE(view.prevents(HtmlEventType::KeyDown, QLatin1String(tag), 13, false, true, false)) << tag;
        EXPECT_FALSE(view.prevents(HtmlEventType::KeyDown, QLatin1String(tag), 13, false, false, false)) << tag;
        EXPECT_FALSE(view.prevents(HtmlEventType::KeyDown, QLatin1String(tag), 13, true, false, false)) << tag;
        EXPECT_FALSE(
            HtmlPagePolicy::taskPane().prevents(HtmlEventType::KeyDown, QLatin1String(tag), 13, false, true, false))
            << tag;
    }
    const auto blocks = [](const HtmlPagePolicy& policy) {
        for (const QJsonValue& k : policy.toJson().value(QStringLiteral("keys")).toArray())
            if (k.toArray() == QJsonArray{13, true, false, false})
                return true;
        return false;
    };
    EXPECT_TRUE(blocks(view));
    EXPECT_FALSE(blocks(HtmlPagePolicy::taskPane()));
}
