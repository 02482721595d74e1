/*
 * Translates event types to page names and back through one table indexed by the enum's value.
 */
#include "platform/html/HtmlEventType.h"

namespace qrx::html {
namespace {
// The order must match HtmlEventType: KeyDown is 2 and kNames[2] is "keydown". A type inserted
// there needs its name at the same position here.
const char* const kNames[] = {"click",    "dblclick",    "keydown",  "keypress",        "keyup", "mouseover",
                              "mouseout", "contextmenu", "copy",     "selectstart",     "focus", "blur",
                              "change",   "select",      "activate", "beforeeditfocus", "scroll"};
}

QString htmlEventTypeName(HtmlEventType type)
{
    return QString::fromLatin1(kNames[static_cast<int>(type)]);
}

// The match is case-sensitive, and *type stays untouched when the name is unknown.
bool htmlEventTypeFromName(const QString& name, HtmlEventType* type)
{
    for (int i = 0; i < int(std::size(kNames)); ++i) {
        if (name == QLatin1String(kNames[i])) {
            *type = static_cast<HtmlEventType>(i);
            return true;
        }
    }
    return false;
}

} // namespace qrx::html
