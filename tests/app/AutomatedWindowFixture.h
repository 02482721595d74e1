#pragma once

#include "app/AutomationWindowAdapter.h"
#include "platform/automation/AutomationServer.h"
#include "platform/html/HtmlHostFactory.h"
#include "scripting/Application.h"
#include "tests/mainwindow/FileFixture.h"

#include "PrivateSessionBus.h"

#include <memory>

// The main window served on a session bus of the test's own, as the composed editor serves
// it: the views on the headless host (which draws a page from the event loop, as the engine
// does), automation reaching the ready window through its adapter.
class AutomatedWindowFixture : public FileFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ok());
        qrx::html::HtmlHostFactory::setCreator({});
        FileFixture::SetUp();
        Start();
        GlobalModule::gFrmMain = window.get();
        GlobalModule::gUiReady = true;
        adapter = std::make_unique<AutomationWindowAdapter>(*window);
        Application::SetWindowServices(adapter.get());
        m().SetAutomationObject(std::make_unique<Application>());
        ASSERT_TRUE(server.Register(m().AutomationObject())) << server.LastError().toStdString();
    }
    void TearDown() override
    {
        server.Unregister();
        Application::SetWindowServices(nullptr);
        GlobalModule::gFrmMain = nullptr;
        GlobalModule::gUiReady = false;
        FileFixture::TearDown();
    }

    qrx::test::PrivateSessionBus bus;
    std::unique_ptr<AutomationWindowAdapter> adapter;
    qrx::automation::AutomationServer server;
};
