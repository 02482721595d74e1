#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// File-dialog filters written as "description|pattern;pattern|description|pattern"
// turned into the name filters of a Qt file dialog, and back. The patterns
// match letters regardless of case, as the stored filters expect, though
// Linux globs are case-sensitive.
class FileFilter
{
public:
    struct Entry
    {
        QString description;
        QStringList patterns; // as written, e.g. "*.xml"
        bool operator==(const Entry&) const = default;
    };

    // The pairs in order; a description without a pattern at the end is dropped.
    static QList<Entry> Parse(const QString& filter);

    // "XML (*.[xX][mM][lL] *.[xX][sS][lL])". With the dialog's
    // HideNameFilterDetails the combo box shows the description unchanged.
    static QString NameFilter(const Entry& entry);
    static QStringList NameFilters(const QString& filter);

    // Back from a name filter made by NameFilter; an empty entry for anything else.
    static Entry FromNameFilter(const QString& nameFilter);
    // The 1-based position of a name filter among them, 0 when it is not there.
    static int IndexOf(const QStringList& nameFilters, const QString& nameFilter);

    // One pattern as a case-insensitive glob; "*.*" (every file on Windows) becomes "*".
    static QString CaseInsensitiveGlob(const QString& pattern);
};
