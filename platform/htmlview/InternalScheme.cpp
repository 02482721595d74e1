/*
 * Answers the engine's requests for internal pages from memory and for style sheets from disk. A
 * caller registers markup and gets a URL; a request for that URL is reduced to the same key and
 * looked up, until the page is released. Page table and counter are shared by all callers, so one
 * mutex guards both.
 */
#include "platform/htmlview/InternalScheme.h"

#include "platform/fs/RegularFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

namespace qrx::html {
namespace {
QMutex g_lock;
QHash<QString, QByteArray>& pages()
{
    static QHash<QString, QByteArray> p;
    return p;
}
int g_next = 0;

QString pageKey(const QUrl& url)
{
    return url.host() + url.path();
}
} // namespace

QString InternalScheme::appDataDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/AppData");
}

QString InternalScheme::registerPage(const QString& host, const QByteArray& markup)
{
    QMutexLocker l(&g_lock);
    // One counter serves all hosts: a view and then a task pane get view/1 and taskpane/2.
    const QString path = QStringLiteral("/%1").arg(++g_next);
    pages().insert(host + path, markup);
    return QStringLiteral("qrx://") + host + path;
}

void InternalScheme::releasePage(const QString& url)
{
    QMutexLocker l(&g_lock);
    pages().remove(pageKey(QUrl(url)));
}

QString InternalScheme::styleSheetUrl(const QString& pathOrName)
{
    const QFileInfo fi(pathOrName);
    const QString name = fi.fileName();
    // Only an absolute path is compared with the folder; a relative one is cut down to its file
    // name.
    if (fi.isAbsolute() && QDir(fi.absolutePath()) != QDir(appDataDir()))
        return {};
    return QStringLiteral("qrx://appdata/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void InternalScheme::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const QString host = url.host();
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (host == QLatin1String("view") || host == QLatin1String("taskpane")) {
        QByteArray markup;
        {
            QMutexLocker l(&g_lock);
            markup = pages().value(pageKey(url));
        }
        // An unknown key yields a null array, which differs from markup that is empty but not
        // null.
        if (markup.isNull()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The job owns the buffer, so the bytes last as long as the job that reads them.
        auto* buf = new QBuffer(job);
        buf->setData(markup);
        job->reply("text/html;charset=utf-8", buf);
        return;
    }
    if (host == QLatin1String("appdata")) {
        // A plain style-sheet name: no folders, nothing outside AppData.
        const QString name = url.path().mid(1);
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+\\.css$"));
        // The pattern allows no slash, so "sub/a.css" is denied; the dot test also turns away
        // "..css", which the pattern would accept.
        if (!plain.match(name).hasMatch() || name.startsWith(QLatin1Char('.'))) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const RegularFile::Read f = RegularFile::read(appDataDir() + QLatin1Char('/') + name);
        if (!f.ok()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buf = new QBuffer(job);
        buf->setData(f.bytes);
        job->reply("text/css", buf);
        return;
    }
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

} // namespace qrx::html
