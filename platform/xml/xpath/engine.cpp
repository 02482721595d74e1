/*
 * Routes a selection to one of two evaluators and prepares what it needs. Calls that rely on
 * document settings first read them from the context's owner document, parse its namespace text
 * into bindings, and then go through the general dispatch or straight to the native subtree
 * evaluation. The mirror path looks up the context node's libxml2 counterpart, evaluates there,
 * and maps the hits back through each node's private pointer. The continue hook belongs to one
 * thread, while the node set limit and the engine choice are shared by the whole process.
 */
#include "platform/xml/xpath/engine.h"

#include "platform/xml/LibxmlOwned.h"
#include "platform/xml/Mirror.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/XmlGlobal.h"
#include "platform/xml/xpath/native.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace qrx::xml::xpath {

using namespace detail;

namespace {

[[noreturn]] void badNamespaces(const QString& text)
{
    throw DomError(hr::E_FAIL, QStringLiteral("SelectionNamespaces is not a list of namespace "
                                              "declarations: '%1'.")
                                   .arg(text));
}

} // namespace

// Scans left to right with i as the cursor; any departure from the grammar throws with the whole
// text quoted. For xmlns:p='u' the colon is at 5, the prefix at 6, the quotes at 8 and 10, so the
// URI is the one character at 9 and i ends at 11. Blank text gives an empty list, and a repeated
// prefix is kept as a further entry.
NamespaceBindings parseSelectionNamespaces(const QString& text)
{
    NamespaceBindings out;
    const int n = int(text.size());
    int i = 0;
    while (true) {
        while (i < n && names::isWhitespace(text.at(i)))
            ++i;
        if (i == n)
            break;
        if (text.mid(i, 5) != QLatin1String("xmlns"))
            badNamespaces(text);
        i += 5;
        QString prefix;
        // Without a colon the prefix stays empty, which marks a default namespace declaration.
        if (i < n && text.at(i) == QLatin1Char(':')) {
            int j = ++i;
            while (j < n && text.at(j) != QLatin1Char('=') && !names::isWhitespace(text.at(j)))
                ++j;
            prefix = text.mid(i, j - i);
            if (!names::isNCName(prefix))
                badNamespaces(text);
            i = j;
        }
        while (i < n && names::isWhitespace(text.at(i)))
            ++i;
        if (i >= n || text.at(i) != QLatin1Char('='))
            badNamespaces(text);
        ++i;
        while (i < n && names::isWhitespace(text.at(i)))
            ++i;
        if (i >= n || (text.at(i) != QLatin1Char('"') && text.at(i) != QLatin1Char('\'')))
            badNamespaces(text);
        const QChar quote = text.at(i);
        // The value ends at the next quote of the same kind, so the other kind may appear inside
        // it. Nothing is unescaped.
        const int close = int(text.indexOf(quote, i + 1));
        if (close < 0)
            badNamespaces(text);
        out.append({prefix, text.mid(i + 1, close - i - 1)});
        i = close + 1;
    }
    return out;
}

namespace {

thread_local ContinueHook t_continueHook;
std::atomic<qint64> g_nodeSetLimit{0};

} // namespace

ContinueHook exchangeContinueHook(ContinueHook hook)
{
    return std::exchange(t_continueHook, std::move(hook));
}

const ContinueHook& continueHook()
{
    return t_continueHook;
}

qint64 setNodeSetLimit(qint64 bytes)
{
    return g_nodeSetLimit.exchange(bytes);
}

qint64 nodeSetLimit()
{
    // Zero or a negative value selects the default. setNodeSetLimit() hands back the raw stored
    // value instead, so a caller can restore a zero as zero.
    const qint64 set = g_nodeSetLimit.load();
    return set > 0 ? set : global::defaultMemoryLimit();
}

EngineKind configuredEngine()
{
    // Read once, on first use: later changes to the environment have no effect. The match is
    // exact, so any other spelling picks the native engine.
    static const EngineKind kind = [] {
        const char* v = std::getenv("QRX_XPATH_ENGINE");
        return (v && QByteArray(v) == "mirror") ? EngineKind::Mirror : EngineKind::Native;
    }();
    return kind;
}

QList<DomNode> selectWithMirror(const DomNode& context, const QString& expr, const NamespaceBindings& namespaces)
{
    NodeImpl* ctx = context.impl();
    if (!ctx)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("The node is empty (no object)."));
    global::ensureInitialized();
    std::shared_ptr<Mirror> mirror = Mirror::cachedFor(ctx);
    xmlNodePtr start = mirror->find(ctx);
    if (!start) {
        // A node the mirror leaves out (the declaration, the document type, a detached
        // attribute): only "." can be answered.
        if (expr.trimmed() == QLatin1String("."))
            return {context};
        // This returns before the expression is compiled, so even a malformed one gives an empty
        // list here, not an error.
        return {};
    }
    // The collector must be in place before compiling, since errorText takes the last recorded
    // message. Locals are destroyed in reverse order, so the result, the compiled expression and
    // the context go before the mirror reference they depend on.
    global::ErrorCollector errors;
    global::CollectorScope scope(&errors);
    const LibxmlOwned<xmlXPathContext, xmlXPathFreeContext> owner(xmlXPathNewContext(mirror->doc()));
    xmlXPathContextPtr xc = owner.get();
    if (!xc)
        throw DomError(hr::E_OUTOFMEMORY, QStringLiteral("Out of memory."));
    for (const NamespaceBinding& b : namespaces) {
        // XPath 1.0 puts unprefixed names in no namespace, so a default binding has nothing to
        // register.
        if (!b.prefix.isEmpty())
            xmlXPathRegisterNs(xc, reinterpret_cast<const xmlChar*>(b.prefix.toUtf8().constData()),
                               reinterpret_cast<const xmlChar*>(b.uri.toUtf8().constData()));
    }
    xc->node = start;
    const QByteArray text = expr.toUtf8();
    auto errorText = [&](const char* fallback) {
        QString msg = errors.records.empty() ? QString::fromLatin1(fallback) : errors.records.back().message;
        return QStringLiteral("%1 in the expression '%2'").arg(msg, expr);
    };
    const LibxmlOwned<xmlXPathCompExpr, xmlXPathFreeCompExpr> comp(
        xmlXPathCtxtCompile(xc, reinterpret_cast<const xmlChar*>(text.constData())));
    if (!comp)
        throw DomError(hr::E_FAIL, errorText("Invalid expression"));
    const LibxmlOwned<xmlXPathObject, xmlXPathFreeObject> result(xmlXPathCompiledEval(comp.get(), xc));
    if (!result)
        throw DomError(hr::E_FAIL, errorText("The expression could not be evaluated"));
    if (result->type != XPATH_NODESET)
        throw DomError(hr::E_FAIL, QStringLiteral("The expression '%1' does not evaluate to a node set.").arg(expr));
    QList<DomNode> out;
    xmlNodeSetPtr set = result->nodesetval;
    // libxml2 may represent an empty node set by a null pointer.
    if (!set)
        return out;
    out.reserve(set->nodeNr);
    for (int i = 0; i < set->nodeNr; ++i) {
        xmlNodePtr x = set->nodeTab[i];
        // A namespace entry is really an xmlNs, which has its type field where xmlNode does but
        // not its private pointer, so it must be skipped before _private is read.
        if (!x || x->type == XML_NAMESPACE_DECL)
            continue;
        auto* impl = static_cast<NodeImpl*>(x->_private);
        if (!impl)
            continue;
        out.append(DomNode(impl));
    }
    return out;
}

QList<DomNode> select(const DomNode& context, const QString& expr, Language language,
                      const NamespaceBindings& namespaces, bool firstOnly)
{
    if (context.isNull())
        throw DomError(hr::E_INVALIDARG, QStringLiteral("The node is empty (no object)."));
    // The native engine answers everything; libxml2 on a mirror only when asked for (it has no
    // XSL Pattern front end).
    if (language == Language::XSLPattern || configuredEngine() != EngineKind::Mirror)
        return selectNative(context, expr, language, namespaces, firstOnly);
    // The mirror has no early stop: it collects every hit, and the list is cut afterwards.
    QList<DomNode> hits = selectWithMirror(context, expr, namespaces);
    if (firstOnly && hits.size() > 1)
        hits.resize(1);
    return hits;
}

namespace {

// The owner document's language and namespace bindings.
struct DocumentSettings
{
    Language language = Language::XPath;
    NamespaceBindings namespaces;
};

DocumentSettings settingsOf(const DomNode& context)
{
    NodeImpl* n = context.impl();
    if (!n)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("The node is empty (no object)."));
    DocImpl* doc = n->doc;
    DocumentSettings s;
    s.language = doc->xslPattern ? Language::XSLPattern : Language::XPath;
    // Parsed again on each call, so bad namespace text throws even when the expression uses no
    // prefix.
    if (!doc->selectionNamespaces.isEmpty())
        s.namespaces = parseSelectionNamespaces(doc->selectionNamespaces);
    return s;
}

} // namespace

QList<DomNode> selectFromDocumentSettings(const DomNode& context, const QString& expr, bool firstOnly)
{
    const DocumentSettings s = settingsOf(context);
    return select(context, expr, s.language, s.namespaces, firstOnly);
}

QList<DomNode> selectInSubtreeWithoutReferences(const DomNode& context, const QString& expr, bool firstOnly)
{
    const DocumentSettings s = settingsOf(context);
    // Goes to the native engine whatever configuredEngine() says.
    return selectNativeInSubtree(context, expr, s.language, s.namespaces, firstOnly);
}

} // namespace qrx::xml::xpath
