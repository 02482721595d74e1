/*
 * Typed handle for plain text nodes; it adds no members beyond its constructors.
 */
#pragma once

#include "platform/xml/DomCharacterData.h"

namespace qrx::xml {

class DomText : public DomCharacterData
{
public:
    DomText() = default;
    explicit DomText(detail::NodeImpl* impl)
        : DomCharacterData(impl)
    { }
};

} // namespace qrx::xml
