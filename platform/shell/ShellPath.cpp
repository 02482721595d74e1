/*
 * Classifies, cleans, combines and compares paths in Windows, POSIX and URL form. The tests look
 * only at the text, and Canonicalize and CombineUrl use them to pick the rules for a given form.
 * CombineUrl turns local bases into file URLs, lets QUrl resolve the reference, and converts the
 * result back where it can. Just ComparablePath, and SamePath through it, consult the file system.
 * Methods that fill an out parameter write it only when they return true.
 */
#include "platform/shell/ShellPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

constexpr qsizetype kMaxPath = 260; // the shell's path buffer, NUL included

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Any first character counts, so "1:" passes here, while IsWindowsPath wants an ASCII letter.
bool hasDrive(const QString& text)
{
    return text.size() >= 2 && text.at(1) == u':';
}

// Windows form with backslashes only, as the shell canonicalises it.
bool canonicalizeWindows(const QString& path, QString& out)
{
    // The NUL takes one place, so 259 characters pass and 260 fail.
    if (path.size() >= kMaxPath)
        return false;

    QString root;
    qsizetype pos = 0;
    if (path.startsWith(u"\\\\")) {
        // "\\server\share\" is the root; ".." never climbs above it.
        const qsizetype s1 = path.indexOf(u'\\', 2);
        // For "\\srv\share\a", s1 is 5, s2 is 11 and the root is the first 12 characters. Without
        // a backslash after the share, the whole text is root and nothing is left to clean.
        const qsizetype s2 = s1 < 0 ? -1 : path.indexOf(u'\\', s1 + 1);
        pos = s2 < 0 ? path.size() : s2 + 1;
        root = path.left(pos);
    } else if (hasDrive(path)) {
        pos = 2;
        root = path.left(2);
        // "C:\a" gets the root "C:\", but "C:a" keeps "C:" alone, as adding a backslash would
        // change which directory it refers to.
        if (pos < path.size() && path.at(pos) == u'\\') {
            root += u'\\';
            ++pos;
        } else if (pos == path.size()) {
            root += u'\\'; // a naked drive names its root
        }
    } else if (path.startsWith(u'\\')) {
        root = QStringLiteral("\\");
        pos = 1;
    }

    QStringList kept;
    if (pos < path.size()) {
        // Only backslashes separate segments. Empty segments are kept, so "C:\a\" keeps its
        // trailing backslash.
        const QStringList segments = path.mid(pos).split(u'\\');
        for (const QString& s : segments) {
            if (s == u".")
                continue;
            // "C:\a\b\..\c" keeps a, drops b again and ends as "C:\a\c". With nothing kept, ".."
            // is simply dropped.
            if (s == u"..") {
                if (!kept.isEmpty())
                    kept.removeLast();
                continue;
            }
            kept.append(s);
        }
    }
    QString result = root + kept.join(u'\\');
    if (result.size() >= kMaxPath)
        return false;
    out = result;
    return true;
}

// A Windows-form path as a file URL: "C:\a\b" is file:///C:/a/b, "\\srv\share\a" is
// file://srv/share/a.
QUrl windowsPathToUrl(const QString& path)
{
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    if (slashed.startsWith(u"//")) {
        // A server name with no slash after it still needs a path, so it gets "/".
        const qsizetype end = slashed.indexOf(u'/', 2);
        url.setHost(slashed.mid(2, end < 0 ? -1 : end - 2));
        url.setPath(end < 0 ? QStringLiteral("/") : slashed.mid(end), QUrl::DecodedMode);
    } else {
        // The added slash makes "C:/a" the URL path "/C:/a". DecodedMode takes a "%" in a file
        // name literally, not as the start of an escape.
        url.setPath(u'/' + slashed, QUrl::DecodedMode);
    }
    return url;
}

// Back from a file URL to the Windows form, when the URL names a drive or a share.
bool urlToWindowsPath(const QUrl& url, QString& out)
{
    if (url.scheme() != u"file")
        return false;
    QString path = url.path(QUrl::FullyDecoded);
    if (!url.host().isEmpty()) {
        path.replace(u'/', u'\\');
        out = QStringLiteral("\\\\") + url.host() + path;
        return true;
    }
    // Undoes windowsPathToUrl: "/C:/a" loses its first slash and becomes "C:\a". A path such as
    // "/home/a" names no drive and is refused.
    if (path.size() >= 3 && path.at(0) == u'/' && isAsciiLetter(path.at(1)) && path.at(2) == u':') {
        path = path.mid(1);
        path.replace(u'/', u'\\');
        out = path;
        return true;
    }
    return false;
}

QString urlText(const QUrl& url)
{
    // Spaces and characters that are not allowed in a URL are escaped and non-ASCII
    // letters stay readable; escapes of unreserved characters ("%41") are decoded.
    return url.toString(QUrl::EncodeSpaces);
}

} // namespace

// Tests only the form, so "localhost:80" passes as well. The minimum of two characters is what
// keeps "C:" out.
bool ShellPath::IsUrl(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            ++i;
        else
            break;
    }
    return i >= 2 && i < text.size() && text.at(i) == u':';
}

bool ShellPath::IsWindowsPath(const QString& text)
{
    if (text.size() >= 2 && isAsciiLetter(text.at(0)) && text.at(1) == u':')
        return true;
    return text.startsWith(u"\\\\");
}

bool ShellPath::IsLocalPath(const QString& text)
{
    return IsWindowsPath(text) || text.startsWith(u'/');
}

bool ShellPath::IsRelative(const QString& text)
{
    if (text.isEmpty())
        return true;
    if (text.at(0) == u'\\' || text.at(0) == u'/')
        return false;
    return !hasDrive(text);
}

bool ShellPath::IsUnc(const QString& text)
{
    return text.startsWith(u"\\\\") && !(text.size() > 2 && text.at(2) == u'?');
}

bool ShellPath::IsRoot(const QString& text)
{
    if (text == u"/" || text == u"\\")
        return true;
    if (text.startsWith(u"\\\\")) {
        // "\\", "\\server", "\\server\" and "\\server\share" are roots; a further
        // backslash makes a path below the share.
        return text.mid(2).count(u'\\') <= 1;
    }
    return text.size() == 3 && hasDrive(text) && text.at(2) == u'\\';
}

bool ShellPath::IsFileSpec(const QString& text)
{
    return !text.contains(u':') && !text.contains(u'\\') && !text.contains(u'/');
}

bool ShellPath::Canonicalize(const QString& path, QString& out)
{
    // URLs must be caught first, or one containing a backslash would be cleaned as a Windows path.
    if (IsUrl(path)) {
        out = path;
        return true;
    }
    if (IsWindowsPath(path) || path.contains(u'\\'))
        return canonicalizeWindows(path, out);
    QString clean = QDir::cleanPath(path);
    // "/.." is "/" on the file system; Qt keeps the "..".
    while (clean.startsWith(u"/../"))
        clean.remove(0, 3);
    if (clean == u"/..")
        clean = QStringLiteral("/");
    out = clean;
    return true;
}

// The form of the base picks the branch: Windows path, POSIX path, or else URL.
bool ShellPath::CombineUrl(const QString& base, const QString& reference, QString& out)
{
    if (reference.startsWith(u"mailto:")) {
        out = reference;
        return true;
    }

    if (IsWindowsPath(base)) {
        // A full Windows path replaces the base. It must not reach QUrl, which would read the
        // drive letter as a scheme.
        if (IsWindowsPath(reference))
            return Canonicalize(reference, out);
        QString ref = reference;
        ref.replace(u'\\', u'/');
        const QUrl relative(ref);
        const QUrl baseUrl = windowsPathToUrl(base);
        if (!relative.isValid() || !baseUrl.isValid())
            return false;
        const QUrl combined = baseUrl.resolved(relative);
        if (!combined.isValid())
            return false;
        // A reference with another scheme, such as "http:", leaves the drive or share behind, so
        // the result is given as a URL.
        if (!urlToWindowsPath(combined, out))
            out = urlText(combined);
        return true;
    }

    if (base.startsWith(u'/')) {
        if (IsWindowsPath(reference))
            return Canonicalize(reference, out);
        const QUrl relative(reference);
        if (!relative.isValid())
            return false;
        // The base's last segment is replaced: "/home/a/x.htm" with "y.png" gives "/home/a/y.png".
        // A base that is a directory therefore needs its trailing slash.
        const QUrl combined = QUrl::fromLocalFile(base).resolved(relative);
        if (!combined.isValid())
            return false;
        out = combined.isLocalFile() && combined.host().isEmpty() ? combined.toLocalFile() : urlText(combined);
        return true;
    }

    // One page resolves many references against one base: it is parsed once.
    thread_local QString lastBase;
    thread_local QUrl lastBaseUrl;
    if (lastBase.isNull() || base != lastBase) {
        lastBaseUrl = QUrl(base);
        // A null lastBase means nothing is cached yet, so a null base is stored as an empty,
        // non-null string.
        lastBase = base.isNull() ? QStringLiteral("") : base;
    }
    const QUrl& baseUrl = lastBaseUrl;
    if (!baseUrl.isValid())
        return false;
    QUrl relative;
    if (IsWindowsPath(reference))
        relative = windowsPathToUrl(reference);
    else
        relative = QUrl(reference);
    if (!relative.isValid())
        return false;
    const QUrl combined = baseUrl.resolved(relative);
    if (!combined.isValid() || (combined.isEmpty() && !(base.isEmpty() && reference.isEmpty())))
        return false;
    out = urlText(combined);
    return true;
}

QString ShellPath::FileName(const QString& path)
{
    // For "C:\dir\" end moves from 7 to 6 and start stops at 3, which leaves "dir".
    qsizetype end = path.size();
    while (end > 0 && (path.at(end - 1) == u'\\' || path.at(end - 1) == u'/'))
        --end;
    qsizetype start = end;
    while (start > 0 && path.at(start - 1) != u'\\' && path.at(start - 1) != u'/')
        --start;
    QString name = path.mid(start, end - start);
    // "C:" alone is a drive, not a file.
    if (start == 0 && name.size() == 2 && hasDrive(name))
        return QString();
    return name;
}

QString ShellPath::ExtensionName(const QString& path)
{
    const QString name = FileName(path);
    // The last dot counts: "a.tar.gz" gives "gz", and ".profile" gives "profile".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString ShellPath::ComparablePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        // Symbolic links are resolved here, so a link and its target compare as equal.
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

bool ShellPath::SamePath(const QString& a, const QString& b)
{
    return ComparablePath(a) == ComparablePath(b);
}
