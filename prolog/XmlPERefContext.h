#pragma once

#include <QtGlobal>

namespace qrx::prolog {

// One saved parameter-entity context number of the parser.
class XmlPERefContext
{
public:
    qint32 Value = 0;
};

} // namespace qrx::prolog
