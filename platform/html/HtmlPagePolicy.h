#pragma once

#include "platform/html/HtmlEventType.h"

#include <QJsonObject>
#include <QString>

namespace qrx::html {

// Which default actions the page cancels by itself at capture time, so that no
// handler result is needed synchronously. The page evaluates the same rules from
// toJson(); the model keeps them for tests and for checking handlers.
class HtmlPagePolicy
{
public:
    enum class Kind { None, DocumentView, TaskPane };

    HtmlPagePolicy() = default;
    explicit HtmlPagePolicy(Kind kind)
        : m_kind(kind)
    { }
    static HtmlPagePolicy documentView() { return HtmlPagePolicy(Kind::DocumentView); }
    static HtmlPagePolicy taskPane() { return HtmlPagePolicy(Kind::TaskPane); }

    // The height a row of the document view takes before the engine first
    // lays it out; rows not built yet stand in with the same height, so the
    // page's length does not change when they are built.
    static constexpr int kRowHeightEstimate = 40;

    Kind kind() const { return m_kind; }
    // True when the page prevents the event's default action. targetTag is upper case.
    bool prevents(HtmlEventType type, const QString& targetTag, int keyCode = 0, bool shift = false, bool ctrl = false,
                  bool alt = false) const;
    QJsonObject toJson() const;

private:
    Kind m_kind = Kind::None;
};

} // namespace qrx::html
