#pragma once

#include "platform/xml/xpath/ast.h"
#include "platform/xml/xpath/lexer.h"

#include <QHash>
#include <QString>

namespace qrx::xml::xpath {

// prefix → namespace URI, from the document's SelectionNamespaces property
using NamespaceMap = QHash<QString, QString>;

inline const QString& xmlNamespaceUri()
{
    static const QString uri = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    return uri;
}

// Recursive-descent parser for XPath 1.0 expressions. Throws XPathError naming the position of
// a syntax error, an unknown function, a wrong argument count or an unbound prefix.
class XPathParser
{
public:
    static Query parse(const QString& expr, const NamespaceMap& namespaces = {});

private:
    XPathParser(const QString& expr, const NamespaceMap& ns);
    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool at(Tok t) const { return peek().type == t; }
    bool atName(const char* word) const;
    void expect(Tok t, const char* what);
    [[noreturn]] void fail(const QString& message, int pos) const;
    QString resolve(const Token& t) const;

    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr equalityExpr();
    ExprPtr relationalExpr();
    ExprPtr additiveExpr();
    ExprPtr multiplicativeExpr();
    ExprPtr unaryExpr();
    ExprPtr unionExpr();
    ExprPtr pathExpr();
    ExprPtr primaryExpr();
    ExprPtr functionCall();
    void relativePath(Expr& path);
    void step(Expr& path);
    bool atStepStart() const;
    void predicates(std::vector<ExprPtr>& out);

    const QString& m_src;
    const NamespaceMap& m_ns;
    std::vector<Token> m_toks;
    size_t m_i = 0;
};

// A descendant-or-self::node() step, as "//" abbreviates.
Step descendantOrSelfStep();

} // namespace qrx::xml::xpath
