#pragma once

#include <QString>

// The shell's path tests, path canonicalisation and URL combination as pure string
// functions. Windows forms ("C:\a", "\\server\share") keep the shell's own rules, and
// POSIX absolute paths ("/home/a") are accepted wherever a Windows path is.
class ShellPath
{
public:
    // A text with a scheme of two or more characters followed by ":" ("http:", "file:",
    // "mailto:"); a drive letter is not a scheme.
    static bool IsUrl(const QString& text);

    // Begins with a letter and a colon, or with two backslashes.
    static bool IsWindowsPath(const QString& text);

    // A Windows path, or a POSIX absolute path (leading "/").
    static bool IsLocalPath(const QString& text);

    // Not starting with "/", "\" or a drive ("X:").
    static bool IsRelative(const QString& text);

    // Begins with two backslashes (the "\\?\" long-path prefix is not a UNC path).
    static bool IsUnc(const QString& text);

    // "/", "\", "X:\", "\\", "\\server" or "\\server\share" (no further backslash).
    static bool IsRoot(const QString& text);

    // A bare file name: no ":", "\" or "/".
    static bool IsFileSpec(const QString& text);

    // Removes "." and ".." segments. Windows forms follow the shell: backslashes only,
    // ".." never climbs above the drive or the UNC share, a naked drive gets its "\",
    // and a path that would not fit into 260 characters fails. POSIX paths are cleaned
    // as Qt does. URLs are left as they are. Answers false (and leaves `out`) on failure.
    static bool Canonicalize(const QString& path, QString& out);

    // Resolves a reference against a base. A local base (Windows or POSIX path) gives a
    // path in the same form when the result is a local file; a URL base gives a URL.
    // A "mailto:" reference (exact case) is returned as it is. Invalid input fails.
    static bool CombineUrl(const QString& base, const QString& reference, QString& out);

    // The last component of a path, either separator counting; a trailing separator is
    // skipped ("C:\dir\" gives "dir"). "" for a root or an empty text.
    static QString FileName(const QString& path);

    // The extension of the path's last component without the dot; "" when it has none.
    static QString ExtensionName(const QString& path);

    // The form in which two paths compare: the canonical path when the file exists,
    // else the cleaned absolute path.
    static QString ComparablePath(const QString& path);

    // Two paths name the same file: compared exactly, as the file system does.
    static bool SamePath(const QString& a, const QString& b);
};
