/*
 * Orders items by name alone; an item of another type compares as equal (0).
 */
#include "core/SortGeneralItem.h"

#include "platform/shell/LocaleInfo.h"

qint32 SortGeneralItem::CompareTo(const IComparable& other) const
{
    const auto* o = dynamic_cast<const SortGeneralItem*>(&other);
    if (!o)
        return 0;
    return LocaleInfo::CompareText(ItemName, o->ItemName);
}
