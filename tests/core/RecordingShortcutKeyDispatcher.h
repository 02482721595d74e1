#pragma once

#include "core/ShortcutKeyDispatcher.h"

#include <QList>

#include <functional>

// A shortcut-key dispatcher that records each key press; onKey may act on
// one (as a bound script would) and gives the answer (3: nothing bound).
class RecordingShortcutKeyDispatcher : public ShortcutKeyDispatcher
{
public:
    struct Key
    {
        int code;
        bool shift, ctrl, alt;
        bool operator==(const Key&) const = default;
    };
    QList<Key> keys;
    std::function<int(const Key&)> onKey;

    int DispatchShortcutKey(int keyCode, bool shift, bool ctrl, bool alt) override
    {
        const Key k{keyCode, shift, ctrl, alt};
        keys << k;
        return onKey ? onKey(k) : 3;
    }
};
