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

    // The outcome of the last Test, Execute or Replace.
    bool HasError() const { return !m_error.isEmpty(); }
    QString ErrorDescription() const { return m_error; }

    // The PCRE2 pattern actually compiled ("" while the pattern is invalid).
    QString TranslatedPattern();

private:
    enum class Step { Match, NoMatch, Error };
    bool prepare();
    Step matchAt(const QString& safeSubject, qsizetype from, QRegularExpressionMatch* m);
    QString expand(const QString& subject, const QRegularExpressionMatch& m, const QString& replacement) const;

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
};
