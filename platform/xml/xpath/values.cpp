#include "platform/xml/xpath/values.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>

namespace qrx::xml::xpath {

QString XPathValues::numberToString(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0)
        return QStringLiteral("0");
    const double a = std::fabs(d);
    if (a < 9007199254740992.0 && d == std::trunc(d))
        return QString::number(qint64(d));
    // About 15 significant digits (what a double holds reliably; the digit count follows
    // libxml2's so both engines print the same), then trailing zeros dropped.
    const int intPlace = int(std::log10(a));
    const int fraction = std::clamp(intPlace > 0 ? 14 - intPlace : 15 - intPlace, 0, 340);
    QString s = QString::number(d, 'f', fraction);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == u"-0" || s.isEmpty())
        return QStringLiteral("0");
    return s;
}

double XPathValues::stringToNumber(QStringView s)
{
    qsizetype i = 0, n = s.size();
    while (i < n && isXmlSpace(s[i]))
        ++i;
    while (n > i && isXmlSpace(s[n - 1]))
        --n;
    if (i == n)
        return std::numeric_limits<double>::quiet_NaN();
    const qsizetype start = i;
    if (s[i] == u'-')
        ++i;
    bool digits = false;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        ++i;
        digits = true;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            digits = true;
        }
    }
    if (!digits || i != n)
        return std::numeric_limits<double>::quiet_NaN();
    // from_chars ignores the locale and rounds correctly; the text is ASCII by now
    QVarLengthArray<char, 64> ascii(n - start);
    for (qsizetype k = start; k < n; ++k)
        ascii[k - start] = char(s[k].unicode());
    double v = 0;
    if (std::from_chars(ascii.data(), ascii.data() + ascii.size(), v).ec == std::errc())
        return v;
    // Out of range: the nearest double is an infinity when a digit before the point is not
    // zero, else a zero, signed either way.
    const bool negative = ascii[0] == '-';
    bool large = false;
    for (char ch : ascii) {
        if (ch == '.')
            break;
        large = large || (ch >= '1' && ch <= '9');
    }
    const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

double XPathValues::round(double d)
{
    if (std::isnan(d) || std::isinf(d) || d == 0)
        return d;
    if (d < 0 && d >= -0.5)
        return -0.0;
    // floor(d + 0.5) is wrong where the sum rounds: 0.49999999999999994 + 0.5 is 1, and
    // odd integers above 2^52 plus 0.5 round up to the next even one.
    const double f = std::floor(d);
    return d - f >= 0.5 ? f + 1 : f;
}

} // namespace qrx::xml::xpath
