/*
 * Parses an XSL Pattern into the same Query and Expr tree that XPath uses, by recursive descent
 * over the shared token cursor. Precedence follows the call chain: orExpr calls andExpr, then
 * notExpr, compareExpr, unionExpr and pathExpr, and each consumes only its own operators and
 * leaves the rest to its caller. Paths grow in place, as step() takes the expression so far by
 * reference and either adds a step to it or wraps it in a new node. Leftover or unknown input ends
 * in an error that quotes the construct.
 */
#include "platform/xml/xpath/xslpattern.h"

#include "platform/xml/xpath/error.h"
#include "platform/xml/xpath/functions.h"
#include "platform/xml/xpath/parser.h"

namespace qrx::xml::xpath {

namespace {

// Leaves out text and ancestor, which atStepStart adds itself because pathExpr and step treat them
// specially.
bool isCollection(const QString& s)
{
    return s == u"node" || s == u"element" || s == u"attribute" || s == u"textnode" || s == u"comment" || s == u"pi"
           || s == u"cdata";
}

} // namespace

Query XslPatternParser::parse(const QString& pattern, const NamespaceMap& namespaces)
{
    XslPatternParser p(pattern, namespaces);
    Query q;
    q.source = pattern;
    q.zeroBased = true;
    q.xslPattern = true;
    // Checked first so that an empty pattern gets its own message instead of the general one about
    // an unexpected end.
    if (p.at(Tok::End))
        p.fail(QStringLiteral("Pattern expected"), 0);
    q.root = p.orExpr();
    // The grammar functions stop at a token they can't use without complaining, so this check is
    // what rejects trailing input such as the second "=" in "a = b = c".
    if (!p.at(Tok::End))
        p.unsupported(p.peek());
    // A pattern that is only "text()" selects the context's text nodes.
    if (q.root->op == Op::Method && q.root->args.empty() && q.root->fn == Fn::XslText) {
        // Only a root with no operand is rewritten; "a!text()" keeps its operand in args and stays
        // a method, as does a text() inside a comparison.
        auto path = std::make_unique<Expr>(Op::Path, q.root->pos);
        Step s;
        s.test.kind = TestKind::Text;
        path->steps.push_back(std::move(s));
        q.root = std::move(path);
    }
    // Runs after the rewrite above, so that it gets the final root.
    finishQuery(q);
    return q;
}

XslPatternParser::XslPatternParser(const QString& src, const NamespaceMap& ns)
    : TokenCursor(src, ns, XPathLexer::tokenize(src, true))
{ }

// Matches the $word$ spelling; the bare spelling of an operator is atName's business.
bool XslPatternParser::atWord(const char* word) const
{
    return peek().type == Tok::Dollar && peek().text == QLatin1StringView(word);
}

// Both failure branches throw, so next() is reached only with the wanted token current.
void XslPatternParser::expect(Tok t, const char* what)
{
    if (!at(t)) {
        if (at(Tok::End))
            fail(QStringLiteral("Expected \"%1\" but found the end of the pattern").arg(QLatin1StringView(what)),
                 peek().pos);
        unsupported(peek());
    }
    next();
}

void XslPatternParser::unsupported(const Token& t) const
{
    if (t.type == Tok::End)
        fail(QStringLiteral("Unexpected end of the pattern"), t.pos);
    // name the construct as written: the token's text up to the next token
    qsizetype end = m_src.size();
    // Tokens are in source order, so the first one with a greater position marks where the quoted
    // text ends; for the last token it runs to the end of the source.
    for (const Token& o : m_toks)
        if (o.pos > t.pos) {
            end = o.pos;
            break;
        }
    fail(QStringLiteral("XSL Pattern construct not supported: %1").arg(m_src.mid(t.pos, end - t.pos).trimmed()), t.pos);
}

// The operator is looked for only after an operand, so an element named "or" can still begin one.
// "a or b and c" becomes Or(a, And(b, c)), since andExpr takes the tighter operator first.
ExprPtr XslPatternParser::orExpr()
{
    return leftChain(
        [&]() -> std::optional<Op> { return atWord("or") || atName("or") ? std::optional(Op::Or) : std::nullopt; },
        [&] { return andExpr(); });
}

ExprPtr XslPatternParser::andExpr()
{
    return leftChain(
        [&]() -> std::optional<Op> { return atWord("and") || atName("and") ? std::optional(Op::And) : std::nullopt; },
        [&] { return notExpr(); });
}

// Binds looser than a comparison and tighter than "and": "$not$ a = b" is Not(Eq(a, b)), while
// "$not$ a $and$ b" is And(Not(a), b). Only the $not$ spelling counts; a bare "not" is read as a
// name.
ExprPtr XslPatternParser::notExpr()
{
    if (atWord("not")) {
        auto e = std::make_unique<Expr>(Op::Not, next().pos);
        e->args.push_back(notExpr());
        return e;
    }
    return compareExpr();
}

ExprPtr XslPatternParser::compareExpr()
{
    bool all = false;
    if (atWord("all") || atWord("any"))
        all = next().text == u"all";
    ExprPtr l = unionExpr();
    struct OpWord
    {
        const char* word;
        Op op;
        bool ci;
    };
    static const OpWord words[] = {
        {"eq", Op::Eq, false}, {"ne", Op::Ne, false}, {"lt", Op::Lt, false}, {"le", Op::Le, false},
        {"gt", Op::Gt, false}, {"ge", Op::Ge, false}, {"ieq", Op::Eq, true}, {"ine", Op::Ne, true},
        {"ilt", Op::Lt, true}, {"ile", Op::Le, true}, {"igt", Op::Gt, true}, {"ige", Op::Ge, true},
    };
    const Token& t = peek();
    // Op::Or is just a filler here; op is read only once found is set.
    Op op = Op::Or;
    bool ci = false, found = false;
    switch (t.type) {
    case Tok::Eq:
        op = Op::Eq;
        found = true;
        break;
    case Tok::Ne:
        op = Op::Ne;
        found = true;
        break;
    case Tok::Lt:
        op = Op::Lt;
        found = true;
        break;
    case Tok::Le:
        op = Op::Le;
        found = true;
        break;
    case Tok::Gt:
        op = Op::Gt;
        found = true;
        break;
    case Tok::Ge:
        op = Op::Ge;
        found = true;
        break;
    case Tok::Dollar:
        for (const OpWord& w : words)
            if (t.text == QLatin1StringView(w.word)) {
                op = w.op;
                ci = w.ci;
                found = true;
            }
        // $and$ and $or$ end this operand and stay unconsumed for andExpr and orExpr. Any other
        // unmatched word is an error here.
        if (!found && t.text != u"and" && t.text != u"or")
            unsupported(t);
        break;
    default:
        break;
    }
    if (!found) {
        if (all)
            fail(QStringLiteral("A comparison must follow $all$ or $any$"), t.pos);
        return l;
    }
    // Takes one comparison at most, with operands from unionExpr, so comparing a comparison needs
    // parentheses.
    auto e = std::make_unique<Expr>(op, next().pos);
    e->ignoreCase = ci;
    e->all = all;
    e->args.push_back(std::move(l));
    e->args.push_back(unionExpr());
    return e;
}

ExprPtr XslPatternParser::unionExpr()
{
    return leftChain([&]() -> std::optional<Op> { return at(Tok::Pipe) ? std::optional(Op::Union) : std::nullopt; },
                     [&] { return pathExpr(); });
}

bool XslPatternParser::atStepStart() const
{
    const Token& t = peek();
    switch (t.type) {
    case Tok::Dot:
    case Tok::At:
    case Tok::Star:
    case Tok::NsWildcard:
        return true;
    case Tok::Name:
        // A name before "(" is a step only if it is one of the known collection words without a
        // prefix. Others, such as "a/value()", are no step; methods attach with "!" or stand
        // alone.
        if (peek(1).type == Tok::LParen)
            return t.prefix.isEmpty() && (isCollection(t.local) || t.local == u"text" || t.local == u"ancestor");
        return true;
    default:
        return false;
    }
}

namespace {

// The path that further steps extend: cur itself when it is a path without a method applied,
// otherwise a new path starting from cur's nodes.
Expr& extendable(ExprPtr& cur)
{
    // The old expression becomes args[0] of a new path: "ancestor(a)/b" gives a Path over the
    // AncestorOf node with the single step b. Its position is read before the move empties cur.
    if (cur->op != Op::Path) {
        auto p = std::make_unique<Expr>(Op::Path, cur->pos);
        p->args.push_back(std::move(cur));
        cur = std::move(p);
    }
    return *cur;
}

} // namespace

// Builds the first operand or step, then adds further steps, then at most one "!" method.
// Literals, numbers and bare method calls return at once, so no subscript, step or "!" can attach
// to them.
ExprPtr XslPatternParser::pathExpr()
{
    const Token& t = peek();
    ExprPtr cur;
    if (t.type == Tok::Slash || t.type == Tok::DoubleSlash) {
        cur = std::make_unique<Expr>(Op::Path, t.pos);
        cur->absolute = true;
        if (t.type == Tok::Slash) {
            next();
            // "/" alone is a complete path to the root, whereas "//" has to be followed by a step.
            if (!atStepStart())
                return applyMethod(std::move(cur));
        } else {
            next();
            cur->steps.push_back(descendantOrSelfStep());
            if (!atStepStart())
                unsupported(peek());
        }
        step(cur);
    } else if (t.type == Tok::Name && peek(1).type == Tok::LParen && t.prefix.isEmpty() && t.local == u"text"
               && peek(3).type != Tok::Slash && peek(3).type != Tok::DoubleSlash && peek(3).type != Tok::LBracket) {
        // text() on its own is the context's text; followed by a path it is its text nodes
        return methodCall(next());
    } else if (atStepStart()) {
        cur = std::make_unique<Expr>(Op::Path, t.pos);
        step(cur);
    } else {
        switch (t.type) {
        case Tok::Literal:
            cur = std::make_unique<Expr>(Op::Literal, t.pos);
            cur->text = next().text;
            return cur;
        case Tok::Number:
            cur = std::make_unique<Expr>(Op::Number, t.pos);
            cur->number = next().number;
            return cur;
        case Tok::LParen:
            next();
            cur = orExpr();
            expect(Tok::RParen, ")");
            break;
        case Tok::Name:
            if (peek(1).type == Tok::LParen)
                return methodCall(next());
            unsupported(t);
        default:
            unsupported(t);
        }
        // Subscripts after parentheses apply to the whole group: "(a|b)[0]" becomes Filter(Union,
        // 0). Those after a step are kept in the step itself.
        if (at(Tok::LBracket)) {
            auto f = std::make_unique<Expr>(Op::Filter, cur->pos);
            f->args.push_back(std::move(cur));
            predicates(f->args);
            cur = std::move(f);
        }
    }
    while (at(Tok::Slash) || at(Tok::DoubleSlash)) {
        // "a//b" becomes three steps: a, descendant-or-self::node() and b.
        if (next().type == Tok::DoubleSlash)
            extendable(cur).steps.push_back(descendantOrSelfStep());
        if (!atStepStart())
            unsupported(peek());
        step(cur);
    }
    return applyMethod(std::move(cur));
}

ExprPtr XslPatternParser::applyMethod(ExprPtr on)
{
    if (!at(Tok::Bang))
        return on;
    next();
    const Token& name = peek();
    if (name.type != Tok::Name || peek(1).type != Tok::LParen)
        unsupported(name);
    // end() and index() are refused after "!", though methodCall accepts them standing alone, as
    // in "a[end()]".
    const FunctionInfo* info = name.prefix.isEmpty() ? XPathFunctions::findXsl(name.local) : nullptr;
    if (!info || info->fn == Fn::XslEnd || info->fn == Fn::XslIndex)
        unsupported(name);
    auto e = std::make_unique<Expr>(Op::Method, next().pos);
    e->fn = info->fn;
    expect(Tok::LParen, "(");
    expect(Tok::RParen, ")");
    e->args.push_back(std::move(on));
    return e;
}

// Leaves args empty, which is how a method without an operand differs from one built by
// applyMethod; parse() relies on this to recognise a lone text().
ExprPtr XslPatternParser::methodCall(const Token& name)
{
    const FunctionInfo* info = name.prefix.isEmpty() ? XPathFunctions::findXsl(name.local) : nullptr;
    if (!info)
        unsupported(name);
    auto e = std::make_unique<Expr>(Op::Method, name.pos);
    e->fn = info->fn;
    expect(Tok::LParen, "(");
    expect(Tok::RParen, ")");
    return e;
}

void XslPatternParser::nameTest(NodeTest& test, const Token& n)
{
    if (n.type == Tok::Star) {
        test.kind = TestKind::AnyName;
        return;
    }
    // An unprefixed name skips the lookup, so a binding for the empty prefix has no effect and the
    // test's uri is left unset.
    const auto it = n.prefix.isEmpty() ? m_ns.constEnd() : m_ns.constFind(n.prefix);
    if (n.type == Tok::NsWildcard) {
        // A wildcard with an unbound prefix has no namespace to test against and fails; a full
        // name in the same position falls back to NodeName below.
        if (it == m_ns.constEnd())
            unsupported(n);
        test.kind = TestKind::NsAnyName;
        test.uri = *it;
        return;
    }
    test.local = n.local;
    test.qname = n.text;
    if (n.prefix.isEmpty()) {
        test.kind = TestKind::Name;
    } else if (it != m_ns.constEnd()) {
        test.kind = TestKind::Name;
        test.uri = *it;
    } else {
        // patterns match prefixes as the document writes them unless SelectionNamespaces binds them
        test.kind = TestKind::NodeName;
    }
}

// Expects atStepStart() to have held and cur to be non-null. On return cur may be a different
// node, because ancestor() and extendable() wrap it.
void XslPatternParser::step(ExprPtr& cur)
{
    Step s;
    const Token& t = peek();
    if (t.type == Tok::Name && t.local == u"ancestor" && peek(1).type == Tok::LParen) {
        // ancestor(pattern): the nearest ancestor of each node so far that the pattern matches
        auto e = std::make_unique<Expr>(Op::AncestorOf, next().pos);
        // The test above has already seen the parenthesis, so it is skipped without expect().
        next();
        e->args.push_back(unionExpr());
        expect(Tok::RParen, ")");
        // An empty relative path is just pathExpr's starting value and is dropped: "ancestor(a)"
        // has one argument, "b/ancestor(a)" has two, the pattern first. An absolute path is kept
        // even without steps.
        if (!(cur->op == Op::Path && cur->args.empty() && !cur->absolute && cur->steps.empty()))
            e->args.push_back(std::move(cur));
        cur = std::move(e);
        // An ancestor has no Step to hold its subscripts, so they go into a Filter, and the early
        // return bypasses the step handling below.
        if (at(Tok::LBracket)) {
            auto f = std::make_unique<Expr>(Op::Filter, cur->pos);
            f->args.push_back(std::move(cur));
            predicates(f->args);
            cur = std::move(f);
        }
        return;
    }
    if (t.type == Tok::Dot) {
        s.axis = Axis::Self;
        s.test.kind = TestKind::AnyNode;
        next();
    } else if (t.type == Tok::At) {
        next();
        s.axis = Axis::Attribute;
        const Token& n = peek();
        if (n.type != Tok::Star && n.type != Tok::Name && n.type != Tok::NsWildcard)
            unsupported(n);
        // Keeps a call such as "@text()" from being read as an attribute named text.
        if (n.type == Tok::Name && peek(1).type == Tok::LParen)
            unsupported(n);
        nameTest(s.test, n);
        next();
    } else if (t.type == Tok::Star || t.type == Tok::NsWildcard
               || (t.type == Tok::Name && peek(1).type != Tok::LParen)) {
        nameTest(s.test, t);
        next();
    } else {
        // collection methods
        const QString word = t.local;
        const int pos = t.pos;
        next();
        expect(Tok::LParen, "(");
        QString arg;
        bool hasArg = false;
        if (at(Tok::Literal)) {
            arg = next().text;
            hasArg = true;
        }
        expect(Tok::RParen, ")");
        auto noArg = [&] {
            if (hasArg)
                fail(QStringLiteral("XSL Pattern construct not supported: %1() with an argument").arg(word), pos);
        };
        if (word == u"node") {
            noArg();
            s.test.kind = TestKind::AnyNode;
        } else if (word == u"text" || word == u"textnode") {
            noArg();
            s.test.kind = TestKind::Text;
        } else if (word == u"comment") {
            noArg();
            s.test.kind = TestKind::Comment;
        } else if (word == u"cdata") {
            noArg();
            s.test.kind = TestKind::CData;
        } else if (word == u"pi") {
            s.test.kind = TestKind::PI;
            // Without an argument the name stays empty.
            s.test.local = arg;
        } else if (word == u"element" || word == u"attribute") {
            if (word == u"attribute")
                s.axis = Axis::Attribute;
            if (hasArg) {
                const auto toks = XPathLexer::tokenize(arg, true);
                // Two tokens means one name and End, so "element('a/b')" is refused, and so is
                // "element('*')", as a star is not among the accepted types.
                if (toks.size() != 2 || (toks[0].type != Tok::Name && toks[0].type != Tok::NsWildcard))
                    fail(QStringLiteral("Not a name: \"%1\"").arg(arg), pos);
                nameTest(s.test, toks[0]);
            } else {
                s.test.kind = TestKind::AnyName;
            }
        }
    }
    // Subscripts are parsed into s before the step is attached; they build trees of their own
    // through orExpr and leave cur alone.
    predicates(s.predicates);
    extendable(cur).steps.push_back(std::move(s));
}

void XslPatternParser::predicates(std::vector<ExprPtr>& out)
{
    // Each subscript is a full expression and is appended in order, so "a[b][c]" yields two
    // predicates.
    bracketed(out, "Empty subscript", [&] { return orExpr(); });
}

} // namespace qrx::xml::xpath
