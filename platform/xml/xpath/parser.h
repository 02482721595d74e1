#pragma once

#include "platform/xml/xpath/tokencursor.h"

namespace qrx::xml::xpath {

inline const QString& xmlNamespaceUri()
{
    static const QString uri = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    return uri;
}

// Recursive-descent parser for XPath 1.0 expressions. Throws XPathError naming the position of
// a syntax error, an unknown function, a wrong argument count or an unbound prefix.
class XPathParser : private TokenCursor
{
public:
    static Query parse(const QString& expr, const NamespaceMap& namespaces = {});

private:
    XPathParser(const QString& expr, const NamespaceMap& ns);
    void expect(Tok t, const char* what) override;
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
};

// A descendant-or-self::node() step, as "//" abbreviates.
Step descendantOrSelfStep();

} // namespace qrx::xml::xpath
