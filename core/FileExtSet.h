#pragma once

#include "core/IComparable.h"

#include <QString>
#include <QStringList>

#include <memory>

// A named set of extensions ("s" + number as its key), holding the ids of its
// extensions in the order added, each at most once. Sets sort by name without
// regard to case.
class FileExtSet : public IComparable
{
public:
    FileExtSet() = default;
    FileExtSet(QString id, QString name)
        : Id(std::move(id))
        , Name(std::move(name))
    { }

    std::shared_ptr<FileExtSet> Clone() const;

    const QStringList& idrefs() const { return m_idrefs; }
    bool HasIdref(const QString& id) const { return m_idrefs.contains(id); }
    // An id already present is ignored.
    void AddIdref(const QString& id);
    // An absent id is ignored.
    void RemoveIdref(const QString& id) { m_idrefs.removeOne(id); }
    void ClearIdrefs() { m_idrefs.clear(); }

    qint32 CompareTo(const IComparable& other) const override;

    QString Id;
    QString Name;

private:
    QStringList m_idrefs;
};
