#pragma once

#include <QString>

// What the controller asks of the main window. The window implements it; the
// controller never sees a widget, and tests attach a recording fake.
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    // Opens a document (made absolute first); false for an empty path, a
    // missing file (reported by the window) or a file that does not load.
    virtual bool OpenFile(const QString& path) = 0;
    // Opens a help topic of a help file, owned by the main window.
    virtual void ShowHelp(const QString& helpFile, int command, int contextId) = 0;
    // A message box with one OK button, owned by the main window.
    virtual void ShowMessage(const QString& text, const QString& title) = 0;
};
