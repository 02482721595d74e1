#pragma once

#include <QString>
#include <QStringList>

// How a program of the Tools menu is started: the stored program path and
// argument text become a program and an argument vector that go to the
// operating system as they are, never through a shell, so blanks, quotes,
// ";" or "$" in a document's path cannot change what runs.
class ExternalProgramCommand
{
public:
    // The stored path without the double quotes a user may have put around it.
    static QString ProgramPath(const QString& stored);

    // The stored argument text split like a command line (blanks separate,
    // double quotes group). An argument without "%1" is passed unchanged.
    // With a document path every "%1" inside an argument becomes that path;
    // an argument that is empty afterwards (a document never saved) is left
    // out, as an empty word vanishes from a command line. Without a document
    // (documentPath null) the arguments naming "%1" are left out.
    static QStringList Arguments(const QString& storedArgument, const QString* documentPath);

    // Starts the program on its own, not waiting for it. False, with the
    // operating system's reason, when it could not be started.
    static bool Start(const QString& program, const QStringList& arguments, QString& reason);
};
