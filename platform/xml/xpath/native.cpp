/*
 * Answers a selection by fetching the parsed query from a process-wide cache, evaluating it over a
 * node model and wrapping the hits as DomNode handles. Both entry points check the context handle
 * first and differ only in the model and start node they pass to run(). That template also turns
 * the engine's exceptions into DomError, so callers deal with one error type for them.
 */
#include "platform/xml/xpath/native.h"

#include "platform/xml/DomError.h"
#include "platform/xml/xpath/domnodemodel.h"
#include "platform/xml/xpath/parser.h"
#include "platform/xml/xpath/subtreenodemodel.h"
#include "platform/xml/xpath/xslpattern.h"

#include <QHash>

#include <memory>

namespace qrx::xml::xpath {

namespace {

// The language is part of the key because the same text can parse differently as XPath and as XSL
// Pattern. Equality and hash must cover the same fields.
struct CacheKey
{
    QString expr;
    QString namespaces;
    bool xsl = false;
    bool operator==(const CacheKey& o) const { return xsl == o.xsl && expr == o.expr && namespaces == o.namespaces; }
};

size_t qHash(const CacheKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.expr, k.namespaces, k.xsl);
}

// Loops of "edit, then select" repeat a few expressions: keep their parsed form. Everything runs
// on the UI thread, so one cache serves the process.
class QueryCache
{
public:
    // The bindings enter the key in the order given, one "prefix=uri" line each, so another order
    // only costs a second parse. An expression that fails to parse throws before the insert and
    // leaves no entry.
    std::shared_ptr<const Query> get(const QString& expr, Language language, const NamespaceBindings& bindings)
    {
        CacheKey key;
        key.expr = expr;
        key.xsl = language == Language::XSLPattern;
        for (const NamespaceBinding& b : bindings)
            key.namespaces += b.prefix + u'=' + b.uri + u'\n';
        if (const auto it = m_map.constFind(key); it != m_map.constEnd())
            return *it;
        NamespaceMap ns;
        for (const NamespaceBinding& b : bindings)
            if (!b.prefix.isEmpty()) // a default namespace does not apply to unprefixed names
                ns.insert(b.prefix, b.uri);
        auto q = std::make_shared<Query>(key.xsl ? XslPatternParser::parse(expr, ns) : XPathParser::parse(expr, ns));
        // At 64 entries the whole map is dropped instead of picking a victim. Queries in use
        // survive, because their callers hold a shared pointer.
        if (m_map.size() >= 64)
            m_map.clear();
        m_map.insert(key, q);
        return q;
    }

private:
    QHash<CacheKey, std::shared_ptr<const Query>> m_map;
};

QueryCache& cache()
{
    static QueryCache c;
    return c;
}

} // namespace

namespace {

template <class Model>
QList<DomNode> run(const Model& model, XNode context, const QString& expr, Language language,
                   const NamespaceBindings& namespaces, bool firstOnly)
{
    QList<DomNode> out;
    try {
        // Held for the whole evaluation: a selection started from the hook may clear the cache
        // meanwhile.
        const std::shared_ptr<const Query> q = cache().get(expr, language, namespaces);
        XPathEvaluator<Model> ev(model, *q);
        // A copy: the hook may let events run, and one of them may exchange it.
        if (const ContinueHook& hook = continueHook())
            ev.setContinueCheck(hook);
        // The limit is in bytes and the evaluator wants a node count: at 16 bytes a node, 1 MB
        // allows 65536 nodes.
        ev.setNodeLimit(size_t(nodeSetLimit()) / sizeof(XNode));
        const std::vector<XNode> hits = ev.select(context);
        out.reserve(firstOnly ? 1 : qsizetype(hits.size()));
        for (const XNode& n : hits) {
            if (n.synth) // the synthetic root above a detached tree has no node to hand out
                continue;
            out.append(DomNode(const_cast<detail::NodeImpl*>(n.p)));
            // Placed after the synthetic root is skipped, so that root does not use up the single
            // result. The full set has been computed by then; firstOnly only shortens the list of
            // handles.
            if (firstOnly)
                break;
        }
    } catch (const XPathError& e) {
        throw DomError(hr::E_FAIL, e.description());
    } catch (const XPathCancelled&) {
        throw DomError(hr::E_ABORT, QStringLiteral("The selection was cancelled."));
    } catch (const XPathTooLarge&) {
        throw DomError(hr::E_OUTOFMEMORY, QStringLiteral("The selection needed more than %1 MB of memory for its "
                                                         "nodes and was stopped.")
                                              .arg(QString::number(double(nodeSetLimit()) / (1024 * 1024), 'g', 3)));
    }
    return out;
}

// Runs before any parsing, so an empty handle is reported even when the expression is bad too.
detail::NodeImpl* checkedContext(const DomNode& context)
{
    detail::NodeImpl* ctx = context.impl();
    if (!ctx)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("The node is empty (no object)."));
    return ctx;
}

} // namespace

QList<DomNode> selectNative(const DomNode& context, const QString& expr, Language language,
                            const NamespaceBindings& namespaces, bool firstOnly)
{
    detail::NodeImpl* ctx = checkedContext(context);
    return run(DomNodeModel(), DomNodeModel::fromImpl(ctx), expr, language, namespaces, firstOnly);
}

QList<DomNode> selectNativeInSubtree(const DomNode& context, const QString& expr, Language language,
                                     const NamespaceBindings& namespaces, bool firstOnly)
{
    // Built first and kept in a local, since the start node is asked of the same model that the
    // evaluation walks.
    const SubtreeNodeModel model(checkedContext(context));
    return run(model, model.context(), expr, language, namespaces, firstOnly);
}

} // namespace qrx::xml::xpath
