#include "platform/html/HtmlHostFactory.h"

#include "platform/html/HeadlessHtmlHost.h"

namespace qrx::html {
namespace {
HtmlHostFactory::Creator& creator()
{
    static HtmlHostFactory::Creator c;
    return c;
}
} // namespace

void HtmlHostFactory::setCreator(Creator c)
{
    creator() = std::move(c);
}

bool HtmlHostFactory::hasCreator()
{
    return bool(creator());
}

HtmlHost* HtmlHostFactory::create(QWidget* parent)
{
    if (creator())
        return creator()(parent);
    // No widget parent to take ownership here; the caller owns the host.
    return new HeadlessHtmlHost();
}

} // namespace qrx::html
