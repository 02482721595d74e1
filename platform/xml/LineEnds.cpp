#include "platform/xml/LineEnds.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

bool crLfLineEnds(const DomDocument& document)
{
    const auto* doc = static_cast<const detail::DocImpl*>(document.impl());
    return doc && doc->crLfLineEnds;
}

void setCrLfLineEnds(DomDocument& document, bool value)
{
    if (auto* doc = static_cast<detail::DocImpl*>(document.impl())) {
        doc->crLfLineEnds = value;
        // The stores' own form ends the last node too, whatever a reused document was last read from.
        if (value)
            doc->finalLineEnd = true;
    }
}

} // namespace qrx::xml
