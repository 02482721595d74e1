#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A control's tag: key=value pairs separated by ";", for example
// "o=replaceEntity;c=3310;t=3311" ("c" caption text number, "t" tooltip text
// number, "o" the option the control shows).
class ControlTag
{
public:
    ControlTag() = default;
    // Empty pieces are skipped; a piece is split at its first "="; a piece
    // without "=" gives the value "". A repeated key keeps its first value.
    static ControlTag Parse(const QString& tag);

    bool Has(const QString& key) const;
    QString Value(const QString& key) const;
    const QList<QPair<QString, QString>>& Pairs() const { return m_pairs; }

private:
    QList<QPair<QString, QString>> m_pairs;
};
