#include "platform/xml/XsltApply.h"

#include "platform/xml/DomError.h"
#include "platform/xml/LibxmlOwned.h"
#include "platform/xml/TreeWire.h"
#include "platform/xml/XmlGlobal.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <new>

#include <libexslt/exslt.h>
#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xpathInternals.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace qrx::xml::detail {

namespace {

const char* const kInternalNs = "urn:x-quorix:internal";
// Path-like, so libxslt's security check treats it as a (permitted) local read; the
// document loader serves it from memory and never touches the file system for it.
const char* const kUserSheetUri = "/.qrx-internal/user-sheet.xsl";
const char* const kWrapperUri = "/.qrx-internal/wrapper.xsl";
const char* const kMsxslNs = "urn:schemas-microsoft-com:xslt";

// The text result says UTF-16, as its reader gets it as a string, yet travels as UTF-8: half the
// bytes and no conversion. While it is written, "UTF-16" names an encoder that copies.
const char* const kUtf8Carrier = "QRX-UTF8-CARRIER";

int copyUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
{
    if (!in) {
        *outLength = 0; // the start: no byte order mark
        return 0;
    }
    const int n = std::min(*outLength, *inLength);
    std::memcpy(out, in, size_t(n));
    *outLength = *inLength = n;
    return n;
}

// Only around the writing: a document read under the name must still be read as UTF-16.
class Utf16CarriedAsUtf8
{
public:
    Utf16CarriedAsUtf8()
    {
        static const bool registered = xmlNewCharEncodingHandler(kUtf8Carrier, nullptr, copyUtf8) != nullptr;
        m_on = registered && xmlAddEncodingAlias(kUtf8Carrier, "UTF-16") == 0;
    }
    ~Utf16CarriedAsUtf8()
    {
        if (m_on)
            xmlDelEncodingAlias("UTF-16");
    }
    bool on() const { return m_on; }
    Utf16CarriedAsUtf8(const Utf16CarriedAsUtf8&) = delete;
    Utf16CarriedAsUtf8& operator=(const Utf16CarriedAsUtf8&) = delete;

private:
    bool m_on = false;
};

struct RunState
{
    xmlDocPtr userSheet = nullptr; // served to xsl:import under kUserSheetUri
    xmlNodePtr start = nullptr;    // the node the transform starts at
    quint64 instructions = 0;
    const XsltApply::InstructionHook* onInstruction = nullptr;
};
thread_local RunState* g_run = nullptr;

// libxslt's debugger entry, called before each instruction of a transform whose context
// asks for it.
void onInstruction(xmlNodePtr, xmlNodePtr, xsltTemplatePtr, xsltTransformContextPtr)
{
    if (!g_run)
        return;
    if (g_run->onInstruction && *g_run->onInstruction)
        (*g_run->onInstruction)(g_run->instructions);
    ++g_run->instructions;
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

void apply(xmlDocPtr sheetDoc, xmlDocPtr input, xmlNodePtr start, Result& result, global::ErrorCollector& errors,
           const std::function<void()>& beforeRun, const XsltApply::InstructionHook& hook)
{
    ensureRegistered();
    // Owned here until libxslt takes it over.
    LibxmlOwned<xmlDoc, xmlFreeDoc> sheetOwner(sheetDoc);
    if (usesScript(sheetDoc->children))
        throw DomError(hr::E_FAIL, QStringLiteral("Script blocks (msxsl:script) in style sheets are not supported."));
    if (!start)
        start = reinterpret_cast<xmlNodePtr>(input);

    RunState state;
    state.onInstruction = &hook;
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

    if (start == reinterpret_cast<xmlNodePtr>(input)) {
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
    if (hook)
        tc->debugStatus = XSLT_DEBUG_RUN;
    if (beforeRun)
        beforeRun();
    result.doc = xsltApplyStylesheetUser(result.style, input, nullptr, nullptr, nullptr, tc);
    const int endState = tc->state;
    xsltFreeTransformContext(tc);
    if (errors.outOfMemory)
        throw std::bad_alloc();
    for (const global::ErrorRecord& r : errors.records) {
        if (r.code == XML_ERR_NO_MEMORY)
            throw std::bad_alloc();
    }
    if (!result.doc || endState == XSLT_STATE_ERROR || endState == XSLT_STATE_STOPPED)
        failWith(errors, "The transform failed.");
}

} // namespace

QByteArray XsltApply::run(xmlDocPtr sheet, xmlDocPtr input, xmlNodePtr start, Output output,
                          const std::function<void()>& beforeRun, const InstructionHook& onInstruction)
{
    global::ErrorCollector errors;
    global::CollectorScope scope(&errors);
    Result result;
    apply(sheet, input, start, result, errors, beforeRun, onInstruction);
    if (output == Output::Tree) {
        for (xmlNodePtr x = result.doc->children; x; x = x->next) {
            if (x->type == XML_TEXT_NODE && x->content) {
                for (const xmlChar* p = x->content; *p; ++p) {
                    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                        throw DomError(hr::E_FAIL,
                                       QStringLiteral("The result of the transform is not a well-formed document."));
                }
            }
        }
        return TreeWire::encode(result.doc);
    }
    // The text says UTF-16, as the caller receives it as a string; its bytes are UTF-8.
    const xmlChar* savedEncoding = result.style->encoding;
    result.style->encoding = reinterpret_cast<xmlChar*>(const_cast<char*>("UTF-16"));
    xmlChar* buffer = nullptr;
    int length = 0;
    int rc = -1;
    {
        // Without the carrier the bytes would be UTF-16, which the reader would take for UTF-8.
        const Utf16CarriedAsUtf8 carried;
        if (carried.on())
            rc = xsltSaveResultToString(&buffer, &length, result.doc, result.style);
    }
    result.style->encoding = const_cast<xmlChar*>(savedEncoding);
    if (rc < 0) {
        if (buffer)
            xmlFree(buffer);
        failWith(errors, "The result could not be written.");
    }
    QByteArray bytes(reinterpret_cast<const char*>(buffer), length);
    xmlFree(buffer);
    return bytes;
}

} // namespace qrx::xml::detail
