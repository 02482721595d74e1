#pragma once

#include "platform/regex/VbMatch.h"

#include <QRegularExpression>
#include <QString>

// A regular-expression object with the semantics of the VBScript RegExp object:
// JScript pattern syntax, the properties Pattern, Global, IgnoreCase and
// Multiline, and Test, Execute and Replace.
//
// A bad pattern, or a match that exceeds the backtracking limit, is an error:
// Test answers false, Execute no matches and Replace the input unchanged, and
// HasError()/ErrorDescription() tell why. Nothing is thrown.
class VbRegExp
{
public:
    VbRegExp() = default;
    explicit VbRegExp(const QString& pattern, bool global = false, bool ignoreCase = false, bool multiline = false);

    QString Pattern() const { return m_pattern; }
    void SetPattern(const QString& pattern);
    bool Global() const { return m_global; }
    void SetGlobal(bool on) { m_global = on; }
    bool IgnoreCase() const { return m_ignoreCase; }
    void SetIgnoreCase(bool on);
    bool Multiline() const { return m_multiline; }
    void SetMultiline(bool on);

    bool Test(const QString& subject);
    VbMatchCollection Execute(const QString& subject);
    QString Replace(const QString& subject, const QString& replacement);

    // The longest answer Replace may build, in UTF-16 units (negative: no bound). The
    // answer is counted as it grows: the moment it would pass the bound Replace stops,
    // answers the text unchanged and ResultTooLong() is true. Replacements such as $`
    // copy text around each match, so the answer may be far longer than text and
    // replacement together.
    void SetResultLimit(qsizetype units) { m_resultLimit = units; }
    // The bound of the answers built for scripts and procedures: past it the error is the
    // scripting engine's own, "Out of string space".
    static constexpr qsizetype StringSpace = qsizetype(64) * 1024 * 1024;
    qsizetype ResultLimit() const { return m_resultLimit; }

    // The outcome of the last Test, Execute or Replace.
    bool HasError() const { return !m_error.isEmpty(); }
    QString ErrorDescription() const { return m_error; }
    bool ResultTooLong() const { return m_tooLong; }

    // The work the last Test, Execute or Replace did, in UTF-16 units: the text checked
    // for lone surrogates, the stretch of text each search went over (and the whole text
    // for each search the engine was asked to check it again) and the answer built. It
    // grows with the text and the answer, never with their product.
    qint64 Steps() const { return m_steps; }

    // The PCRE2 pattern actually compiled ("" while the pattern is invalid).
    QString TranslatedPattern();

private:
    enum class Step { Match, NoMatch, Error };
    bool prepare();
    void begin();
    QString safeCopy(const QString& subject);
    Step matchAt(const QString& safeSubject, qsizetype from, QRegularExpressionMatch* m);
    bool append(QString& out, QStringView piece);
    bool expand(QString& out, const QString& subject, const QRegularExpressionMatch& m, const QString& replacement);

    QString m_pattern;
    bool m_global = false;
    bool m_ignoreCase = false;
    bool m_multiline = false;

    bool m_dirty = true;
    bool m_valid = false;
    QString m_compileError;
    QString m_translated;
    QRegularExpression m_re;
    int m_groups = 0;
    QString m_error;
    qsizetype m_resultLimit = -1;
    bool m_tooLong = false;
    qint64 m_steps = 0;
};
