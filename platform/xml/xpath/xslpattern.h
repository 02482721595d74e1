#pragma once

#include "platform/xml/xpath/ast.h"
#include "platform/xml/xpath/lexer.h"
#include "platform/xml/xpath/parser.h"

namespace qrx::xml::xpath {

// The XSL Pattern front end ("XSLPattern" selection language): parses a pattern into the same
// AST the XPath parser produces, with 0-based subscripts. Constructs outside the supported set
// raise XPathError "XSL Pattern construct not supported: …".
class XslPatternParser
{
public:
    static Query parse(const QString& pattern, const NamespaceMap& namespaces = {});

private:
    XslPatternParser(const QString& src, const NamespaceMap& ns);
    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool at(Tok t) const { return peek().type == t; }
    bool atWord(const char* word) const;        // $word$
    bool atName(const char* word) const;        // bare operator name (and, or)
    void expect(Tok t, const char* what);
    [[noreturn]] void fail(const QString& message, int pos) const;
    [[noreturn]] void unsupported(const Token& t) const;

    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr compareExpr();
    ExprPtr unionExpr();
    ExprPtr pathExpr();
    bool atStepStart() const;
    void step(ExprPtr& cur);
    void nameTest(NodeTest& test, const Token& name);
    void predicates(std::vector<ExprPtr>& out);
    ExprPtr methodCall(const Token& name);
    ExprPtr applyMethod(ExprPtr on);

    const QString& m_src;
    const NamespaceMap& m_ns;
    std::vector<Token> m_toks;
    size_t m_i = 0;
};

} // namespace qrx::xml::xpath
