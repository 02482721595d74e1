#include "platform/html/HtmlPagePolicy.h"

#include "platform/html/HtmlConsumedKeys.h"

#include <QJsonArray>

namespace qrx::html {
namespace {

struct Key
{
    int code;
    bool ctrl;
    bool shift;
    bool fieldKeeps = false; // a text field still does its own action
};

// Keys whose engine action (select all, and what other engines bind to the rest)
// must not happen inside our pages. Select all stays a field's own: it selects the field's text.
constexpr Key kBlockedKeys[] = {
    {78, true, false},       // Ctrl+N
    {70, true, false},       // Ctrl+F
    {65, true, false, true}, // Ctrl+A
    {80, true, false},       // Ctrl+P
    {116, false, false},     // F5
    {116, true, false},      // Ctrl+F5
    {117, false, false},     // F6
    {117, true, false},      // Ctrl+F6
    {117, false, true},      // Shift+F6
};

// Ctrl+Enter commits a document view's edit form: a text area must not take
// it as a new line first.
constexpr Key kCommitKey = {13, true, false};

bool IsTextField(const QString& tag)
{
    return tag == QLatin1String("INPUT") || tag == QLatin1String("TEXTAREA");
}

constexpr int kTab = 9;

// Inserts of fewer rows are built at once; longer ones in runs of kDeferRun
// rows, each built once it comes within kDeferMargin pixels of the window.
constexpr int kDeferLeast = 64;
constexpr int kDeferRun = 50;
constexpr int kDeferMargin = 800;

} // namespace

bool HtmlPagePolicy::prevents(HtmlEventType type, const QString& tag, int keyCode, bool shift, bool ctrl,
                              bool alt) const
{
    if (m_kind == Kind::None)
        return false;
    switch (type) {
    case HtmlEventType::ContextMenu:
        return m_kind == Kind::DocumentView;
    case HtmlEventType::SelectStart:
        return !IsTextField(tag);
    case HtmlEventType::KeyDown:
        if (m_kind == Kind::DocumentView && HtmlConsumedKeys::Consumes(tag, keyCode, ctrl, shift, alt))
            return true;
        if (!alt) {
            for (const Key& k : kBlockedKeys)
                if (k.code == keyCode && k.ctrl == ctrl && k.shift == shift && !(k.fieldKeeps && IsTextField(tag)))
                    return true;
            if (m_kind == Kind::DocumentView && keyCode == kCommitKey.code && ctrl == kCommitKey.ctrl
                && shift == kCommitKey.shift)
                return true;
        }
        // Tab stays in the view: the body keeps the focus.
        return m_kind == Kind::DocumentView && keyCode == kTab && !ctrl && tag == QLatin1String("BODY");
    default:
        return false;
    }
}

QJsonObject HtmlPagePolicy::toJson() const
{
    QJsonObject o;
    if (m_kind == Kind::None)
        return o;
    QJsonArray keys;
    for (const Key& k : kBlockedKeys)
        keys.append(QJsonArray{k.code, k.ctrl, k.shift, k.fieldKeeps});
    if (m_kind == Kind::DocumentView)
        keys.append(QJsonArray{kCommitKey.code, kCommitKey.ctrl, kCommitKey.shift, kCommitKey.fieldKeeps});
    o.insert(QStringLiteral("keys"), keys);
    if (m_kind == Kind::DocumentView) {
        QJsonArray consumed;
        for (const HtmlConsumedKeys::Key& k : HtmlConsumedKeys::Keys())
            consumed.append(QJsonArray{k.code, k.ctrl, k.shift, k.alt});
        o.insert(QStringLiteral("consumedKeys"), consumed);
        QJsonArray sequences;
        for (const QList<HtmlConsumedKeys::Key>& sequence : HtmlConsumedKeys::Sequences()) {
            QJsonArray keysOfSequence;
            for (const HtmlConsumedKeys::Key& k : sequence)
                keysOfSequence.append(QJsonArray{k.code, k.ctrl, k.shift, k.alt});
            sequences.append(keysOfSequence);
        }
        o.insert(QStringLiteral("sequences"), sequences);
        // Long runs of rows in the children's containers are built near the
        // window only, in runs small enough to answer input between them.
        o.insert(QStringLiteral("deferRows"),
                 QJsonObject{{QStringLiteral("containers"), QJsonArray{QStringLiteral("p1"), QStringLiteral("p2"),
                                                                       QStringLiteral("p3"), QStringLiteral("p4")}},
                             {QStringLiteral("least"), kDeferLeast},
                             {QStringLiteral("run"), kDeferRun},
                             {QStringLiteral("rowHeight"), kRowHeightEstimate},
                             {QStringLiteral("margin"), kDeferMargin}});
    }
    o.insert(QStringLiteral("contextMenu"), m_kind == Kind::DocumentView);
    o.insert(QStringLiteral("tabOnBody"), m_kind == Kind::DocumentView);
    o.insert(QStringLiteral("selectStartTags"), QJsonArray{QStringLiteral("INPUT"), QStringLiteral("TEXTAREA")});
    return o;
}

} // namespace qrx::html
