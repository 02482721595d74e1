#pragma once

#include <QString>

namespace qrx::xml {
class DomDocument;
}

// The shortcut-key dispatcher the controller feeds key presses into. The
// scripting layer implements it; until one is installed no key is bound.
class ShortcutKeyDispatcher
{
public:
    virtual ~ShortcutKeyDispatcher() = default;

    // Feeds one key press into the pending multi-key sequence: 1 when the
    // sequence begins a longer binding, 2 when a bound script job ran, 3 when
    // nothing is bound.
    virtual int DispatchShortcutKey(int keyCode, bool shift, bool ctrl, bool alt) = 0;

    // True when the key press is the shortcut keys' before any menu shortcut
    // or access key of the window sees it: a sequence is pending, or the key
    // begins a binding (or a longer one) for the active kind of window.
    virtual bool ClaimsKey(int /*keyCode*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) const { return false; }

    // The stored key text ("2,79") of the first binding that runs the job of
    // the package; "" when none does.
    virtual QString KeysOfJob(const QString& /*packageId*/, const QString& /*jobId*/) const { return QString(); }

    // The bindings from keyboard.xml's document as loaded (false when it is
    // not a keyboard file), and back into it before it is saved.
    virtual bool LoadKeyboardSettings(const qrx::xml::DomDocument& /*document*/) { return true; }
    virtual void StoreKeyboardSettings(qrx::xml::DomDocument& /*document*/) { }
};
