#pragma once

#include "mainwindow/FileDialogPlace.h"
#include "taskpane/FileFilterKind.h"

#include <QString>

class QWidget;

// The main window's open and save dialogs: the filter they show (the
// extension sets or a fixed kind), where they start, and the file chosen
// last, from which the next one starts. Each runs modally over the owner as
// a common dialog, so tests answer it through the common dialog's double.
class FileDialogs
{
public:
    explicit FileDialogs(QWidget* owner);

    // On success the chosen file, made absolute, comes back in path (name)
    // and is remembered; cancel or an empty choice is false.
    // A path given is the file the open dialog starts on; with rememberedStart
    // it starts on the file chosen last when asked to start in its folder.
    bool ShowOpen(const QString& initialFolder, bool useExtensionSets, FileFilterKind filterKind, int filterIndex,
                  bool rememberedStart, QString& path);
    // The save dialog proposes name, joined to the folder when asked; it never
    // asks about overwriting (callers do).
    bool ShowSave(const QString& initialFolder, bool useExtensionSets, FileFilterKind filterKind, int filterIndex,
                  bool joinFolderAndName, QString& name);
    const FileDialogPlace& Place() const { return m_place; }
    // The folder a save dialog asked to start in initialFolder is to open in, so that a name
    // proposed there can be checked against it: that folder, else the folder of the file chosen
    // last, else the working folder; a folder that is gone is passed over.
    QString SaveStartFolder(const QString& initialFolder) const;

    // The fixed dialog filters; "" for None. The long form names each
    // pattern beside its title, as when the file manager shows extensions.
    static QString FixedFileFilter(FileFilterKind kind);
    static QString FixedFileFilter(FileFilterKind kind, bool longForm);
    // The extension that the pattern of the index-th pair of a filter starts
    // with ("" for none or "*").
    static QString DefaultExtension(const QString& filter, int index);

private:
    QWidget* m_owner;
    FileDialogPlace m_place;
};
