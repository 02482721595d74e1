/*
 * Turns an XPath or XSL Pattern expression into a flat list of tokens in one pass from left to
 * right. Each turn of the main loop skips white space, then switches on the next character:
 * punctuation, literals and "$" forms add a token and continue, while numbers and names break out
 * of the switch to the code below it. Tokens carry the offset where they start, and a text that
 * fits nothing throws XPathError with that kind of offset. A successful list ends with one End
 * token placed at the length of the text.
 */
#include "platform/xml/xpath/lexer.h"

#include "platform/xml/xpath/error.h"

namespace qrx::xml::xpath {

// XML 1.0 (fifth edition) NCName characters over UTF-16 code units; surrogates are accepted
// as name characters (#x10000-#xEFFFF are name-start characters).
bool isNameStartChar(QChar qc)
{
    const char16_t c = qc.unicode();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
        return true;
    // Below 0xC0 only ASCII letters and "_" start a name. The colon is left out on purpose: prefix
    // and local part are split by the tokenizer.
    if (c < 0xC0)
        return false;
    return (c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
           || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
           || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xD800 && c <= 0xDFFF)
           || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

// Digits, "-" and "." continue a name but cannot start one, so "a-b" is a single name and a
// subtraction needs a space, as in "a -b".
bool isNameChar(QChar qc)
{
    const char16_t c = qc.unicode();
    if (isNameStartChar(qc) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7)
        return true;
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

namespace {

// Just the four XML white space characters. A no-break space is not skipped and ends as an
// unexpected character.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Returns the index after the name, or i itself when no name starts there, which is how the
// variable branch detects a missing name. An i at the end of the string is allowed.
int scanNCName(const QString& s, int i)
{
    if (i >= s.size() || !isNameStartChar(s[i]))
        return i;
    ++i;
    while (i < s.size() && isNameChar(s[i]))
        ++i;
    return i;
}

} // namespace

std::vector<Token> XPathLexer::tokenize(const QString& s, bool xsl)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    // The returned reference points into the vector and lasts only until the next token is added,
    // so callers fill in the extra fields at once.
    auto add = [&](Tok t, int pos) -> Token& {
        out.push_back(Token{});
        out.back().type = t;
        out.back().pos = pos;
        return out.back();
    };
    while (true) {
        while (i < n && isSpace(s[i]))
            ++i;
        if (i >= n) {
            add(Tok::End, n);
            break;
        }
        const int start = i;
        const QChar c = s[i];
        // A null character at the end of the text, which equals none of the characters it is
        // compared with, so the two-character cases need no bounds check.
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        switch (c.unicode()) {
        case '(':
            add(Tok::LParen, start);
            ++i;
            continue;
        case ')':
            add(Tok::RParen, start);
            ++i;
            continue;
        case '[':
            add(Tok::LBracket, start);
            ++i;
            continue;
        case ']':
            add(Tok::RBracket, start);
            ++i;
            continue;
        case '@':
            add(Tok::At, start);
            ++i;
            continue;
        case ',':
            add(Tok::Comma, start);
            ++i;
            continue;
        case '|':
            add(Tok::Pipe, start);
            ++i;
            continue;
        case '+':
            add(Tok::Plus, start);
            ++i;
            continue;
        case '-':
            add(Tok::Minus, start);
            ++i;
            continue;
        case '=':
            add(Tok::Eq, start);
            ++i;
            continue;
        case '*':
            add(Tok::Star, start);
            ++i;
            continue;
        case '/':
            if (next == u'/') {
                add(Tok::DoubleSlash, start);
                i += 2;
            } else {
                add(Tok::Slash, start);
                ++i;
            }
            continue;
        case '<':
            if (next == u'=') {
                add(Tok::Le, start);
                i += 2;
            } else {
                add(Tok::Lt, start);
                ++i;
            }
            continue;
        case '>':
            if (next == u'=') {
                add(Tok::Ge, start);
                i += 2;
            } else {
                add(Tok::Gt, start);
                ++i;
            }
            continue;
        case '!':
            if (next == u'=') {
                add(Tok::Ne, start);
                i += 2;
                continue;
            }
            if (xsl) {
                add(Tok::Bang, start);
                ++i;
                continue;
            }
            throw XPathError(QStringLiteral("Unexpected character \"!\""), start, s);
        // The colon of a prefix is consumed together with its name further down, so a single one
        // met here is stray, as in "a :b".
        case ':':
            if (next == u':') {
                add(Tok::ColonColon, start);
                i += 2;
                continue;
            }
            throw XPathError(QStringLiteral("Unexpected character \":\""), start, s);
        case '"':
        case '\'': {
            // The literal runs to the next quote of the same kind; the other kind may stand inside
            // it and there is no escape. For '' the close is at i + 1 and the text has length 0.
            const int close = int(s.indexOf(c, i + 1));
            if (close < 0)
                throw XPathError(QStringLiteral("Unterminated string literal"), start, s);
            add(Tok::Literal, start).text = s.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        case '.':
            if (next == u'.') {
                add(Tok::DotDot, start);
                i += 2;
                continue;
            }
            // A dot before a digit starts a number and leaves the switch; otherwise it is the
            // context node step.
            if (!(next >= u'0' && next <= u'9')) {
                add(Tok::Dot, start);
                ++i;
                continue;
            }
            break; // a number such as .5
        case '$': {
            // In XSL Pattern "$" only opens a word operator, never a variable. For "$GE$" at 0, j
            // stops at 3, the text becomes "ge" and reading resumes at 4. "$$" has no letters and
            // is refused.
            if (xsl) {
                int j = i + 1;
                while (j < n && ((s[j] >= u'a' && s[j] <= u'z') || (s[j] >= u'A' && s[j] <= u'Z')))
                    ++j;
                if (j < n && s[j] == u'$' && j > i + 1) {
                    add(Tok::Dollar, start).text = s.mid(i + 1, j - i - 1).toLower();
                    i = j + 1;
                    continue;
                }
                throw XPathError(QStringLiteral("Unknown operator"), start, s);
            }
            int j = scanNCName(s, i + 1);
            if (j == i + 1)
                throw XPathError(QStringLiteral("Expected a variable name after \"$\""), start, s);
            Token& t = add(Tok::Variable, start);
            t.local = s.mid(i + 1, j - i - 1);
            // The colon joins the name only if a name follows directly, so "$p:x" gives prefix
            // "p", local "x" and text "p:x".
            if (j + 1 < n && s[j] == u':' && isNameStartChar(s[j + 1])) {
                const int k = scanNCName(s, j + 1);
                t.prefix = t.local;
                t.local = s.mid(j + 1, k - j - 1);
                j = k;
            }
            t.text = s.mid(i + 1, j - i - 1);
            i = j;
            continue;
        }
        default:
            break;
        }
        // Digits, then an optional dot with optional digits. Signs and exponents are not part of a
        // number: "1e3" gives the number 1 and the name "e3", and "-1" gives Minus and 1.
        if ((c >= u'0' && c <= u'9') || c == u'.') {
            int j = i;
            while (j < n && s[j] >= u'0' && s[j] <= u'9')
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j] >= u'0' && s[j] <= u'9')
                    ++j;
            }
            Token& t = add(Tok::Number, start);
            t.text = s.mid(i, j - i);
            t.number = t.text.toDouble();
            i = j;
            continue;
        }
        if (isNameStartChar(c)) {
            int j = scanNCName(s, i);
            Token t;
            t.pos = start;
            t.local = s.mid(i, j - i);
            // A double colon belongs to an axis, so "child::a" must leave it alone and yield Name,
            // ColonColon, Name. Taking the first colon as a prefix separator would break every
            // axis step.
            if (j < n && s[j] == u':' && !(j + 1 < n && s[j + 1] == u':')) {
                if (j + 1 < n && s[j + 1] == u'*') {
                    // "p:*" becomes one token with an empty local part, so its star never reaches
                    // the parser as a possible multiplication.
                    t.type = Tok::NsWildcard;
                    t.prefix = t.local;
                    t.local.clear();
                    j += 2;
                } else if (j + 1 < n && isNameStartChar(s[j + 1])) {
                    const int k = scanNCName(s, j + 1);
                    t.type = Tok::Name;
                    t.prefix = t.local;
                    t.local = s.mid(j + 1, k - j - 1);
                    j = k;
                } else {
                    throw XPathError(QStringLiteral("Expected a name after \":\""), j, s);
                }
            } else {
                t.type = Tok::Name;
            }
            t.text = s.mid(i, j - i);
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        throw XPathError(QStringLiteral("Unexpected character \"%1\"").arg(c), start, s);
    }
    return out;
}

} // namespace qrx::xml::xpath
