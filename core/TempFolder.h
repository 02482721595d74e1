#pragma once

#include <QString>

// The process's private temporary folder (mode 0700, under the system's
// temporary folder, so TMPDIR is honoured): the Temp folder of every temporary
// name the editor makes. No other process can race for names in it. Made on
// first use, removed with its content at process end; held meanwhile
// (FolderClaim), so that what a killed editor left is told from it.
class TempFolder
{
public:
    // The folder's path; empty when it cannot be made.
    static QString Path();
    // Removes the folder and everything in it (run after the controller has
    // deleted its registered files); a later Path() makes a new one.
    static void Remove();
    // Removes the folders of editors that no longer run (killed ones leave
    // theirs): the user's own, of our marked name, held by nobody. Run before a new
    // folder is made.
    static void RemoveLeftovers();
};
