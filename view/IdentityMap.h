#pragma once

#include <QHash>
#include <QList>

#include <algorithm>

// A keyed collection in insertion order whose keys are node identities that
// are never reused in a run. Re-adding a key replaces its entry and moves it
// to the end of the order. The shared core of the two link maps of a view.
template <class Key, class Item>
class IdentityMap
{
public:
    void Add(quint64 identity, const Key& key, const Item& item)
    {
        m_entries.insert(identity, Entry{key, item, ++m_nextOrder});
    }
    const Item* Find(quint64 identity) const
    {
        const auto it = m_entries.constFind(identity);
        return it == m_entries.cend() ? nullptr : &it->item;
    }
    void Remove(quint64 identity) { m_entries.remove(identity); }
    int Count() const { return int(m_entries.size()); }
    // The items in insertion order (sorted on demand: enumerating is rare,
    // adding and looking up are not).
    template <class Out, class Convert>
    QList<Out> ItemsInOrder(Convert convert) const
    {
        QList<const Entry*> entries;
        entries.reserve(m_entries.size());
        for (const Entry& e : m_entries)
            entries.append(&e);
        std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
        QList<Out> items;
        items.reserve(entries.size());
        for (const Entry* e : entries)
            items.append(convert(e->item));
        return items;
    }

private:
    struct Entry
    {
        Key key; // held so that the key node lives as long as its entry
        Item item;
        quint64 order = 0;
    };
    QHash<quint64, Entry> m_entries;
    quint64 m_nextOrder = 0;
};
