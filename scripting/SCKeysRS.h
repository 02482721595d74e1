#pragma once

#include "core/IComparable.h"

#include <QString>

// One row of the Customize dialog's binding list.
class SCKeysRS : public IComparable
{
public:
    QString fldId;
    QString fldWindow;
    QString fldKey;
    QString fldFunction;
    QString SortKey;

    // The sign of comparing the sort keys as text, ignoring case.
    qint32 CompareTo(const IComparable& other) const override;
};
