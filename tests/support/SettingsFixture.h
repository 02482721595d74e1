#pragma once

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"

#include <gtest/gtest.h>

#include <QString>

// A main window that opens, shows and says nothing, for forms and commands tested without one.
class NoMainWindow : public MainWindowServices
{
public:
    bool OpenFile(const QString&) override { return false; }
    void ShowHelp(const QString&, qrx::shell::HelpCommand, int) override { }
    void ShowMessage(const QString&, const QString&) override { }
};

// The controller with its settings prepared in the test's fresh folders, and no main window.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        m().InitFolders();
        ASSERT_TRUE(m().PrepareSettings());
        m().SetMainWindow(&mainWindow);
    }
    void TearDown() override { GlobalModule::Shutdown(); }
    static Manager& m() { return *GlobalModule::gManager; }

    NoMainWindow mainWindow;
};
