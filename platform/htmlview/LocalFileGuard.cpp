/*
 * Decides by folder which local files a local page may load and whether a page may run scripts.
 * Both checks resolve the paths first and then compare them as strings; the script-free folder is
 * one setting for the whole process.
 */
#include "platform/htmlview/LocalFileGuard.h"

#include <QDir>
#include <QFileInfo>

namespace qrx::html {

namespace {

// Resolve ".." and links before comparing folders.
QString resolved(const QString& p)
{
    // Empty for a path that does not exist; the cleaned path then stands in, with ".." folded but
    // links unresolved.
    const QString c = QFileInfo(p).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(p) : c;
}

bool inside(const QString& folder, const QString& path)
{
    // The added slash keeps /docs from matching /docs2/a.html.
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

QString& scriptFreeFolder()
{
    static QString folder;
    return folder;
}

} // namespace

bool LocalFileGuard::allowed(const QUrl& page, const QUrl& request)
{
    if (!request.isLocalFile() || !page.isLocalFile())
        return true;
    const QString folder = resolved(QFileInfo(page.toLocalFile()).absolutePath());
    const QString path = resolved(QFileInfo(request.toLocalFile()).absoluteFilePath());
    return inside(folder, path);
}

void LocalFileGuard::setScriptFreeFolder(const QString& folder)
{
    scriptFreeFolder() = folder.isEmpty() ? QString() : resolved(QFileInfo(folder).absoluteFilePath());
}

bool LocalFileGuard::runsScripts(const QUrl& page)
{
    if (!page.isLocalFile() || scriptFreeFolder().isEmpty())
        return true;
    return !inside(scriptFreeFolder(), resolved(QFileInfo(page.toLocalFile()).absoluteFilePath()));
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    if (!allowed(info.firstPartyUrl(), info.requestUrl()))
        info.block(true);
}

} // namespace qrx::html
