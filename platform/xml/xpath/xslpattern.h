#pragma once

#include "platform/xml/xpath/tokencursor.h"

namespace qrx::xml::xpath {

// The XSL Pattern front end ("XSLPattern" selection language): parses a pattern into the same
// AST the XPath parser produces, with 0-based subscripts. Constructs outside the supported set
// raise XPathError "XSL Pattern construct not supported: …".
class XslPatternParser : private TokenCursor
{
public:
    static Query parse(const QString& pattern, const NamespaceMap& namespaces = {});

private:
    XslPatternParser(const QString& src, const NamespaceMap& ns);
    bool atWord(const char* word) const; // $word$
    void expect(Tok t, const char* what) override;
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
};

} // namespace qrx::xml::xpath
