/*
 * Compares two nodes by number in mode 2 and by text otherwise, then applies the process-wide
 * direction.
 */
#include "core/SortXmlNode.h"

#include "core/GlobalModule.h"

#include "platform/shell/LocaleInfo.h"

qint32 SortXmlNode::CompareTo(const IComparable& other) const
{
    const auto* o = dynamic_cast<const SortXmlNode*>(&other);
    if (!o)
        return 0;
    const int direction = GlobalModule::gSortDirection;
    if (GlobalModule::gSortMode == 2) {
        if (m_keyNumber > o->m_keyNumber)
            return direction;
        if (m_keyNumber < o->m_keyNumber)
            return -direction;
        // A NaN key is neither greater nor smaller, so it ties with every number.
        return 0;
    }
    return LocaleInfo::CompareText(m_keyText, o->m_keyText) * direction;
}
