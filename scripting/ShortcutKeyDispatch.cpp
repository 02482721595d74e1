/*
 * Turns key presses into script jobs through a table of key sequences. Each definable press is
 * added to the pending sequence, which is looked up for the active kind of window: a prefix entry
 * keeps the sequence waiting, a binding runs its job, and finding no entry ends it. After such a
 * press, and after loading settings, the keys are published again so that document pages leave
 * them alone. A scripts object that is not owned must outlive its use here.
 */
#include "scripting/ShortcutKeyDispatch.h"

#include "platform/html/HtmlConsumedKeys.h"
#include "scripting/ShortcutScripts.h"

ShortcutKeyDispatch::ShortcutKeyDispatch(ShortcutScripts* scripts, Window window)
    : m_scripts(scripts)
    , m_window(std::move(window))
{ }

// Defined here, where ShortcutScripts is a complete type, as the owning pointer needs to destroy
// it.
ShortcutKeyDispatch::~ShortcutKeyDispatch() = default;

void ShortcutKeyDispatch::OwnScripts(std::unique_ptr<ShortcutScripts> scripts)
{
    // This destroys an object owned before, so m_scripts must be pointed at the new one right
    // after.
    m_ownedScripts = std::move(scripts);
    m_scripts = m_ownedScripts.get();
}

void ShortcutKeyDispatch::SetKeySequenceText(const QString& text)
{
    if (m_window.setKeySequenceText)
        m_window.setKeySequenceText(text);
}

int ShortcutKeyDispatch::DispatchShortcutKey(int keyCode, bool shift, bool ctrl, bool alt)
{
    auto input = std::make_shared<ShortcutKeyInput>();
    input->Alt = alt;
    input->Ctrl = ctrl;
    input->Shift = shift;
    // Codes outside 16 bits are no key of the table.
    input->SetKeyCode(keyCode >= 0 && keyCode <= 0x7fff ? short(keyCode) : short(0));
    if (!input->IsDefinableKey) {
        SetKeySequenceText(QString());
        return NotBound;
    }
    const int result = Dispatch(input);
    PublishConsumedKeys();
    return result;
}

int ShortcutKeyDispatch::Dispatch(const std::shared_ptr<ShortcutKeyInput>& input)
{
    // With Ctrl+K,Ctrl+C bound, the first press looks up "^K", finds the derived prefix and
    // answers Prefix; the second looks up "^K,^C" and runs the job.
    m_pending.Add(input);
    ::ShortcutKeyTable::Entry entry = FindForWindow(m_pending.IndexString());
    if (!entry) {
        // A key that breaks off a sequence only ends it; a key of its own
        // goes to the window's keys, so a binding always wins over them.
        const bool single = m_pending.Count() == 1;
        m_pending.Clear();
        SetKeySequenceText(QString());
        if (single && m_window.unboundKey
            && m_window.unboundKey(input->KeyCode(), input->Shift, input->Ctrl, input->Alt))
            return Ran;
        return NotBound;
    }
    if (entry->NonTerminal()) {
        SetKeySequenceText(entry->ShortcutKeyDescription);
        return Prefix;
    }
    // The job may change the table (or close the window the key came from):
    // it gets copies of the ids, and nothing of the entry is read afterwards.
    const QString packageId = entry->PackageId();
    const QString jobId = entry->JobId();
    entry.reset();
    if (m_scripts)
        m_scripts->RunShortcut(packageId, jobId);
    m_pending.Clear();
    SetKeySequenceText(QString());
    return Ran;
}

::ShortcutKeyTable::Entry ShortcutKeyDispatch::FindForWindow(const QString& sequence) const
{
    // In a document view "d" is tried first, so even a prefix there hides a general binding of the
    // same keys; elsewhere only "g" entries count.
    const bool inView = m_window.isDocumentViewActive && m_window.isDocumentViewActive();
    ::ShortcutKeyTable::Entry entry = m_table.Find((inView ? QStringLiteral("d") : QStringLiteral("g")) + sequence);
    if (!entry)
        entry = m_table.Find(QStringLiteral("g") + sequence);
    return entry;
}

bool ShortcutKeyDispatch::ClaimsKey(int keyCode, bool shift, bool ctrl, bool alt) const
{
    // While a sequence is pending the next key belongs to it, bound or not.
    if (m_pending.Count() > 0)
        return true;
    ShortcutKeyInput input;
    input.Alt = alt;
    input.Ctrl = ctrl;
    input.Shift = shift;
    // Code 0 has no name, so a code out of range, say 70000, becomes a key that is not definable
    // and is not claimed.
    input.SetKeyCode(keyCode >= 0 && keyCode <= 0x7fff ? short(keyCode) : short(0));
    return input.IsDefinableKey && FindForWindow(input.IndexString()) != nullptr;
}

QString ShortcutKeyDispatch::KeysOfJob(const QString& packageId, const QString& jobId) const
{
    // The first binding in table order wins when a job has several.
    for (const auto& entry : m_table.Entries()) {
        if (!entry->NonTerminal() && entry->PackageId().compare(packageId, Qt::CaseInsensitive) == 0
            && entry->JobId().compare(jobId, Qt::CaseInsensitive) == 0)
            return entry->Inputs().Format();
    }
    return QString();
}

bool ShortcutKeyDispatch::LoadKeyboardSettings(const qrx::xml::DomDocument& document)
{
    const bool loaded = m_table.Load(document);
    PublishConsumedKeys();
    return loaded;
}

void ShortcutKeyDispatch::PublishConsumedKeys() const
{
    using Key = qrx::html::HtmlConsumedKeys::Key;
    QList<Key> keys;
    QList<QList<Key>> sequences;
    for (const auto& entry : m_table.Entries()) {
        // FindForWindow looks up only these two kinds.
        if (entry->Window != QLatin1String("d") && entry->Window != QLatin1String("g"))
            continue;
        QList<Key> sequence;
        for (int i = 1; i <= entry->Inputs().Count(); ++i) {
            const ShortcutKeyInput& key = *entry->Inputs().Item(i);
            sequence.append({key.KeyCode(), key.Ctrl, key.Shift, key.Alt});
        }
        // Ctrl+K,Ctrl+C goes into sequences whole, while its prefix entry, being one key long,
        // puts Ctrl+K into keys.
        if (sequence.size() > 1)
            sequences.append(sequence);
        else if (sequence.size() == 1 && entry->Inputs().Item(1)->IsDefinableKey)
            keys.append(sequence.first());
    }
    qrx::html::HtmlConsumedKeys::Set(keys, m_pending.Count() > 0, sequences);
}

void ShortcutKeyDispatch::StoreKeyboardSettings(qrx::xml::DomDocument& document)
{
    m_table.Save(document);
}
