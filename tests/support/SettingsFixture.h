#pragma once

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

// A main window that opens and shows nothing and keeps the messages it was given ("title|text"),
// for forms and commands tested without one.
class NoMainWindow : public MainWindowServices
{
public:
    QStringList messages;
    bool OpenFile(const QString&) override { return false; }
    void ShowHelp(const QString&, qrx::shell::HelpCommand, int) override { }
    void ShowMessage(const QString& text, const QString& title) override { messages << title + "|" + text; }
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
