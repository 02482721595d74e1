#pragma once

#include <QString>
#include <QStringList>

class Documents;

// What an unattended end of the program (a signal, a lost display) does with
// the documents nobody saved: each modified one is written, as a save of it
// would write it, to a new file in a folder of its own, and the document's own
// file is left as it was. Nothing is asked and nothing is overwritten. The
// folder and the copies are the user's alone: they hold what the documents
// hold, whoever else may read the documents' own folders.
class RecoveryCopies
{
public:
    struct Outcome
    {
        QStringList written; // the copies made
        QStringList failed;  // the documents (display names) that could not be kept
    };

    // Names of the copies: the document's file name (its title when it has no
    // file), the time, and a number when that is taken. The folder is made
    // (or narrowed to) owner-only; each copy is readable and writable by the
    // owner alone, or less when the document's own file allows less.
    static Outcome Write(const Documents& documents, const QString& folder);
    // "Recovered" in the settings folder (in the home folder without a controller).
    static QString DefaultFolder();
    // One line on the standard error for each copy made and each document
    // that could not be kept: there is no window left to say it in.
    static void Report(const Outcome& outcome);
    // The copies Write made in the folder since the last call that are still
    // there, oldest first; each is named once. Nothing else the folder holds
    // (files the user saved there, their backups) is ever named. Empty, and
    // nothing written, when the folder is missing.
    static QStringList TakeUnannounced(const QString& folder);
};
