#pragma once

#include "scripting/SCKeysRS.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// The rows of the Customize dialog's binding list, keyed by binding Id.
class SCKeys
{
public:
    void Clear();
    void Add(const QString& id, const QString& window, const QString& key, const QString& function);
    // Null when no row has the key.
    const SCKeysRS* Item(const QString& id) const;
    int Count() const { return int(m_rows.size()); }
    // Rows by window kind, key description and function, ignoring case.
    void Sort();
    const QList<std::shared_ptr<SCKeysRS>>& Rows() const { return m_rows; }

private:
    QList<std::shared_ptr<SCKeysRS>> m_rows;
    QHash<QString, qsizetype> m_index;
};
