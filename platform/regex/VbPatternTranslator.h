#pragma once

#include <QString>

// Turns a JScript/VBScript regular-expression pattern into PCRE2 syntax with the
// same meaning, so that QRegularExpression (compiled with CaseInsensitiveOption at
// most, never Multiline/DotMatchesEverything/UseUnicodeProperties) matches what a
// VBScript RegExp object would match.
//
// What changes: \uXXXX and \xXX become \x{..}; \v is VT only; \s and \S are the
// six ASCII blanks (no NBSP, no U+3000); unknown letter escapes are the letter;
// "." and the multi-line anchors know CR, LF, U+2028 and U+2029; "$" without
// multi-line is the end of input only; "[^]" and "[]"; "[" inside a class is
// literal; a backreference to a group that has not matched matches empty; \N
// above the group count is an octal escape. Possessive quantifiers, named groups
// and lookbehind do not exist in the source syntax and are errors.
class VbPatternTranslator
{
public:
    // Upper bound on backtracking steps of one match attempt. A pattern that
    // needs more fails with an error instead of freezing the program.
    static constexpr int MatchLimit = 10000000;

    // On success returns true and sets *out to the PCRE2 pattern (with the match
    // limit prefix). On failure returns false and sets *error.
    static bool Translate(const QString& pattern, bool multiline, QString* out, QString* error = nullptr);

    // Number of capturing groups of a source pattern.
    static int CountGroups(const QString& pattern);
};
