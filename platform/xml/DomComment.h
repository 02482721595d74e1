/*
 * Gives comments a handle type of their own; the behaviour is all inherited.
 */
#pragma once

#include "platform/xml/DomCharacterData.h"

namespace qrx::xml {

class DomComment : public DomCharacterData
{
public:
    DomComment() = default;
    explicit DomComment(detail::NodeImpl* impl)
        : DomCharacterData(impl)
    { }
};

} // namespace qrx::xml
