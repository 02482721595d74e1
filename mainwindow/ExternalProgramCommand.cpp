/*
 * Turns the two stored texts into a program and an argument list, then starts them detached.
 * Arguments are split before the path is put in, so a path with blanks stays one argument.
 */
#include "mainwindow/ExternalProgramCommand.h"

#include "core/CommonGeneral.h"

#include <QProcess>

namespace {
const QString kPlaceholder = QStringLiteral("%1");
}

QString ExternalProgramCommand::ProgramPath(const QString& stored)
{
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (stored.size() >= 2 && stored.startsWith(QLatin1Char('"')) && stored.endsWith(QLatin1Char('"')))
        return stored.mid(1, stored.size() - 2);
    return stored;
}

QStringList ExternalProgramCommand::Arguments(const QString& storedArgument, const QString* documentPath)
{
    QStringList arguments;
    for (QString argument : CommonGeneral::SplitArguments(storedArgument)) {
        if (!argument.contains(kPlaceholder)) {
            arguments << argument;
            continue;
        }
        if (!documentPath)
            continue;
        // For example, "-f%1" with the path "/a b.xml" becomes the single argument "-f/a b.xml".
        argument.replace(kPlaceholder, *documentPath);
        if (!argument.isEmpty())
            arguments << argument;
    }
    return arguments;
}

bool ExternalProgramCommand::Start(const QString& program, const QStringList& arguments, QString& reason)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The program reads an empty input instead of sharing the editor's.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached()) {
        reason.clear();
        return true;
    }
    reason = process.errorString();
    return false;
}
