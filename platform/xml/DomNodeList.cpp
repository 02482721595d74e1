/*
 * Reads the snapshot by position, with null handles for positions outside it.
 */
#include "platform/xml/DomNodeList.h"

namespace qrx::xml {

DomNode DomNodeList::item(int index) const
{
    if (index < 0 || index >= m_nodes.size())
        return {};
    return m_nodes.at(index);
}

} // namespace qrx::xml
