#pragma once

#include "scripting/InputAndCommand.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace qrx::xml {
class DomDocument;
}

// The shortcut-key table: bindings and prefix entries keyed by their Id
// (window kind and index string, compared exactly), in the order of first
// insertion. It reads and writes keyboard.xml's document.
class ShortcutKeyTable
{
public:
    using Entry = std::shared_ptr<InputAndCommand>;

    const QList<Entry>& Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    Entry Find(const QString& id) const;
    bool Contains(const QString& id) const { return m_index.contains(id); }
    // Adds the entry, or replaces the value of the entry with its Id in place.
    void Put(Entry entry);
    bool Remove(const QString& id);
    void Clear();

    // Removes every prefix entry and derives them afresh: one per proper
    // prefix of a binding's sequence in its window kind, unless a binding
    // holds that key. Linear in the number of bindings.
    void DerivePrefixBindings();

    // Reads a keyboard.xml document: false, with the table untouched, when its
    // root is not "keyboard". Bindings of packages that are not loaded are
    // kept (they come back with their package and are saved again); an
    // element whose key text does not parse is dropped alone, and an element
    // marked as a prefix entry is skipped, so that it never replaces a
    // binding. Ends with the prefix derivation.
    bool Load(const qrx::xml::DomDocument& document);
    // Keys of the elements the last load dropped because their key text did
    // not parse.
    const QStringList& DroppedKeys() const { return m_droppedKeys; }
    // Rewrites the document from the bindings, in table order.
    void Save(qrx::xml::DomDocument& document) const;

private:
    void Reindex(qsizetype from);

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
    QStringList m_droppedKeys;
};
