#pragma once

#include "platform/xml/xpath/ast.h"
#include "platform/xml/xpath/cancelled.h"
#include "platform/xml/xpath/error.h"
#include "platform/xml/xpath/functions.h"
#include "platform/xml/xpath/stepcounter.h"
#include "platform/xml/xpath/toolarge.h"
#include "platform/xml/xpath/values.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>
#include <vector>

namespace qrx::xml::xpath {

// The kinds of node the XPath data model knows; the node model maps its tree onto them.
enum class NodeKind : quint8 { Root, Element, Attribute, Text, CData, Comment, PI, Namespace };

// The evaluator runs on any tree through a node model M, which provides:
//   using Node = …;                   cheap to copy; Node{} is null; ==; explicit bool
//   NodeKind kind(Node);
//   Node parent(Node);                 attribute/namespace → owner element; root → null
//   Node firstChild(Node), lastChild(Node), nextSibling(Node), previousSibling(Node);
//                                      children as XPath sees them (no attributes)
//   Node firstAttribute(Node), nextAttribute(Node);     attributes that are not declarations
//   void namespaces(Node element, std::vector<Node>&);  the namespace nodes in scope
//   Node root(Node);
//   bool matchName(Node, const NodeTest&);  Name tests on the node's local name and URI
//   QString localName(Node), namespaceUri(Node), qualifiedName(Node), stringValue(Node);
//   QString domNodeName(Node), domText(Node), domValue(Node);  int domNodeType(Node);
//   Node elementById(Node anyNodeOfTheTree, const QString& id);
//   void sortUnique(std::vector<Node>&, StepCounter&);  document order, duplicates removed; each
//                                      node sorted or walked past counts as a step
//   std::hash<Node>                    for the sets of nodes seen
// and may provide, for speed:
//   bool forEachDescendant(Node, F);  the descendant axis in document order until F returns false
//   bool forEachAttributeNamed(Node, const NodeTest&, F);  attributes passing a Name test, likewise
//   bool forEachChildNamed(Node, const NodeTest&, F);  child elements passing a Name test, likewise
//   R withStringValue(Node, F);  F(QStringView of the string value)
template <class M>
class XPathEvaluator
{
public:
    using Node = typename M::Node;
    using NodeSet = std::vector<Node>;

    struct Value
    {
        ValueType type = ValueType::Boolean;
        bool b = false;
        double n = 0;
        QString s;
        NodeSet nodes;        // in document order
        Fn method = Fn::None; // XSL Pattern: the nodes stand for this method's results

        static Value boolean(bool v)
        {
            Value r;
            r.type = ValueType::Boolean;
            r.b = v;
            return r;
        }
        static Value number(double v)
        {
            Value r;
            r.type = ValueType::Number;
            r.n = v;
            return r;
        }
        static Value string(QString v)
        {
            Value r;
            r.type = ValueType::String;
            r.s = std::move(v);
            return r;
        }
        static Value nodeSet(NodeSet v)
        {
            Value r;
            r.type = ValueType::NodeSet;
            r.nodes = std::move(v);
            return r;
        }
    };

    XPathEvaluator(const M& model, const Query& query)
        : m(model)
        , q(query)
    { }

    // Asked every few thousand steps (a node visited, an expression entered, a node sorted); a
    // false answer ends the evaluation with XPathCancelled. Nothing is asked without one.
    void setContinueCheck(std::function<bool()> check) { m_steps.setCheck(std::move(check)); }

    // The most nodes one node set may hold; past it the evaluation ends with XPathTooLarge.
    void setNodeLimit(size_t nodes) { m_nodeLimit = nodes; }

    Value evaluate(Node context)
    {
        Ctx c{context, 1, 1};
        return eval(*q.root, c);
    }

    // The nodes an expression selects, in document order; XPathError when it is no node set.
    NodeSet select(Node context)
    {
        Value v = evaluate(context);
        if (v.type != ValueType::NodeSet)
            throw XPathError(QStringLiteral("Expression does not evaluate to a node set"), -1, q.source);
        return std::move(v.nodes);
    }

    QString toString(const Value& v) const
    {
        switch (v.type) {
        case ValueType::NodeSet:
            return v.nodes.empty() ? QString() : nodeString(v.nodes.front(), v.method);
        case ValueType::Number:
            return XPathValues::numberToString(v.n);
        case ValueType::String:
            return v.s;
        default:
            return v.b ? QStringLiteral("true") : QStringLiteral("false");
        }
    }
    double toNumber(const Value& v) const
    {
        switch (v.type) {
        case ValueType::Number:
            return v.n;
        case ValueType::Boolean:
            return v.b ? 1 : 0;
        default:
            return XPathValues::stringToNumber(toString(v));
        }
    }
    static bool toBool(const Value& v)
    {
        switch (v.type) {
        case ValueType::NodeSet:
            return !v.nodes.empty();
        case ValueType::Number:
            return v.n != 0 && !std::isnan(v.n);
        case ValueType::String:
            return !v.s.isEmpty();
        default:
            return v.b;
        }
    }

private:
    struct Ctx
    {
        Node node;
        size_t pos;
        size_t size;
    };

    const M& m;
    const Query& q;
    mutable StepCounter m_steps;
    size_t m_nodeLimit = std::numeric_limits<size_t>::max();

    // One step of work; every few thousandth asks whether to go on.
    void tick() const { m_steps.step(); }

    // Every node set grows through here, so that none passes the bound.
    void add(NodeSet& s, Node n) const
    {
        if (s.size() >= m_nodeLimit)
            throw XPathTooLarge();
        s.push_back(n);
    }

    void sortUnique(NodeSet& s) const { m.sortUnique(s, m_steps); }

    [[noreturn]] void fail(const QString& message, const Expr& e) const { throw XPathError(message, e.pos, q.source); }

    QString nodeString(Node n, Fn method) const
    {
        switch (method) {
        case Fn::XslNodeName:
            return m.domNodeName(n);
        case Fn::XslNodeType:
            return QString::number(m.domNodeType(n));
        case Fn::XslText:
            return m.domText(n);
        case Fn::XslValue:
            return m.domValue(n);
        default:
            return m.stringValue(n);
        }
    }

    // ---------------------------------------------------------------- node tests and axes

    static NodeKind principal(Axis a)
    {
        return a == Axis::Attribute   ? NodeKind::Attribute
               : a == Axis::Namespace ? NodeKind::Namespace
                                      : NodeKind::Element;
    }

    bool test(const NodeTest& t, NodeKind principalKind, Node n) const
    {
        const NodeKind k = m.kind(n);
        switch (t.kind) {
        case TestKind::AnyNode:
            return true;
        case TestKind::Text:
            return k == NodeKind::Text || k == NodeKind::CData;
        case TestKind::CData:
            return k == NodeKind::CData;
        case TestKind::Comment:
            return k == NodeKind::Comment;
        case TestKind::PI:
            return k == NodeKind::PI && (t.local.isEmpty() || m.localName(n) == t.local);
        case TestKind::AnyName:
            return k == principalKind;
        case TestKind::NsAnyName:
            return k == principalKind && k != NodeKind::Namespace && m.namespaceUri(n) == t.uri;
        case TestKind::Name:
            return k == principalKind && m.matchName(n, t);
        case TestKind::NodeName:
            return k == principalKind && m.qualifiedName(n) == t.qname;
        }
        return false;
    }

    bool isAncestor(Node a, Node d) const
    {
        for (Node p = m.parent(d); p; p = m.parent(p))
            if (p == a)
                return true;
        return false;
    }

    // Calls f(node) for the nodes of an axis in axis order until f returns false.
    template <class F>
    bool forAxis(Axis axis, Node c, F&& f) const
    {
        switch (axis) {
        case Axis::Self:
            return f(c);
        case Axis::Child:
            for (Node n = m.firstChild(c); n; n = m.nextSibling(n))
                if (!f(n))
                    return false;
            return true;
        case Axis::Attribute:
            if (m.kind(c) != NodeKind::Element)
                return true;
            for (Node n = m.firstAttribute(c); n; n = m.nextAttribute(n))
                if (!f(n))
                    return false;
            return true;
        case Axis::Namespace: {
            if (m.kind(c) != NodeKind::Element)
                return true;
            NodeSet ns;
            m.namespaces(c, ns);
            for (Node n : ns)
                if (!f(n))
                    return false;
            return true;
        }
        case Axis::Parent: {
            Node p = m.parent(c);
            return p ? f(p) : true;
        }
        case Axis::AncestorOrSelf:
            if (!f(c))
                return false;
            [[fallthrough]];
        case Axis::Ancestor:
            for (Node p = m.parent(c); p; p = m.parent(p))
                if (!f(p))
                    return false;
            return true;
        case Axis::DescendantOrSelf:
            if (!f(c))
                return false;
            [[fallthrough]];
        case Axis::Descendant:
            return descendants(c, f);
        case Axis::FollowingSibling:
            if (isAttributeLike(c))
                return true;
            for (Node n = m.nextSibling(c); n; n = m.nextSibling(n))
                if (!f(n))
                    return false;
            return true;
        case Axis::PrecedingSibling:
            if (isAttributeLike(c))
                return true;
            for (Node n = m.previousSibling(c); n; n = m.previousSibling(n))
                if (!f(n))
                    return false;
            return true;
        case Axis::Following: {
            // after the context in document order, its descendants excluded; for an attribute
            // the owner's descendants come after it
            Node start = c;
            if (isAttributeLike(c)) {
                start = m.parent(c);
                if (!start)
                    return true;
                if (!descendants(start, f))
                    return false;
            }
            for (Node a = start; a; a = m.parent(a))
                for (Node s = m.nextSibling(a); s; s = m.nextSibling(s)) {
                    if (!f(s) || !descendants(s, f))
                        return false;
                }
            return true;
        }
        case Axis::Preceding: {
            // before the context in document order, its ancestors excluded; reverse order
            Node start = c;
            if (isAttributeLike(c)) {
                start = m.parent(c);
                if (!start)
                    return true;
            }
            for (Node a = start; a; a = m.parent(a))
                for (Node s = m.previousSibling(a); s; s = m.previousSibling(s)) {
                    if (!reverseDescendants(s, f) || !f(s))
                        return false;
                }
            return true;
        }
        }
        return true;
    }

    bool isAttributeLike(Node n) const
    {
        const NodeKind k = m.kind(n);
        return k == NodeKind::Attribute || k == NodeKind::Namespace;
    }

    template <class F>
    bool descendants(Node c, F&& f) const
    {
        if constexpr (requires { m.forEachDescendant(c, f); })
            return m.forEachDescendant(c, f);
        Node n = m.firstChild(c);
        while (n) {
            if (!f(n))
                return false;
            Node d = m.firstChild(n);
            if (d) {
                n = d;
                continue;
            }
            while (n) {
                Node s = m.nextSibling(n);
                if (s) {
                    n = s;
                    break;
                }
                n = m.parent(n);
                if (n == c)
                    return true;
            }
        }
        return true;
    }

    // descendants in reverse document order
    template <class F>
    bool reverseDescendants(Node c, F&& f) const
    {
        Node n = m.lastChild(c);
        while (n) {
            Node d = m.lastChild(n);
            if (d) {
                n = d;
                continue;
            }
            // n is a leaf: report it, then climb while reporting parents until a previous sibling
            while (true) {
                if (!f(n))
                    return false;
                Node s = m.previousSibling(n);
                if (s) {
                    n = s;
                    break;
                }
                n = m.parent(n);
                if (!n || n == c)
                    return true;
            }
        }
        return true;
    }

    // ---------------------------------------------------------------- steps and paths

    size_t literalLimit(const Step& s) const
    {
        if (s.predicates.empty() || s.predicates.front()->op != Op::Number)
            return std::numeric_limits<size_t>::max();
        const double v = s.predicates.front()->number + (q.zeroBased ? 1 : 0);
        if (!(v >= 1) || v != std::floor(v))
            return 0;
        return size_t(std::min(v, 1e15));
    }

    // The step's nodes for one context, appended to out in document order.
    void stepFrom(const Step& s, Node c, NodeSet& out)
    {
        const size_t base = out.size();
        const size_t limit = literalLimit(s);
        if (limit == 0)
            return;
        if (limit != std::numeric_limits<size_t>::max()) {
            // "[n]" first: only the n-th node counts, none before it need be kept, and the
            // other predicates see it alone.
            size_t seen = 0;
            Node hit{};
            forMatching(s, c, [&](Node n) {
                if (++seen < limit)
                    return true;
                hit = n;
                return false;
            });
            if (!hit)
                return;
            add(out, hit);
            for (size_t i = 1; i < s.predicates.size(); ++i)
                filter(*s.predicates[i], out, base);
            return;
        }
        if (!s.positional && !s.predicates.empty()) {
            // Each node is judged alone: the nodes the predicates refuse are never kept.
            forMatching(s, c, [&](Node n) {
                if (predicatesHold(s, n))
                    add(out, n);
                return true;
            });
        } else {
            forMatching(s, c, [&](Node n) {
                add(out, n);
                return true;
            });
            for (const auto& p : s.predicates)
                filter(*p, out, base);
        }
        if (isReverseAxis(s.axis))
            std::reverse(out.begin() + long(base), out.end());
    }

    // Keeps the nodes of out[base…] (in the order positions count) for which the predicate holds.
    void filter(const Expr& p, NodeSet& out, size_t base)
    {
        const size_t size = out.size() - base;
        size_t w = base;
        for (size_t i = base; i < out.size(); ++i) {
            tick();
            Ctx c{out[i], i - base + 1, size};
            if (predicateTrue(p, c))
                out[w++] = out[i];
        }
        out.resize(w);
    }

    bool predicateTrue(const Expr& p, const Ctx& c)
    {
        if (p.op == Op::Number)
            return double(c.pos) == p.number + (q.zeroBased ? 1 : 0);
        const ValueType t = p.type();
        if (t == ValueType::Boolean || t == ValueType::NodeSet || t == ValueType::String)
            return boolOf(p, c);
        Value v = eval(p, c);
        if (v.type == ValueType::Number)
            return double(c.pos) == v.n + (q.zeroBased ? 1 : 0);
        return toBool(v);
    }

    bool hasAttributeLike(const NodeSet& s) const
    {
        for (Node n : s)
            if (isAttributeLike(n))
                return true;
        return false;
    }

    // true when some node of the sorted set lies inside another's subtree
    bool nested(const NodeSet& s) const
    {
        NodeSet open;
        for (Node n : s) {
            while (!open.empty() && !isAncestor(open.back(), n))
                open.pop_back();
            if (!open.empty())
                return true;
            open.push_back(n);
        }
        return false;
    }

    NodeSet stepAll(const Step& s, const NodeSet& in)
    {
        NodeSet out;
        if (in.size() == 1) {
            stepFrom(s, in.front(), out);
            return out;
        }
        bool sorted = false;
        switch (s.axis) {
        case Axis::Self:
        case Axis::Attribute:
            sorted = true;
            break;
        case Axis::Child:
            if (hasAttributeLike(in))
                break;
            if (nested(in))
                return childrenInOrder(in, s);
            sorted = true;
            break;
        case Axis::Descendant:
        case Axis::DescendantOrSelf:
            if (!s.positional && !hasAttributeLike(in)) {
                Node top{};
                for (Node c : in) {
                    if (top && isAncestor(top, c))
                        continue;
                    top = c;
                    stepFrom(s, c, out);
                }
                return out;
            }
            break;
        case Axis::Preceding:
        case Axis::Following:
            if (!s.positional && !hasAttributeLike(in) && m.root(in.front()) == m.root(in.back())) {
                stepFrom(s, coveringContext(s.axis, in), out);
                return out;
            }
            break;
        default:
            break;
        }
        if (sorted) {
            for (Node c : in) {
                tick();
                stepFrom(s, c, out);
            }
            return out;
        }
        return stepEach(s, in);
    }

    // The step from each context, each node kept once, then in document order. Contexts whose
    // nodes overlap (the parents, ancestors or neighbours of many nodes) would otherwise repeat
    // them as often as there are contexts, and the set would grow with the square of the tree.
    NodeSet stepEach(const Step& s, const NodeSet& in)
    {
        NodeSet out;
        std::unordered_set<Node, std::hash<Node>> seen;
        for (Node c : in) {
            tick();
            const size_t base = out.size();
            stepFrom(s, c, out);
            size_t w = base;
            for (size_t i = base; i < out.size(); ++i) {
                tick();
                if (seen.insert(out[i]).second)
                    out[w++] = out[i];
            }
            out.resize(w);
        }
        sortUnique(out);
        return out;
    }

    // The context (of sorted ones, in one tree, no attributes) whose preceding or following nodes
    // hold every other context's, for a step whose nodes pass its predicates alone: whatever
    // precedes a context precedes the last one too; whatever follows a context follows its
    // descendants too, and whatever follows a context after another's subtree follows that one.
    Node coveringContext(Axis axis, const NodeSet& in) const
    {
        if (axis == Axis::Preceding)
            return in.back();
        Node deepest = in.front();
        for (Node c : in) {
            tick();
            if (isAncestor(deepest, c))
                deepest = c;
        }
        return deepest;
    }

    NodeSet evalPath(const Expr& e, const Ctx& c)
    {
        NodeSet cur;
        if (!e.args.empty()) {
            Value v = eval(*e.args[0], c);
            if (v.type != ValueType::NodeSet)
                fail(QStringLiteral("A location step must follow a node set"), e);
            cur = std::move(v.nodes);
        } else if (e.absolute) {
            cur.push_back(m.root(c.node));
        } else {
            cur.push_back(c.node);
        }
        for (size_t i = 0; i < e.steps.size() && !cur.empty(); ++i) {
            tick();
            if (i + 1 < e.steps.size() && fusable(e.steps[i], e.steps[i + 1], cur)) {
                cur = descendantChildren(cur, e.steps[i + 1]);
                ++i;
                continue;
            }
            if (i + 1 < e.steps.size() && parentFusable(e.steps[i], e.steps[i + 1], cur)) {
                cur = childrenOfDescendants(cur, e.steps[i], e.steps[i + 1]);
                ++i;
                continue;
            }
            cur = stepAll(e.steps[i], cur);
        }
        return cur;
    }

    // "//E[p]/T[q]" with no positional predicate: the children passing T[q] of the descendants
    // passing E[p] are the descendants passing T[q] whose parent passes E[p]. One walk finds
    // them in document order, with neither the set in between nor a sort.
    bool parentFusable(const Step& a, const Step& b, const NodeSet& cur) const
    {
        return (a.axis == Axis::Descendant || a.axis == Axis::DescendantOrSelf) && !a.positional
               && b.axis == Axis::Child && !b.positional && !hasAttributeLike(cur);
    }

    NodeSet childrenOfDescendants(const NodeSet& contexts, const Step& a, const Step& b)
    {
        NodeSet out;
        Node top{};
        for (Node c : contexts) {
            if (top && isAncestor(top, c))
                continue; // inside an earlier context: nothing new
            top = c;
            Node lastParent{};
            bool parentPasses = false;
            descendants(c, [&](Node n) {
                tick();
                if (!test(b.test, NodeKind::Element, n))
                    return true;
                const Node p = m.parent(n);
                if (p != lastParent) { // siblings share the answer
                    lastParent = p;
                    parentPasses = (a.axis == Axis::DescendantOrSelf || p != c) && test(a.test, NodeKind::Element, p)
                                   && predicatesHold(a, p);
                }
                if (parentPasses && predicatesHold(b, n))
                    add(out, n);
                return true;
            });
        }
        return out;
    }

    // A step's predicates, none of them positional, on one node.
    bool predicatesHold(const Step& s, Node n)
    {
        const Ctx c{n, 1, 1};
        for (const auto& p : s.predicates)
            if (!predicateTrue(*p, c))
                return false;
        return true;
    }

    // "//" followed by a child step with a positional predicate ("//x[1]"): rather than collect
    // every node of the subtree and sort the children found under them, walk the subtree once
    // and keep each node that its parent's filtered child list holds, already in document order.
    bool fusable(const Step& a, const Step& b, const NodeSet& cur) const
    {
        return a.axis == Axis::DescendantOrSelf && a.test.kind == TestKind::AnyNode && a.predicates.empty()
               && b.axis == Axis::Child && !hasAttributeLike(cur) && (cur.size() == 1 || !nested(cur));
    }

    // One pre-order walk: every node passing the test is kept in place in document order, and
    // when the walk leaves a node, the predicates run over its children kept so far (positions
    // count among them); the children they refuse are dropped at the end.
    NodeSet descendantChildren(const NodeSet& contexts, const Step& step)
    {
        NodeSet out;
        std::vector<size_t> kept;   // indexes in out of the kept children of the open nodes
        std::vector<size_t> frames; // per open node: where its children begin in kept
        NodeSet group;
        bool refused = false;
        const size_t limit = literalLimit(step);
        if (limit == 0)
            return out;
        auto close = [&] {
            const size_t begin = frames.back();
            frames.pop_back();
            if (kept.size() > begin && !step.predicates.empty()) {
                group.clear();
                for (size_t i = begin; i < kept.size(); ++i)
                    group.push_back(out[kept[i]]);
                for (const auto& p : step.predicates)
                    filter(*p, group, 0);
                // group is an ordered subset of the kept children: drop the others
                size_t g = 0;
                for (size_t i = begin; i < kept.size(); ++i) {
                    if (g < group.size() && out[kept[i]] == group[g]) {
                        ++g;
                    } else {
                        out[kept[i]] = Node{};
                        refused = true;
                    }
                }
            }
            kept.resize(begin);
        };
        for (Node top : contexts) {
            frames.push_back(kept.size());
            Node n = m.firstChild(top);
            while (n) {
                tick();
                if (test(step.test, NodeKind::Element, n) && kept.size() - frames.back() < limit) {
                    kept.push_back(out.size());
                    add(out, n);
                }
                if (Node d = m.firstChild(n)) {
                    frames.push_back(kept.size());
                    n = d;
                    continue;
                }
                n = nextOutside(n, top, close);
            }
            if (!frames.empty()) // top without children
                close();
        }
        if (refused)
            out.erase(std::remove(out.begin(), out.end(), Node{}), out.end());
        return out;
    }

    // The node after n's subtree in a pre-order walk below top (null at the end), calling
    // leave() each time the walk climbs out of a node's children.
    template <class F>
    Node nextOutside(Node n, Node top, F&& leave) const
    {
        while (n) {
            if (Node sib = m.nextSibling(n))
                return sib;
            n = m.parent(n);
            leave();
            if (n == top)
                return Node{};
        }
        return n;
    }

    // The child step from sorted contexts, in document order without a sort: a pre-order walk
    // keeps each node that its parent's filtered child list holds. Subtrees holding no context
    // are skipped.
    NodeSet childrenInOrder(const NodeSet& contexts, const Step& step)
    {
        struct Frame
        {
            size_t begin, end, next; // the parent's hits in buf
        };
        NodeSet out, buf;
        std::vector<Frame> stack;
        size_t k = 0; // the next context not yet reached
        auto isContext = [&](Node n) {
            if (k < contexts.size() && contexts[k] == n) {
                ++k;
                return true;
            }
            return false;
        };
        auto enter = [&](Node p, bool context) {
            const size_t b = buf.size();
            if (context)
                stepFrom(step, p, buf);
            stack.push_back(Frame{b, buf.size(), b});
        };
        while (k < contexts.size()) {
            const Node top = contexts[k++];
            enter(top, true);
            Node n = m.firstChild(top);
            while (n) {
                tick();
                Frame& f = stack.back();
                if (f.next < f.end && buf[f.next] == n) {
                    add(out, n);
                    ++f.next;
                }
                const bool context = isContext(n);
                Node d = m.firstChild(n);
                if (d && (context || (k < contexts.size() && isAncestor(n, contexts[k])))) {
                    enter(n, context);
                    n = d;
                    continue;
                }
                n = nextOutside(n, top, [&] {
                    buf.resize(stack.back().begin);
                    stack.pop_back();
                });
            }
            stack.clear();
            buf.clear();
        }
        return out;
    }

    // count() of a path without building its last step's node set when no duplicates can arise
    bool countPath(const Expr& e, const Ctx& c, double& result)
    {
        if (e.op != Op::Path || e.steps.empty())
            return false;
        const Step& last = e.steps.back();
        if (!last.predicates.empty())
            return false;
        NodeSet cur;
        if (!e.args.empty())
            return false;
        cur.push_back(e.absolute ? m.root(c.node) : c.node);
        for (size_t i = 0; i + 1 < e.steps.size() && !cur.empty(); ++i) {
            if (i + 2 < e.steps.size() && fusable(e.steps[i], e.steps[i + 1], cur)) {
                cur = descendantChildren(cur, e.steps[i + 1]);
                ++i;
                continue;
            }
            cur = stepAll(e.steps[i], cur);
        }
        bool unique = cur.size() <= 1 || last.axis == Axis::Self || last.axis == Axis::Attribute;
        if (!unique && last.axis == Axis::Child)
            unique = !nested(cur);
        if (!unique && (last.axis == Axis::Descendant || last.axis == Axis::DescendantOrSelf)
            && !hasAttributeLike(cur)) {
            // contexts inside an earlier one's subtree add nothing
            NodeSet tops;
            for (Node n : cur)
                if (tops.empty() || !isAncestor(tops.back(), n))
                    tops.push_back(n);
            cur.swap(tops);
            unique = true;
        }
        if (!unique)
            return false;
        size_t n = 0;
        for (Node x : cur)
            forMatching(last, x, [&](Node) {
                ++n;
                return true;
            });
        result = double(n);
        return true;
    }

    // A relative path of one step without predicates can be streamed from the context.
    static bool isSimpleStep(const Expr& e)
    {
        return e.op == Op::Path && e.args.empty() && !e.absolute && e.steps.size() == 1
               && e.steps.front().predicates.empty();
    }

    // Calls f for the nodes of a simple step (in axis order) until it returns false.
    template <class F>
    void streamSimple(const Expr& e, const Ctx& c, F&& f) const
    {
        forMatching(e.steps.front(), c.node, f);
    }

    // Calls f for the nodes of a step's axis that pass its node test, until f returns false.
    template <class F>
    bool forMatching(const Step& s, Node c, F&& f) const
    {
        // Every node the axis passes is a step, whether or not it passes the test.
        const auto ticked = [&](Node n) {
            tick();
            return f(n);
        };
        if constexpr (requires { m.forEachAttributeNamed(c, s.test, ticked); }) {
            if (s.axis == Axis::Attribute && s.test.kind == TestKind::Name)
                return m.forEachAttributeNamed(c, s.test, ticked);
        }
        if constexpr (requires { m.forEachChildNamed(c, s.test, ticked); }) {
            if (s.axis == Axis::Child && s.test.kind == TestKind::Name)
                return m.forEachChildNamed(c, s.test, ticked);
        }
        // the common tests chosen once, not per node
        const NodeKind pk = principal(s.axis);
        switch (s.test.kind) {
        case TestKind::AnyNode:
            return forAxis(s.axis, c, ticked);
        case TestKind::AnyName:
            return forAxis(s.axis, c, [&](Node n) {
                tick();
                return m.kind(n) == pk ? f(n) : true;
            });
        case TestKind::Name:
            return forAxis(s.axis, c, [&](Node n) {
                tick();
                return m.kind(n) == pk && m.matchName(n, s.test) ? f(n) : true;
            });
        case TestKind::Text:
            return forAxis(s.axis, c, [&](Node n) {
                tick();
                const NodeKind k = m.kind(n);
                return k == NodeKind::Text || k == NodeKind::CData ? f(n) : true;
            });
        default:
            return forAxis(s.axis, c, [&](Node n) {
                tick();
                return test(s.test, pk, n) ? f(n) : true;
            });
        }
    }

    // Calls f with a view of the node's string value, sparing a copy where the model can.
    template <class F>
    auto withStringValue(Node n, F&& f) const
    {
        if constexpr (requires { m.withStringValue(n, f); })
            return m.withStringValue(n, f);
        else
            return f(QStringView(m.stringValue(n)));
    }

    bool boolOf(const Expr& e, const Ctx& c)
    {
        if (isSimpleStep(e)) {
            bool any = false;
            streamSimple(e, c, [&](Node) {
                any = true;
                return false;
            });
            return any;
        }
        switch (e.op) {
        case Op::And:
            return boolOf(*e.args[0], c) && boolOf(*e.args[1], c);
        case Op::Or:
            return boolOf(*e.args[0], c) || boolOf(*e.args[1], c);
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge:
            return compare(e, c);
        default:
            return toBool(eval(e, c));
        }
    }

    // ---------------------------------------------------------------- expressions

    Value eval(const Expr& e, const Ctx& c)
    {
        tick();
        switch (e.op) {
        case Op::Or:
        case Op::And:
            return Value::boolean(boolOf(e, c));
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge:
            return Value::boolean(compare(e, c));
        case Op::Not:
            return Value::boolean(!boolOf(*e.args[0], c));
        case Op::Add:
            return Value::number(num(*e.args[0], c) + num(*e.args[1], c));
        case Op::Sub:
            return Value::number(num(*e.args[0], c) - num(*e.args[1], c));
        case Op::Mul:
            return Value::number(num(*e.args[0], c) * num(*e.args[1], c));
        case Op::Div:
            return Value::number(num(*e.args[0], c) / num(*e.args[1], c));
        case Op::Mod:
            return Value::number(std::fmod(num(*e.args[0], c), num(*e.args[1], c)));
        case Op::Neg:
            return Value::number(-num(*e.args[0], c));
        case Op::Literal:
            return Value::string(e.text);
        case Op::Number:
            return Value::number(e.number);
        case Op::Variable:
            fail(QStringLiteral("Undefined variable"), e);
        case Op::Union: {
            Value a = eval(*e.args[0], c);
            Value b = eval(*e.args[1], c);
            if (a.type != ValueType::NodeSet || b.type != ValueType::NodeSet)
                fail(QStringLiteral("The operands of \"|\" must be node sets"), e);
            if (a.nodes.empty())
                return b;
            if (!b.nodes.empty()) {
                if (b.nodes.size() > m_nodeLimit - std::min(m_nodeLimit, a.nodes.size()))
                    throw XPathTooLarge();
                a.nodes.insert(a.nodes.end(), b.nodes.begin(), b.nodes.end());
                sortUnique(a.nodes);
            }
            a.method = Fn::None;
            return a;
        }
        case Op::Path:
            return Value::nodeSet(evalPath(e, c));
        case Op::Filter: {
            Value v = eval(*e.args[0], c);
            if (v.type != ValueType::NodeSet)
                fail(QStringLiteral("A predicate must follow a node set"), e);
            for (size_t i = 1; i < e.args.size(); ++i)
                filter(*e.args[i], v.nodes, 0);
            return v;
        }
        case Op::Call:
            return call(e, c);
        case Op::Method:
            return method(e, c);
        case Op::AncestorOf:
            return ancestorOf(e, c);
        }
        fail(QStringLiteral("Unsupported expression"), e);
    }

    double num(const Expr& e, const Ctx& c)
    {
        if (e.op == Op::Number)
            return e.number;
        return toNumber(eval(e, c));
    }

    QString str(const Expr& e, const Ctx& c)
    {
        if (e.op == Op::Literal)
            return e.text;
        if (isSimpleStep(e) && !isReverseAxis(e.steps.front().axis)) {
            QString s;
            streamSimple(e, c, [&](Node n) {
                s = m.stringValue(n);
                return false;
            });
            return s;
        }
        return toString(eval(e, c));
    }

    NodeSet nodes(const Expr& e, const Ctx& c, const char* what)
    {
        Value v = eval(e, c);
        if (v.type != ValueType::NodeSet)
            fail(QStringLiteral("Function \"%1\" expects a node set").arg(QLatin1StringView(what)), e);
        return std::move(v.nodes);
    }

    // ---------------------------------------------------------------- comparisons

    static bool cmpNum(Op op, double a, double b)
    {
        switch (op) {
        case Op::Eq:
            return a == b;
        case Op::Ne:
            return a != b;
        case Op::Lt:
            return a < b;
        case Op::Le:
            return a <= b;
        case Op::Gt:
            return a > b;
        default:
            return a >= b;
        }
    }

    static Op swapped(Op op)
    {
        switch (op) {
        case Op::Lt:
            return Op::Gt;
        case Op::Le:
            return Op::Ge;
        case Op::Gt:
            return Op::Lt;
        case Op::Ge:
            return Op::Le;
        default:
            return op;
        }
    }

    // Two strings under the operator; relational operators compare numbers, except the
    // case-insensitive XSL Pattern forms, which compare the strings.
    static bool cmpStr(Op op, QStringView a, QStringView b, bool ci)
    {
        if (ci) {
            const int r = a.compare(b, Qt::CaseInsensitive);
            return cmpNum(op, r, 0);
        }
        if (op == Op::Eq)
            return a == b;
        if (op == Op::Ne)
            return a != b;
        return cmpNum(op, XPathValues::stringToNumber(a), XPathValues::stringToNumber(b));
    }

    bool compare(const Expr& e, const Ctx& c)
    {
        const Expr& l = *e.args[0];
        const Expr& r = *e.args[1];
        // Fast form: a simple step against a literal or number, streamed without a node set.
        if (!e.all && isSimpleStep(l) && (r.op == Op::Literal || r.op == Op::Number))
            return compareStream(e.op, l, c, r, e.ignoreCase);
        if (!e.all && isSimpleStep(r) && (l.op == Op::Literal || l.op == Op::Number))
            return compareStream(swapped(e.op), r, c, l, e.ignoreCase);
        Value a = eval(l, c);
        Value b = eval(r, c);
        return compareValues(e.op, a, b, e.ignoreCase, e.all);
    }

    bool compareStream(Op op, const Expr& path, const Ctx& c, const Expr& lit, bool ci)
    {
        bool hit = false;
        if (lit.op == Op::Number) {
            const double v = lit.number;
            streamSimple(path, c, [&](Node n) {
                hit = withStringValue(n, [&](QStringView s) { return cmpNum(op, XPathValues::stringToNumber(s), v); });
                return !hit;
            });
        } else {
            const QString& v = lit.text;
            streamSimple(path, c, [&](Node n) {
                hit = withStringValue(n, [&](QStringView s) { return cmpStr(op, s, v, ci); });
                return !hit;
            });
        }
        return hit;
    }

    // One node set against a value: some node (all nodes with $all$) compares true.
    bool compareSet(Op op, const Value& set, const Value& other, bool ci, bool all)
    {
        auto each = [&](auto pred) {
            for (Node n : set.nodes) {
                tick();
                const bool t = pred(nodeString(n, set.method));
                if (all && !t)
                    return false;
                if (!all && t)
                    return true;
            }
            return all;
        };
        switch (other.type) {
        case ValueType::NodeSet: {
            // all pairs' string values; relational operators compare numbers
            std::vector<QString> rs;
            rs.reserve(other.nodes.size());
            for (Node n : other.nodes)
                rs.push_back(nodeString(n, other.method));
            return each([&](const QString& s) {
                for (const QString& t : rs) {
                    tick();
                    if (cmpStr(op, s, t, ci))
                        return true;
                }
                return false;
            });
        }
        case ValueType::Number:
            if (ci)
                return each([&](const QString& s) { return cmpStr(op, s, toString(other), true); });
            return each([&](const QString& s) { return cmpNum(op, XPathValues::stringToNumber(s), other.n); });
        case ValueType::String:
            return each([&](const QString& s) { return cmpStr(op, s, other.s, ci); });
        default:
            return cmpNum(op, toBool(set) ? 1 : 0, other.b ? 1 : 0);
        }
    }

    bool compareValues(Op op, const Value& a, const Value& b, bool ci, bool all)
    {
        if (a.type == ValueType::NodeSet)
            return compareSet(op, a, b, ci, all);
        if (b.type == ValueType::NodeSet)
            return compareSet(swapped(op), b, a, ci, all);
        if (op == Op::Eq || op == Op::Ne) {
            if (a.type == ValueType::Boolean || b.type == ValueType::Boolean)
                return cmpNum(op, toBool(a) ? 1 : 0, toBool(b) ? 1 : 0);
            if (!ci && (a.type == ValueType::Number || b.type == ValueType::Number))
                return cmpNum(op, toNumber(a), toNumber(b));
            return cmpStr(op, toString(a), toString(b), ci);
        }
        if (ci)
            return cmpStr(op, toString(a), toString(b), true);
        return cmpNum(op, toNumber(a), toNumber(b));
    }

    // ---------------------------------------------------------------- functions

    Node argNode(const Expr& e, const Ctx& c, bool& none)
    {
        none = false;
        if (e.args.empty())
            return c.node;
        NodeSet s = nodes(*e.args[0], c, "name");
        if (s.empty()) {
            none = true;
            return Node{};
        }
        return s.front();
    }

    QString argString(const Expr& e, const Ctx& c)
    {
        return e.args.empty() ? m.stringValue(c.node) : str(*e.args[0], c);
    }

    Value call(const Expr& e, const Ctx& c)
    {
        const auto& a = e.args;
        bool none = false;
        switch (e.fn) {
        case Fn::Last:
            return Value::number(double(c.size));
        case Fn::Position:
            return Value::number(double(c.pos));
        case Fn::Count: {
            double counted = 0;
            if (countPath(*a[0], c, counted))
                return Value::number(counted);
            if (isSimpleStep(*a[0])) {
                size_t n = 0;
                streamSimple(*a[0], c, [&](Node) {
                    ++n;
                    return true;
                });
                return Value::number(double(n));
            }
            return Value::number(double(nodes(*a[0], c, "count").size()));
        }
        case Fn::Id: {
            QStringList tokens;
            Value v = eval(*a[0], c);
            if (v.type == ValueType::NodeSet) {
                for (Node n : v.nodes)
                    splitSpace(m.stringValue(n), tokens);
            } else {
                splitSpace(toString(v), tokens);
            }
            NodeSet out;
            for (const QString& t : tokens)
                if (Node n = m.elementById(c.node, t))
                    add(out, n);
            sortUnique(out);
            return Value::nodeSet(std::move(out));
        }
        case Fn::LocalName: {
            Node n = argNode(e, c, none);
            return Value::string(none ? QString() : m.localName(n));
        }
        case Fn::NamespaceUri: {
            Node n = argNode(e, c, none);
            return Value::string(none ? QString() : m.namespaceUri(n));
        }
        case Fn::Name: {
            Node n = argNode(e, c, none);
            return Value::string(none ? QString() : m.qualifiedName(n));
        }
        case Fn::String:
            return Value::string(argString(e, c));
        case Fn::Concat: {
            QString s;
            for (const auto& x : a)
                s += str(*x, c);
            return Value::string(std::move(s));
        }
        case Fn::StartsWith:
            return Value::boolean(XPathFunctions::startsWith(str(*a[0], c), str(*a[1], c)));
        case Fn::Contains:
            return Value::boolean(XPathFunctions::contains(str(*a[0], c), str(*a[1], c)));
        case Fn::SubstringBefore:
            return Value::string(XPathFunctions::substringBefore(str(*a[0], c), str(*a[1], c)));
        case Fn::SubstringAfter:
            return Value::string(XPathFunctions::substringAfter(str(*a[0], c), str(*a[1], c)));
        case Fn::Substring: {
            const QString s = str(*a[0], c);
            const double start = num(*a[1], c);
            if (a.size() == 2)
                return Value::string(XPathFunctions::substring(s, start));
            return Value::string(XPathFunctions::substring(s, start, num(*a[2], c)));
        }
        case Fn::StringLength:
            return Value::number(XPathFunctions::stringLength(argString(e, c)));
        case Fn::NormalizeSpace:
            return Value::string(XPathFunctions::normalizeSpace(argString(e, c)));
        case Fn::Translate:
            return Value::string(XPathFunctions::translate(str(*a[0], c), str(*a[1], c), str(*a[2], c)));
        case Fn::Boolean:
            return Value::boolean(boolOf(*a[0], c));
        case Fn::Not:
            return Value::boolean(!boolOf(*a[0], c));
        case Fn::True:
            return Value::boolean(true);
        case Fn::False:
            return Value::boolean(false);
        case Fn::Lang:
            return Value::boolean(lang(c.node, str(*a[0], c)));
        case Fn::Number:
            return Value::number(a.empty() ? XPathValues::stringToNumber(m.stringValue(c.node)) : num(*a[0], c));
        case Fn::Sum: {
            double s = 0;
            for (Node n : nodes(*a[0], c, "sum"))
                s += XPathValues::stringToNumber(m.stringValue(n));
            return Value::number(s);
        }
        case Fn::Floor:
            return Value::number(std::floor(num(*a[0], c)));
        case Fn::Ceiling:
            return Value::number(std::ceil(num(*a[0], c)));
        case Fn::Round:
            return Value::number(XPathValues::round(num(*a[0], c)));
        default:
            break;
        }
        fail(QStringLiteral("Unsupported function"), e);
    }

    static void splitSpace(const QString& s, QStringList& out)
    {
        qsizetype start = -1;
        for (qsizetype i = 0; i <= s.size(); ++i) {
            const bool space = i == s.size() || XPathValues::isXmlSpace(s[i]);
            if (space && start >= 0) {
                out.append(s.mid(start, i - start));
                start = -1;
            } else if (!space && start < 0) {
                start = i;
            }
        }
    }

    bool lang(Node n, const QString& want) const
    {
        for (Node e = n; e; e = m.parent(e)) {
            if (m.kind(e) != NodeKind::Element)
                continue;
            for (Node at = m.firstAttribute(e); at; at = m.nextAttribute(at))
                if (m.localName(at) == u"lang" && m.namespaceUri(at) == xmlUri()) {
                    const QString v = m.stringValue(at);
                    return v.compare(want, Qt::CaseInsensitive) == 0
                           || (v.size() > want.size() && v.at(want.size()) == u'-'
                               && v.left(want.size()).compare(want, Qt::CaseInsensitive) == 0);
                }
        }
        return false;
    }

    static const QString& xmlUri()
    {
        static const QString s = QStringLiteral("http://www.w3.org/XML/1998/namespace");
        return s;
    }

    // ---------------------------------------------------------------- XSL Pattern

    Value method(const Expr& e, const Ctx& c)
    {
        if (!e.args.empty()) {
            Value v = eval(*e.args[0], c);
            if (v.type != ValueType::NodeSet)
                fail(QStringLiteral("A method must follow a pattern"), e);
            v.method = e.fn;
            return v;
        }
        switch (e.fn) {
        case Fn::XslEnd:
            return Value::boolean(c.pos == c.size);
        case Fn::XslIndex:
            return Value::number(double(c.pos) - 1);
        case Fn::XslNodeType:
            return Value::number(m.domNodeType(c.node));
        default:
            return Value::string(nodeString(c.node, e.fn));
        }
    }

    // For each starting node (the context, or args[1]'s nodes), the nearest ancestor that the
    // pattern matches: one that the pattern selects from one of that ancestor's own ancestors.
    Value ancestorOf(const Expr& e, const Ctx& c)
    {
        NodeSet starts;
        if (e.args.size() > 1)
            starts = nodes(*e.args[1], c, "ancestor");
        else
            starts.push_back(c.node);
        NodeSet out;
        for (Node start : starts)
            if (Node a = nearestMatchingAncestor(e, start))
                add(out, a);
        if (out.size() > 1)
            sortUnique(out);
        return Value::nodeSet(std::move(out));
    }

    Node nearestMatchingAncestor(const Expr& e, Node start)
    {
        for (Node a = m.parent(start); a; a = m.parent(a)) {
            for (Node from = m.parent(a); from; from = m.parent(from)) {
                Ctx fc{from, 1, 1};
                Value v = eval(*e.args[0], fc);
                if (v.type != ValueType::NodeSet)
                    fail(QStringLiteral("ancestor() needs a pattern"), e);
                if (std::find(v.nodes.begin(), v.nodes.end(), a) != v.nodes.end())
                    return a;
            }
        }
        return Node{};
    }
};

} // namespace qrx::xml::xpath
