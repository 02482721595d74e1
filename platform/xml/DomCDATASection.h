/*
 * Gives CDATA sections a handle type of their own; the behaviour is all inherited.
 */
#pragma once

#include "platform/xml/DomCharacterData.h"

namespace qrx::xml {

class DomCDATASection : public DomCharacterData
{
public:
    DomCDATASection() = default;
    explicit DomCDATASection(detail::NodeImpl* impl)
        : DomCharacterData(impl)
    { }
};

} // namespace qrx::xml
