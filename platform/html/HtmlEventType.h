#pragma once

#include <QString>

namespace qrx::html {

enum class HtmlEventType {
    Click,
    DblClick,
    KeyDown,
    KeyPress,
    KeyUp,
    MouseOver,
    MouseOut,
    ContextMenu,
    Copy,
    SelectStart,
    Focus,
    Blur,
    Change,
    Select,
    Activate,
    BeforeEditFocus,
    Scroll
};

// The page's name of an event type ("click", "keydown", ...), and back; an
// unknown name gives false.
QString htmlEventTypeName(HtmlEventType type);
bool htmlEventTypeFromName(const QString& name, HtmlEventType* type);

} // namespace qrx::html
