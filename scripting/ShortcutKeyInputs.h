#pragma once

#include "scripting/ShortcutKeyInput.h"

#include <QList>
#include <QString>

#include <memory>

// A shortcut's key sequence: the combinations typed one after the other, with
// the index string that keys the sequence in the shortcut-key table cached as
// members are added.
class ShortcutKeyInputs
{
public:
    // Appends a definable combination (the object itself, shared); others are
    // ignored.
    void Add(std::shared_ptr<ShortcutKeyInput> input);
    void Add(const ShortcutKeyInput& input) { Add(std::make_shared<ShortcutKeyInput>(input)); }
    // 1-based.
    std::shared_ptr<ShortcutKeyInput> Item(int lngIndex) const { return m_items.at(lngIndex - 1); }
    int Count() const { return int(m_items.size()); }
    // "Ctrl+K,Ctrl+C", computed from the members each time.
    QString Description() const;
    // "^K,^C", as cached by Add, Clear and Parse.
    QString IndexString() const { return m_indexString; }
    void Clear();
    // Replaces the content by the sequence of a stored key text ("2,75,2,67").
    // A text with an odd number of parts, or a part that is not a decimal
    // 16-bit integer, leaves the sequence empty and answers false.
    bool Parse(const QString& text);
    // "2,75,2,67"; "" for an empty sequence.
    QString Format() const;
    // Clones of the definable members, added in order.
    ShortcutKeyInputs Clone() const;

private:
    QList<std::shared_ptr<ShortcutKeyInput>> m_items;
    QString m_indexString;
};
