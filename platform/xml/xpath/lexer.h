#pragma once

#include <QString>
#include <vector>

namespace qrx::xml::xpath {

enum class Tok : quint8 {
    End,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Dot,
    DotDot,
    At,
    Comma,
    ColonColon,
    Slash,
    DoubleSlash,
    Pipe,
    Plus,
    Minus,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Star,
    And,
    Or,
    Mod,
    Div,        // operator names
    Name,       // NCName or QName (text = as written, prefix/local split)
    NsWildcard, // prefix:*
    Literal,
    Number,
    Variable,
    // XSL Pattern only
    Bang,  // ! method application
    Dollar // $word$ operator; text = word in lower case
};

struct Token
{
    Tok type = Tok::End;
    int pos = 0;
    QString text;   // name as written, literal content, variable name, $word$ word
    QString prefix; // Name / NsWildcard / Variable
    QString local;  // Name / Variable
    double number = 0;
};

// Splits an expression into tokens. XPath's disambiguation rules (is "*" a name test or
// multiplication, is "div" a name or an operator) are applied by the parser, which knows
// the preceding token; the lexer only reports Star and operator-like names as Name.
class XPathLexer
{
public:
    // xslPattern: also accept "!" and "$word$" operators
    static std::vector<Token> tokenize(const QString& expr, bool xslPattern = false);
};

bool isNameStartChar(QChar c);
bool isNameChar(QChar c);

} // namespace qrx::xml::xpath
