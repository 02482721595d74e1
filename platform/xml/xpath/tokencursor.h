#pragma once

#include "platform/xml/xpath/ast.h"
#include "platform/xml/xpath/lexer.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace qrx::xml::xpath {

// prefix → namespace URI, from the document's SelectionNamespaces property
using NamespaceMap = QHash<QString, QString>;

// What the XPath and the XSL Pattern parsers share: a cursor over the token list that never runs
// past End, error reporting with the expression's text, and the left-associative operator chains
// both grammars are built from.
class TokenCursor
{
public:
    virtual ~TokenCursor() = default;

protected:
    TokenCursor(const QString& src, const NamespaceMap& ns, std::vector<Token> tokens);

    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool at(Tok t) const { return peek().type == t; }
    bool atName(const char* word) const; // an unprefixed name used as an operator word
    [[noreturn]] void fail(const QString& message, int pos) const;

    // operand (op operand)*, folded to the left; operatorAt says which operator, if any, is next.
    template <class OperatorAt, class Operand>
    ExprPtr leftChain(OperatorAt operatorAt, Operand operand)
    {
        ExprPtr l = operand();
        while (const std::optional<Op> op = operatorAt()) {
            auto e = std::make_unique<Expr>(*op, next().pos);
            e->args.push_back(std::move(l));
            e->args.push_back(operand());
            l = std::move(e);
        }
        return l;
    }

    // ("[" expr "]")*, an empty pair of brackets failing with emptyMessage.
    template <class Inner>
    void bracketed(std::vector<ExprPtr>& out, const char* emptyMessage, Inner inner)
    {
        while (at(Tok::LBracket)) {
            next();
            if (at(Tok::RBracket))
                fail(QLatin1StringView(emptyMessage), peek().pos);
            out.push_back(inner());
            expect(Tok::RBracket, "]");
        }
    }

    // consumes a token of type t or fails, each grammar wording the failure its own way
    virtual void expect(Tok t, const char* what) = 0;

    const QString& m_src;
    const NamespaceMap& m_ns;
    std::vector<Token> m_toks;
    size_t m_i = 0;
};

} // namespace qrx::xml::xpath
