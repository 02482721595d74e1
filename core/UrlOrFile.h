#pragma once

#include "platform/codes/CodeRange.h"

#include <QString>

#include <optional>

// Answers the questions that arise wherever the editor meets a reference that may be
// a URL or a path: combining with a base, canonicalising, classifying, taking the file
// name out of a URL and computing a relative URL. Start-up keeps one shared instance;
// callers may make their own, which behave the same. The only state is what the last
// Resolve found.
class UrlOrFile
{
public:
    // Path kinds for IsPathOfKind, by their automation numbers.
    enum class PathKind {
        Url = 0,
        WindowsPath = 1,
        Relative = 2,
        Unc = 3,
        Root = 4,
        FileSpec = 5,
    };

    // The kind a number stands for; none outside 0 to 5 (callers answer
    // false for such a number).
    static constexpr std::optional<PathKind> PathKindOf(int number)
    {
        return qrx::CodeInRange<PathKind::Url, PathKind::FileSpec>(number);
    }

    // True with the combined reference; false (result untouched) when combining fails.
    // A "mailto:" reference (exact case) is the result as it is.
    bool CombineUrl(const QString& base, const QString& reference, QString& result) const;

    // The canonical path; the input itself when canonicalisation fails.
    QString CanonicalizePath(const QString& path) const;

    // Begins with a letter and a colon, or with two backslashes.
    bool IsWindowsPath(const QString& text) const;

    // Whether the text is a URL, a Windows path, relative, UNC, a root or a bare
    // file name.
    bool IsPathOfKind(const QString& text, PathKind kind) const;

    // How FileNameFromUrl gives the name: as found, or safe as a file name (no
    // characters that file names refuse, white-space runs as one blank, no
    // blanks at the ends, at most 260 characters).
    enum class FileNameForm {
        AsFound = 0,
        Safe = 1,
    };

    // The file name at the end of a URL or path, "" when there is none.
    QString FileNameFromUrl(const QString& urlOrPath, FileNameForm form) const;

    // What Resolve made of its reference.
    enum ResolvedKind {
        ResolvedNone = 0,     // nothing resolved yet, or the last Resolve failed
        ResolvedUrl = 1,      // the reference is a URL and was kept
        ResolvedCombined = 2, // a relative reference combined with a URL base
        ResolvedPath = 3,     // a local path: absolute, canonical
    };

    // Resolves a reference against a base and remembers the outcome for the getters:
    // a URL reference is kept; an absolute local reference (Windows form, UNC or POSIX)
    // is canonicalised; against a URL base a relative reference is combined; against a
    // Windows, UNC or POSIX absolute base it is joined to the base's folder (a leading
    // "\" to the base's drive or share) and canonicalised. An empty reference gives
    // the base. False, with every getter cleared, when the base is neither a URL nor an
    // absolute path, or combining fails.
    bool Resolve(const QString& base, const QString& reference);
    ResolvedKind Kind() const { return m_kind; }
    // "\" for a Windows-form result, "/" for a POSIX path or a URL; "" after a failure.
    QString Separator() const { return m_separator; }
    // The resolved URL or path.
    QString Resolved() const { return m_resolved; }
    // The base's folder with its trailing separator ("C:\a\", "\\srv\share\", "/home/a/",
    // "http://h/a/"); "" when the base is neither a URL nor an absolute path.
    QString BaseFolder() const { return m_baseFolder; }

    // The target relative to the base, compared character by character ("../c/y.xml");
    // the target itself when the base is a prefix of it; "" when they share no folder.
    // Always true.
    bool RelativeUrl(const QString& base, const QString& target, QString& result) const;

private:
    void ClearResolved();

    ResolvedKind m_kind = ResolvedNone;
    QString m_separator;
    QString m_resolved;
    QString m_baseFolder;
};
