#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace qrx::xml::xpath {

enum class Axis : quint8 {
    Ancestor,
    AncestorOrSelf,
    Attribute,
    Child,
    Descendant,
    DescendantOrSelf,
    Following,
    FollowingSibling,
    Namespace,
    Parent,
    Preceding,
    PrecedingSibling,
    Self
};

inline bool isReverseAxis(Axis a)
{
    return a == Axis::Ancestor || a == Axis::AncestorOrSelf || a == Axis::Parent || a == Axis::Preceding
           || a == Axis::PrecedingSibling;
}

enum class TestKind : quint8 {
    AnyNode, // node()
    Text,    // text(): text and CDATA sections alike
    CData,   // CDATA sections only (XSL Pattern cdata())
    Comment,
    PI,        // processing-instruction(['target']); local = target, empty = any
    AnyName,   // *  (the axis' principal node type)
    NsAnyName, // p:*  (uri set)
    Name,      // local name + uri ("" = no namespace)
    NodeName   // XSL Pattern: unbound prefix, matched against the name as written (qname)
};

// Resolved name keys, filled lazily by the node model the first time a test runs
// (names compare as interned pointers there). Reset whenever the model changes.
struct NameKeys
{
    const void* local = nullptr;
    const void* uri = nullptr;
    const void* owner = nullptr; // the model instance that resolved them
    bool none = false;           // a name no node can have: the test never matches
};

struct NodeTest
{
    TestKind kind = TestKind::AnyNode;
    QString local;
    QString uri;
    QString qname;
    mutable NameKeys keys;
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Step
{
    Axis axis = Axis::Child;
    NodeTest test;
    std::vector<ExprPtr> predicates;
    // true when some predicate depends on the position or size of the context, or may be a number
    bool positional = false;
};

enum class Op : quint8 {
    Or,
    And,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Neg,
    Union,
    Literal,
    Number,
    Variable,
    Call,      // fn over args
    Path,      // [args[0] = filter expression] then steps; absolute when no filter and rooted
    Filter,    // args[0] primary, args[1..] predicates
    Method,    // XSL Pattern method (fn) applied to args[0]'s nodes, or the context node when no args
    Not,       // XSL Pattern $not$
    AncestorOf // XSL Pattern ancestor(pattern): args[0] the pattern
};

enum class Fn : quint8 {
    Last,
    Position,
    Count,
    Id,
    LocalName,
    NamespaceUri,
    Name,
    String,
    Concat,
    StartsWith,
    Contains,
    SubstringBefore,
    SubstringAfter,
    Substring,
    StringLength,
    NormalizeSpace,
    Translate,
    Boolean,
    Not,
    True,
    False,
    Lang,
    Number,
    Sum,
    Floor,
    Ceiling,
    Round,
    // XSL Pattern methods
    XslEnd,
    XslIndex,
    XslNodeName,
    XslNodeType,
    XslText,
    XslValue,
    None
};

enum class ValueType : quint8 { NodeSet, Number, String, Boolean, Unknown };

struct Expr
{
    Op op;
    int pos = 0; // offset in the source text, for evaluation errors
    std::vector<ExprPtr> args;
    QString text; // literal, variable name
    double number = 0;
    Fn fn = Fn::None;
    bool absolute = false;   // Path: starts at the root
    std::vector<Step> steps; // Path
    bool ignoreCase = false; // XSL Pattern $ieq$ family
    bool all = false;        // XSL Pattern $all$

    Expr(Op o, int p)
        : op(o)
        , pos(p)
    { }
    ValueType type() const; // static result type
    // true when the expression reads position() or last() of its own context (not of inner steps)
    bool usesContextPosition() const;
};

// A parsed expression. zeroBased: numeric subscripts count from 0 (XSL Pattern).
struct Query
{
    ExprPtr root;
    QString source;
    bool zeroBased = false;
    bool xslPattern = false;
};

// Computes Step::positional and applies rewrites that keep results but spare work
// ("//name[p]" as one descendant step when p is not positional).
void finishQuery(Query& q);

} // namespace qrx::xml::xpath
