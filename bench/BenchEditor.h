// The started editor in the benchmarks of its windows: settings of its own and the main window.
#pragma once

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/DocumentGlobals.h"
#include "mainwindow/frmMain.h"
#include "tests/support/frmMainTestAccess.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace qrx::bench {

// The manager with its settings in a folder under `dir`; false, said on the output, when they
// cannot be prepared.
inline bool PrepareEditorSettings(const QTemporaryDir& dir)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
    Manager& m = *GlobalModule::gManager;
    m.InitFolders();
    if (!m.PrepareSettings() || !m.LoadAllSettings()) {
        std::printf("the settings could not be prepared\n");
        return false;
    }
    return true;
}

// The main window wired as the editor's start wires it and shown; a message box prints its text
// and takes the first answer.
inline void ShowMainWindow(frmMain& window)
{
    GlobalModule::gManager->SetMainWindow(&window);
    DocumentGlobals::gFrmMain = &window;
    frmMainTestAccess::SetMessageBoxHook(window, [](const QString& prompt, int, const QString& title) {
        std::printf("message: %s: %s\n", qPrintable(title), qPrintable(prompt));
        return 1;
    });
    window.LoadHandler();
    window.resize(1200, 900);
    window.show();
}

} // namespace qrx::bench
