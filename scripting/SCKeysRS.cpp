/*
 * Orders rows by SortKey, which SCKeys::Sort fills first; other must be an SCKeysRS.
 */
#include "scripting/SCKeysRS.h"

qint32 SCKeysRS::CompareTo(const IComparable& other) const
{
    const auto& row = static_cast<const SCKeysRS&>(other);
    const int c = SortKey.compare(row.SortKey, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
