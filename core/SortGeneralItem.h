#pragma once

#include "core/IComparable.h"

#include <QString>
#include <QVariant>

// A named item of the task-pane lists: sorted by name, case-insensitively and
// by the user's locale, always ascending.
class SortGeneralItem : public IComparable
{
public:
    QString ItemName;
    QVariant ItemValue;

    qint32 CompareTo(const IComparable& other) const override;
};
