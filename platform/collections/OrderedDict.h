#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A keyed collection that keeps insertion order, standing in for the script
// runtime's Dictionary and the language's Collection. Keys compare either
// exactly or without regard to case (Unicode simple case folding, as
// QString::compare with Qt::CaseInsensitive).
template <class V>
class OrderedDict
{
public:
    explicit OrderedDict(bool caseSensitive = true)
        : m_caseSensitive(caseSensitive)
    { }

    bool CaseSensitive() const { return m_caseSensitive; }
    int Count() const { return int(m_items.size()); }
    bool Exists(const QString& key) const { return m_index.contains(fold(key)); }

    // Adds a new key; false (and nothing changes) when the key exists.
    bool Add(const QString& key, const V& value)
    {
        const QString k = fold(key);
        if (m_index.contains(k))
            return false;
        m_index.insert(k, m_items.size());
        m_items.append({key, value});
        return true;
    }

    // Sets the value of a key, adding it at the end when missing.
    void Set(const QString& key, const V& value)
    {
        const auto it = m_index.constFind(fold(key));
        if (it == m_index.cend())
            Add(key, value);
        else
            m_items[*it].second = value;
    }

    // The value under a key; a default-constructed value when missing.
    V Item(const QString& key) const
    {
        const auto it = m_index.constFind(fold(key));
        return it == m_index.cend() ? V() : m_items.at(*it).second;
    }
    V ItemAt(int index) const { return m_items.at(index).second; }
    QString KeyAt(int index) const { return m_items.at(index).first; }

    bool Remove(const QString& key)
    {
        const auto it = m_index.constFind(fold(key));
        if (it == m_index.cend())
            return false;
        const qsizetype at = *it;
        m_items.removeAt(at);
        m_index.erase(it);
        for (auto& i : m_index)
            if (i > at)
                --i;
        return true;
    }

    void RemoveAll()
    {
        m_items.clear();
        m_index.clear();
    }

    QStringList Keys() const
    {
        QStringList keys;
        keys.reserve(m_items.size());
        for (const auto& item : m_items)
            keys << item.first;
        return keys;
    }

    QList<V> Items() const
    {
        QList<V> values;
        values.reserve(m_items.size());
        for (const auto& item : m_items)
            values << item.second;
        return values;
    }

private:
    QString fold(const QString& key) const { return m_caseSensitive ? key : key.toCaseFolded(); }

    bool m_caseSensitive;
    QList<std::pair<QString, V>> m_items;
    QHash<QString, qsizetype> m_index;
};
