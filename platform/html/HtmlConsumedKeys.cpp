/*
 * Holds the process-wide key bindings in function-local statics and answers whether a key press
 * belongs to the program. Set() replaces the bindings and calls the listeners, which can then read
 * the new lists through the accessors. No lock guards this state.
 */
#include "platform/html/HtmlConsumedKeys.h"

#include <QString>

#include <map>

namespace qrx::html {
namespace {

QList<HtmlConsumedKeys::Key>& KeyList()
{
    static QList<HtmlConsumedKeys::Key> keys;
    return keys;
}

QList<QList<HtmlConsumedKeys::Key>>& SequenceList()
{
    static QList<QList<HtmlConsumedKeys::Key>> sequences;
    return sequences;
}

std::map<int, std::function<void()>>& Listeners()
{
    // Never destroyed: a window that goes after the statics still removes its listener.
    static auto* listeners = new std::map<int, std::function<void()>>;
    return *listeners;
}

bool& AllKeys()
{
    static bool all = false;
    return all;
}

} // namespace

void HtmlConsumedKeys::Set(const QList<Key>& keys, bool all, const QList<QList<Key>>& sequences)
{
    // Stored before the comparison, because a change of this flag alone calls no listener.
    AllKeys() = all;
    if (KeyList() == keys && SequenceList() == sequences)
        return;
    KeyList() = keys;
    SequenceList() = sequences;
    // A listener may add or remove listeners: each is told from a copy.
    const auto listeners = Listeners();
    // The id is looked up again in the live map: a listener removed by an earlier one in this
    // round must not be called.
    for (const auto& [id, listener] : listeners)
        if (Listeners().count(id))
            listener();
}

int HtmlConsumedKeys::AddListener(std::function<void()> listener)
{
    static int lastId = 0;
    Listeners().emplace(++lastId, std::move(listener));
    return lastId;
}

void HtmlConsumedKeys::RemoveListener(int id)
{
    Listeners().erase(id);
}

const QList<QList<HtmlConsumedKeys::Key>>& HtmlConsumedKeys::Sequences()
{
    return SequenceList();
}

const QList<HtmlConsumedKeys::Key>& HtmlConsumedKeys::Keys()
{
    return KeyList();
}

bool HtmlConsumedKeys::All()
{
    return AllKeys();
}

bool HtmlConsumedKeys::Consumes(const QString& tag, int code, bool ctrl, bool shift, bool alt)
{
    // Form controls keep their keys.
    if (tag == QLatin1String("INPUT") || tag == QLatin1String("TEXTAREA") || tag == QLatin1String("SELECT"))
        return false;
    // 9 is Tab, and 16, 17 and 18 are Shift, Ctrl and Alt.
    if (AllKeys())
        return code != 9 && code != 16 && code != 17 && code != 18;
    // The modifiers must match exactly: a binding for Ctrl+S does not consume Ctrl+Shift+S.
    return KeyList().contains(Key{code, ctrl, shift, alt});
}

} // namespace qrx::html
