#pragma once

#include <QtGlobal>

namespace qrx::html {

// Names one attached handler, for detachEvent.
struct HtmlEventConnection
{
    quint64 id = 0;
    bool isValid() const { return id != 0; }
};

} // namespace qrx::html
