#pragma once

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/ScriptBrowserWindow.h"
#include "platform/script/ScriptHost.h"
#include "scripting/Application.h"
#include "scripting/ScriptPackages.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace scripttest {

// The main window as the registry sees it: message boxes are recorded.
class RecordingWindow : public MainWindowServices
{
public:
    QStringList boxes;
    bool OpenFile(const QString&) override { return false; }
    void ShowHelp(const QString&, qrx::shell::HelpCommand, int) override { }
    void ShowMessage(const QString& text, const QString&) override { boxes << text; }
    int ShowMessageBox(const QString& text, int, const QString& title) override
    {
        boxes << title + QLatin1Char('|') + text;
        return 1;
    }
};

// A browser window as a run reads it.
class FakePage : public ScriptBrowserWindow
{
public:
    QString url = QStringLiteral("http://127.0.0.1/page.htm");
    QString id = QStringLiteral("b1");
    qrx::xml::DomDocument page = qrx::xml::DomDocument::create();
    QString CurrentUrl() const override { return url; }
    QString BrowserId() const override { return id; }
    qrx::xml::DomDocument GetXhtmlDocument() override { return page; }
};

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder with its Script folder, a controller, an engine with
// "qrx", and a registry over them; the user interface counts as ready, so
// qrx.alert reaches the recording window.
class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.path();
        scripts = QDir(program).filePath(QStringLiteral("Script"));
        QDir().mkpath(scripts);
        GlobalModule::gManager = std::make_unique<Manager>(program);
        GlobalModule::gManager->SetAutomationObject(std::make_unique<Application>());
        GlobalModule::gManager->SetMainWindow(&window);
        GlobalModule::gFrmMain = &window;
        GlobalModule::gUiReady = true;
        NewRegistry();
    }
    void TearDown() override
    {
        packages.reset();
        host.reset();
        GlobalModule::Shutdown();
    }

    // A fresh engine and registry: the next start of the editor.
    void NewRegistry()
    {
        packages.reset();
        host = std::make_unique<ScriptHost>();
        host->AddObject(QStringLiteral("qrx"), GlobalModule::gManager->AutomationObject());
        packages = std::make_unique<ScriptPackages>(*GlobalModule::gManager, *host);
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(program).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QString Write(const QString& name, const char* text) { return Write(name, QByteArray(text)); }
    // script.xml with the given entries, loaded.
    void LoadList(const QString& entries)
    {
        packages->SetFilePath(
            Write(QStringLiteral("script.xml"), (QStringLiteral("<?xml version=\"1.0\"?><scriptSetting "
                                                                "xmlns=\"uri://quorixxmleditor/script/1.0\">")
                                                 + entries + QStringLiteral("</scriptSetting>"))
                                                    .toUtf8()));
        packages->Load();
    }
    // The first package entry (by list order).
    std::shared_ptr<ScriptPackage> Entry(int index = 0) const
    {
        return index < packages->Packages().Count() ? packages->Packages().ItemAt(index) : nullptr;
    }
    // Calls a global function and returns its value as text.
    QString Call(const QString& module, const QString& function)
    {
        ScriptModule* m = host->Module(module, false);
        if (!m)
            return QStringLiteral("!no module");
        const std::optional<Procedure> p = m->FindProcedure(function);
        if (!p)
            return QStringLiteral("!no function");
        if (!m->Run(*p, {}))
            return QStringLiteral("!") + host->LastError.description;
        return m->Result().toString();
    }

    QTemporaryDir dir;
    QString program, scripts;
    RecordingWindow window;
    std::unique_ptr<ScriptHost> host;
    std::unique_ptr<ScriptPackages> packages;
};

} // namespace scripttest
