#pragma once

#include "app/EditorStartupHost.h"
#include "mainwindow/frmMain.h"
#include "frmMainTestAccess.h"

#include <QStringList>

// The editor's own start-up host, with the built program folder, a file on
// the command line and message boxes recorded instead of shown.
class EditorHost : public EditorStartupHost
{
public:
    QStringList args;
    QStringList messages;

    QString ProgramFolder() override { return QStringLiteral(QRX_PROGRAM_DIR); }
    void MessageBox(const QString& text, const QString& title) override
    {
        messages << title + QStringLiteral(": ") + text;
    }
    QStringList CommandLineArguments() override { return args; }
    MainWindowServices* LoadAndShowMainWindow() override
    {
        MainWindowServices* window = EditorStartupHost::LoadAndShowMainWindow();
        if (frmMain* main = MainWindow()) {
            frmMainTestAccess::SetMessageBoxHook(*main, [this](const QString& text, int, const QString& title) {
                messages << title + QStringLiteral(": ") + text;
                return 1;
            });
        }
        return window;
    }
};
