/*
 * Evaluates a small set of XPath location paths directly on the node tree. Parser turns the text
 * into a Path of steps with predicates, or gives up. evaluate() then climbs from the context node
 * to the top of its tree and passes a list of nodes through the steps, with Evaluator finding and
 * filtering the hits of one step from one node. A false result means that the expression or the
 * context is declined, and out is then left untouched. An undeclared prefix raises a DomError
 * instead, which selectFast() passes on with the expression added to its text.
 */
#include "platform/xml/xpath/fastpath.h"

#include "platform/xml/NodeImpl.h"

#include <QSet>

#include <optional>

namespace qrx::xml::xpath {

using namespace detail;

namespace {

// step() does not produce DescendantChild; parse() puts it in place of Child when the path opens
// with "//".
enum class Axis { Child, Attribute, Self, Parent, AncestorOrSelf, DescendantChild };
enum class Test { Name, AnyElement, AnyNode, Text, Comment, PI, AnyAttribute };

struct Predicate
{
    // There is no default kind, so a branch of Parser::predicate() must set it before the
    // predicate is stored.
    enum Kind { Position, AttrEquals, SelfEquals, LocalName } kind;
    // Counted from 1. A written 0 is accepted and selects nothing.
    int position = 0;
    QString name; // attribute qname, or local name
    QString value; // literal, or namespace URI
    // Tells a comparison with an empty namespace URI apart from no comparison at all, which an
    // empty value alone could not do.
    bool withUri = false;
};

struct Step
{
    Axis axis = Axis::Child;
    Test test = Test::AnyNode;
    QString prefix;
    QString local;
    QString piTarget;
    // Tells processing-instruction('') from processing-instruction(), since both leave piTarget
    // empty.
    bool hasPiTarget = false;
    std::vector<Predicate> predicates;
};

struct Path
{
    // An absolute path without steps is the lone "/", which selects the root itself.
    bool absolute = false;
    std::vector<Step> steps;
};

// Recursive descent over one string with a single cursor. A failed parse does not rewind, so an
// instance is good for one parse() call, and the whole expression is declined as soon as one part
// is not recognised.
class Parser
{
public:
    explicit Parser(const QString& s) : t(s) { }

    std::optional<Path> parse()
    {
        Path p;
        skip();
        // This has to be tried before "/", which would also match the first character of "//".
        if (eat(QLatin1String("//"))) {
            p.absolute = true;
            Step s;
            // Only child tests can follow the leading "//", so "//@id" and "//.." are declined
            // here.
            if (!step(s) || s.axis != Axis::Child)
                return std::nullopt;
            s.axis = Axis::DescendantChild;
            p.steps.push_back(std::move(s));
            skip();
            // The descendant form must be the whole expression: "//a" is accepted, "//a/b" is not.
            return atEnd() ? std::optional<Path>(std::move(p)) : std::nullopt;
        }
        if (eat(QLatin1String("/"))) {
            p.absolute = true;
            skip();
            // Without this exit a lone "/" would go on to step(), which fails on empty text. A
            // trailing slash, as in "a/", does fail that way.
            if (atEnd())
                return p;
        }
        while (true) {
            Step s;
            if (!step(s))
                return std::nullopt;
            p.steps.push_back(std::move(s));
            skip();
            if (atEnd())
                return p;
            // An inner "//" is declined because the descendant walk in evaluate() starts at the
            // top of the tree, not at the nodes found so far.
            if (peek(QLatin1String("//")))
                return std::nullopt;
            if (!eat(QLatin1String("/")))
                return std::nullopt;
            skip();
        }
    }

private:
    // Held by reference, so the expression must outlive the parser.
    const QString& t;
    int i = 0;

    bool atEnd() const { return i >= t.size(); }
    void skip()
    {
        while (i < t.size() && names::isWhitespace(t.at(i)))
            ++i;
    }
    bool peek(QLatin1String s) const { return QStringView(t).mid(i).startsWith(s); }
    bool eat(QLatin1String s)
    {
        if (!peek(s))
            return false;
        i += int(s.size());
        return true;
    }
    // Returns an empty string and leaves the cursor in place when no name starts here; callers
    // take that as failure.
    QString ncname()
    {
        const int start = i;
        if (i < t.size() && names::isNCNameFirstChar(t.at(i).unicode()))
            ++i;
        else
            return {};
        while (i < t.size() && names::isNCNameChar(t.at(i).unicode()))
            ++i;
        return t.mid(start, i - start);
    }
    bool literal(QString& out)
    {
        skip();
        if (i >= t.size())
            return false;
        const QChar q = t.at(i);
        if (q != QLatin1Char('"') && q != QLatin1Char('\''))
            return false;
        // The first matching quote ends the literal, as there is no escape; the other quote
        // character may appear inside. For 'ab' at cursor 0, close is 3, the value is the 2
        // characters from 1, and the cursor moves to 4.
        const int close = int(t.indexOf(q, i + 1));
        if (close < 0)
            return false;
        out = t.mid(i + 1, close - i - 1);
        i = close + 1;
        return true;
    }
    // prefix:local or local
    bool qname(QString& prefix, QString& local)
    {
        local = ncname();
        if (local.isEmpty())
            return false;
        // A double colon is left unread, so "child::x" yields the local name "child" and step()
        // then sees "::" and declines. A form such as "p:*" fails because no name follows the
        // colon.
        if (i + 1 < t.size() && t.at(i) == QLatin1Char(':') && t.at(i + 1) != QLatin1Char(':')) {
            ++i;
            prefix = local;
            local = ncname();
            if (local.isEmpty())
                return false;
        }
        return true;
    }
    bool equalsLiteral(QString& value)
    {
        skip();
        if (!eat(QLatin1String("=")))
            return false;
        return literal(value);
    }

    // Called with the "[" already consumed, and consumes the matching "]". The predicate is added
    // to the step only after all of it has been read.
    bool predicate(Step& s)
    {
        skip();
        Predicate p;
        if (i < t.size() && t.at(i).isDigit()) {
            int start = i;
            while (i < t.size() && t.at(i).isDigit())
                ++i;
            bool ok = false;
            p.position = t.mid(start, i - start).toInt(&ok);
            // A number too large for int makes the expression declined rather than wrapping to
            // some other position.
            if (!ok)
                return false;
            p.kind = Predicate::Position;
        } else if (eat(QLatin1String("@"))) {
            QString prefix, local;
            if (!qname(prefix, local) || !prefix.isEmpty())
                return false;
            p.kind = Predicate::AttrEquals;
            p.name = local;
            skip();
            // [@id[.='x']] and [@id='x'] hold for the same elements, so both are stored as
            // AttrEquals.
            if (eat(QLatin1String("["))) {
                skip();
                if (!eat(QLatin1String(".")) || !equalsLiteral(p.value))
                    return false;
                skip();
                if (!eat(QLatin1String("]")))
                    return false;
            } else if (!equalsLiteral(p.value)) {
                return false;
            }
        } else if (eat(QLatin1String("local-name()"))) {
            p.kind = Predicate::LocalName;
            if (!equalsLiteral(p.name))
                return false;
            skip();
            if (eat(QLatin1String("and"))) {
                skip();
                if (!eat(QLatin1String("namespace-uri()")) || !equalsLiteral(p.value))
                    return false;
                p.withUri = true;
            }
        } else if (eat(QLatin1String("."))) {
            p.kind = Predicate::SelfEquals;
            if (!equalsLiteral(p.value))
                return false;
        } else {
            return false;
        }
        skip();
        // This also turns away compound conditions: in [@a='1' and @b='2'] the text "and" stands
        // where the bracket is expected.
        if (!eat(QLatin1String("]")))
            return false;
        s.predicates.push_back(std::move(p));
        return true;
    }

    bool step(Step& s)
    {
        skip();
        // The two abbreviations return without reading predicates, so in ".[1]" the bracket is
        // left over and parse() declines the path.
        if (eat(QLatin1String(".."))) {
            s.axis = Axis::Parent;
            s.test = Test::AnyNode;
            return true;
        }
        if (peek(QLatin1String(".")) && !peek(QLatin1String(".."))) {
            ++i;
            s.axis = Axis::Self;
            s.test = Test::AnyNode;
            return true;
        }
        // The fixed spellings come before the name branch, which would read their first word as a
        // name and then refuse the "::" or "(". An element merely called text still gets there,
        // because eat() needs the parentheses too.
        if (eat(QLatin1String("ancestor-or-self::node()"))) {
            s.axis = Axis::AncestorOrSelf;
            s.test = Test::AnyNode;
        } else if (eat(QLatin1String("@"))) {
            s.axis = Axis::Attribute;
            if (eat(QLatin1String("*"))) {
                s.test = Test::AnyAttribute;
            } else {
                if (!qname(s.prefix, s.local))
                    return false;
                s.test = Test::Name;
            }
        } else if (eat(QLatin1String("*"))) {
            s.test = Test::AnyElement;
        } else if (eat(QLatin1String("node()"))) {
            s.test = Test::AnyNode;
        } else if (eat(QLatin1String("text()"))) {
            s.test = Test::Text;
        } else if (eat(QLatin1String("comment()"))) {
            s.test = Test::Comment;
        } else if (eat(QLatin1String("processing-instruction("))) {
            s.test = Test::PI;
            skip();
            if (!peek(QLatin1String(")"))) {
                if (!literal(s.piTarget))
                    return false;
                s.hasPiTarget = true;
                skip();
            }
            if (!eat(QLatin1String(")")))
                return false;
        } else {
            if (!qname(s.prefix, s.local))
                return false;
            skip();
            if (peek(QLatin1String("(")) || peek(QLatin1String("::")))
                return false; // a function call or an axis we leave to the full engine
            s.test = Test::Name;
        }
        while (true) {
            skip();
            if (!eat(QLatin1String("[")))
                break;
            if (!predicate(s))
                return false;
        }
        return true;
    }
};

// The xml prefix is bound without a declaration, as XML namespaces require. For other prefixes the
// first binding in the list wins.
QString uriFor(const QString& prefix, const NamespaceBindings& ns)
{
    if (prefix == QLatin1String("xml"))
        return xmlNamespaceUri();
    for (const NamespaceBinding& b : ns) {
        if (b.prefix == prefix)
            return b.uri;
    }
    throw DomError(hr::E_FAIL, QStringLiteral("Reference to undeclared namespace prefix: '%1'.").arg(prefix));
}

// The XML declaration is held in the tree as a processing instruction named xml directly under the
// document. XPath has no node for it or for the doctype, so child steps must pass over both.
bool isDeclarationOrDoctype(const NodeImpl* n)
{
    if (n->type == DomNodeType::DocumentType)
        return true;
    return n->type == DomNodeType::ProcessingInstruction && n->parent
        && n->parent->type == DomNodeType::Document && n->name->qname == QLatin1String("xml");
}

// Namespace declarations sit in attrs beside ordinary attributes, but XPath does not count them as
// attributes.
bool isNsDecl(const NodeImpl* a) { return a->name->uri == xmlnsNamespaceUri(); }

// Keeps no state between calls apart from the reference to the bindings, which must outlive it.
class Evaluator
{
public:
    Evaluator(const NamespaceBindings& ns) : m_ns(ns) { }

    bool matches(const Step& s, const NodeImpl* n, const QString& uri) const
    {
        switch (s.test) {
        case Test::AnyNode:
            return true;
        case Test::AnyElement:
            return n->type == DomNodeType::Element;
        case Test::Text:
            // XPath knows no CDATA sections, so they count as text.
            return n->type == DomNodeType::Text || n->type == DomNodeType::CDataSection;
        case Test::Comment:
            return n->type == DomNodeType::Comment;
        case Test::PI:
            return n->type == DomNodeType::ProcessingInstruction
                && (!s.hasPiTarget || n->name->qname == s.piTarget);
        case Test::AnyAttribute:
            return n->type == DomNodeType::Attribute;
        case Test::Name:
            // Compares the namespace URI and not the prefix, so the document and the expression
            // may use different prefixes for one namespace. uri is resolved beforehand by apply().
            return (n->type == DomNodeType::Element || n->type == DomNodeType::Attribute)
                && n->name->local == s.local && n->name->uri == uri;
        }
        return false;
    }

    static QString stringValue(const NodeImpl* n) { return textOf(n); }

    bool predicateHolds(const Predicate& p, const NodeImpl* n) const
    {
        switch (p.kind) {
        case Predicate::AttrEquals:
            if (n->type != DomNodeType::Element)
                return false;
            for (const NodeImpl* a : asElement(n)->attrs) {
                // The parser refuses a prefix in this predicate, so only attributes in no
                // namespace can match.
                if (!isNsDecl(a) && a->name->uri.isEmpty() && a->name->local == p.name && a->value == p.value)
                    return true;
            }
            return false;
        case Predicate::SelfEquals:
            return stringValue(n) == p.value;
        case Predicate::LocalName: {
            // Other node types keep both strings empty, so local-name()='' holds for text and
            // comments.
            QString local;
            QString uri;
            if (n->type == DomNodeType::Element || n->type == DomNodeType::Attribute) {
                local = n->name->local;
                uri = n->name->uri;
            } else if (n->type == DomNodeType::ProcessingInstruction) {
                local = n->name->qname;
            }
            return local == p.name && (!p.withUri || uri == p.value);
        }
        // A single node does not know its place in the list, so filter() handles positions before
        // this is reached.
        case Predicate::Position:
            return true;
        }
        return false;
    }

    // Predicates run in written order, and a position counts what the earlier ones kept. With
    // three a elements whose k is 1, 2, 1, a[@k='1'][2] gives the third, while a[2][@k='1'] gives
    // nothing.
    void filter(const Step& s, std::vector<NodeImpl*>& nodes) const
    {
        for (const Predicate& p : s.predicates) {
            std::vector<NodeImpl*> kept;
            if (p.kind == Predicate::Position) {
                // The range check makes position 0 or one past the end empty the list instead of
                // reading outside it.
                if (p.position >= 1 && size_t(p.position) <= nodes.size())
                    kept.push_back(nodes[size_t(p.position - 1)]);
            } else {
                for (NodeImpl* n : nodes) {
                    if (predicateHolds(p, n))
                        kept.push_back(n);
                }
            }
            nodes.swap(kept);
        }
    }

    // The hits of one step from one context node, in axis order.
    std::vector<NodeImpl*> apply(const Step& s, NodeImpl* ctx, NodeImpl* root) const
    {
        // An unprefixed name keeps an empty URI and so matches only names in no namespace. The
        // prefix is resolved before the axis is looked at, so an undeclared one throws even if the
        // node has no children.
        const QString uri = s.test == Test::Name && !s.prefix.isEmpty() ? uriFor(s.prefix, m_ns) : QString();
        std::vector<NodeImpl*> hits;
        switch (s.axis) {
        case Axis::Child:
        case Axis::DescendantChild:
            // In XPath an attribute has no children, whatever the tree holds below it.
            if (ctx->type == DomNodeType::Attribute)
                break;
            forEachTransparentChild(ctx, [&](NodeImpl* c) {
                if (!isDeclarationOrDoctype(c) && c->type != DomNodeType::Attribute && matches(s, c, uri))
                    hits.push_back(c);
            });
            break;
        case Axis::Attribute:
            if (ctx->type != DomNodeType::Element)
                break;
            for (NodeImpl* a : asElement(ctx)->attrs) {
                if (!isNsDecl(a) && matches(s, a, uri))
                    hits.push_back(a);
            }
            break;
        case Axis::Self:
            hits.push_back(ctx);
            break;
        case Axis::Parent:
            if (NodeImpl* p = parentOf(ctx, root))
                hits.push_back(p);
            break;
        case Axis::AncestorOrSelf:
            // Starts at the context node and moves outward, so position 1 in a predicate is the
            // context node itself.
            for (NodeImpl* n = ctx; n; n = parentOf(n, root))
                hits.push_back(n);
            break;
        }
        filter(s, hits);
        return hits;
    }

    // The parent as XPath sees it: the owner for an attribute, entity references skipped.
    static NodeImpl* parentOf(NodeImpl* n, NodeImpl* root)
    {
        // Stopping at root keeps upward steps inside the tree being searched.
        if (n == root)
            return nullptr;
        NodeImpl* p = n->parent;
        if (n->type == DomNodeType::Attribute)
            return p;
        while (p && p->type == DomNodeType::EntityReference && p != root)
            p = p->parent;
        return p;
    }

private:
    const NamespaceBindings& m_ns;
};

} // namespace

namespace {
bool evaluate(const DomNode& context, const QString& expr, const NamespaceBindings& namespaces,
              bool firstOnly, QList<DomNode>& out);
} // namespace

bool selectFast(const DomNode& context, const QString& expr, const NamespaceBindings& namespaces,
                bool firstOnly, QList<DomNode>& out)
{
    try {
        return evaluate(context, expr, namespaces, firstOnly, out);
    } catch (const DomError& e) {
        // The error code is kept; only the description gains the expression.
        throw DomError(e.hresult(), QStringLiteral("%1 in the expression '%2'").arg(e.description(), expr));
    }
}

namespace {
bool evaluate(const DomNode& context, const QString& expr, const NamespaceBindings& namespaces,
              bool firstOnly, QList<DomNode>& out)
{
    NodeImpl* ctx = context.impl();
    if (!ctx || ctx->type == DomNodeType::DocumentType || isDeclarationOrDoctype(ctx))
        return false;
    // Entity contents and detached trees keep to the mirror's rules.
    if (ctx->readOnly() && ctx->type != DomNodeType::Attribute)
        return false;
    Parser parser(expr);
    std::optional<Path> path = parser.parse();
    if (!path)
        return false;

    // The root: the document, or a fragment standing for the synthetic document node.
    NodeImpl* top = ctx;
    // An attribute's parent is its owner element, so the climb continues from there. A detached
    // attribute stays on top and is declined below.
    if (top->type == DomNodeType::Attribute && top->parent)
        top = top->parent;
    while (top->parent && top->type != DomNodeType::Attribute)
        top = top->parent;
    const bool realRoot = top->type == DomNodeType::Document || top->type == DomNodeType::DocumentFragment;
    // Relative paths go on even when the top is a detached element.
    if (path->absolute && !realRoot)
        return false; // the synthetic root of a detached element: leave it to the mirror
    if (top->type == DomNodeType::EntityReference || top->type == DomNodeType::Attribute)
        return false;

    Evaluator ev(namespaces);
    // The list holds the context nodes for the next step; after the last step it is the result.
    std::vector<NodeImpl*> current{path->absolute ? top : ctx};
    for (size_t si = 0; si < path->steps.size(); ++si) {
        const Step& s = path->steps[si];
        std::vector<NodeImpl*> next;
        if (s.axis == Axis::DescendantChild) {
            // //step: every node's matching children, emitted in document order.
            QSet<NodeImpl*> marked;
            // Depth-first walk with an explicit stack, so deep documents do not use up the call
            // stack.
            std::vector<NodeImpl*> stack{top};
            std::vector<NodeImpl*> order;
            while (!stack.empty()) {
                NodeImpl* n = stack.back();
                stack.pop_back();
                order.push_back(n);
                // The step is applied per parent, so //a[1] finds the first a under each parent
                // and not the first in the document.
                for (NodeImpl* h : ev.apply(s, n, top))
                    marked.insert(h);
                std::vector<NodeImpl*> kids;
                forEachTransparentChild(n, [&](NodeImpl* c) { kids.push_back(c); });
                // Pushed in reverse so that the first child is popped first, which makes order the
                // document order.
                for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                    stack.push_back(*it);
            }
            for (NodeImpl* n : order) {
                if (marked.contains(n))
                    next.push_back(n);
            }
        } else {
            // Chains from several nodes would overlap and need merging, so this case is declined.
            if ((s.axis == Axis::AncestorOrSelf) && current.size() > 1)
                return false;
            for (NodeImpl* c : current) {
                for (NodeImpl* h : ev.apply(s, c, top)) {
                    // Parents of nodes in document order come in order; drop repeats.
                    if (!next.empty() && next.back() == h)
                        continue;
                    next.push_back(h);
                }
            }
            // Predicates have already counted from the context node outward, so only now may the
            // chain be turned into document order, outermost first.
            if (s.axis == Axis::AncestorOrSelf)
                std::reverse(next.begin(), next.end());
        }
        current.swap(next);
        // Later steps are not run, so an undeclared prefix in them goes unreported. The call still
        // returns true, with no hits.
        if (current.empty())
            break;
    }
    // Cleared only once the result is certain, so a declined or failed call leaves the caller's
    // list as it was.
    out.clear();
    for (NodeImpl* n : current) {
        out.append(DomNode(n));
        // Cuts the list after full evaluation, so the first node in the list is returned but no
        // search work is saved.
        if (firstOnly)
            break;
    }
    return true;
}
} // namespace

} // namespace qrx::xml::xpath
