#pragma once

#include <QString>

// The names of the files and folders the editor makes for a while: each
// carries a fixed marker that no person or other program would choose, so a
// clean-up never takes a user's ".notes.xml.backup" or another program's
// temporary file for one of ours.
class OwnNames
{
public:
    // Eight random letters and digits: what tells two names of one kind apart.
    static QString Suffix();

    // A temporary file or working folder of a save of the file named
    // fileName, beside it: "." + fileName + "~quorix~" + suffix.
    static QString Working(const QString& fileName, const QString& suffix);
    static bool IsWorking(const QString& name, const QString& fileName);

    // The whole copies a save into the file itself keeps until the file holds
    // the new text: prefix + "~quorix~saving~" (the new text) or
    // "~quorix~before-save~" (the old text) + suffix.
    // A third name of the pair: the mark that proves the copies a save's
    // (JournalMark).
    enum class Copy { NewText, OldText, Mark };
    static QString Journal(const QString& prefix, Copy kind, const QString& suffix);
    // The suffix of a journal copy's name of that prefix and kind; empty when
    // the name is none.
    static QString JournalSuffix(const QString& name, const QString& prefix, Copy kind);

    // The file an editor writes into each folder it makes, naming that
    // folder: what proves the folder the editor's (Leftovers::Mark).
    static QString FolderMark();

    // A running editor's private folder under the system's temporary folder:
    // the template QTemporaryDir fills in, and the names it gives.
    static QString RunFolderTemplate();
    static bool IsRunFolder(const QString& name);
    // The help viewer's folder of its own there, likewise.
    static QString HelpFolderTemplate();
    static bool IsHelpFolder(const QString& name);
};
