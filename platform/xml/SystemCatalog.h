#pragma once

#include <QHash>
#include <QString>

namespace qrx::xml {

// The system's XML catalog, as libxml2's own tools read it (`xmllint --nonet`): the files that
// XML_CATALOG_FILES lists, else /etc/xml/catalog (Debian's xml-core keeps it). It maps the
// public and system identifiers of DTDs and entities to local copies, so that a document naming
// a DTD on the web (DocBook's, say) loads without the network. Beside it the program's own
// copies (XHTML's DTDs), which come first.
class SystemCatalog
{
public:
    // The local path the catalog maps the identifiers to; empty when it maps them to nothing,
    // or to something that is not a local file. Either identifier may be empty.
    static QString resolve(const QString& publicId, const QString& systemId);

    // The catalog files read, as named (for messages).
    static QString files();

    // The editor's own local copies of DTDs, by public identifier (its entity catalog). They
    // come before the system's catalog; a copy that is missing leaves the identifier to it.
    static void setOwnCopies(const QHash<QString, QString>& copies);

    // The editor's own copy for the public identifier, as recorded (a path or a file URL, which
    // need not exist); empty when it has none.
    static QString ownCopy(const QString& publicId);
    // All of them (the transform worker gets the editor's).
    static QHash<QString, QString> ownCopies();
};

} // namespace qrx::xml
