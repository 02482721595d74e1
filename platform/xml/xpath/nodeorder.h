#pragma once

// Document order and in-scope namespaces over any node model of the DOM's own tree whose nodes
// are XNode: the model decides what parent, child and sibling mean (entity references
// transparent or left out, where the tree ends), these walks only follow it.

#include "platform/xml/NodeImpl.h"
#include "platform/xml/xpath/domnodemodel.h"
#include "platform/xml/xpath/stepcounter.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <vector>

namespace qrx::xml::xpath::nodeorder {

// -1, 0, 1 as a comes before, is, or comes after b in document order. The search among
// siblings counts its steps on `steps` when given: far-apart siblings of a flat tree take as
// many steps as there are siblings between them.
template <class M>
int compare(const M& m, XNode a, XNode b, StepCounter* steps = nullptr)
{
    if (a == b)
        return 0;
    QVarLengthArray<XNode, 32> ca, cb;
    for (XNode x = a; x; x = m.parent(x))
        ca.append(x);
    for (XNode x = b; x; x = m.parent(x))
        cb.append(x);
    if (ca.back() != cb.back()) // different trees: any fixed order
        return std::less<const void*>()(ca.back().p, cb.back().p) ? -1 : 1;
    qsizetype i = ca.size() - 1, j = cb.size() - 1;
    while (i > 0 && j > 0 && ca[i - 1] == cb[j - 1]) {
        --i;
        --j;
    }
    if (i == 0)
        return -1; // a is an ancestor of b
    if (j == 0)
        return 1;
    const XNode x = ca[i - 1], y = cb[j - 1];
    const bool ax = x.p->type == DomNodeType::Attribute, ay = y.p->type == DomNodeType::Attribute;
    if (ax != ay)
        return ax ? -1 : 1; // attributes come before children
    if (ax) {
        const detail::NodeImpl* owner = x.p->parent;
        if (owner && owner == y.p->parent) {
            const auto& attrs = detail::asElement(owner)->attrs;
            const auto ix = std::find(attrs.begin(), attrs.end(), x.p);
            const auto iy = std::find(attrs.begin(), attrs.end(), y.p);
            return ix < iy ? -1 : 1;
        }
        return std::less<const void*>()(x.p, y.p) ? -1 : 1;
    }
    // siblings: search outwards from x in both directions
    XNode f = x, bk = x;
    while (f || bk) {
        if (steps)
            steps->step();
        if (f) {
            f = m.nextSibling(f);
            if (f == y)
                return -1;
        }
        if (bk) {
            bk = m.previousSibling(bk);
            if (bk == y)
                return 1;
        }
    }
    return std::less<const void*>()(x.p, y.p) ? -1 : 1;
}

// Large sets: mark the nodes, then walk their trees once in document order and collect them.
template <class M>
void walkSorted(const M& m, std::vector<XNode>& v, StepCounter& steps)
{
    QSet<const detail::NodeImpl*> wanted;
    wanted.reserve(qsizetype(v.size()));
    std::vector<XNode> roots;
    for (XNode n : v) {
        steps.step();
        if (n.synth) {
            if (std::find(roots.begin(), roots.end(), n) == roots.end())
                roots.push_back(n);
            continue;
        }
        wanted.insert(n.p);
    }
    for (XNode n : v)
        if (!n.synth) {
            steps.step();
            const XNode r = m.root(n);
            if (std::find(roots.begin(), roots.end(), r) == roots.end())
                roots.push_back(r);
        }
    std::sort(roots.begin(), roots.end(), [](XNode a, XNode b) { return std::less<const void*>()(a.p, b.p); });
    const bool hadSynth = std::any_of(v.begin(), v.end(), [](XNode n) { return n.synth; });
    std::vector<XNode> synthWanted;
    if (hadSynth)
        for (XNode n : v)
            if (n.synth)
                synthWanted.push_back(n);
    v.clear();
    qsizetype remaining = wanted.size();
    for (XNode r : roots) {
        if (r.synth && std::find(synthWanted.begin(), synthWanted.end(), r) != synthWanted.end())
            v.push_back(r);
        // pre-order walk; attributes (and declarations, for namespace nodes) after their element
        auto visit = [&](XNode n) {
            steps.step();
            if (!n.synth && wanted.contains(n.p)) {
                v.push_back(n);
                --remaining;
            }
            if (!n.synth && n.p->type == DomNodeType::Element) {
                const auto& attrs = detail::asElement(n.p)->attrs;
                for (size_t i = 0; i < attrs.size() && remaining > 0; ++i) {
                    steps.step();
                    if (wanted.contains(attrs[i])) {
                        v.push_back(XNode{attrs[i], quint32(i), false});
                        --remaining;
                    }
                }
            }
        };
        visit(r);
        XNode n = m.firstChild(r);
        while (n && remaining > 0) {
            visit(n);
            XNode d = m.firstChild(n);
            if (d) {
                n = d;
                continue;
            }
            while (n) {
                XNode s = m.nextSibling(n);
                if (s) {
                    n = s;
                    break;
                }
                n = m.parent(n);
                if (n == r)
                    n = {};
            }
        }
    }
}

template <class M>
void sortUnique(const M& m, std::vector<XNode>& v, StepCounter& steps)
{
    if (v.size() < 2)
        return;
    // Steps from sorted contexts often give sorted nodes already (a sibling step with [1], parents
    // and ancestors with repeats): neighbours are cheap to check, a walk over the tree is not.
    bool sorted = true;
    for (size_t i = 1; i < v.size() && sorted; ++i) {
        steps.step();
        sorted = compare(m, v[i - 1], v[i], &steps) <= 0;
    }
    if (sorted) {
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return;
    }
    if (v.size() <= 32) {
        std::sort(v.begin(), v.end(), [&](XNode a, XNode b) { return compare(m, a, b, &steps) < 0; });
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return;
    }
    walkSorted(m, v, steps);
}

// The namespace nodes of an element: the nearest declaration of each prefix up the model's
// ancestors; an empty value undeclares it.
template <class M>
void namespaces(const M& m, XNode element, std::vector<XNode>& out)
{
    QVarLengthArray<QString, 8> seen;
    for (XNode e = element; e && !e.synth && e.p->type == DomNodeType::Element; e = m.parent(e)) {
        const auto& attrs = detail::asElement(e.p)->attrs;
        for (size_t i = 0; i < attrs.size(); ++i) {
            const detail::NodeImpl* a = attrs[i];
            if (a->type != DomNodeType::Attribute || !a->name || !a->name->xmlnsDecl)
                continue;
            const QString prefix = a->name->qname == u"xmlns" ? QString() : a->name->local;
            if (std::find(seen.begin(), seen.end(), prefix) != seen.end())
                continue;
            seen.append(prefix);
            if (!a->value.isEmpty())
                out.push_back(XNode{a, quint32(i), false});
        }
    }
}

} // namespace qrx::xml::xpath::nodeorder
