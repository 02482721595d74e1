/*
 * Gives the scanner small pieces of JavaScript and compares the function names it returns, in
 * source order, with the expected ones. A name counts only for a function declaration at the top
 * level; functions inside blocks, bodies, expressions, strings, comments, templates or regular
 * expressions are left out. Each row is scanned by itself, so the rows share no state.
 */
#include "platform/script/JsDeclarationScanner.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(JsDeclarationScanner, FindsTopLevelDeclarationsOnly)
{
    // Line breaks decide several rows. After "var x = 1" a break ends the statement, so the
    // function below is a declaration; after "var x =" the expression goes on and the function is
    // its value. In the same way "async" alone on a line is a statement, and i is an ordinary
    // function.
    const struct
    {
        const char* what;
        const char* code;
        QStringList names;
    } cases[] = {
        {"plain", "function a() {}\nfunction b(x, y) { return x; }", {"a", "b"}},
        {"nested", "function a() { function inner() {} }", {"a"}},
        {"blocks", "if (x) { function inIf() {} }\n{ function inBlock() {} }", {}},
        {"expressions", "var f = function g() {};\n(function h() {})();\n[function i() {}];\nx(function j() {});", {}},
        {"after an expression statement with a line break", "var x = 1\nfunction a() {}", {"a"}},
        {"continued expression", "var x =\nfunction a() {}", {}},
        {"after an object literal", "var o = { f: function n() {} };\nfunction a() {}", {"a"}},
        {"property named function", "o.function(1);\nfunction a() {}", {"a"}},
        {"generator and async", "function* g() {}\nasync function h() {}\nasync\nfunction i() {}", {"g", "h", "i"}},
        {"comments between", "function /* c */ a /* d */ () {}\nfunction // e\nb\n() {}", {"a", "b"}},
        {"line comment", "// function a() {}\nfunction b() {}", {"b"}},
        {"block comment", "/* function a() {} */ function b() {}", {"b"}},
        {"strings", "var s = 'function a() {', t = \"function b() {\\\"\";\nfunction c() {}", {"c"}},
        {"regular expression with a brace", "var r = /[}{]function a(/g;\nfunction b() {}", {"b"}},
        {"regex after return", "function a(s) { return /}/.test(s); }\nfunction b() {}", {"a", "b"}},
        {"division", "var q = a / b / c;\nfunction d() {}", {"d"}},
        {"template", "var t = `function a() {`;\nfunction b() {}", {"b"}},
        {"template substitution with braces", "var t = `${ {a: `}`}.a } function x() {`;\nfunction b() {}", {"b"}},
        {"not a call", "function a {}\nfunction b () {}", {"b"}},
        {"unicode names", "function größe() {}\nfunction $_x1() {}", {"größe", "$_x1"}},
        {"identifier containing the keyword", "var myfunction = 1;\nfunctional();\nfunction a() {}", {"a"}},
        {"unterminated string ends at the line", "var s = 'open\nfunction a() {}", {"a"}},
        {"class bodies", "class K { m() {} }\nfunction a() {}", {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The code is decoded as UTF-8 because one row has a name with letters outside ASCII.
        EXPECT_EQ(JsDeclarationScanner::Scan(QString::fromUtf8(c.code)), c.names);
    }
}

} // namespace
