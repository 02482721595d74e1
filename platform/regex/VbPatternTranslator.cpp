/*
 * Rewrites a JScript/VBScript pattern, one construct at a time, into a PCRE2 pattern that matches
 * the same text. Translate builds a Translator, which counts the capturing groups first and then
 * walks the pattern from left to right, appending to one output string. The walk hands escapes and
 * bracketed classes to helpers that take the read position by reference and leave it just past
 * what they consumed. The group count must come first, because it decides whether a backslash and
 * digits are a backreference or an octal escape.
 */
#include "platform/regex/VbPatternTranslator.h"

namespace {

// Line terminators of the source syntax, as a PCRE2 class body.
const QString kLineEnds = QStringLiteral("\\n\\r\\x{2028}\\x{2029}");
// The six white-space characters of the source syntax's \s.
const QString kBlanks = QStringLiteral(" \\t\\n\\x{0B}\\f\\r");
// Their complement, usable inside a character class.
const QString kNonBlanks = QStringLiteral("\\x{0}-\\x{8}\\x{E}-\\x{1F}\\x{21}-\\x{10FFFF}");

// Compares ASCII ranges directly, as QChar's own tests also accept letters and digits of other
// scripts, which no escape may contain.
bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The braces end the number, so a hex digit that follows in the pattern cannot be absorbed: code
// 10 followed by a literal 1 gives \x{a}1.
QString hexEscape(char32_t cp)
{
    return QStringLiteral("\\x{%1}").arg(static_cast<uint>(cp), 0, 16);
}

// A literal code unit, written so that PCRE2 cannot read it as syntax. A lone
// surrogate cannot occur in a valid UTF-16 subject (lone surrogates of the
// subject are replaced by U+FFFD before matching), so it stands for U+FFFD too.
QString literal(char16_t u)
{
    if (QChar::isSurrogate(u))
        return hexEscape(0xFFFD);
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
        return QString(QChar(u));
    // PCRE2 reads a backslash before ASCII punctuation as that character, inside and outside a
    // class. Letters and digits went out bare above, because a backslash would give them a
    // meaning.
    if (u > 0x20 && u < 0x7F)
        return QString(QLatin1Char('\\')) + QChar(u);
    // Space, control characters and everything from 0x7F up end here, so a space becomes \x{20}.
    return hexEscape(u);
}

// Reads exactly n hex digits at p[i...]; returns -1 when they are not there.
int readHex(const QString& p, qsizetype i, int n)
{
    // The length is tested before any access, so an escape cut off by the end of the pattern reads
    // as malformed. With at most four digits the value stays within 0xFFFF, and -1 cannot be
    // mistaken for a result.
    if (i + n > p.size())
        return -1;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const QChar c = p.at(i + k);
        if (!isHex(c))
            return -1;
        v = v * 16 + QStringView(&c, 1).toInt(nullptr, 16);
    }
    return v;
}

// Length of a valid {n}, {n,} or {n,m} quantifier at p[i] == '{', else 0.
qsizetype quantifierLength(const QString& p, qsizetype i)
{
    qsizetype j = i + 1;
    const qsizetype digits = j;
    while (j < p.size() && isDigit(p.at(j)))
        ++j;
    // At least one digit must follow the brace, so {,5} is literal text here. For {2,5} the scan
    // stops at the closing brace and the length is 5.
    if (j == digits)
        return 0;
    if (j < p.size() && p.at(j) == QLatin1Char(',')) {
        ++j;
        while (j < p.size() && isDigit(p.at(j)))
            ++j;
    }
    if (j < p.size() && p.at(j) == QLatin1Char('}'))
        return j - i + 1;
    return 0;
}

// Holds one translation. It keeps a reference to the pattern, so the string must outlive the
// object.
class Translator
{
public:
    Translator(const QString& p, bool multiline)
        : m_p(p)
        , m_multiline(multiline)
        , m_groups(VbPatternTranslator::CountGroups(p))
    { }

    // Each branch moves i past what it consumed, which is what ends the loop. On failure *out is
    // left untouched; on success it is written without a null test, so out must point to a string.
    bool run(QString* out, QString* error)
    {
        // PCRE2 honours this setting only at the very start of a pattern, so nothing may be put in
        // front of it.
        QString o = QStringLiteral("(*LIMIT_MATCH=%1)").arg(VbPatternTranslator::MatchLimit);
        qsizetype i = 0;
        const qsizetype n = m_p.size();
        while (i < n) {
            const QChar c = m_p.at(i);
            switch (c.unicode()) {
            case '\\':
                if (!escape(i, false, o))
                    return fail(error, QStringLiteral("Syntax error in regular expression"));
                break;
            case '[':
                if (!charClass(i, o))
                    return fail(error, QStringLiteral("Expected ']' in regular expression"));
                break;
            case '.':
                // Spelled out as a class because PCRE2's own dot follows its configured newline
                // convention, which need not cover these four characters.
                o += QStringLiteral("[^") + kLineEnds + QLatin1Char(']');
                ++i;
                break;
            case '^':
                // The double negative reads "not preceded by a character other than a line end",
                // which holds at the start of the text as well as after a line end. A plain
                // lookbehind for a line end would fail at the start.
                o += m_multiline ? QStringLiteral("(?<![^") + kLineEnds + QStringLiteral("])") : QStringLiteral("^");
                ++i;
                break;
            case '$':
                // The multi-line form mirrors the one for "^" and also holds at the end of the
                // text. Otherwise \z is used, since PCRE2's "$" would also match before a final
                // newline.
                o += m_multiline ? QStringLiteral("(?![^") + kLineEnds + QStringLiteral("])") : QStringLiteral("\\z");
                ++i;
                break;
            case '(':
                if (i + 1 < n && m_p.at(i + 1) == QLatin1Char('?')) {
                    // The three characters are copied together, so the "?" does not reach the
                    // quantifier case. Other "(?" forms are refused even where PCRE2 would accept
                    // them.
                    if (i + 2 < n
                        && (m_p.at(i + 2) == QLatin1Char(':') || m_p.at(i + 2) == QLatin1Char('=')
                            || m_p.at(i + 2) == QLatin1Char('!'))) {
                        o += m_p.mid(i, 3);
                        i += 3;
                        break;
                    }
                    return fail(error, QStringLiteral("Unexpected quantifier"));
                }
                o += c;
                ++i;
                break;
            // Balance is not checked here. An unmatched parenthesis goes through and makes the
            // PCRE2 compilation in VbRegExp::prepare fail.
            case ')':
            case '|':
                o += c;
                ++i;
                break;
            case '*':
            case '+':
            case '?':
                o += c;
                ++i;
                if (!afterQuantifier(i, o))
                    return fail(error, QStringLiteral("Unexpected quantifier"));
                break;
            case '{': {
                const qsizetype len = quantifierLength(m_p, i);
                if (len == 0) {
                    // Escaped so that PCRE2 cannot take the brace for a quantifier under its own
                    // rules.
                    o += QStringLiteral("\\{");
                    ++i;
                    break;
                }
                o += m_p.mid(i, len);
                i += len;
                if (!afterQuantifier(i, o))
                    return fail(error, QStringLiteral("Unexpected quantifier"));
                break;
            }
            case '}':
                o += QStringLiteral("\\}");
                ++i;
                break;
            default:
                // Copying both halves keeps them one character for PCRE2, so a quantifier that
                // follows repeats the whole pair.
                if (c.isHighSurrogate() && i + 1 < n && m_p.at(i + 1).isLowSurrogate()) {
                    o += m_p.mid(i, 2);
                    i += 2;
                } else {
                    o += literal(c.unicode());
                    ++i;
                }
                break;
            }
        }
        *out = o;
        return true;
    }

private:
    static bool fail(QString* error, const QString& text)
    {
        if (error)
            *error = text;
        return false;
    }

    // A lazy "?" may follow a quantifier; a "+" (possessive) may not.
    bool afterQuantifier(qsizetype& i, QString& o)
    {
        if (i < m_p.size() && m_p.at(i) == QLatin1Char('?')) {
            o += QLatin1Char('?');
            ++i;
        }
        // PCRE2 would accept "a*+" as possessive, so it has to be caught here. Another "*", as in
        // "a**", goes back to the main loop and is rejected when PCRE2 compiles the pattern.
        return !(i < m_p.size() && m_p.at(i) == QLatin1Char('+'));
    }

    // Octal escape at p[i] (first digit already known to be 0-7): at most three
    // digits, value at most 0377.
    char32_t octal(qsizetype& i)
    {
        int v = 0;
        int k = 0;
        while (k < 3 && i < m_p.size() && m_p.at(i).unicode() >= '0' && m_p.at(i).unicode() <= '7') {
            const int next = v * 8 + (m_p.at(i).unicode() - '0');
            // The digit that would pass 0377 is left unread and becomes literal text: \400 gives
            // 4, then 32, and stops before 256, so the result is \x{20} followed by "0".
            if (next > 0377)
                break;
            v = next;
            ++i;
            ++k;
        }
        return static_cast<char32_t>(v);
    }

    // Translates one escape starting at p[i] == '\\'; advances i.
    bool escape(qsizetype& i, bool inClass, QString& o)
    {
        ++i;
        if (i >= m_p.size())
            return false;
        const QChar c = m_p.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case 'u': {
            const int v = readHex(m_p, i + 1, 4);
            // Without four hex digits the escape is just the letter, and the characters after it
            // are translated as ordinary text.
            if (v < 0) {
                o += QLatin1Char('u');
                ++i;
                return true;
            }
            i += 5;
            if (QChar::isHighSurrogate(v) && i + 1 < m_p.size() && m_p.at(i) == QLatin1Char('\\')
                && m_p.at(i + 1) == QLatin1Char('u')) {
                const int low = readHex(m_p, i + 2, 4);
                if (low >= 0 && QChar::isLowSurrogate(low)) {
                    i += 6;
                    o += hexEscape(QChar::surrogateToUcs4(char16_t(v), char16_t(low)));
                    return true;
                }
            }
            o += QChar::isSurrogate(v) ? hexEscape(0xFFFD) : hexEscape(v);
            return true;
        }
        case 'x': {
            const int v = readHex(m_p, i + 1, 2);
            if (v < 0) {
                o += QLatin1Char('x');
                ++i;
                return true;
            }
            i += 3;
            o += hexEscape(v);
            return true;
        }
        case 'c':
            if (i + 1 < m_p.size() && isAsciiLetter(m_p.at(i + 1))) {
                // The remainder drops the case bits, so \cJ (74) and \cj (106) both give 10, a
                // line feed.
                o += hexEscape(m_p.at(i + 1).unicode() % 32);
                i += 2;
            } else {
                // "\c" without a letter is a backslash and a "c".
                o += QStringLiteral("\\\\c");
                ++i;
            }
            return true;
        case 'v':
            // Not passed through, because PCRE2's \v matches any vertical white space.
            o += hexEscape(0x0B);
            ++i;
            return true;
        case 's':
            o += inClass ? kBlanks : QLatin1Char('[') + kBlanks + QLatin1Char(']');
            ++i;
            return true;
        case 'S':
            // A negated set cannot be nested in a class, so inside one the complement is listed as
            // ranges.
            o += inClass ? kNonBlanks : QStringLiteral("[^") + kBlanks + QLatin1Char(']');
            ++i;
            return true;
        case 'd':
        case 'D':
        case 'w':
        case 'W':
        case 't':
        case 'n':
        case 'r':
        case 'f':
            o += QLatin1Char('\\') + c;
            ++i;
            return true;
        case 'b':
            o += inClass ? hexEscape(0x08) : QStringLiteral("\\b");
            ++i;
            return true;
        case 'B':
            // PCRE2 rejects \B inside a class, so the bare letter is written there.
            o += inClass ? QStringLiteral("B") : QStringLiteral("\\B");
            ++i;
            return true;
        default:
            break;
        }
        if (isDigit(c)) {
            // Inside a class there are no backreferences, and \0 is no group, so both go on to the
            // octal reading.
            if (!inClass && u != '0') {
                qsizetype j = i;
                int number = 0;
                // Stopping once the number passes 1000 keeps a long run of digits from overflowing
                // the int.
                while (j < m_p.size() && isDigit(m_p.at(j)) && number <= 1000) {
                    number = number * 10 + (m_p.at(j).unicode() - '0');
                    ++j;
                }
                // With three groups, \2 is a backreference, while \12 exceeds the count and
                // becomes octal 12, \x{a}. The count covers the whole pattern, so a reference
                // placed before its group is recognized too.
                if (number <= m_groups) {
                    // A group that has not matched matches the empty text.
                    o += QStringLiteral("(?(%1)\\g{%1}|)").arg(number);
                    i = j;
                    return true;
                }
            }
            if (u >= '8') {
                o += c;
                ++i;
                return true;
            }
            o += hexEscape(octal(i));
            return true;
        }
        // Dropping the backslash also keeps PCRE2 from applying its own meaning to letters such as
        // \A, \K or \Q.
        if (isAsciiLetter(c)) {
            // An escape without meaning is the letter itself.
            o += c;
            ++i;
            return true;
        }
        if (c.isHighSurrogate() && i + 1 < m_p.size() && m_p.at(i + 1).isLowSurrogate()) {
            o += hexEscape(QChar::surrogateToUcs4(c, m_p.at(i + 1)));
            i += 2;
            return true;
        }
        o += literal(u);
        ++i;
        return true;
    }

    bool charClass(qsizetype& i, QString& o)
    {
        const qsizetype n = m_p.size();
        qsizetype j = i + 1;
        bool negated = false;
        if (j < n && m_p.at(j) == QLatin1Char('^')) {
            negated = true;
            ++j;
        }
        // Handled apart because PCRE2 takes a "]" in first position as a literal member and would
        // read on for another one.
        if (j < n && m_p.at(j) == QLatin1Char(']')) {
            // "[^]" is any character, "[]" never matches.
            o += negated ? QStringLiteral("[\\x{0}-\\x{10FFFF}]") : QStringLiteral("(?!)");
            i = j + 1;
            return true;
        }
        QString body;
        while (j < n && m_p.at(j) != QLatin1Char(']')) {
            const QChar c = m_p.at(j);
            if (c == QLatin1Char('\\')) {
                // Fails when the backslash is the last character; run then reports it as a missing
                // "]", since the class was not closed either.
                if (!escape(j, true, body))
                    return false;
            } else if (c == QLatin1Char('-')) {
                body += c;
                ++j;
            } else if (c.isHighSurrogate() && j + 1 < n && m_p.at(j + 1).isLowSurrogate()) {
                body += hexEscape(QChar::surrogateToUcs4(c, m_p.at(j + 1)));
                j += 2;
            } else {
                // Escaping punctuation makes a "[" literal, so PCRE2 cannot see a POSIX class such
                // as [:alpha:] in it.
                body += literal(c.unicode());
                ++j;
            }
        }
        if (j >= n)
            return false;
        o += QLatin1Char('[') + QString(negated ? QStringLiteral("^") : QString()) + body + QLatin1Char(']');
        i = j + 1;
        return true;
    }

    const QString& m_p;
    const bool m_multiline;
    const int m_groups;
};

} // namespace

// Must skip escapes and classes just as Translator does, or backreferences would be judged against
// a wrong count. For (a)[(](?:b)\( the answer is 1: the other parentheses are a class member, a
// non-capturing group and an escaped character.
int VbPatternTranslator::CountGroups(const QString& p)
{
    int count = 0;
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            qsizetype j = i + 1;
            if (j < n && p.at(j) == QLatin1Char('^'))
                ++j;
            if (j < n && p.at(j) == QLatin1Char(']')) {
                // i is left on the closing bracket and the loop's own increment steps past it.
                i = j;
                continue;
            }
            while (j < n && p.at(j) != QLatin1Char(']')) {
                if (p.at(j) == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            i = j;
        } else if (c == QLatin1Char('(')) {
            // The "(?" forms that run accepts do not capture, so a following "?" is enough to
            // leave a parenthesis out.
            if (!(i + 1 < n && p.at(i + 1) == QLatin1Char('?')))
                ++count;
        }
    }
    return count;
}

bool VbPatternTranslator::Translate(const QString& pattern, bool multiline, QString* out, QString* error)
{
    Translator t(pattern, multiline);
    return t.run(out, error);
}
