#include "platform/xml/Xslt.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/LibxmlOwned.h"
#include "platform/xml/Mirror.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/NodeWire.h"
#include "platform/xml/SystemCatalog.h"
#include "platform/xml/TreeWire.h"
#include "platform/xml/XmlGlobal.h"
#include "platform/xml/XsltApply.h"
#include "platform/xml/XsltRequest.h"
#include "platform/xml/XsltWorker.h"

#include <QFile>

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include <malloc.h>

#include <libxml/tree.h>

namespace qrx::xml::xslt {

using namespace detail;

namespace {

StepHook g_stepHook;
std::atomic<qint64> g_memoryLimit{0};
// libxml2 keeps lengths in ints and loses a string that grows past INT_MAX; no single block a
// transform makes comes near that.
constexpr qint64 kDefaultBlockLimit = qint64(512) * 1024 * 1024;
std::atomic<qint64> g_blockLimit{kDefaultBlockLimit};
std::atomic<qint64> g_pauseAt{0};
thread_local qint64 t_lastInstructions = 0;
// A transform that moved this much through the editor's heap gives it back when it ends: the C
// library would keep it in its arena.
constexpr qint64 kTrimAfterBytes = qint64(32) * 1024 * 1024;

qint64 memoryLimit()
{
    const qint64 set = g_memoryLimit.load();
    return set > 0 ? set : global::defaultMemoryLimit();
}

// A limit for a message: in MB, or in KB below one.
QString amount(qint64 bytes)
{
    constexpr qint64 kMB = 1024 * 1024;
    if (bytes >= kMB)
        return QStringLiteral("%1 MB").arg(bytes / kMB);
    return QStringLiteral("%1 KB").arg(std::max<qint64>(1, bytes / 1024));
}

void refuseDeep(size_t depth, const char* what)
{
    if (depth > XsltApply::kMaxTransformDepth)
        throw DomError(hr::E_FAIL,
                       QStringLiteral("The %1 nests elements %2 levels deep, more than a transform can follow (%3).")
                           .arg(QLatin1String(what))
                           .arg(depth)
                           .arg(XsltApply::kMaxTransformDepth));
}

// The style sheet as TreeWire bytes of a document of its own; `url` gets its base.
QByteArray styleSheetBytes(const DomNode& sheet, QString& url)
{
    NodeImpl* s = sheet.impl();
    if (s->type == DomNodeType::Document) {
        NodeWire::Encoded e = NodeWire::encode(s, nullptr);
        refuseDeep(e.depth, "style sheet");
        url = static_cast<DocImpl*>(s)->url;
        return std::move(e.bytes);
    }
    if (s->type != DomNodeType::Element)
        throw DomError(hr::E_FAIL, QStringLiteral("The style sheet must be a document or an element."));
    // An element inside a larger document: copy it into a document of its own, with the
    // namespace declarations in scope.
    Mirror whole(Mirror::topOf(s), s);
    refuseDeep(whole.depth(), "style sheet");
    xmlNodePtr x = whole.find(s);
    if (!x)
        throw DomError(hr::E_FAIL, QStringLiteral("The style sheet element could not be copied."));
    LibxmlOwned<xmlDoc, xmlFreeDoc> d(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (!d.get())
        throw std::bad_alloc();
    xmlNodePtr copy = xmlDocCopyNode(x, d.get(), 1);
    if (!copy)
        throw std::bad_alloc();
    xmlDocSetRootElement(d.get(), copy);
    xmlReconciliateNs(d.get(), copy);
    url = s->doc->url;
    return TreeWire::encode(d.get());
}

XsltRequest requestFor(const DomNode& source, const DomNode& sheet, XsltRequest::Output output)
{
    global::ensureInitialized();
    XsltRequest request;
    request.output = output;
    request.sheet = styleSheetBytes(sheet, request.sheetUrl);
    NodeImpl* src = source.impl();
    NodeWire::Encoded encoded = NodeWire::encode(Mirror::topOf(src), src);
    refuseDeep(encoded.depth, "document");
    if (!encoded.marked)
        throw DomError(hr::E_FAIL, QStringLiteral("The transform cannot start at this node."));
    request.source = std::move(encoded.bytes);
    request.sourceUrl = src->doc->url;
    request.memoryLimit = memoryLimit();
    request.blockLimit = g_blockLimit.load();
    request.pauseAt = g_pauseAt.load();
    request.ownCopies = SystemCatalog::ownCopies();
    return request;
}

// The worker's result, or the reason it has none as a DomError.
QByteArray runInWorker(const XsltRequest& request)
{
    // A copy: the hook lets events run, and a nested transform exchanges the hook.
    const StepHook hook = g_stepHook;
    const XsltWorker::Outcome outcome = XsltWorker::run(request, hook ? [&hook] { return hook(); } : StepHook());
    switch (outcome.end) {
    case XsltWorker::End::Done:
        t_lastInstructions = outcome.instructions;
        return outcome.output;
    case XsltWorker::End::Cancelled:
        throw DomError(kTransformCancelled, QStringLiteral("The transform was cancelled."));
    case XsltWorker::End::OutOfMemory:
        throw DomError(hr::E_OUTOFMEMORY, QStringLiteral("The transform needed more than %1 of memory and was stopped.")
                                              .arg(amount(request.memoryLimit)));
    case XsltWorker::End::BlockTooLarge:
        throw DomError(hr::E_OUTOFMEMORY, QStringLiteral("The transform built a value of more than %1 and was stopped.")
                                              .arg(amount(request.blockLimit)));
    case XsltWorker::End::Failed:
        throw DomError(outcome.code ? outcome.code : hr::E_FAIL, outcome.message);
    case XsltWorker::End::NotStarted:
    case XsltWorker::End::Unexpected:
        break;
    }
    throw DomError(hr::E_FAIL, outcome.message);
}

// An exhausted heap refuses the transform like any other failure, as a DomError. A transform that
// moved much through the heap (a large request or result) gives it back to the system at its end.
template <class F>
auto outOfMemoryAsDomError(F&& f)
{
    qint64 moved = 0;
    struct TrimAtEnd
    {
        qint64& moved;
        ~TrimAtEnd()
        {
            if (moved >= kTrimAfterBytes)
                malloc_trim(0);
        }
    } trim{moved};
    try {
        return f(moved);
    } catch (const std::bad_alloc&) {
        moved = kTrimAfterBytes;
        throw DomError(hr::E_OUTOFMEMORY, QStringLiteral("There is not enough memory for the transform."));
    }
}

QString transformToStringUnguarded(const DomNode& source, const DomNode& styleSheet, qint64& moved)
{
    const XsltRequest request = requestFor(source, styleSheet, XsltRequest::Output::Text);
    const QByteArray bytes = runInWorker(request);
    moved = request.source.size() + bytes.size();
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

void transformToDocumentUnguarded(const DomNode& source, const DomNode& styleSheet, const DomDocument& output,
                                  qint64& moved)
{
    if (output.impl()->type != DomNodeType::Document)
        throw DomError(hr::E_FAIL, QStringLiteral("The output object must be a document."));
    const XsltRequest request = requestFor(source, styleSheet, XsltRequest::Output::Tree);
    const QByteArray bytes = runInWorker(request);
    moved = request.source.size() + bytes.size();
    auto* out = static_cast<DocImpl*>(output.impl());
    // Converted aside first, so that a failure leaves the output as it was.
    NodeImpl* converted = newNode(out, DomNodeType::DocumentFragment, nullptr, QString());
    struct Holder
    {
        NodeImpl* n;
        ~Holder() { destroyTree(n); }
    } holder{converted};
    if (!NodeWire::decode(bytes, converted))
        throw DomError(hr::E_FAIL, QStringLiteral("The result of the transform could not be read."));
    while (out->first)
        detachAndMaybeFree(out->first);
    while (NodeImpl* c = converted->first) {
        unlinkChild(c);
        linkBefore(out, c, nullptr);
    }
    touch(out);
}

} // namespace

StepHook exchangeStepHook(StepHook hook)
{
    return std::exchange(g_stepHook, std::move(hook));
}

qint64 setMemoryLimit(qint64 bytes)
{
    return g_memoryLimit.exchange(bytes);
}

qint64 setBlockLimit(qint64 bytes)
{
    return g_blockLimit.exchange(bytes > 0 ? bytes : kDefaultBlockLimit);
}

void setWorkerProgram(const QString& path)
{
    XsltWorker::setProgram(path);
}

qint64 setPauseAt(qint64 count)
{
    return g_pauseAt.exchange(count);
}

bool workerPaused()
{
    return XsltWorker::paused();
}

qint64 lastInstructionCount()
{
    return t_lastInstructions;
}

QString transformToString(const DomNode& source, const DomNode& styleSheet)
{
    return outOfMemoryAsDomError([&](qint64& moved) { return transformToStringUnguarded(source, styleSheet, moved); });
}

void transformToDocument(const DomNode& source, const DomNode& styleSheet, const DomDocument& output)
{
    outOfMemoryAsDomError([&](qint64& moved) { transformToDocumentUnguarded(source, styleSheet, output, moved); });
}

} // namespace qrx::xml::xslt
