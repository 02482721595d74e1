/*
 * Translates between the stored filter string and the name filters a Qt file dialog takes. Parse
 * cuts the string into entries, and NameFilter writes each as a description with case-blind globs
 * in brackets. FromNameFilter undoes that layout, so the two must change together.
 */
#include "platform/ui/FileFilter.h"

QList<FileFilter::Entry> FileFilter::Parse(const QString& filter)
{
    QList<Entry> entries;
    if (filter.isEmpty())
        return entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in pairs: "A|*.a|B" has three, so i = 0 gives A, and i = 2 fails the test 3
    // < 3 and drops B.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        Entry e;
        e.description = parts[i];
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'))) {
            const QString pattern = p.trimmed();
            if (!pattern.isEmpty())
                e.patterns << pattern;
        }
        entries << e;
    }
    return entries;
}

QString FileFilter::CaseInsensitiveGlob(const QString& pattern)
{
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString glob;
    glob.reserve(pattern.size() * 4);
    bool inClass = false; // a bracket class the pattern brings itself stays as written
    for (const QChar c : pattern) {
        if (c == QLatin1Char('['))
            inClass = true;
        else if (c == QLatin1Char(']'))
            inClass = false;
        // Only characters with two cases get a class: "*.mp3" becomes "*.[mM][pP]3".
        if (!inClass && c.toLower() != c.toUpper())
            glob += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            glob += c;
    }
    return glob;
}

QString FileFilter::NameFilter(const Entry& entry)
{
    QStringList globs;
    for (const QString& p : entry.patterns)
        globs << CaseInsensitiveGlob(p);
    // Without patterns Qt would take the description for one.
    if (globs.isEmpty())
        globs << QStringLiteral("*");
    return entry.description + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList FileFilter::NameFilters(const QString& filter)
{
    QStringList out;
    for (const Entry& e : Parse(filter))
        out << NameFilter(e);
    return out;
}

FileFilter::Entry FileFilter::FromNameFilter(const QString& nameFilter)
{
    if (!nameFilter.endsWith(QLatin1Char(')')))
        return {};
    // The last " (" counts, as the description may hold brackets itself.
    const qsizetype open = nameFilter.lastIndexOf(QStringLiteral(" ("));
    if (open < 0)
        return {};
    Entry e;
    e.description = nameFilter.left(open);
    // Less the " (" and the closing bracket: "XML (*)" has size 7 and open 3, so one character
    // from position 5 is left.
    const QString globs = nameFilter.mid(open + 2, nameFilter.size() - open - 3);
    for (const QString& glob : globs.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "[xX]" back to "x"; other bracket classes stay.
        QString pattern;
        for (qsizetype i = 0; i < glob.size(); ++i) {
            // The lower-case letter is kept, so "*.XML" comes back as "*.xml"; "*.*" comes back as
            // "*".
            if (glob[i] == QLatin1Char('[') && i + 3 < glob.size() && glob[i + 3] == QLatin1Char(']')
                && glob[i + 1] != glob[i + 2] && glob[i + 1].toUpper() == glob[i + 2]) {
                pattern += glob[i + 1];
                i += 3;
            } else {
                pattern += glob[i];
            }
        }
        e.patterns << pattern;
    }
    return e;
}

int FileFilter::IndexOf(const QStringList& nameFilters, const QString& nameFilter)
{
    // indexOf gives -1 for a missing filter, which becomes 0.
    return int(nameFilters.indexOf(nameFilter)) + 1;
}
