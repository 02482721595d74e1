#pragma once

#include <QString>
#include <QStringList>

// Finds the names of the top-level function declarations in a piece of
// JavaScript ("function NAME(", also with "async" before it or "*" after it),
// in source order. Strings, comments, regular-expression and template literals
// are skipped; a function nested in braces, parentheses or brackets, or one
// that is an expression ("var f = function g() {}"), is not a declaration.
//
// It reads tokens only as far as needed to tell these apart; it does not check
// the code, which the engine does when the code is added.
class JsDeclarationScanner
{
public:
    static QStringList Scan(const QString& code);
};
