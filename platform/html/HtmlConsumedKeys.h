#pragma once

#include <QList>

namespace qrx::html {

// Keys that document-view pages leave to the program: their default actions
// are cancelled at capture time when they are pressed outside a form control.
// Process-wide, as the program's key sequence is; a page learns a change when
// its policy is set again.
class HtmlConsumedKeys
{
public:
    struct Key
    {
        int code;
        bool ctrl;
        bool shift;
        bool alt;
        bool operator==(const Key&) const = default;
    };

    static void Set(const QList<Key>& keys, bool all);
    static const QList<Key>& Keys();
    // Every key but Tab and the modifier keys themselves.
    static bool All();
    // True when a key down on an element with that tag is consumed.
    static bool Consumes(const QString& tag, int code, bool ctrl, bool shift, bool alt);
};

} // namespace qrx::html
