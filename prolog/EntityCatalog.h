#pragma once

#include "platform/xml/DomNode.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace qrx::prolog {

// The public-identifier catalog: public identifier -> location of a local copy of
// the DTD, read once from a file in the XML Namespace Catalog format. Entries are
// the catalog namespace's "resource" elements at any depth; "xml:base" on any
// element sets the base of relative locations below it. The first entry for an
// identifier wins. Every failure is silent and only leaves the table smaller.
class EntityCatalog
{
public:
    static constexpr const char* kCatalogNamespace = "http://www.openhealth.org/XMLCatalog/";
    static constexpr const char* kXLinkNamespace = "http://www.w3.org/1999/xlink";

    // The catalog of this process: the controller loads it at start-up, and the
    // DOCTYPE repair, the new-document dialog and the XHTML conversion read it.
    static EntityCatalog& Shared();

    // Reads the file named by `entityCatalogFile` into the table. When no file is
    // there, the option becomes the program folder's AppData/entity.xml and that
    // file is read instead.
    void LoadEntityCatalog(QString& entityCatalogFile, const QString& programFolder);
    // Reads one catalog file; false when it cannot be loaded (missing, not
    // well-formed, invalid against its own DTD): the table then keeps what it had.
    bool LoadFile(const QString& path);

    // The location recorded for the identifier; "" when there is none.
    QString ResolvePublicId(const QString& publicId) const { return m_table.value(publicId); }
    // The whole table, in the order of the catalog file.
    const QList<QPair<QString, QString>>& Entries() const { return m_entries; }

    // Adds the entries of the element and its descendants, depth first in document
    // order; relative locations resolve against the nearest "xml:base".
    void CollectCatalogEntries(const qrx::xml::DomNode& element, const QString& inheritedBase);

private:
    QHash<QString, QString> m_table;
    QList<QPair<QString, QString>> m_entries;
};

} // namespace qrx::prolog
