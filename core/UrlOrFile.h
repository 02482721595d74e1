#pragma once

#include <QString>

// Answers the questions that arise wherever the editor meets a reference that may be
// a URL or a path: combining with a base, canonicalising, classifying, taking the file
// name out of a URL and computing a relative URL. Start-up keeps one shared instance;
// callers may make their own, which behave the same (the object has no state).
class UrlOrFile
{
public:
    // Path kinds for IsPathOfKind.
    enum PathKind {
        KindUrl = 0,
        KindWindowsPath = 1,
        KindRelative = 2,
        KindUnc = 3,
        KindRoot = 4,
        KindFileSpec = 5,
    };

    // True with the combined reference; false (result untouched) when combining fails.
    // A "mailto:" reference (exact case) is the result as it is.
    bool CombineUrl(const QString& base, const QString& reference, QString& result) const;

    // The canonical path; the input itself when canonicalisation fails.
    QString CanonicalizePath(const QString& path) const;

    // Begins with a letter and a colon, or with two backslashes.
    bool IsWindowsPath(const QString& text) const;

    // Kind 0 URL, 1 Windows path, 2 relative, 3 UNC, 4 root, 5 bare file name; any
    // other kind is never true.
    bool IsPathOfKind(const QString& text, int kind) const;

    // The file name at the end of a URL or path, "" when there is none. Mode 1 makes it
    // safe as a file name: no characters that file names refuse, white-space runs as one
    // blank, no blanks at the ends, at most 260 characters.
    QString FileNameFromUrl(const QString& urlOrPath, int mode) const;

    // The target relative to the base, compared character by character ("../c/y.xml");
    // the target itself when the base is a prefix of it; "" when they share no folder.
    // Always true.
    bool RelativeUrl(const QString& base, const QString& target, QString& result) const;
};
