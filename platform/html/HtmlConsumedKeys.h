#pragma once

#include <QList>

#include <functional>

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

    // sequences: the shortcuts of two keys or more, so that a page can keep the
    // next key of one from itself without waiting for the program's answer.
    static void Set(const QList<Key>& keys, bool all, const QList<QList<Key>>& sequences = {});
    static const QList<Key>& Keys();
    static const QList<QList<Key>>& Sequences();
    // Told when the keys or the sequences change, so that an open page takes a
    // changed binding before its next key; the id given back removes it again.
    static int AddListener(std::function<void()> listener);
    static void RemoveListener(int id);
    // Every key but Tab and the modifier keys themselves (a sequence is pending).
    // A page follows the sequences itself, so this is not sent to it.
    static bool All();
    // True when a key down on an element with that tag is consumed.
    static bool Consumes(const QString& tag, int code, bool ctrl, bool shift, bool alt);
};

} // namespace qrx::html
