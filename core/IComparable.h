#pragma once

#include <QtGlobal>

// An item the shared sorter can order. CompareTo answers a negative value when
// this item sorts before the other, 0 when they are equal in order, positive
// when it sorts after. The default answers 0.
class IComparable
{
public:
    virtual ~IComparable() = default;
    virtual qint32 CompareTo(const IComparable& other) const
    {
        Q_UNUSED(other);
        return 0;
    }
};
