#pragma once

#include <QString>

#include <functional>

class QWidget;

// The shell's folder browser: a directory chooser modal to its owner. The dialog
// itself sits behind a replaceable function, so that tests never open one.
class FolderBrowser
{
public:
    // Shows a chooser and answers the chosen folder, or "" when it was cancelled.
    using Dialog = std::function<QString(QWidget* owner, const QString& title, const QString& startFolder)>;

    // Replaces the dialog; an empty function restores the real one.
    static void SetDialog(Dialog dialog);

    // Lets the user choose a folder, starting at `startFolder`. False when cancelled,
    // and `chosen` is then left as it was; else the chosen folder as a clean absolute path.
    static bool Browse(QWidget* owner, const QString& title, const QString& startFolder, QString& chosen);

    // The folder of a shell special-folder identifier (0 desktop, 5 documents, 13 music,
    // 14 videos, 16 desktop folder, 17 the computer, 39 pictures, 40 the profile); ""
    // for an identifier the shell would not know. The desktop falls back to the home
    // folder when there is no desktop folder.
    static QString SpecialFolderPath(int csidl);

    // The name the browser shows for a folder: its last component, "/" for the root.
    static QString DisplayName(const QString& path);
};
