#pragma once

#include <QString>
#include <QStringView>

namespace qrx::xml::xpath {

// Number and string conversions of XPath 1.0.
class XPathValues
{
public:
    // string(number): "NaN", "Infinity", "-Infinity", integers without a point, others in
    // decimal notation with at most 15 significant digits and no trailing zeros; never an exponent.
    static QString numberToString(double d);
    // number(string): optional XML white space, an optional minus, digits with an optional
    // point; anything else is NaN.
    static double stringToNumber(QStringView s);
    // round(): the nearest integer, halves towards positive infinity; keeps NaN, infinities
    // and the sign of zero.
    static double round(double d);
    static bool isXmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
};

} // namespace qrx::xml::xpath
