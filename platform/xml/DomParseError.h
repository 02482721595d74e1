#pragma once

#include "platform/xml/DomError.h"

#include <QString>

namespace qrx::xml {

// Why the last load or loadXML failed; errorCode 0 after a successful load.
struct DomParseError
{
    HResult errorCode = 0;
    QString reason;
    int line = 0;
    int linepos = 0; // in characters
    QString srcText;
    int filepos = 0;
    QString url;
};

} // namespace qrx::xml
