/*
 * Walks JavaScript source once and collects the names of functions declared outside all brackets.
 * Run calls Step until the text ends; Step skips blanks and comments, and passes over literals
 * whole. Token records what kind of token came last and clears the line-break flag, and together
 * with the bracket stack these decide whether a slash opens a regular expression and whether
 * "function" opens a declaration. Word makes that second decision and hands over to Declaration,
 * which stops before the parameter list so that Step sees its brackets.
 */
#include "platform/script/JsDeclarationScanner.h"

#include <vector>

namespace {

// What the last significant token was: it decides whether "/" starts a
// regular expression and whether "function" can start a declaration.
enum class Prev {
    Start,      // nothing yet
    Value,      // identifier, literal, "this": an expression may end here
    Close,      // ")" or "]"
    CloseBrace, // "}"
    Semicolon,  // ";"
    Dot,        // "." (a property name follows)
    Operand,    // a keyword after which an expression follows (return, typeof...)
    Other,      // operators, opening brackets, ",", ":" and the like
};

// A backslash counts as a start because an identifier may begin with a Unicode escape. ASCII is
// decided by comparison, the rest by Qt's character tables.
bool IsIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'$' || u == u'_' || u == u'\\';
    return c.isLetter();
}

// Digits and combining marks may continue a name but not start one; 0x200C and 0x200D are the
// zero-width non-joiner and joiner, which ECMAScript also allows here.
bool IsIdentPart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'$'
               || u == u'_' || u == u'\\';
    return c.isLetterOrNumber() || c.isMark() || u == 0x200C || u == 0x200D;
}

// After one of these words a slash opens a regular expression, as in "return /x/", and "function"
// begins an expression, even on the next line.
bool IsOperandKeyword(QStringView w)
{
    static const QLatin1StringView words[] = {
        QLatin1StringView("return"), QLatin1StringView("typeof"), QLatin1StringView("instanceof"),
        QLatin1StringView("in"),     QLatin1StringView("of"),     QLatin1StringView("new"),
        QLatin1StringView("delete"), QLatin1StringView("void"),   QLatin1StringView("throw"),
        QLatin1StringView("case"),   QLatin1StringView("do"),     QLatin1StringView("else"),
        QLatin1StringView("yield"),  QLatin1StringView("await"),  QLatin1StringView("extends")};
    for (QLatin1StringView k : words) {
        if (w.size() == k.size() && w == k)
            return true;
    }
    return false;
}

class Scanner
{
public:
    explicit Scanner(const QString& code)
        : s(code)
        , n(int(code.size()))
    { }

    QStringList Run()
    {
        // Each Step moves i forward by at least one character, so the loop ends on malformed code
        // too.
        while (i < n)
            Step();
        return names;
    }

private:
    // Lookahead past the end yields a null character, which matches none of the characters tested
    // for.
    QChar At(int k) const { return k < n ? s[k] : QChar(); }

    void Step()
    {
        const QChar c = s[i];
        // A line break is no token: prev stays as it was, and the flag holds until the next Token
        // call clears it.
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)) {
            newline = true;
            ++i;
            return;
        }
        if (c.isSpace()) {
            ++i;
            return;
        }
        // Both comment forms must be tested before the plain slash below, or "//" would be taken
        // for a division or a regular expression.
        if (c == u'/' && At(i + 1) == u'/') {
            SkipLineComment();
            return;
        }
        if (c == u'/' && At(i + 1) == u'*') {
            SkipBlockComment();
            return;
        }
        if (c == u'\'' || c == u'"') {
            SkipString(c);
            Token(Prev::Value);
            return;
        }
        if (c == u'`') {
            ++i;
            TemplateBody();
            return;
        }
        if (c == u'/') {
            if (RegexMayStart())
                SkipRegex();
            else {
                ++i;
                Token(Prev::Other);
            }
            return;
        }
        // This comes before the "." case so that ".5" is a number and not a property access. The
        // run is loose: "1e+5" is read as "1e", "+" and "5", which still ends as a value.
        if (c.isDigit() || (c == u'.' && At(i + 1).isDigit())) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'.' || s[i] == u'_'))
                ++i;
            Token(Prev::Value);
            return;
        }
        if (IsIdentStart(c)) {
            Word();
            return;
        }
        switch (c.unicode()) {
        case u'{':
        case u'(':
        case u'[':
            nest.push_back(char(c.unicode()));
            ++i;
            Token(Prev::Other);
            return;
        case u'}':
            ++i;
            // In "${ {a: 1}.a }" the stack holds 'T' and then '{'. The inner "}" removes the '{',
            // and only the outer one finds 'T' on top and resumes the template.
            if (!nest.empty() && nest.back() == 'T') {
                // The end of a template substitution: back into the template text.
                nest.pop_back();
                TemplateBody();
                return;
            }
            if (!nest.empty())
                nest.pop_back();
            Token(Prev::CloseBrace);
            return;
        case u')':
        case u']':
            // The kind of bracket is not compared, and a closer with nothing open is ignored.
            if (!nest.empty())
                nest.pop_back();
            ++i;
            Token(Prev::Close);
            return;
        case u';':
            ++i;
            Token(Prev::Semicolon);
            return;
        case u'.':
            ++i;
            Token(Prev::Dot);
            return;
        default:
            ++i;
            Token(Prev::Other);
            return;
        }
    }

    void Token(Prev p)
    {
        prev = p;
        newline = false;
    }

    // After a value or a closing parenthesis or bracket the slash divides, as in "a / b" and "(a)
    // / b".
    bool RegexMayStart() const { return !(prev == Prev::Value || prev == Prev::Close); }

    void SkipLineComment()
    {
        // Stops in front of the line break, so that the caller still meets it and records it.
        while (i < n && s[i] != u'\n' && s[i] != u'\r' && s[i] != QChar(0x2028) && s[i] != QChar(0x2029))
            ++i;
    }

    void SkipBlockComment()
    {
        i += 2;
        while (i < n && !(s[i] == u'*' && At(i + 1) == u'/')) {
            // A comment that spans lines separates statements just as a bare line break does.
            if (s[i] == u'\n' || s[i] == u'\r')
                newline = true;
            ++i;
        }
        i = qMin(n, i + 2);
    }

    void SkipString(QChar quote)
    {
        ++i;
        while (i < n) {
            const QChar c = s[i];
            if (c == u'\\') {
                // The escaped character goes with its backslash, so an escaped quote does not end
                // the string. A backslash at the very end puts i one past n, which the "i < n"
                // tests allow for.
                i += 2;
                continue;
            }
            // An unterminated string ends at the line break, as the engine will report.
            if (c == u'\n' || c == u'\r')
                return;
            ++i;
            if (c == quote)
                return;
        }
    }

    // From just after "`" or a substitution's "}": to the closing "`", or into
    // the code of the next "${".
    void TemplateBody()
    {
        while (i < n) {
            const QChar c = s[i];
            if (c == u'\\') {
                i += 2;
                continue;
            }
            if (c == u'`') {
                ++i;
                Token(Prev::Value);
                return;
            }
            if (c == u'$' && At(i + 1) == u'{') {
                i += 2;
                // The marker tells this substitution's "}" from that of an ordinary block, and
                // keeps functions inside it from counting as top-level.
                nest.push_back('T');
                Token(Prev::Other);
                return;
            }
            ++i;
        }
    }

    void SkipRegex()
    {
        ++i;
        bool inClass = false;
        while (i < n) {
            const QChar c = s[i];
            if (c == u'\n' || c == u'\r')
                break;
            ++i;
            if (c == u'\\') {
                ++i;
                continue;
            }
            // Inside a character class a slash is literal: "/[/]/" ends at its third slash, not at
            // the second.
            if (c == u'[')
                inClass = true;
            else if (c == u']')
                inClass = false;
            else if (c == u'/' && !inClass)
                break;
        }
        // Takes the flags, such as "gi", so that they are not read as a word of their own.
        while (i < n && IsIdentPart(s[i]))
            ++i;
        Token(Prev::Value);
    }

    // The result is a view into the scanned text, not a copy.
    QStringView ReadWord()
    {
        const int start = i;
        while (i < n && IsIdentPart(s[i]))
            ++i;
        return QStringView(s).mid(start, i - start);
    }

    // Skips blanks and comments; true when a line break was among them.
    bool SkipTrivia()
    {
        bool sawBreak = false;
        while (i < n) {
            const QChar c = s[i];
            if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)) {
                sawBreak = true;
                ++i;
            } else if (c.isSpace()) {
                ++i;
            } else if (c == u'/' && At(i + 1) == u'/') {
                SkipLineComment();
            } else if (c == u'/' && At(i + 1) == u'*') {
                // SkipBlockComment reports through the newline member, so the flag is cleared to
                // catch only this comment's breaks and then given back its earlier state.
                const bool before = newline;
                newline = false;
                SkipBlockComment();
                sawBreak = sawBreak || newline;
                newline = before;
            } else {
                break;
            }
        }
        return sawBreak;
    }

    // True when a statement may start here, at the top level.
    bool AtStatementStart() const
    {
        // Any open bracket rules a declaration out, so functions in blocks, arguments and template
        // substitutions are passed over.
        if (!nest.empty())
            return false;
        switch (prev) {
        case Prev::Start:
        case Prev::Semicolon:
        case Prev::CloseBrace:
            return true;
        case Prev::Value:
        case Prev::Close:
            // A line break ends the previous statement here.
            return newline;
        default:
            return false;
        }
    }

    void Word()
    {
        const bool afterDot = prev == Prev::Dot;
        // Must be worked out before Token overwrites prev and clears newline.
        const bool statementStart = !afterDot && AtStatementStart();
        const QStringView w = ReadWord();
        // After a dot even a keyword is a property name: "a.function" declares nothing, and the
        // slash in "a.return / 2" divides.
        if (afterDot) {
            Token(Prev::Value);
            return;
        }
        if (statementStart && w == QLatin1String("async")) {
            const int save = i;
            // "async" belongs to the function only on the same line. With a break between them i
            // goes back, "async" becomes a plain value, and the next line's "function" is found as
            // an ordinary declaration.
            if (!SkipTrivia() && i < n && IsIdentStart(s[i])) {
                const int wordStart = i;
                if (ReadWord() == QLatin1String("function")) {
                    Declaration();
                    return;
                }
                i = wordStart;
            }
            i = save;
        }
        if (statementStart && w == QLatin1String("function")) {
            Declaration();
            return;
        }
        Token(IsOperandKeyword(w) ? Prev::Operand : Prev::Value);
    }

    // After the keyword "function" at a statement start: "*"? NAME "(".
    void Declaration()
    {
        SkipTrivia();
        if (At(i) == u'*') {
            ++i;
            SkipTrivia();
        }
        if (i < n && IsIdentStart(s[i]) && s[i] != u'\\') {
            const QStringView name = ReadWord();
            SkipTrivia();
            // A name counts only when its parameter list follows. The "(" is left for Step to
            // push, so "function a(x) { function b() {} }" yields just "a".
            if (At(i) == u'(')
                names.append(name.toString());
            Token(Prev::Value);
            return;
        }
        Token(Prev::Other);
    }

    // Held by reference: the caller's string must outlive the scanner, as it does in Scan.
    const QString& s;
    const int n;
    int i = 0;
    Prev prev = Prev::Start;
    bool newline = false;
    // Open brackets: '{', '(', '[' and 'T' for a template substitution.
    std::vector<char> nest;
    QStringList names;
};

} // namespace

QStringList JsDeclarationScanner::Scan(const QString& code)
{
    return Scanner(code).Run();
}
