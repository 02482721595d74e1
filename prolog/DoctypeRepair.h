#pragma once

#include <QString>

#include <functional>

namespace qrx::prolog {

class InputSource;
class XmlMonoParser;

// The prolog side of the DOCTYPE repair: a document names its DTD by a public
// identifier that the entity catalog knows and a system identifier that cannot be
// reached. The system literal is replaced by the catalog's location, and the copy
// written from it equals the file byte for byte everywhere else. The XML toolkit
// loads that copy in place of the file.
class DoctypeRepair
{
public:
    // Public identifier -> location; "" when unknown.
    using Resolver = std::function<QString(const QString&)>;

    // Walks Document, Prolog, DocTypeDecl, ExternalID to the PublicId and SystemId
    // leaves of the last parse and replaces the system literal in the source's
    // text. False when a leaf is missing, the identifier is unknown, or the leaf no
    // longer matches the text.
    static bool PatchSystemId(const XmlMonoParser& parser, InputSource& input, const Resolver& resolve);

    // Bytes copied so far and the file's size; it may throw to stop the copy, which is then
    // dropped.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Reads the file's prolog, patches it and writes the copy to `copyPath` in the file's
    // own encoding, the rest of the file copied after it piece by piece. False, with
    // nothing written, when the file is not a regular file, cannot be read back to its own
    // bytes (malformed, or an encoding that does not round-trip) or has nothing to repair;
    // false too when the copy cannot be written.
    static bool WriteRepairedCopy(const QString& path, const QString& copyPath, const Resolver& resolve,
                                  const Progress& progress = {});
};

} // namespace qrx::prolog
