/*
 * Keeps the rows in a list, with a hash from id to list position that Add and Sort keep in step.
 */
#include "scripting/SCKeys.h"

#include "core/CommonSort.h"

void SCKeys::Clear()
{
    m_rows.clear();
    m_index.clear();
}

void SCKeys::Add(const QString& id, const QString& window, const QString& key, const QString& function)
{
    auto row = std::make_shared<SCKeysRS>();
    row->fldId = id;
    row->fldWindow = window;
    row->fldKey = key;
    row->fldFunction = function;
    // The size before the append is the new row's position. With a repeated id both rows stay
    // listed, but the lookup finds the later one.
    m_index.insert(id, m_rows.size());
    m_rows.append(row);
}

const SCKeysRS* SCKeys::Item(const QString& id) const
{
    const auto it = m_index.constFind(id);
    return it == m_index.constEnd() ? nullptr : m_rows.at(it.value()).get();
}

void SCKeys::Sort()
{
    for (const auto& row : m_rows)
        row->SortKey = row->fldWindow + row->fldKey + row->fldFunction;
    if (m_rows.size() >= 2)
        CommonSort::QuickSort(m_rows, 0, m_rows.size() - 1);
    // Sorting moved the rows, so the old positions no longer hold.
    m_index.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows[i]->fldId, i);
}
