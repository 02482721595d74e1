#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

// Text, CDATA sections and comments.
class DomCharacterData : public DomNode
{
public:
    DomCharacterData() = default;
    explicit DomCharacterData(detail::NodeImpl* impl)
        : DomNode(impl)
    { }

    QString data() const;
    void setData(const QString& data);
    int length() const;
};

} // namespace qrx::xml
