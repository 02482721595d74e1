#include "platform/regex/VbRegExp.h"

#include "platform/regex/VbPatternTranslator.h"

namespace {

// QRegularExpression refuses a subject that holds a lone surrogate. Matching
// runs on a copy with each lone surrogate replaced by U+FFFD: same length, so
// every offset still holds for the original text.
QString withoutLoneSurrogates(const QString& s)
{
    QString copy;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        bool lone = false;
        if (c.isHighSurrogate())
            lone = !(i + 1 < n && s.at(i + 1).isLowSurrogate());
        else if (c.isLowSurrogate())
            lone = !(i > 0 && s.at(i - 1).isHighSurrogate());
        if (lone) {
            if (copy.isEmpty())
                copy = s;
            copy[i] = QChar(0xFFFD);
        }
    }
    return copy.isEmpty() ? s : copy;
}

} // namespace

VbRegExp::VbRegExp(const QString& pattern, bool global, bool ignoreCase, bool multiline)
    : m_pattern(pattern)
    , m_global(global)
    , m_ignoreCase(ignoreCase)
    , m_multiline(multiline)
{ }

void VbRegExp::SetPattern(const QString& pattern)
{
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    m_dirty = true;
}

void VbRegExp::SetIgnoreCase(bool on)
{
    if (on == m_ignoreCase)
        return;
    m_ignoreCase = on;
    m_dirty = true;
}

void VbRegExp::SetMultiline(bool on)
{
    if (on == m_multiline)
        return;
    m_multiline = on;
    m_dirty = true;
}

bool VbRegExp::prepare()
{
    if (m_dirty) {
        m_dirty = false;
        m_valid = false;
        m_compileError.clear();
        m_translated.clear();
        QString translated;
        if (!VbPatternTranslator::Translate(m_pattern, m_multiline, &translated, &m_compileError)) {
            m_re = QRegularExpression();
        } else {
            m_re = QRegularExpression(translated, m_ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                               : QRegularExpression::NoPatternOption);
            if (m_re.isValid()) {
                m_valid = true;
                m_translated = translated;
                m_groups = m_re.captureCount();
            } else {
                m_compileError = QStringLiteral("Syntax error in regular expression: ") + m_re.errorString();
            }
        }
    }
    m_error = m_valid ? QString() : m_compileError;
    return m_valid;
}

QString VbRegExp::TranslatedPattern()
{
    prepare();
    return m_translated;
}

void VbRegExp::begin()
{
    m_tooLong = false;
    m_steps = 0;
}

QString VbRegExp::safeCopy(const QString& subject)
{
    m_steps += subject.size();
    return withoutLoneSurrogates(subject);
}

VbRegExp::Step VbRegExp::matchAt(const QString& safeSubject, qsizetype from, QRegularExpressionMatch* m)
{
    // The subject holds no lone surrogate (safeCopy), so the engine need not check it
    // again: asked to, it checks the whole text at every call, once per match of a
    // global loop.
    constexpr QRegularExpression::MatchOptions options = QRegularExpression::DontCheckSubjectStringMatchOption;
    if (!options.testFlag(QRegularExpression::DontCheckSubjectStringMatchOption))
        m_steps += safeSubject.size();
    *m = m_re.match(safeSubject, from, QRegularExpression::NormalMatch, options);
    if (!m->isValid()) {
        // The pattern compiled, so this is the backtracking limit (or another
        // run-time failure of the engine).
        m_error = QStringLiteral("Regular expression is too complex for this text");
        return Step::Error;
    }
    m_steps += (m->hasMatch() ? m->capturedEnd(0) : safeSubject.size()) - from;
    return m->hasMatch() ? Step::Match : Step::NoMatch;
}

// Adds to the answer unless that would take it past the limit.
bool VbRegExp::append(QString& out, QStringView piece)
{
    if (m_resultLimit >= 0 && out.size() + piece.size() > m_resultLimit) {
        m_tooLong = true;
        // What scripts know for a string that would grow too long.
        m_error = QStringLiteral("Out of string space");
        return false;
    }
    m_steps += piece.size();
    out += piece;
    return true;
}

// Start of the next attempt of a global loop: the end of the match, one further
// when the match was empty (never between the halves of a surrogate pair).
static qsizetype nextStart(const QString& s, const QRegularExpressionMatch& m)
{
    qsizetype next = m.capturedEnd(0);
    if (m.capturedLength(0) == 0) {
        ++next;
        if (next < s.size() && s.at(next).isLowSurrogate() && s.at(next - 1).isHighSurrogate())
            ++next;
    }
    return next;
}

bool VbRegExp::Test(const QString& subject)
{
    begin();
    if (!prepare())
        return false;
    QRegularExpressionMatch m;
    return matchAt(safeCopy(subject), 0, &m) == Step::Match;
}

VbMatchCollection VbRegExp::Execute(const QString& subject)
{
    begin();
    VbMatchCollection result;
    if (!prepare())
        return result;
    const QString safe = safeCopy(subject);
    qsizetype from = 0;
    while (from <= subject.size()) {
        QRegularExpressionMatch m;
        const Step step = matchAt(safe, from, &m);
        if (step == Step::Error)
            return {};
        if (step == Step::NoMatch)
            break;
        VbMatch vm;
        vm.FirstIndex = int(m.capturedStart(0));
        vm.Length = int(m.capturedLength(0));
        vm.Value = subject.mid(m.capturedStart(0), m.capturedLength(0));
        for (int g = 1; g <= m_groups; ++g) {
            const qsizetype start = m.capturedStart(g);
            vm.SubMatches << (start < 0 ? QString() : subject.mid(start, m.capturedLength(g)));
        }
        result << vm;
        if (!m_global)
            break;
        from = nextStart(subject, m);
    }
    return result;
}

QString VbRegExp::Replace(const QString& subject, const QString& replacement)
{
    begin();
    if (!prepare())
        return subject;
    const QString safe = safeCopy(subject);
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (from <= subject.size()) {
        QRegularExpressionMatch m;
        const Step step = matchAt(safe, from, &m);
        if (step == Step::Error)
            return subject;
        if (step == Step::NoMatch)
            break;
        if (!append(out, QStringView(subject).mid(copied, m.capturedStart(0) - copied))
            || !expand(out, subject, m, replacement))
            return subject;
        copied = m.capturedEnd(0);
        if (!m_global)
            break;
        from = nextStart(subject, m);
    }
    if (!append(out, QStringView(subject).mid(copied)))
        return subject;
    return out;
}

// $1..$99, $&, $`, $' and $$; an unset group gives "". A "$" that starts none of
// these is an ordinary character. Each piece goes to the answer through append(),
// which counts it against the limit: false once the limit is passed.
bool VbRegExp::expand(QString& out, const QString& subject, const QRegularExpressionMatch& m, const QString& r)
{
    const qsizetype n = r.size();
    auto group = [&](int g) {
        const qsizetype start = m.capturedStart(g);
        return start < 0 || append(out, QStringView(subject).mid(start, m.capturedLength(g)));
    };
    auto digit = [&](qsizetype i) {
        return i < n && r.at(i).unicode() >= '0' && r.at(i).unicode() <= '9' ? int(r.at(i).unicode() - '0') : -1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = r.at(i);
        bool fits = true;
        if (c != QLatin1Char('$') || i + 1 >= n) {
            if (!append(out, QStringView(&c, 1)))
                return false;
            continue;
        }
        const QChar next = r.at(i + 1);
        if (next == QLatin1Char('$')) {
            fits = append(out, QStringView(&next, 1));
            ++i;
        } else if (next == QLatin1Char('&')) {
            fits = group(0);
            ++i;
        } else if (next == QLatin1Char('`')) {
            fits = append(out, QStringView(subject).left(m.capturedStart(0)));
            ++i;
        } else if (next == QLatin1Char('\'')) {
            fits = append(out, QStringView(subject).mid(m.capturedEnd(0)));
            ++i;
        } else if (const int d1 = digit(i + 1); d1 >= 0) {
            const int d2 = digit(i + 2);
            if (d2 >= 0 && d1 * 10 + d2 >= 1 && d1 * 10 + d2 <= m_groups) {
                fits = group(d1 * 10 + d2);
                i += 2;
            } else if (d1 >= 1 && d1 <= m_groups) {
                fits = group(d1);
                i += 1;
            } else {
                fits = append(out, QStringView(&c, 1));
            }
        } else {
            fits = append(out, QStringView(&c, 1));
        }
        if (!fits)
            return false;
    }
    return true;
}
