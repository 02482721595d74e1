#include "platform/xml/Xslt.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/LibxmlMemory.h"
#include "platform/xml/LibxmlOwned.h"
#include "platform/xml/Loader.h"
#include "platform/xml/Mirror.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/XmlGlobal.h"

#include <QFile>
#include <QStringDecoder>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>

#include <malloc.h>
#include <unistd.h>

#include <libxml/tree.h>
#include <libexslt/exslt.h>
#include <libxml/xpathInternals.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace qrx::xml::xslt {

using namespace detail;

namespace {

const char* const kInternalNs = "urn:x-quorix:internal";
// Path-like, so libxslt's security check treats it as a (permitted) local read; the
// document loader serves it from memory and never touches the file system for it.
const char* const kUserSheetUri = "/.qrx-internal/user-sheet.xsl";
const char* const kWrapperUri = "/.qrx-internal/wrapper.xsl";
const char* const kMsxslNs = "urn:schemas-microsoft-com:xslt";

// Why a transform was stopped before its end.
enum class StopReason : int { None, Cancelled, Memory, LargeBlock };

struct RunState
{
    xmlDocPtr userSheet = nullptr; // served to xsl:import under kUserSheetUri
    xmlNodePtr start = nullptr;    // the node the transform starts at
    xsltTransformContextPtr context = nullptr;
    std::atomic<StopReason> stop{StopReason::None};
    // What the transform's thread may take of memory.
    LibxmlMemory::Budget budget;
};
// Per thread: the transform runs on a worker of its own, and the thread that waits for it may
// start another from the events it lets run.
thread_local RunState* g_run = nullptr;
StepHook g_stepHook;
std::atomic<qint64> g_memoryLimit{0};
// libxml2 keeps lengths in ints and loses a string that grows past INT_MAX; no single block a
// transform makes comes near that.
constexpr qint64 kDefaultBlockLimit = qint64(512) * 1024 * 1024;
std::atomic<qint64> g_blockLimit{kDefaultBlockLimit};
// The most the last transform's worker held, read when the transform has ended.
thread_local qint64 t_workerPeak = 0;
// A transform whose worker held this much trims the heap when it ends.
constexpr qint64 kTrimAfterPeak = qint64(32) * 1024 * 1024;
// How often the waiting thread asks the hook.
constexpr std::chrono::milliseconds kHookEvery(5);

// Ends the transform soon wherever it is: libxslt checks its state before each instruction,
// libxml2 counts the operations of an XPath evaluation against its limit, inside one long
// expression too, and a long library call of its own (an extension function over a large
// string) gets no more memory, so it fails at its next allocation. Called from the worker itself
// or from the thread that waits for it.
void requestStop(RunState& state, StopReason why)
{
    StopReason none = StopReason::None;
    if (!state.stop.compare_exchange_strong(none, why))
        return;
    state.budget.closed.store(true);
    if (xsltTransformContextPtr tc = state.context) {
        // libxml2 reads the limit afresh at each operation; a store of one word is seen there
        // at once, whichever thread makes it.
        __atomic_store_n(&tc->opLimit, 1UL, __ATOMIC_RELAXED);
        if (tc->xpathCtxt)
            __atomic_store_n(&tc->xpathCtxt->opLimit, 1UL, __ATOMIC_RELAXED);
    }
}

// A block the budget refused stops the transform with the reason, rather than leave libxml2 to
// go on with a failed step.
void stopOnRefusal(RunState& state)
{
    switch (state.budget.refused.load(std::memory_order_relaxed)) {
    case LibxmlMemory::Refusal::OverLimit:
        requestStop(state, StopReason::Memory);
        break;
    case LibxmlMemory::Refusal::BlockTooLarge:
        requestStop(state, StopReason::LargeBlock);
        break;
    default:
        break;
    }
}

// libxslt's debugger entry, called before each instruction of a transform whose context
// asks for it: a stop asked for ends the transform there.
void onInstruction(xmlNodePtr, xmlNodePtr, xsltTemplatePtr, xsltTransformContextPtr ctxt)
{
    if (!g_run)
        return;
    stopOnRefusal(*g_run);
    if (g_run->stop.load(std::memory_order_relaxed) != StopReason::None)
        ctxt->state = XSLT_STATE_STOPPED;
}

qint64 memoryLimit()
{
    const qint64 set = g_memoryLimit.load();
    return set > 0 ? set : global::defaultMemoryLimit();
}

xsltDocLoaderFunc g_defaultDocLoader = nullptr;

xmlDocPtr docLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt, xsltLoadType type)
{
    if (g_run && g_run->userSheet && xmlStrEqual(uri, reinterpret_cast<const xmlChar*>(kUserSheetUri))) {
        xmlDocPtr d = g_run->userSheet;
        g_run->userSheet = nullptr; // the imported sheet takes ownership
        return d;
    }
    global::ErrorCollector* errors = global::currentCollector();
    const size_t refusedBefore = errors ? errors->unreadableFiles.size() : 0;
    xmlDocPtr loaded = g_defaultDocLoader(uri, dict, options | XML_PARSE_NONET, ctxt, type);
    // A document() that names a pipe, a device or a file over the bound fails the transform with
    // that reason, rather than going on as if the document were empty.
    if (!loaded && errors && errors->unreadableFiles.size() > refusedBefore && type == XSLT_LOAD_DOCUMENT && ctxt)
        static_cast<xsltTransformContextPtr>(ctxt)->state = XSLT_STATE_STOPPED;
    return loaded;
}

void startFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 0 || !g_run || !g_run->start) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    valuePush(ctxt, xmlXPathNewNodeSet(g_run->start));
}

void ensureRegistered()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    global::ensureInitialized();
    g_defaultDocLoader = xsltDocDefaultLoader;
    xsltSetLoaderFunc(docLoader);
    xsltRegisterExtModuleFunction(reinterpret_cast<const xmlChar*>("node-set"),
                                  reinterpret_cast<const xmlChar*>(kMsxslNs), xsltFunctionNodeSet);
    // Only contexts that set their debug status call it (see run()).
    void* callbacks[3] = {reinterpret_cast<void*>(onInstruction), nullptr, nullptr};
    xsltSetDebuggerCallbacks(3, callbacks);
    // The EXSLT modules, as xsltproc has them: style sheets such as DocBook's test for them and
    // take other paths without.
    exsltRegisterAll();
}

[[noreturn]] void failWith(const global::ErrorCollector& errors, const char* fallback)
{
    QString msg;
    for (const auto& r : errors.records) {
        if (r.level >= 2 || r.domain == XML_FROM_XSLT) {
            if (!msg.isEmpty())
                msg += QLatin1Char(' ');
            msg += r.message.trimmed();
        }
    }
    if (msg.isEmpty())
        msg = QString::fromLatin1(fallback);
    throw DomError(hr::E_FAIL, msg);
}

bool usesScript(xmlNodePtr n)
{
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar*>(kMsxslNs))
            && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>("script")))
            return true;
        if (n->type == XML_ELEMENT_NODE && usesScript(n->children))
            return true;
    }
    return false;
}

// The style sheet as a libxml2 document of its own.
// libxslt walks both trees by recursion, a few frames a level: past this depth a transform
// would run out of stack rather than fail (its own guard counts only template calls).
constexpr size_t kMaxTransformDepth = 3000;

void refuseDeep(const Mirror& m, const char* what)
{
    if (m.depth() > kMaxTransformDepth)
        throw DomError(hr::E_FAIL,
                       QStringLiteral("The %1 nests elements %2 levels deep, more than a transform can follow (%3).")
                           .arg(QLatin1String(what))
                           .arg(m.depth())
                           .arg(kMaxTransformDepth));
}

xmlDocPtr styleSheetDoc(const DomNode& sheet)
{
    NodeImpl* s = sheet.impl();
    if (s->type == DomNodeType::Document) {
        Mirror m(s, nullptr);
        refuseDeep(m, "style sheet");
        xmlDocPtr d = m.release();
        if (!static_cast<DocImpl*>(s)->url.isEmpty())
            d->URL = xmlStrdup(
                reinterpret_cast<const xmlChar*>(QFile::encodeName(static_cast<DocImpl*>(s)->url).constData()));
        return d;
    }
    if (s->type != DomNodeType::Element)
        throw DomError(hr::E_FAIL, QStringLiteral("The style sheet must be a document or an element."));
    // An element inside a larger document: copy it into a document of its own, with the
    // namespace declarations in scope.
    Mirror whole(Mirror::topOf(s), s);
    refuseDeep(whole, "style sheet");
    xmlNodePtr x = whole.find(s);
    if (!x)
        throw DomError(hr::E_FAIL, QStringLiteral("The style sheet element could not be copied."));
    xmlDocPtr d = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr copy = xmlDocCopyNode(x, d, 1);
    xmlDocSetRootElement(d, copy);
    xmlReconciliateNs(d, copy);
    const QString url = s->doc->url;
    if (!url.isEmpty())
        d->URL = xmlStrdup(reinterpret_cast<const xmlChar*>(QFile::encodeName(url).constData()));
    return d;
}

struct Result
{
    xmlDocPtr doc = nullptr;
    xsltStylesheetPtr style = nullptr;
    ~Result()
    {
        if (doc)
            xmlFreeDoc(doc);
        if (style)
            xsltFreeStylesheet(style);
    }
};

// Applies the style sheet on a worker thread while this one asks the step hook every few
// milliseconds: a single costly instruction (one XPath over a large tree) cannot keep a cancel
// waiting, and the hook may let window events run meanwhile. The worker touches only the
// libxml2 trees of this transform.
xmlDocPtr applyWatched(xsltStylesheetPtr style, xmlDocPtr input, xsltTransformContextPtr tc, RunState& state,
                       global::ErrorCollector& errors)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    xmlDocPtr doc = nullptr;
    std::thread worker([&] {
        global::ensureInitialized();
        global::CollectorScope scope(&errors);
        g_run = &state;
        LibxmlMemory::exchangeThreadBudget(&state.budget);
        xmlDocPtr d = xsltApplyStylesheetUser(style, input, nullptr, nullptr, nullptr, tc);
        LibxmlMemory::exchangeThreadBudget(nullptr);
        g_run = nullptr;
        const std::lock_guard lock(mutex);
        doc = d;
        done = true;
        ended.notify_one();
    });
    // Whatever leaves this frame, the worker has ended first: it uses what the caller owns.
    struct Join
    {
        std::thread& worker;
        RunState& state;
        ~Join()
        {
            if (worker.joinable()) {
                requestStop(state, StopReason::Cancelled);
                worker.join();
            }
        }
    } join{worker, state};
    const auto ask = [&] {
        stopOnRefusal(state);
        if (!g_stepHook)
            return;
        // A copy: the hook lets events run, and a nested transform exchanges the hook.
        const StepHook hook = g_stepHook;
        // Once stopped, the hook is still asked until the worker returns: its answer no longer
        // matters, but the events it lets run keep the windows answering while a long library
        // call finishes.
        if (!hook())
            requestStop(state, StopReason::Cancelled);
    };
    // Once at the start, so that a short transform meets the hook too.
    ask();
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, kHookEvery, [&] { return done; }))
                break;
        }
        ask();
    }
    worker.join();
    return doc;
}

void run(const DomNode& source, const DomNode& sheet, Result& result, global::ErrorCollector& errors)
{
    ensureRegistered();
    NodeImpl* src = source.impl();
    // Owned here until libxslt takes it over.
    LibxmlOwned<xmlDoc, xmlFreeDoc> sheetOwner(styleSheetDoc(sheet));
    xmlDocPtr sheetDoc = sheetOwner.get();
    if (usesScript(sheetDoc->children))
        throw DomError(hr::E_FAIL, QStringLiteral("Script blocks (msxsl:script) in style sheets are not supported."));

    // A fresh mirror of the source: libxslt changes its input (xsl:strip-space).
    Mirror mirror(Mirror::topOf(src), src);
    refuseDeep(mirror, "document");
    xmlNodePtr start = mirror.find(src);
    if (!start)
        throw DomError(hr::E_FAIL, QStringLiteral("The transform cannot start at this node."));
    xmlDocPtr input = mirror.doc();
    const QString url = src->doc->url;
    if (!url.isEmpty())
        input->URL = xmlStrdup(reinterpret_cast<const xmlChar*>(QFile::encodeName(url).constData()));

    RunState state;
    RunState* previous = g_run;
    g_run = &state;
    struct Restore
    {
        RunState* prev;
        RunState* state;
        ~Restore()
        {
            if (state->userSheet)
                xmlFreeDoc(state->userSheet);
            g_run = prev;
        }
    } restore{previous, &state};

    const bool atRoot = start == reinterpret_cast<xmlNodePtr>(input);
    if (atRoot) {
        result.style = xsltParseStylesheetDoc(sheetDoc);
        if (!result.style)
            failWith(errors, "The document is not a style sheet."); // not taken over when the parse fails
        sheetOwner.release();
    } else {
        // Apply the templates to the start node while "/" stays the document root: a
        // wrapper imports the user's sheet and starts at qx:start().
        state.userSheet = sheetOwner.release();
        state.start = start;
        const QByteArray wrapper =
            QByteArray("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                       "xmlns:qx=\"")
            + kInternalNs
            + "\" exclude-result-prefixes=\"qx\">"
              "<xsl:import href=\""
            + kUserSheetUri
            + "\"/>"
              "<xsl:template match=\"/\"><xsl:apply-templates select=\"qx:start()\"/></xsl:template>"
              "</xsl:stylesheet>";
        xmlDocPtr wrapperDoc =
            xmlReadMemory(wrapper.constData(), int(wrapper.size()), kWrapperUri, nullptr, XML_PARSE_NONET);
        result.style = wrapperDoc ? xsltParseStylesheetDoc(wrapperDoc) : nullptr;
        if (!result.style) {
            if (wrapperDoc)
                xmlFreeDoc(wrapperDoc);
            failWith(errors, "The document is not a style sheet.");
        }
    }
    xsltTransformContextPtr tc = xsltNewTransformContext(result.style, input);
    if (!tc)
        failWith(errors, "The transform could not be started.");
    xsltSetCtxtSecurityPrefs(static_cast<xsltSecurityPrefsPtr>(global::xsltSecurityPrefs()), tc);
    xsltRegisterExtFunction(tc, reinterpret_cast<const xmlChar*>("start"),
                            reinterpret_cast<const xmlChar*>(kInternalNs), startFunction);
    tc->debugStatus = XSLT_DEBUG_RUN;
    // Counting on, so that a stop can lower the limit: no expression comes near it.
    tc->opLimit = ~0UL;
    if (tc->xpathCtxt)
        tc->xpathCtxt->opLimit = ~0UL;
    state.context = tc;
    state.budget.limit = memoryLimit();
    state.budget.blockLimit = g_blockLimit.load();
    result.doc = applyWatched(result.style, input, tc, state, errors);
    t_workerPeak = state.budget.peak;
    state.context = nullptr;
    const int state_ = tc->state;
    xsltFreeTransformContext(tc);
    stopOnRefusal(state);
    switch (state.stop.load()) {
    case StopReason::Cancelled:
        throw DomError(kTransformCancelled, QStringLiteral("The transform was cancelled."));
    case StopReason::Memory:
        throw DomError(hr::E_OUTOFMEMORY,
                       QStringLiteral("The transform needed more than %1 MB of memory and was stopped.")
                           .arg(state.budget.limit / (1024 * 1024)));
    case StopReason::LargeBlock:
        throw DomError(hr::E_OUTOFMEMORY,
                       QStringLiteral("The transform built a value of more than %1 MB and was stopped.")
                           .arg(state.budget.blockLimit / (1024 * 1024)));
    case StopReason::None:
        break;
    }
    if (errors.outOfMemory)
        throw std::bad_alloc();
    for (const global::ErrorRecord& r : errors.records) {
        if (r.code == XML_ERR_NO_MEMORY)
            throw std::bad_alloc();
    }
    if (!result.doc || state_ == XSLT_STATE_ERROR || state_ == XSLT_STATE_STOPPED)
        failWith(errors, "The transform failed.");
}

// An exhausted heap refuses the transform like any other failure, as a DomError.
// A transform that failed, was stopped or built much may have grown the heap far: the C library
// would keep the worker's freed blocks in its arena (hundreds of megabytes after one large
// transform), so they go back to the system when the transform ends.
template <class F>
auto outOfMemoryAsDomError(F&& f)
{
    t_workerPeak = 0;
    struct TrimAtEnd
    {
        bool ended = false;
        ~TrimAtEnd()
        {
            if (!ended || t_workerPeak >= kTrimAfterPeak)
                malloc_trim(0);
        }
    } trim;
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            trim.ended = true;
        } else {
            auto out = f();
            trim.ended = true;
            return out;
        }
    } catch (const std::bad_alloc&) {
        throw DomError(hr::E_OUTOFMEMORY, QStringLiteral("There is not enough memory for the transform."));
    }
}

QString transformToStringUnguarded(const DomNode& source, const DomNode& styleSheet)
{
    global::ErrorCollector errors;
    global::CollectorScope scope(&errors);
    Result result;
    run(source, styleSheet, result, errors);
    // The text says UTF-16, as the caller receives it as a string.
    const xmlChar* savedEncoding = result.style->encoding;
    result.style->encoding = reinterpret_cast<xmlChar*>(const_cast<char*>("UTF-16"));
    xmlChar* buffer = nullptr;
    int length = 0;
    const int rc = xsltSaveResultToString(&buffer, &length, result.doc, result.style);
    result.style->encoding = const_cast<xmlChar*>(savedEncoding);
    if (rc < 0) {
        if (buffer)
            xmlFree(buffer);
        failWith(errors, "The result could not be written.");
    }
    const std::unique_ptr<xmlChar, void (*)(void*)> owned(buffer, xmlFree);
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), length);
    QStringDecoder decoder(QStringDecoder::Utf16);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

void transformToDocumentUnguarded(const DomNode& source, const DomNode& styleSheet, const DomDocument& output)
{
    if (output.impl()->type != DomNodeType::Document)
        throw DomError(hr::E_FAIL, QStringLiteral("The output object must be a document."));
    global::ErrorCollector errors;
    global::CollectorScope scope(&errors);
    Result result;
    run(source, styleSheet, result, errors);
    for (xmlNodePtr x = result.doc->children; x; x = x->next) {
        if (x->type == XML_TEXT_NODE && x->content) {
            for (const xmlChar* p = x->content; *p; ++p) {
                if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                    throw DomError(hr::E_FAIL,
                                   QStringLiteral("The result of the transform is not a well-formed document."));
            }
        }
    }
    auto* out = static_cast<DocImpl*>(output.impl());
    // Converted aside first, so that a failure leaves the output as it was.
    NodeImpl* converted = newNode(out, DomNodeType::DocumentFragment, nullptr, QString());
    struct Holder
    {
        NodeImpl* n;
        ~Holder() { destroyTree(n); }
    } holder{converted};
    appendConverted(converted, result.doc, false);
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

QString transformToString(const DomNode& source, const DomNode& styleSheet)
{
    return outOfMemoryAsDomError([&] { return transformToStringUnguarded(source, styleSheet); });
}

void transformToDocument(const DomNode& source, const DomNode& styleSheet, const DomDocument& output)
{
    outOfMemoryAsDomError([&] { transformToDocumentUnguarded(source, styleSheet, output); });
}

} // namespace qrx::xml::xslt
