#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace qrx::xml::detail {

// What the editor sends the transform worker on its standard input: the trees as TreeWire bytes
// (the source with its start node marked), the bounds of the run and the editor's entity catalog,
// so that the worker reads only what the editor would.
struct XsltRequest
{
    enum class Output : quint8 { Text, Tree };

    Output output = Output::Text;
    QByteArray source; // TreeWire, the start marked (none: the document)
    QString sourceUrl; // the base of the source's relative references
    QByteArray sheet;  // TreeWire
    QString sheetUrl;  // the base of xsl:import and xsl:include
    qint64 memoryLimit = 0; // bytes the transform may take beyond its trees
    qint64 blockLimit = 0;  // the largest single block
    // Tests: the worker says so and waits, once this many instructions have run (0: never).
    qint64 pauseAt = 0;
    QHash<QString, QString> ownCopies; // the editor's entity catalog

    // How the worker ends: its exit code. On Failed its standard error ends with
    // "failed <result code> <length>\n" and that many bytes of UTF-8 message; "paused\n" says it
    // reached `pauseAt`; "done <instructions>\n" precedes a result on its standard output.
    enum class Exit : int { Done = 0, Failed = 1, BadRequest = 2, OutOfMemory = 3, BlockTooLarge = 4 };

    // A sanitizer build's process reserves terabytes of shadow address space as it starts and
    // aborts under an address-space bound; its worker bounds what the libraries hold instead.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kBoundAddressSpace = false;
#else
    static constexpr bool kBoundAddressSpace = true;
#endif

    // A request travels as head() followed by the source's bytes and the style sheet's: the
    // trees, the bulk of it, are never copied into one buffer.
    QByteArray head() const;
    // False when the bytes are not a request of this program's. The trees in `out` are views of
    // `bytes`, which must outlive them.
    static bool decode(const QByteArray& bytes, XsltRequest& out);
};

} // namespace qrx::xml::detail
