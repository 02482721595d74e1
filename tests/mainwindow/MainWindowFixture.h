#pragma once

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "mainwindow/frmMain.h"
#include "frmMainTestAccess.h"
#include "view/frmView.h"
#include "FakeBrowserWindow.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

// How many receivers an action's triggered signal has. QObject::receivers is
// protected; a member pointer taken through a derived class reads it without
// pretending the action is of another type.
inline int TriggeredReceivers(QAction* action)
{
    struct Peek : QObject
    {
        static auto Member() { return &Peek::receivers; }
    };
    return (action->*Peek::Member())(SIGNAL(triggered(bool)));
}

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A controller with freshly provisioned settings and a main window that
// records its message boxes instead of showing them.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        m().InitFolders();
        ASSERT_TRUE(m().PrepareSettings());
        ASSERT_TRUE(m().LoadAllSettings());
        window = std::make_unique<frmMain>();
        m().SetMainWindow(window.get());
        DocumentGlobals::gFrmMain = window.get();
        ViewWindowServices::gFrmMain = window.get();
        frmMainTestAccess::SetMessageBoxHook(*window, [this](const QString& prompt, int buttons, const QString& title) {
            messages << title + QLatin1Char('|') + prompt;
            return answer < 0 ? (buttons == 0 ? 1 : 2) : answer;
        });
    }
    void TearDown() override
    {
        if (window)
            window->MdiArea()->closeAllSubWindows();
        DocumentGlobals::gFrmMain = nullptr;
        ViewWindowServices::gFrmMain = nullptr;
        if (GlobalModule::gManager)
            m().SetMainWindow(nullptr);
        window.reset();
        DocumentGlobals::Reset();
        GlobalModule::Shutdown();
    }

public:
    static Manager& m() { return *GlobalModule::gManager; }
    qrx::xml::DomElement Form() { return m().GetSettingsObject(QStringLiteral("FormMain"), true); }

    // Loads and shows the window as the start-up does.
    void Start()
    {
        window->LoadHandler();
        window->show();
        window->CompleteStartup();
        QCoreApplication::processEvents();
    }

    // A registered document of the text, shown in a new view of the frame.
    frmView* OpenView(const QString& xml = QStringLiteral("<r a='1'><b/></r>"))
    {
        auto doc = std::make_shared<Document>();
        EXPECT_TRUE(doc->DomDocument().loadXML(xml));
        doc->SetTitle(window->NextUntitledName());
        DocumentGlobals::DocumentList().Add(doc);
        auto* view = new frmView;
        frmMainTestAccess::AddChildWindow(*window, view)->show();
        view->AttachDocument(doc);
        // The view renders once its page is complete.
        QCoreApplication::processEvents();
        window->MdiArea()->setActiveSubWindow(SubWindowOf(view));
        return view;
    }

    FakeBrowserWindow* OpenBrowser(const QString& name = QStringLiteral("b1"))
    {
        auto* browser = new FakeBrowserWindow(name);
        frmMainTestAccess::AddChildWindow(*window, browser)->show();
        window->MdiArea()->setActiveSubWindow(SubWindowOf(browser));
        return browser;
    }

    QMdiSubWindow* SubWindowOf(QWidget* child) const
    {
        for (QMdiSubWindow* w : window->MdiArea()->subWindowList())
            if (w->widget() == child)
                return w;
        return nullptr;
    }

    // What most tests look at: a menu item, submenu (its action) or toolbar
    // button by name, and the status bar's first panel.
    QAction* Item(const QString& name) const { return frmMainTestAccess::Item(*window, name); }
    QString StatusText() const { return frmMainTestAccess::StatusText(*window); }

    std::unique_ptr<frmMain> window;
    QStringList messages;
    // The answer every box gives; negative: OK when it has only that, else Cancel.
    int answer = -1;
};
