/*
 * Keeps option values in a hash and their order in a separate key list, and converts between
 * numbers and text. Set and Remove update both containers together, so a key in the hash appears
 * exactly once in the list. The locale override is shared by the whole process, so changing it
 * affects how every dictionary reads text.
 */
#include "core/OptionsDictionary.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace {
std::optional<QLocale>& UserLocaleOverride()
{
    // Empty means no override: UserLocale then answers the system locale.
    static std::optional<QLocale> l;
    return l;
}
} // namespace

QLocale OptionsDictionary::UserLocale()
{
    return UserLocaleOverride().value_or(QLocale::system());
}
void OptionsDictionary::SetUserLocale(const QLocale& locale)
{
    UserLocaleOverride() = locale;
}
void OptionsDictionary::ResetUserLocale()
{
    UserLocaleOverride().reset();
}

void OptionsDictionary::Set(const QString& key, const QVariant& value)
{
    // This test must come before the insert, after which the key would be found and never reach
    // m_keys.
    if (!m_values.contains(key))
        m_keys.append(key);
    m_values.insert(key, value);
}

void OptionsDictionary::Remove(const QString& key)
{
    // The order is searched only when the key existed. A key removed and set again goes to the
    // end.
    if (m_values.remove(key))
        m_keys.removeOne(key);
}

QString OptionsDictionary::Text(const QString& key) const
{
    return ToText(m_values.value(key));
}

qint32 OptionsDictionary::Long(const QString& key, qint32 defaultValue) const
{
    const QVariant v = m_values.value(key);
    double d = 0;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        d = v.toDouble();
    else if (!ParseNumber(v.toString(), &d))
        return defaultValue;
    qint32 out = defaultValue;
    return ToLong(d, &out) ? out : defaultValue;
}

bool OptionsDictionary::Boolean(const QString& key, bool defaultValue) const
{
    const QVariant v = m_values.value(key);
    if (!IsNumericValue(v))
        return defaultValue;
    double d = 0;
    if (v.typeId() == QMetaType::QString)
        ParseNumber(v.toString(), &d);
    else
        d = v.toDouble();
    // No rounding here: 0.4 is true, although Long reads it as 0.
    return d != 0;
}

bool OptionsDictionary::IsNumeric(const QString& key) const
{
    return IsNumericValue(m_values.value(key));
}

bool OptionsDictionary::IsNumericValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double:
        return true;
    case QMetaType::QString: {
        double d;
        return ParseNumber(v.toString(), &d);
    }
    default:
        return false;
    }
}

bool OptionsDictionary::ParseNumber(const QString& text, double* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Group separators are refused: read in the C locale, the user's "1,500"
    // (one and a half in German) would otherwise become 1500.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double d = c.toDouble(t, &ok);
    // The C locale wins: "1.500" is 1.5 even for a German user, while "1,5" fails there and is
    // read as 1.5 by this second pass.
    if (!ok) {
        QLocale user = UserLocale();
        user.setNumberOptions(QLocale::RejectGroupSeparator);
        d = user.toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(d))
        return false;
    *value = d;
    return true;
}

bool OptionsDictionary::ToLong(double v, qint32* out)
{
    if (!std::isfinite(v))
        return false;
    const double r = std::nearbyint(v); // the default rounding mode: halves to even
    // Rounding comes before the range test, so 2147483647.4 fits and 2147483647.5 does not. The
    // test is made on the double because converting an out-of-range one to qint32 is undefined.
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return false;
    *out = qint32(r);
    return true;
}

QString OptionsDictionary::ToText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

QVariant OptionsDictionary::FromStoredText(const QString& text)
{
    double d = 0;
    if (!ParseNumber(text, &d))
        return text;
    // The spelling is not kept: "42.0" and "1e1" become the ints 42 and 10, while "0.5" and
    // "3000000000" become doubles.
    if (d >= double(std::numeric_limits<qint32>::min()) && d <= double(std::numeric_limits<qint32>::max())
        && d == std::trunc(d))
        return qint32(d);
    return d;
}
