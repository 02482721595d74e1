#pragma once

#include <memory>

class XhtmlTools;

// The XHTML tools the whole program shares (HTML-compatible saves, the
// serializer's empty elements, wrapping transform results, links copied to
// the palette). Start-up makes them; they are made on first use when it has
// not, so that the layer also works headless.
class XhtmlGlobals
{
public:
    static std::unique_ptr<XhtmlTools> gXhtmlTools;

    static XhtmlTools& Tools();
    // Drops them (tests and the end of the process).
    static void Reset();
};
