#pragma once

#include <QByteArray>

#include <functional>

struct _xmlDoc;
struct _xmlNode;

namespace qrx::xml::detail {

// libxslt applied to libxml2 trees, under the layer's resource rules (no writes, no network, the
// guarded reader for what a style sheet imports or document() names, the entity and system
// catalogs), with EXSLT and msxsl:node-set as xsltproc and the other engine have them. It runs in
// the transform worker process, where stopping it cannot hurt the editor; the editor itself only
// runs it where nothing stops it part way (the bench's in-process figure).
class XsltApply
{
public:
    enum class Output { Text, Tree };

    // Called before each instruction with the number of instructions before it.
    using InstructionHook = std::function<void(quint64)>;

    // Applies `sheet` (taken over) to `input` (the caller's; libxslt may change it, as
    // xsl:strip-space does) from `start` (null or the document itself: the whole document; else
    // the templates apply to that node while "/" stays the document). `beforeRun` runs once the
    // transform is set up, right before it starts. The result: Text, the serialized output as
    // UTF-8 bytes, though its declaration says UTF-16 (its reader gets it as a string); Tree,
    // the result document as TreeWire bytes, refused when it is not a well-formed document.
    // Throws DomError, or std::bad_alloc.
    static QByteArray run(_xmlDoc* sheet, _xmlDoc* input, _xmlNode* start, Output output,
                          const std::function<void()>& beforeRun, const InstructionHook& onInstruction);

    // libxslt walks both trees by recursion, a few frames a level: past this depth a transform
    // would run out of stack rather than fail (its own guard counts only template calls).
    static constexpr size_t kMaxTransformDepth = 3000;
};

} // namespace qrx::xml::detail
