/*
 * Finds local files for DTDs and entities in two separate sources: a table of the program's own
 * copies and libxml2's catalog. The table is replaced as a whole and handed out by value, so
 * callers never hold a reference into it. resolve() asks the catalog alone, so a caller that wants
 * the own copies first must try ownCopy() before it. One mutex guards both the table and the
 * catalog lookups.
 */
#include "platform/xml/SystemCatalog.h"

#include "platform/xml/XmlGlobal.h"

#include <QMutex>
#include <QMutexLocker>

#include <libxml/catalog.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>

namespace qrx::xml {

namespace {

QMutex g_mutex;
QHash<QString, QString> g_ownCopies;

} // namespace

QString SystemCatalog::files()
{
    // What libxml2 reads when it sets its catalog up.
    const char* listed = std::getenv("XML_CATALOG_FILES");
    // A variable that is set but empty gives an empty list, not the default path.
    return listed ? QString::fromLocal8Bit(listed).simplified() : QStringLiteral("/etc/xml/catalog");
}

void SystemCatalog::setOwnCopies(const QHash<QString, QString>& copies)
{
    const QMutexLocker lock(&g_mutex);
    g_ownCopies = copies;
}

QString SystemCatalog::ownCopy(const QString& publicId)
{
    const QMutexLocker lock(&g_mutex);
    return g_ownCopies.value(publicId);
}

QHash<QString, QString> SystemCatalog::ownCopies()
{
    const QMutexLocker lock(&g_mutex);
    return g_ownCopies;
}

QString SystemCatalog::resolve(const QString& publicId, const QString& systemId)
{
    global::ensureInitialized();
    const QMutexLocker lock(&g_mutex);
    if (publicId.isEmpty() && systemId.isEmpty())
        return QString();
    // An absent identifier goes to libxml2 as null, not as an empty string.
    const QByteArray pub = publicId.toUtf8();
    const QByteArray sys = systemId.toUtf8();
    // The catalog files themselves are opened through the layer's guarded reader (a catalog
    // that names a pipe is refused, not waited on).
    xmlChar* found = xmlCatalogResolve(pub.isEmpty() ? nullptr : reinterpret_cast<const xmlChar*>(pub.constData()),
                                       sys.isEmpty() ? nullptr : reinterpret_cast<const xmlChar*>(sys.constData()));
    if (!found)
        return QString();
    // Copied before the free, since libxml2 hands the string over to its caller.
    const QString target = QString::fromUtf8(reinterpret_cast<const char*>(found));
    xmlFree(found);
    bool refused = false;
    const QString path = global::localPathForUrl(target, &refused);
    return refused ? QString() : path;
}

} // namespace qrx::xml
