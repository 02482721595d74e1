#include "prolog/EntityCatalog.h"

#include "core/UrlOrFile.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <vector>

namespace qrx::prolog {

void EntityCatalog::LoadEntityCatalog(QString& entityCatalogFile, const QString& programFolder)
{
    if (!QFileInfo(entityCatalogFile).isFile()) {
        entityCatalogFile = programFolder + QStringLiteral("/AppData/entity.xml");
        if (!QFileInfo(entityCatalogFile).isFile())
            return;
    }
    LoadFile(entityCatalogFile);
}

bool EntityCatalog::LoadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString catalogNs = QLatin1String(kCatalogNamespace);
    const QString xlinkNs = QLatin1String(kXLinkNamespace);
    const UrlOrFile urls;

    // Depth first in document order: the base of each open element on a stack.
    QXmlStreamReader reader(&file);
    std::vector<QString> bases{path};
    QList<QPair<QString, QString>> found;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            bases.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        QString base = bases.back();
        for (const QXmlStreamAttribute& a : attributes) {
            if (a.qualifiedName() == QLatin1String("xml:base")) {
                QString combined;
                if (urls.CombineUrl(base, a.value().toString(), combined))
                    base = combined;
                break;
            }
        }
        bases.push_back(base);
        if (reader.name() != QLatin1String("resource") || reader.namespaceUri() != catalogNs)
            continue;
        QString publicId;
        bool hasPublic = false;
        QString href;
        bool hasHref = false;
        for (const QXmlStreamAttribute& a : attributes) {
            if (!hasPublic && a.qualifiedName() == QLatin1String("public")) {
                publicId = a.value().toString();
                hasPublic = true;
            } else if (!hasHref && a.name() == QLatin1String("href") && a.namespaceUri() == xlinkNs) {
                href = a.value().toString();
                hasHref = true;
            }
        }
        QString combined;
        if (publicId.isEmpty() || href.isEmpty() || !urls.CombineUrl(base, href, combined))
            continue;
        found.append({publicId, urls.CanonicalizePath(combined)});
    }
    if (reader.hasError())
        return false;
    for (const auto& entry : found) {
        if (m_table.contains(entry.first))
            continue;
        m_table.insert(entry.first, entry.second);
        m_entries.append(entry);
    }
    return true;
}

} // namespace qrx::prolog
