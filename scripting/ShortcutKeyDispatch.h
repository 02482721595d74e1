#pragma once

#include "core/ShortcutKeyDispatcher.h"
#include "scripting/ShortcutKeyInputs.h"
#include "scripting/ShortcutKeyTable.h"

#include <QString>

#include <functional>
#include <memory>

class ShortcutScripts;

// The controller's shortcut keys: the shortcut-key table, the pending key
// sequence, and the dispatch of key presses to the jobs bound to them.
class ShortcutKeyDispatch : public ShortcutKeyDispatcher
{
public:
    // What the dispatch asks of the main window: whether its active child
    // window is a document view, panel 2 of its status bar, and its own
    // keys, offered a single key that no binding takes (true: it took it).
    struct Window
    {
        std::function<bool()> isDocumentViewActive;
        std::function<void(const QString&)> setKeySequenceText;
        std::function<bool(int keyCode, bool shift, bool ctrl, bool alt)> unboundKey;
    };

    enum Result { Prefix = 1, Ran = 2, NotBound = 3 };

    explicit ShortcutKeyDispatch(ShortcutScripts* scripts = nullptr, Window window = {});
    ~ShortcutKeyDispatch() override;

    void SetScripts(ShortcutScripts* scripts) { m_scripts = scripts; }
    // The same, owned for the dispatch's lifetime.
    void OwnScripts(std::unique_ptr<ShortcutScripts> scripts);
    ShortcutScripts* Scripts() const { return m_scripts; }
    void SetWindow(Window window) { m_window = std::move(window); }

    ::ShortcutKeyTable& ShortcutKeyTable() { return m_table; }
    const ShortcutKeyInputs& Pending() const { return m_pending; }

    int DispatchShortcutKey(int keyCode, bool shift, bool ctrl, bool alt) override;
    bool ClaimsKey(int keyCode, bool shift, bool ctrl, bool alt) const override;
    QString KeysOfJob(const QString& packageId, const QString& jobId) const override;
    bool LoadKeyboardSettings(const qrx::xml::DomDocument& document) override;
    void StoreKeyboardSettings(qrx::xml::DomDocument& document) override;

    // Tells document pages which keys are the shortcut keys' alone: the
    // first keys of the bindings and prefixes of document views, and every
    // key while a sequence is pending. Run after each change of either.
    void PublishConsumedKeys() const;

private:
    int Dispatch(const std::shared_ptr<ShortcutKeyInput>& input);
    // The entry of the sequence for the active kind of window, else the
    // general one; null when neither is in the table.
    ::ShortcutKeyTable::Entry FindForWindow(const QString& sequence) const;
    void SetKeySequenceText(const QString& text);

    ::ShortcutKeyTable m_table;
    ShortcutKeyInputs m_pending;
    ShortcutScripts* m_scripts = nullptr;
    std::unique_ptr<ShortcutScripts> m_ownedScripts;
    Window m_window;
};
