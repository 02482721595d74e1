#include "core/UrlOrFile.h"

#include "platform/shell/ShellPath.h"

namespace {

constexpr qsizetype kMaxFileName = 260;

bool isRefusedInFileName(QChar c)
{
    switch (c.unicode()) {
    case u'*': case u':': case u'/': case u'<': case u'>':
    case u'|': case u'?': case u'\\': case u'"':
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
    return ShellPath::Canonicalize(path, out) ? out : path;
}

bool UrlOrFile::IsWindowsPath(const QString& text) const
{
    return ShellPath::IsWindowsPath(text);
}

bool UrlOrFile::IsPathOfKind(const QString& text, int kind) const
{
    switch (kind) {
    case KindUrl:
        return ShellPath::IsUrl(text);
    case KindWindowsPath:
        return ShellPath::IsWindowsPath(text);
    case KindRelative:
        return ShellPath::IsRelative(text);
    case KindUnc:
        return ShellPath::IsUnc(text);
    case KindRoot:
        return ShellPath::IsRoot(text);
    case KindFileSpec:
        return ShellPath::IsFileSpec(text);
    default:
        return false;
    }
}

QString UrlOrFile::FileNameFromUrl(const QString& urlOrPath, int mode) const
{
    QString name;
    const qsizetype slash = urlOrPath.lastIndexOf(u'/');
    if (slash >= 0) {
        // A "/" inside a query or fragment counts as the last "/" as well.
        name = urlOrPath.mid(slash + 1);
        const qsizetype hash = name.indexOf(u'#');
        if (hash >= 0)
            name.truncate(hash);
        const qsizetype query = name.indexOf(u'?');
        if (query >= 0)
            name.truncate(query);
    } else if (urlOrPath.contains(u'\\')) {
        name = ShellPath::FileName(urlOrPath);
    }
    if (mode == 1)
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
