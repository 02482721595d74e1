#pragma once

#include "platform/xml/DomNode.h"

#include <functional>
#include <memory>

// The XHTML filter of the web conversion, as the document model sees it: it
// cleans a node's subtree in place (level 1 the first pass only, level 2 both).
// The web browser layer's XhtmlTools implements it and installs a factory;
// until then a stand-in that leaves the subtree as it is answers.
class XhtmlFilter
{
public:
    using Factory = std::function<std::unique_ptr<XhtmlFilter>()>;

    virtual ~XhtmlFilter() = default;
    virtual void FilterXhtml(const qrx::xml::DomNode& node, qint32 level) = 0;

    // A new filter for one use, from the installed factory or the stand-in.
    static std::unique_ptr<XhtmlFilter> Create();
    // Empty goes back to the stand-in.
    static void SetFactory(Factory factory);
    static bool HasFactory();
};
