#include "platform/htmlview/LocalFileGuard.h"

#include <QDir>
#include <QFileInfo>

namespace qrx::html {

bool LocalFileGuard::allowed(const QUrl& page, const QUrl& request)
{
    if (!request.isLocalFile() || !page.isLocalFile())
        return true;
    // Resolve ".." and links before comparing folders.
    auto resolved = [](const QString& p) {
        const QString c = QFileInfo(p).canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(p) : c;
    };
    const QString folder = resolved(QFileInfo(page.toLocalFile()).absolutePath());
    const QString path = resolved(QFileInfo(request.toLocalFile()).absoluteFilePath());
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    if (!allowed(info.firstPartyUrl(), info.requestUrl()))
        info.block(true);
}

} // namespace qrx::html
