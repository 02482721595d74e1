/*
 * Builds a lookup from public identifiers to locations of DTD copies out of a catalog file.
 * LoadEntityCatalog settles which file to use, LoadFile parses and validates it, and
 * CollectCatalogEntries walks the element tree, handing the base for relative locations down with
 * each call. A hash answers lookups and a list keeps the order. Loading does not clear either, so
 * a second file only adds identifiers that are still missing.
 */
#include "prolog/EntityCatalog.h"

#include "core/UrlOrFile.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/SystemCatalog.h"

#include <QFileInfo>

namespace qrx::prolog {

EntityCatalog& EntityCatalog::Shared()
{
    static EntityCatalog catalog;
    return catalog;
}

void EntityCatalog::LoadEntityCatalog(QString& entityCatalogFile, const QString& programFolder)
{
    // The argument is changed even when the fallback file is missing too, so the caller then holds
    // the program folder's path and the table stays as it was.
    if (!QFileInfo(entityCatalogFile).isFile()) {
        entityCatalogFile = programFolder + QStringLiteral("/AppData/entity.xml");
        if (!QFileInfo(entityCatalogFile).isFile())
            return;
    }
    LoadFile(entityCatalogFile);
}

bool EntityCatalog::LoadFile(const QString& path)
{
    qrx::xml::DomDocument dom = qrx::xml::DomDocument::create();
    dom.setResolveExternals(true);
    dom.setValidateOnParse(true);
    dom.setPreserveWhiteSpace(false);
    if (!dom.load(path))
        return false;
    const qrx::xml::DomElement root = dom.documentElement();
    if (root.isNull())
        return false;
    // The catalog's own path is the outermost base, so locations without an "xml:base" above them
    // are relative to the catalog file.
    CollectCatalogEntries(root, path);
    // The process's own copies are read where a DTD named on the web is wanted, before the
    // system's catalog, so that the document keeps its DOCTYPE as written.
    if (this == &Shared())
        qrx::xml::SystemCatalog::setOwnCopies(m_table);
    return true;
}

void EntityCatalog::CollectCatalogEntries(const qrx::xml::DomNode& element, const QString& inheritedBase)
{
    const UrlOrFile urls;
    const qrx::xml::DomNamedNodeMap attributes = element.attributes();
    QString base = inheritedBase;
    const qrx::xml::DomNode xmlBase = attributes.getNamedItem(QStringLiteral("xml:base"));
    if (!xmlBase.isNull()) {
        QString combined;
        // An "xml:base" may itself be relative, so it is combined with the base from above. If
        // that fails, the inherited base stays in force.
        if (urls.CombineUrl(inheritedBase, xmlBase.nodeValue(), combined))
            base = combined;
    }
    if (element.baseName() == QLatin1String("resource") && element.namespaceURI() == QLatin1String(kCatalogNamespace)) {
        const qrx::xml::DomNode publicAttribute = attributes.getNamedItem(QStringLiteral("public"));
        if (!publicAttribute.isNull()) {
            const QString publicId = publicAttribute.nodeValue();
            QString href;
            // The attribute is matched by local name and namespace, because a document may bind
            // any prefix to the XLink namespace.
            for (int i = 0; i < attributes.length(); ++i) {
                const qrx::xml::DomNode a = attributes.item(i);
                if (a.baseName() == QLatin1String("href") && a.namespaceURI() == QLatin1String(kXLinkNamespace)) {
                    href = a.nodeValue();
                    break;
                }
            }
            QString combined;
            // Hash and list change together under this one test, so they hold the same identifiers
            // and a duplicate enters neither.
            if (!publicId.isEmpty() && !href.isEmpty() && urls.CombineUrl(base, href, combined)
                && !m_table.contains(publicId)) {
                const QString location = urls.CanonicalizePath(combined);
                m_table.insert(publicId, location);
                m_entries.append({publicId, location});
            }
        }
    }
    for (qrx::xml::DomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeType() == qrx::xml::DomNodeType::Element)
            CollectCatalogEntries(child, base);
    }
}

} // namespace qrx::prolog
