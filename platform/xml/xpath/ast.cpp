/*
 * Derives static facts about a parsed expression tree and uses them to shorten its paths in place.
 * finishQuery() descends from the root, finishing arguments before the steps of a path; predicates
 * are then classed through type() and usesContextPosition(), and the resulting positional flag
 * decides which neighbouring steps may merge.
 */
#include "platform/xml/xpath/ast.h"

namespace qrx::xml::xpath {

ValueType Expr::type() const
{
    switch (op) {
    case Op::Or:
    case Op::And:
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
    case Op::Not:
        return ValueType::Boolean;
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Neg:
    case Op::Number:
        return ValueType::Number;
    case Op::Literal:
        return ValueType::String;
    case Op::Union:
    case Op::Path:
    case Op::AncestorOf:
        return ValueType::NodeSet;
    case Op::Filter:
        return args[0]->type();
    case Op::Variable:
        // Known only at run time, so plainPredicate() has to take [$n] as positional: $n may hold
        // a number.
        return ValueType::Unknown;
    case Op::Method:
        // Without an argument the method reads the context node and yields one value; with one it
        // counts as a node set, whichever method it is.
        return args.empty() ? (fn == Fn::XslIndex || fn == Fn::XslNodeType ? ValueType::Number
                               : fn == Fn::XslEnd                          ? ValueType::Boolean
                                                                           : ValueType::String)
                            : ValueType::NodeSet;
    case Op::Call:
        switch (fn) {
        case Fn::Last:
        case Fn::Position:
        case Fn::Count:
        case Fn::StringLength:
        case Fn::Number:
        case Fn::Sum:
        case Fn::Floor:
        case Fn::Ceiling:
        case Fn::Round:
        case Fn::XslIndex:
        case Fn::XslNodeType:
            return ValueType::Number;
        case Fn::Id:
            return ValueType::NodeSet;
        case Fn::StartsWith:
        case Fn::Contains:
        case Fn::Boolean:
        case Fn::Not:
        case Fn::True:
        case Fn::False:
        case Fn::Lang:
        case Fn::XslEnd:
            return ValueType::Boolean;
        default:
            return ValueType::String;
        }
    }
    return ValueType::Unknown;
}

bool Expr::usesContextPosition() const
{
    if (op == Op::Call && (fn == Fn::Last || fn == Fn::Position))
        return true;
    if (op == Op::Method && args.empty() && (fn == Fn::XslEnd || fn == Fn::XslIndex))
        return true;
    // Inner paths and filter predicates have contexts of their own; only a filter's primary
    // and a path's filter run in this one.
    if (op == Op::Filter)
        return args[0]->usesContextPosition();
    for (const auto& a : args)
        if (a && a->usesContextPosition())
            return true;
    return false;
}

namespace {

void finishExpr(Expr& e);

bool plainPredicate(const Expr& p)
{
    const ValueType t = p.type();
    // [3] is a position test in short form and [position() = 2] reads the position outright, so
    // neither is plain; [@id] is a node set and is plain.
    return (t == ValueType::Boolean || t == ValueType::String || t == ValueType::NodeSet) && !p.usesContextPosition();
}

void finishSteps(std::vector<Step>& steps)
{
    for (Step& s : steps) {
        s.positional = false;
        for (auto& p : s.predicates) {
            finishExpr(*p);
            if (!plainPredicate(*p))
                s.positional = true;
        }
    }
    // descendant-or-self::node()/child::T[p] → descendant::T[p] when no predicate is positional;
    // likewise /descendant-or-self::node()/self::T → descendant-or-self::T.
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        Step& a = steps[i];
        Step& b = steps[i + 1];
        // Step a may go only if it filters nothing and b does not count positions: //x[1] takes
        // the first x of each parent, while descendant::x[1] would take a single x from the whole
        // tree.
        if (a.axis != Axis::DescendantOrSelf || a.test.kind != TestKind::AnyNode || !a.predicates.empty()
            || b.positional)
            continue;
        if (b.axis == Axis::Child)
            b.axis = Axis::Descendant;
        else if (b.axis == Axis::Self)
            b.axis = Axis::DescendantOrSelf;
        else if (b.axis == Axis::DescendantOrSelf || b.axis == Axis::Descendant)
            ; // already covers the same nodes
        else
            continue;
        // References a and b are dead after this. The merged step now stands at i and is tried
        // again as the left half: of two descendant-or-self::node() steps before child::T, the
        // first pass drops one and the second yields descendant::T.
        steps.erase(steps.begin() + long(i));
        --i; // wraps at 0; the loop's ++i brings it back
    }
}

void finishExpr(Expr& e)
{
    for (auto& a : e.args)
        if (a)
            finishExpr(*a);
    if (e.op == Op::Path)
        finishSteps(e.steps);
}

} // namespace

void finishQuery(Query& q)
{
    if (q.root)
        finishExpr(*q.root);
}

} // namespace qrx::xml::xpath
