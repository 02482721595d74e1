#pragma once

#include "platform/xml/xpath/ast.h"

#include <QString>
#include <QStringView>

namespace qrx::xml::xpath {

struct FunctionInfo
{
    const char* name;
    Fn fn;
    int minArgs;
    int maxArgs; // -1: any number
};

// The core function library: the table the parsers check calls against, and the string
// functions that need no node. Strings count characters (code points), not UTF-16 units.
class XPathFunctions
{
public:
    static const FunctionInfo* find(QStringView name);    // XPath 1.0 core functions
    static const FunctionInfo* findXsl(QStringView name); // XSL Pattern methods

    // The empty string is a prefix and a part of every string, a null QString included.
    static bool startsWith(const QString& s, const QString& t);
    static bool contains(const QString& s, const QString& t);
    static QString substring(const QString& s, double start);
    static QString substring(const QString& s, double start, double length);
    static QString substringBefore(const QString& s, const QString& t);
    static QString substringAfter(const QString& s, const QString& t);
    static QString normalizeSpace(const QString& s);
    static QString translate(const QString& s, const QString& from, const QString& to);
    static double stringLength(const QString& s);
};

} // namespace qrx::xml::xpath
