/*
 * Turns a tag string into an ordered list of pairs and looks keys up by a linear, case-sensitive
 * search.
 */
#include "core/ControlTag.h"

#include <QStringList>

ControlTag ControlTag::Parse(const QString& tag)
{
    ControlTag out;
    const QStringList pieces = tag.split(QLatin1Char(';'));
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives the key "a" and the value "b=c".
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? piece : piece.left(eq);
        const QString value = eq < 0 ? QString() : piece.mid(eq + 1);
        if (!out.Has(key))
            out.m_pairs.append({key, value});
    }
    return out;
}

bool ControlTag::Has(const QString& key) const
{
    for (const auto& p : m_pairs) {
        if (p.first == key)
            return true;
    }
    return false;
}

QString ControlTag::Value(const QString& key) const
{
    for (const auto& p : m_pairs) {
        if (p.first == key)
            return p.second;
    }
    // A missing key and a key without a value look alike here; Has tells them apart.
    return QString();
}
