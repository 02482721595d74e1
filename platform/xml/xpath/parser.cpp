/*
 * Parses an XPath 1.0 expression by recursive descent into a tree of Expr nodes. There is one
 * method for each precedence level, from orExpr, which binds loosest, down to unionExpr; pathExpr
 * then tells location paths from primary expressions. Whether a name or "*" is an operator follows
 * from the method that looks at it: the operator checks come after an operand, the step checks
 * where an operand is due. Prefixes, axis names, function names and argument counts are settled
 * here, so such mistakes fail with a position before any evaluation.
 */
#include "platform/xml/xpath/parser.h"

#include "platform/xml/xpath/error.h"
#include "platform/xml/xpath/functions.h"

namespace qrx::xml::xpath {

namespace {

struct AxisName
{
    const char* name;
    Axis axis;
};

// Matched exactly and case-sensitively, and only for a name followed by "::".
const AxisName kAxes[] = {
    {"ancestor", Axis::Ancestor},
    {"ancestor-or-self", Axis::AncestorOrSelf},
    {"attribute", Axis::Attribute},
    {"child", Axis::Child},
    {"descendant", Axis::Descendant},
    {"descendant-or-self", Axis::DescendantOrSelf},
    {"following", Axis::Following},
    {"following-sibling", Axis::FollowingSibling},
    {"namespace", Axis::Namespace},
    {"parent", Axis::Parent},
    {"preceding", Axis::Preceding},
    {"preceding-sibling", Axis::PrecedingSibling},
    {"self", Axis::Self},
};

// Before "(" these names are node tests and not functions. atStepStart and step both ask here, so
// that they agree on what a step is.
bool isNodeType(const QString& s)
{
    return s == u"node" || s == u"text" || s == u"comment" || s == u"processing-instruction";
}

QString describe(const Token& t)
{
    switch (t.type) {
    case Tok::End:
        return QStringLiteral("the end of the expression");
    case Tok::Literal:
        return QStringLiteral("a string literal");
    case Tok::Number:
        return QStringLiteral("the number %1").arg(t.text);
    case Tok::Name:
    case Tok::NsWildcard:
    case Tok::Variable:
        return QStringLiteral("\"%1\"").arg(t.text);
    default:
        break;
    }
    // Indexed by the value of Tok, so the entries must keep the order of the enum from End to Div.
    // A token type inserted there without its symbol here shifts the later messages.
    static const char* const sym[] = {"",  "(", ")", "[",  "]", ".",  "..", "@",  ",", "::",  "/",  "//",  "|",
                                      "+", "-", "=", "!=", "<", "<=", ">",  ">=", "*", "and", "or", "mod", "div"};
    const int i = int(t.type);
    if (i < int(sizeof sym / sizeof *sym))
        return QStringLiteral("\"%1\"").arg(QLatin1StringView(sym[i]));
    if (t.type == Tok::Bang)
        return QStringLiteral("\"!\"");
    return QStringLiteral("\"$%1$\"").arg(t.text);
}

} // namespace

// The step that "//" stands for: "a//b" is parsed as a/descendant-or-self::node()/b. A predicate
// on b therefore counts among the children of one parent: "//b[1]" can select several nodes.
Step descendantOrSelfStep()
{
    Step s;
    s.axis = Axis::DescendantOrSelf;
    s.test.kind = TestKind::AnyNode;
    return s;
}

Query XPathParser::parse(const QString& expr, const NamespaceMap& namespaces)
{
    XPathParser p(expr, namespaces);
    Query q;
    q.source = expr;
    // Text that is empty or only white space is reported at 0 and not at the End token, which
    // would point behind the blanks.
    if (p.at(Tok::End))
        p.fail(QStringLiteral("Expression expected"), 0);
    q.root = p.orExpr();
    // orExpr stops at the first token it cannot use. For "a b" it returns the path a, and the
    // leftover "b" is refused here instead of being ignored.
    if (!p.at(Tok::End))
        p.fail(QStringLiteral("Unexpected %1").arg(describe(p.peek())), p.peek().pos);
    finishQuery(q);
    return q;
}

XPathParser::XPathParser(const QString& expr, const NamespaceMap& ns)
    : TokenCursor(expr, ns, XPathLexer::tokenize(expr))
{ }

// Consumes the token t or fails. The text in what only serves the message and is not compared with
// anything.
void XPathParser::expect(Tok t, const char* what)
{
    if (!at(t))
        fail(QStringLiteral("Expected \"%1\" but found %2").arg(QLatin1StringView(what), describe(peek())), peek().pos);
    next();
}

// A name without a prefix gets an empty URI, as XPath 1.0 applies no default namespace. "xml" is
// answered before the map is asked, so a binding cannot redefine it.
QString XPathParser::resolve(const Token& t) const
{
    if (t.prefix.isEmpty())
        return {};
    if (t.prefix == u"xml")
        return xmlNamespaceUri();
    const auto it = m_ns.constFind(t.prefix);
    if (it == m_ns.constEnd())
        fail(QStringLiteral("Reference to undeclared namespace prefix \"%1\"").arg(t.prefix), t.pos);
    return *it;
}

// The first lambda names the operator at the cursor or returns nullopt to end the chain, the
// second parses an operand one level tighter. "a or b and c" thus becomes Or(a, And(b, c)). Since
// operators are looked for after an operand, "or or or" is a valid test of two elements named
// "or".
ExprPtr XPathParser::orExpr()
{
    return leftChain([&]() -> std::optional<Op> { return atName("or") ? std::optional(Op::Or) : std::nullopt; },
                     [&] { return andExpr(); });
}

ExprPtr XPathParser::andExpr()
{
    return leftChain([&]() -> std::optional<Op> { return atName("and") ? std::optional(Op::And) : std::nullopt; },
                     [&] { return equalityExpr(); });
}

// Looser than the relational level, so "1 < 2 = 3" compares the result of 1 < 2 with 3.
ExprPtr XPathParser::equalityExpr()
{
    return leftChain(
        [&]() -> std::optional<Op> {
            if (at(Tok::Eq))
                return Op::Eq;
            if (at(Tok::Ne))
                return Op::Ne;
            return std::nullopt;
        },
        [&] { return relationalExpr(); });
}

ExprPtr XPathParser::relationalExpr()
{
    return leftChain(
        [&]() -> std::optional<Op> {
            switch (peek().type) {
            case Tok::Lt:
                return Op::Lt;
            case Tok::Le:
                return Op::Le;
            case Tok::Gt:
                return Op::Gt;
            case Tok::Ge:
                return Op::Ge;
            default:
                return std::nullopt;
            }
        },
        [&] { return additiveExpr(); });
}

ExprPtr XPathParser::additiveExpr()
{
    return leftChain(
        [&]() -> std::optional<Op> {
            if (at(Tok::Plus))
                return Op::Add;
            if (at(Tok::Minus))
                return Op::Sub;
            return std::nullopt;
        },
        [&] { return multiplicativeExpr(); });
}

ExprPtr XPathParser::multiplicativeExpr()
{
    // After an operand, "*" multiplies and "div"/"mod" are operators.
    return leftChain(
        [&]() -> std::optional<Op> {
            if (at(Tok::Star))
                return Op::Mul;
            if (atName("div"))
                return Op::Div;
            if (atName("mod"))
                return Op::Mod;
            return std::nullopt;
        },
        [&] { return unaryExpr(); });
}

// Calls itself for the operand, so "--1" gives Neg(Neg(1)). The minus binds tighter than "*" but
// looser than "|": "-a|b" negates the union of a and b.
ExprPtr XPathParser::unaryExpr()
{
    if (at(Tok::Minus)) {
        auto e = std::make_unique<Expr>(Op::Neg, next().pos);
        e->args.push_back(unaryExpr());
        return e;
    }
    return unionExpr();
}

ExprPtr XPathParser::unionExpr()
{
    return leftChain([&]() -> std::optional<Op> { return at(Tok::Pipe) ? std::optional(Op::Union) : std::nullopt; },
                     [&] { return pathExpr(); });
}

// Decides with one token of lookahead and consumes nothing. "text(" starts a step, while "count("
// and "p:text(" do not; a name without "(" does, whatever it is called.
bool XPathParser::atStepStart() const
{
    const Token& t = peek();
    switch (t.type) {
    case Tok::Dot:
    case Tok::DotDot:
    case Tok::At:
    case Tok::Star:
    case Tok::NsWildcard:
        return true;
    case Tok::Name:
        // a function call is not a step, a node type test and an axis are
        if (peek(1).type == Tok::LParen)
            return t.prefix.isEmpty() && isNodeType(t.local);
        return true;
    default:
        return false;
    }
}

// Tells three shapes apart: a path from the root, a relative path, and a primary expression that
// may carry predicates and further steps. In the last case the start expression goes to args[0] of
// the Path and the steps apply to its result.
ExprPtr XPathParser::pathExpr()
{
    const Token& t = peek();
    if (t.type == Tok::Slash || t.type == Tok::DoubleSlash) {
        auto e = std::make_unique<Expr>(Op::Path, t.pos);
        e->absolute = true;
        // "/" alone is complete and selects the root, leaving the steps empty. "//" always needs a
        // step after it.
        if (t.type == Tok::Slash) {
            next();
            if (atStepStart())
                relativePath(*e);
        } else {
            next();
            e->steps.push_back(descendantOrSelfStep());
            if (!atStepStart())
                fail(QStringLiteral("Expected a location step after \"//\" but found %1").arg(describe(peek())),
                     peek().pos);
            relativePath(*e);
        }
        return e;
    }
    if (atStepStart()) {
        auto e = std::make_unique<Expr>(Op::Path, t.pos);
        relativePath(*e);
        return e;
    }
    ExprPtr filter = primaryExpr();
    if (at(Tok::LBracket)) {
        // The inner expression is args[0] and the predicates follow it. Being a node of its own,
        // the filter counts over the whole set: "(//a)[1]" is one node at most, unlike "//a[1]".
        auto f = std::make_unique<Expr>(Op::Filter, filter->pos);
        f->args.push_back(std::move(filter));
        predicates(f->args);
        filter = std::move(f);
    }
    if (at(Tok::Slash) || at(Tok::DoubleSlash)) {
        auto e = std::make_unique<Expr>(Op::Path, filter->pos);
        e->args.push_back(std::move(filter));
        if (next().type == Tok::DoubleSlash)
            e->steps.push_back(descendantOrSelfStep());
        if (!atStepStart())
            fail(QStringLiteral("Expected a location step but found %1").arg(describe(peek())), peek().pos);
        relativePath(*e);
        return e;
    }
    return filter;
}

// Appends to one flat list: "a//b/c" adds a, the descendant-or-self step, b and c. Callers have
// checked atStepStart for the first step; the loop checks it for the later ones.
void XPathParser::relativePath(Expr& path)
{
    step(path);
    while (at(Tok::Slash) || at(Tok::DoubleSlash)) {
        if (next().type == Tok::DoubleSlash)
            path.steps.push_back(descendantOrSelfStep());
        if (!atStepStart())
            fail(QStringLiteral("Expected a location step but found %1").arg(describe(peek())), peek().pos);
        step(path);
    }
}

void XPathParser::step(Expr& path)
{
    Step s;
    const Token& t = peek();
    // "." and ".." are complete steps. The XPath 1.0 grammar allows no predicate after them, so
    // ".[1]" is refused with its own message; "self::node()[1]" is the long form that takes one.
    if (t.type == Tok::Dot || t.type == Tok::DotDot) {
        s.axis = t.type == Tok::Dot ? Axis::Self : Axis::Parent;
        s.test.kind = TestKind::AnyNode;
        next();
        if (at(Tok::LBracket))
            fail(QStringLiteral("A predicate cannot follow \"%1\"").arg(t.type == Tok::Dot ? "." : ".."), peek().pos);
        path.steps.push_back(std::move(s));
        return;
    }
    if (t.type == Tok::At) {
        s.axis = Axis::Attribute;
        next();
    } else if (t.type == Tok::Name && peek(1).type == Tok::ColonColon) {
        // The name is looked up only because "::" follows, so an element called "child" remains an
        // ordinary name test.
        bool found = false;
        for (const AxisName& a : kAxes)
            if (t.prefix.isEmpty() && t.local == QLatin1StringView(a.name)) {
                s.axis = a.axis;
                found = true;
            }
        if (!found)
            fail(QStringLiteral("Unknown axis \"%1\"").arg(t.text), t.pos);
        // Two tokens go: the axis name and the "::".
        next();
        next();
    }
    // Read again, since an "@" or an axis may have been consumed above.
    const Token& n = peek();
    switch (n.type) {
    case Tok::Star:
        s.test.kind = TestKind::AnyName;
        next();
        break;
    case Tok::NsWildcard:
        s.test.kind = TestKind::NsAnyName;
        s.test.uri = resolve(n);
        next();
        break;
    case Tok::Name:
        if (peek(1).type == Tok::LParen && n.prefix.isEmpty() && isNodeType(n.local)) {
            const QString type = n.local;
            next();
            next();
            if (type == u"node")
                s.test.kind = TestKind::AnyNode;
            else if (type == u"text")
                s.test.kind = TestKind::Text;
            else if (type == u"comment")
                s.test.kind = TestKind::Comment;
            else {
                s.test.kind = TestKind::PI;
                // Only this test takes an argument, the optional target, which is stored in local.
                // For the other three a literal runs into the expected ")" and fails.
                if (at(Tok::Literal))
                    s.test.local = next().text;
            }
            expect(Tok::RParen, ")");
        } else if (peek(1).type == Tok::LParen) {
            // Reached only behind "@" or an axis, as in "child::count(a)". Without them
            // atStepStart has already turned the call away.
            fail(QStringLiteral("Unexpected function call \"%1\" in a location path").arg(n.text), n.pos);
        } else {
            s.test.kind = TestKind::Name;
            s.test.local = n.local;
            s.test.uri = resolve(n);
            // The name as written is kept beside its resolved parts: "p:x" gives local "x", the
            // URI bound to p and qname "p:x".
            s.test.qname = n.text;
            next();
        }
        break;
    default:
        fail(QStringLiteral("Expected a node test but found %1").arg(describe(n)), n.pos);
    }
    predicates(s.predicates);
    path.steps.push_back(std::move(s));
}

// Each predicate is a full expression appended to out, which is a step's own list or the args of a
// Filter behind the filtered expression.
void XPathParser::predicates(std::vector<ExprPtr>& out)
{
    bracketed(out, "Empty predicate", [&] { return orExpr(); });
}

// pathExpr comes here only when no step starts at the cursor, so a Name met here has a "(" after
// it and is a function call.
ExprPtr XPathParser::primaryExpr()
{
    const Token& t = peek();
    switch (t.type) {
    case Tok::Literal: {
        auto e = std::make_unique<Expr>(Op::Literal, t.pos);
        e->text = t.text;
        next();
        return e;
    }
    case Tok::Number: {
        auto e = std::make_unique<Expr>(Op::Number, t.pos);
        e->number = t.number;
        next();
        return e;
    }
    case Tok::Variable:
        // No variable bindings exist in this parser, so any reference ends the parse.
        fail(QStringLiteral("Undefined variable \"$%1\"").arg(t.text), t.pos);
    case Tok::LParen: {
        next();
        if (at(Tok::RParen))
            fail(QStringLiteral("Expression expected"), peek().pos);
        // Parentheses add no node; the grouping shows in the shape of the tree. "(1+2)*3" gives
        // Mul(Add(1, 2), 3).
        ExprPtr e = orExpr();
        expect(Tok::RParen, ")");
        return e;
    }
    case Tok::Name:
        if (peek(1).type == Tok::LParen)
            return functionCall();
        break;
    default:
        break;
    }
    fail(QStringLiteral("Unexpected %1").arg(describe(t)), t.pos);
}

ExprPtr XPathParser::functionCall()
{
    const Token& name = next();
    // The core functions have no prefix, so a prefixed name is unknown without a lookup.
    const FunctionInfo* info = name.prefix.isEmpty() ? XPathFunctions::find(name.local) : nullptr;
    if (!info)
        fail(QStringLiteral("Unknown function \"%1\"").arg(name.text), name.pos);
    auto e = std::make_unique<Expr>(Op::Call, name.pos);
    e->fn = info->fn;
    expect(Tok::LParen, "(");
    if (!at(Tok::RParen)) {
        e->args.push_back(orExpr());
        // After a comma an argument must follow: "concat('a',)" fails in orExpr at the ")".
        while (at(Tok::Comma)) {
            next();
            e->args.push_back(orExpr());
        }
    }
    expect(Tok::RParen, ")");
    const int n = int(e->args.size());
    // Checked once the list is closed and the count is final; the error points at the function
    // name, not at the last argument.
    if (n < info->minArgs || (info->maxArgs >= 0 && n > info->maxArgs))
        fail(QStringLiteral("Wrong number of arguments for function \"%1\"").arg(name.text), name.pos);
    // Catches "count(1)" at parse time. Reading args[0] relies on the function table asking for at
    // least one argument for both functions. An argument of Unknown type passes, as the parser
    // cannot tell its kind.
    if ((info->fn == Fn::Count || info->fn == Fn::Sum) && e->args[0]->type() != ValueType::NodeSet
        && e->args[0]->type() != ValueType::Unknown)
        fail(QStringLiteral("Function \"%1\" expects a node set").arg(name.text), name.pos);
    return e;
}

} // namespace qrx::xml::xpath
