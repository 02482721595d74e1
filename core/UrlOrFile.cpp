/*
 * Tells URLs, Windows paths and POSIX paths apart, takes file names out of them and works out a
 * reference against a base. Plain questions go straight to ShellPath; the rules for names,
 * relative URLs and base folders are worked out here. Resolve leaves its outcome in four members
 * (kind, separator, resolved text, base folder), which ClearResolved empties at the start and
 * again on failure.
 */
#include "core/UrlOrFile.h"

#include "platform/shell/ShellPath.h"

namespace {

// Counted in UTF-16 units, not bytes.
constexpr qsizetype kMaxFileName = 260;

bool isRefusedInFileName(QChar c)
{
    switch (c.unicode()) {
    case u'*':
    case u':':
    case u'/':
    case u'<':
    case u'>':
    case u'|':
    case u'?':
    case u'\\':
    case u'"':
        return true;
    default:
        return false;
    }
}

bool isRunBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

// Refused characters are dropped without ending a run of blanks, so "a : b" becomes "a b". Tabs
// and line ends turn into single spaces here, which is why trimming spaces alone is enough
// afterwards.
QString makeSafeFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    bool inRun = false;
    for (const QChar c : name) {
        if (isRefusedInFileName(c))
            continue;
        if (isRunBlank(c)) {
            if (!inRun)
                out += u' ';
            inRun = true;
            continue;
        }
        inRun = false;
        out += c;
    }
    out = trimBlanks(out);
    if (out.size() > kMaxFileName) {
        qsizetype keep = kMaxFileName;
        // Never cut a surrogate pair in two: half a character is no name.
        if (out.at(keep - 1).isHighSurrogate())
            --keep;
        // The cut can leave a space at the new end, so the blanks are trimmed again.
        out = trimBlanks(out.left(keep));
    }
    return out;
}

} // namespace

bool UrlOrFile::CombineUrl(const QString& base, const QString& reference, QString& result) const
{
    return ShellPath::CombineUrl(base, reference, result);
}

QString UrlOrFile::CanonicalizePath(const QString& path) const
{
    QString out;
    // A path ShellPath refuses comes back as it was given, so the caller sees no failure.
    return ShellPath::Canonicalize(path, out) ? out : path;
}

bool UrlOrFile::IsWindowsPath(const QString& text) const
{
    return ShellPath::IsWindowsPath(text);
}

bool UrlOrFile::IsPathOfKind(const QString& text, PathKind kind) const
{
    switch (kind) {
    case PathKind::Url:
        return ShellPath::IsUrl(text);
    case PathKind::WindowsPath:
        return ShellPath::IsWindowsPath(text);
    case PathKind::Relative:
        return ShellPath::IsRelative(text);
    case PathKind::Unc:
        return ShellPath::IsUnc(text);
    case PathKind::Root:
        return ShellPath::IsRoot(text);
    case PathKind::FileSpec:
        return ShellPath::IsFileSpec(text);
    }
    return false;
}

QString UrlOrFile::FileNameFromUrl(const QString& urlOrPath, FileNameForm form) const
{
    QString name;
    // Backslashes count only when there is no "/", so "C:\a/b.txt" gives "b.txt". A text with
    // neither gives "".
    const qsizetype slash = urlOrPath.lastIndexOf(u'/');
    if (slash >= 0) {
        // A "/" inside a query or fragment counts as the last "/" as well.
        name = urlOrPath.mid(slash + 1);
        // The two cuts together leave what stands before the first of either mark: "a.htm?q#f"
        // becomes "a.htm?q" and then "a.htm".
        const qsizetype hash = name.indexOf(u'#');
        if (hash >= 0)
            name.truncate(hash);
        const qsizetype query = name.indexOf(u'?');
        if (query >= 0)
            name.truncate(query);
    } else if (urlOrPath.contains(u'\\')) {
        name = ShellPath::FileName(urlOrPath);
    }
    if (form == FileNameForm::Safe)
        name = makeSafeFileName(name);
    return name;
}

bool UrlOrFile::RelativeUrl(const QString& base, const QString& target, QString& result) const
{
    qsizetype p = 0;
    while (p < base.size() && p < target.size() && base.at(p) == target.at(p))
        ++p;
    if (p == base.size()) {
        result = target;
        return true;
    }
    const qsizetype s = base.lastIndexOf(u'/', p);
    if (s < 0) {
        result.clear();
        return true;
    }
    const qsizetype up = base.mid(s + 1).count(u'/');
    result = QStringLiteral("../").repeated(up) + target.mid(s + 1);
    return true;
}

namespace {

// The drive or share a Windows-form path lives on, with its trailing backslash:
// "C:\" for "C:", "C:x" and "C:\a"; "\\srv\share\" for "\\srv\share\a".
QString windowsRoot(const QString& path)
{
    if (path.startsWith(u"\\\\")) {
        const qsizetype s1 = path.indexOf(u'\\', 2);
        if (s1 < 0)
            return path + u'\\';
        const qsizetype s2 = path.indexOf(u'\\', s1 + 1);
        return s2 < 0 ? path + u'\\' : path.left(s2 + 1);
    }
    return path.left(2) + u'\\';
}

// The folder of a Windows-form path, never above its root.
QString windowsFolder(const QString& path)
{
    const QString root = windowsRoot(path);
    const qsizetype last = path.lastIndexOf(u'\\');
    // Cutting at a backslash inside the root would lose part of it: "\\srv\share" would become
    // "\\srv\". "C:\a\b.htm" gives "C:\a\".
    return last + 1 <= root.size() ? root : path.left(last + 1);
}

// The folder of a URL: up to its last "/" before any query or fragment.
QString urlFolder(const QString& url)
{
    qsizetype end = url.size();
    for (const QChar stop : {QChar(u'?'), QChar(u'#')}) {
        const qsizetype at = url.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const qsizetype last = url.lastIndexOf(u'/', end - 1);
    return last < 0 ? QString() : url.left(last + 1);
}

QString withBackslashes(QString text)
{
    text.replace(u'/', u'\\');
    return text;
}

} // namespace

void UrlOrFile::ClearResolved()
{
    m_kind = ResolvedNone;
    m_separator.clear();
    m_resolved.clear();
    m_baseFolder.clear();
}

bool UrlOrFile::Resolve(const QString& base, const QString& reference)
{
    ClearResolved();
    // Each test excludes the ones before it, so at most one flag is set. The base folder is
    // recorded before the reference is looked at, and so is filled even when the reference stands
    // on its own.
    const bool windowsBase = ShellPath::IsWindowsPath(base);
    const bool posixBase = !windowsBase && base.startsWith(u'/');
    const bool urlBase = !windowsBase && !posixBase && ShellPath::IsUrl(base);
    if (windowsBase)
        m_baseFolder = windowsFolder(withBackslashes(base));
    else if (posixBase)
        m_baseFolder = base.left(base.lastIndexOf(u'/') + 1);
    else if (urlBase)
        m_baseFolder = urlFolder(base);

    // A reference that stands on its own needs no base.
    if (ShellPath::IsUrl(reference)) {
        m_kind = ResolvedUrl;
        m_separator = QStringLiteral("/");
        m_resolved = reference;
        return true;
    }
    if (ShellPath::IsWindowsPath(reference)) {
        m_kind = ResolvedPath;
        m_separator = QStringLiteral("\\");
        m_resolved = CanonicalizePath(withBackslashes(reference));
        return true;
    }
    // Decided before the kind of base counts: a leading "/" makes a POSIX path under a URL or
    // Windows base too.
    if (reference.startsWith(u'/')) {
        m_kind = ResolvedPath;
        m_separator = QStringLiteral("/");
        m_resolved = CanonicalizePath(reference);
        return true;
    }

    if (urlBase) {
        QString combined;
        if (!CombineUrl(base, reference, combined)) {
            // Drops the base folder set above as well, so a failed call leaves no half-filled
            // outcome.
            ClearResolved();
            return false;
        }
        m_kind = ResolvedCombined;
        m_separator = QStringLiteral("/");
        m_resolved = combined;
        return true;
    }
    if (windowsBase) {
        const QString ref = withBackslashes(reference);
        QString joined;
        // An empty reference means the base itself, not its folder. A leading backslash starts at
        // the base's drive or share; anything else joins the folder, so "c.htm" on "C:\a\b.htm"
        // gives "C:\a\c.htm".
        if (ref.isEmpty())
            joined = withBackslashes(base);
        else if (ref.startsWith(u'\\'))
            joined = windowsRoot(withBackslashes(base)) + ref.mid(1);
        else
            joined = m_baseFolder + ref;
        m_kind = ResolvedPath;
        m_separator = QStringLiteral("\\");
        m_resolved = CanonicalizePath(joined);
        return true;
    }
    if (posixBase) {
        // A backslash is an ordinary character in a POSIX file name: it is kept out of
        // the way of the Windows-form rules while the path is cleaned. No file name
        // holds a NUL, so the stand-in cannot collide.
        QString joined = reference.isEmpty() ? base : m_baseFolder + reference;
        joined.replace(u'\\', QChar(u'\0'));
        joined = CanonicalizePath(joined);
        joined.replace(QChar(u'\0'), u'\\');
        m_kind = ResolvedPath;
        m_separator = QStringLiteral("/");
        m_resolved = joined;
        return true;
    }
    // A relative reference has nothing to stand on when the base is neither a path nor a URL.
    ClearResolved();
    return false;
}
