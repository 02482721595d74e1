#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

// The options: option name to value, keys compared case-sensitively and kept
// in the order they were first added (the order they are written back in).
// A value is a number (int or double) or a text; readers convert on use.
class OptionsDictionary
{
public:
    bool Exists(const QString& key) const { return m_values.contains(key); }
    // Sets a value; a new key goes to the end, an existing one keeps its place.
    void Set(const QString& key, const QVariant& value);
    QVariant Value(const QString& key) const { return m_values.value(key); }
    void Remove(const QString& key);
    const QStringList& Keys() const { return m_keys; }
    int Count() const { return int(m_keys.size()); }

    // Readers. A missing key reads as empty text. Integers round a fraction to
    // the nearest integer, halves to even; a text that is no number gives the
    // default (Boolean: non-zero is true).
    QString Text(const QString& key) const;
    qint32 Long(const QString& key, qint32 defaultValue = 0) const;
    bool Boolean(const QString& key, bool defaultValue = false) const;
    // Whether the value is a number or a text that reads as one.
    bool IsNumeric(const QString& key) const;

    // Conversions shared with the settings store. Numbers are read in the C
    // locale first, then in the user's; written in the C locale, so a file
    // written under one locale reads back under any other.
    static bool IsNumericValue(const QVariant& v);
    static bool ParseNumber(const QString& text, double* value);
    static QString ToText(const QVariant& v);
    // A numeric text stored as int when it is exactly a 32-bit integer, else
    // as double; any other text unchanged.
    static QVariant FromStoredText(const QString& text);
    // The user's number format (the system's unless replaced, e.g. by tests).
    static QLocale UserLocale();
    static void SetUserLocale(const QLocale& locale);
    static void ResetUserLocale();
    // Round half to even into the 32-bit range; false when outside it or NaN.
    static bool ToLong(double v, qint32* out);

private:
    QStringList m_keys;
    QHash<QString, QVariant> m_values;
};
