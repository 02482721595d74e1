/*
 * Hands out a new filter from one program-wide factory, which a higher layer sets, and falls back
 * on a filter that does nothing.
 */
#include "document/XhtmlFilter.h"

namespace {

// Stands in until the web browser layer installs the real filter.
class UnchangedXhtmlFilter : public XhtmlFilter
{
public:
    void FilterXhtml(const qrx::xml::DomNode&, qint32) override { }
};

XhtmlFilter::Factory& InstalledFactory()
{
    // Local to the function, so it is constructed on first use, whichever file's static
    // initialisation asks first.
    static XhtmlFilter::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<XhtmlFilter> XhtmlFilter::Create()
{
    if (const Factory& factory = InstalledFactory()) {
        if (auto filter = factory())
            return filter;
    }
    return std::make_unique<UnchangedXhtmlFilter>();
}

void XhtmlFilter::SetFactory(Factory factory)
{
    InstalledFactory() = std::move(factory);
}

bool XhtmlFilter::HasFactory()
{
    return bool(InstalledFactory());
}
