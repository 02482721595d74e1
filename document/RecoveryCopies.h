#pragma once

#include <QString>
#include <QStringList>

class Documents;

// What an unattended end of the program (a signal, a lost display) does with
// the documents nobody saved: each modified one is written, as it is in
// memory, to a new file in a folder of its own, and the document's own file is
// left as it was. Nothing is asked and nothing is overwritten.
class RecoveryCopies
{
public:
    struct Outcome
    {
        QStringList written; // the copies made
        QStringList failed;  // the documents (display names) that could not be kept
    };

    // Names of the copies: the document's file name (its title when it has no
    // file), the time, and a number when that is taken.
    static Outcome Write(const Documents& documents, const QString& folder);
    // "Recovered" in the settings folder (in the home folder without a controller).
    static QString DefaultFolder();
    // One line on the standard error for each copy made and each document
    // that could not be kept: there is no window left to say it in.
    static void Report(const Outcome& outcome);
};
