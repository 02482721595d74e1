#include "core/StartupHost.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"

bool StartupHost::CreateDomProbe()
{
    // Asking for a document is not enough: it must also take a tree and answer.
    try {
        qrx::xml::DomDocument probe = qrx::xml::DomDocument::create();
        qrx::xml::DomElement root = probe.createElement(QStringLiteral("probe"));
        probe.appendChild(root);
        root.setAttribute(QStringLiteral("ok"), QStringLiteral("1"));
        return probe.documentElement().getAttribute(QStringLiteral("ok")) == QLatin1String("1");
    } catch (...) {
        return false;
    }
}
