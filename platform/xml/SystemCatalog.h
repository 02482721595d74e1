#pragma once

#include <QSet>
#include <QString>

namespace qrx::xml {

// The system's XML catalog, as libxml2's own tools read it (`xmllint --nonet`): the files that
// XML_CATALOG_FILES lists, else /etc/xml/catalog (Debian's xml-core keeps it). It maps the
// public and system identifiers of DTDs and entities to local copies, so that a document naming
// a DTD on the web (DocBook's, say) loads without the network.
class SystemCatalog
{
public:
    // The local path the catalog maps the identifiers to; empty when it maps them to nothing,
    // or to something that is not a local file. Either identifier may be empty.
    static QString resolve(const QString& publicId, const QString& systemId);

    // The catalog files read, as named (for messages).
    static QString files();

    // Public identifiers left to the editor's own entity catalog, which comes first: the
    // catalog does not resolve them.
    static void setDeferredPublicIds(const QSet<QString>& ids);
};

} // namespace qrx::xml
