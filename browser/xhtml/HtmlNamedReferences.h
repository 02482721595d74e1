#pragma once

#include <QString>
#include <QStringView>

// The named character references of HTML ("amp", "hellip", "NotEqualTilde"...),
// compared exactly; a few stand for two characters, some for characters
// beyond the Basic Multilingual Plane (given as surrogate pairs).
class HtmlNamedReferences
{
public:
    // True with the characters of the reference named so (without "&" and ";").
    static bool Lookup(QStringView name, QString& text);
    // The same, as a view of the table: nothing to allocate per reference.
    static bool Lookup(QStringView name, QStringView& text);
    static int Count();
};
