#include "MainWindowFixture.h"

#include "platform/html/HtmlDocument.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/xml/DomDocument.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "tests/scripting/RecordingShortcutScripts.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

struct Press
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The frame with a shortcut-key table of its own: jobs run are recorded, and
// so are the Help item and the menus the keys open.
class KeyStage : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m().SetShortcutKeyDispatcher(&keys);
        Start();
        QApplication::setActiveWindow(window.get());
        QObject::connect(Item(QStringLiteral("mnuHelpContents")), &QAction::triggered, [this] { ++helpShown; });
    }
    void TearDown() override
    {
        CloseMenus();
        m().SetShortcutKeyDispatcher(nullptr);
        MainWindowFixture::TearDown();
    }
    static void CloseMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    // The table holds these bindings only: a load adds to what it holds.
    void Bind(const QString& bindings)
    {
        keys.ShortcutKeyTable().Clear();
        qrx::xml::DomDocument doc = qrx::xml::DomDocument::create();
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<keyboard>") + bindings + QStringLiteral("</keyboard>")));
        ASSERT_TRUE(keys.LoadKeyboardSettings(doc));
        keys.ShortcutKeyTable().DerivePrefixBindings();
    }
    static QString Binding(const char* key, const char* job)
    {
        return QStringLiteral("<shortcutkey window='g' key='%1' package='p' job='%2'/>")
            .arg(QLatin1String(key), QLatin1String(job));
    }
    // Presses the keys where the focus is, as the user would.
    void Type(const QList<Press>& presses)
    {
        for (const Press& p : presses) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
            QTest::keyClick(target, p.key, p.modifiers);
        }
    }
    // The menu of the menu bar that is open, by name; "" for none.
    QString OpenMenu() const
    {
        QAction* active = window->menuBar()->activeAction();
        QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup)
            return popup->objectName();
        return active && active->menu() ? active->menu()->objectName() : QString();
    }

    RecordingShortcutScripts scripts;
    ShortcutKeyDispatch keys{&scripts};
    int helpShown = 0;
};

// Keys that a binding takes never reach the menus' shortcuts or access keys:
// not alone, nor with a sequence pending; keys no binding takes still do.
TEST_F(KeyStage, BindingsWinOverMenuShortcutsAndAccessKeys)
{
    const QString bindings = Binding("0,112", "f1") + Binding("4,69", "altE") + Binding("5,88", "altShiftX")
                             + Binding("2,75,0,112", "kF1") + Binding("2,75,4,69", "kAltE")
                             + Binding("2,76,2,67", "lC");
    const Press f1{Qt::Key_F1};
    const Press altE{Qt::Key_E, Qt::AltModifier};
    const Press ctrlK{Qt::Key_K, Qt::ControlModifier};
    const Press ctrlL{Qt::Key_L, Qt::ControlModifier};
    const struct
    {
        const char* what;
        bool bound;
        QList<Press> presses;
        QStringList runs;
        int help;
        const char* menu;
    } cases[] = {
        {"F1", true, {f1}, {"run p.f1"}, 0, ""},
        {"Alt+letter", true, {altE}, {"run p.altE"}, 0, ""},
        {"Alt+Shift+letter", true, {{Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier}}, {"run p.altShiftX"}, 0, ""},
        {"Ctrl+K then F1", true, {ctrlK, f1}, {"run p.kF1"}, 0, ""},
        {"Ctrl+K then Alt+E", true, {ctrlK, altE}, {"run p.kAltE"}, 0, ""},
        // A key that ends a sequence unmatched is the sequence's all the same.
        {"Ctrl+L then F1", true, {ctrlL, f1}, {}, 0, ""},
        {"Ctrl+L then Alt+E", true, {ctrlL, altE}, {}, 0, ""},
        {"F1 unbound", false, {f1}, {}, 1, ""},
        {"Alt+E unbound", false, {altE}, {}, 0, "mnuEdit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bind(c.bound ? bindings : QString());
        scripts.calls.clear();
        helpShown = 0;
        Type(c.presses);
        EXPECT_EQ(scripts.calls, c.runs);
        EXPECT_EQ(helpShown, c.help);
        EXPECT_EQ(OpenMenu(), QLatin1String(c.menu));
        EXPECT_EQ(keys.Pending().Count(), 0);
        CloseMenus();
    }
}

// In a document view the page's own key handler dispatches: the stage only
// keeps the menus from taking the key.
TEST_F(KeyStage, ADocumentViewKeepsTheKeyForItsPage)
{
    Bind(Binding("0,112", "f1") + Binding("4,69", "altE"));
    frmView* view = OpenView();
    ASSERT_TRUE(view->IsViewReady());
    view->setFocus();
    Type({{Qt::Key_F1}, {Qt::Key_E, Qt::AltModifier}});
    EXPECT_EQ(helpShown, 0);
    EXPECT_EQ(OpenMenu(), QString());
    EXPECT_TRUE(scripts.calls.isEmpty()) << scripts.calls.join(u' ').toStdString();
}

// Until the editor is ready a job could not reach it: bound keys wait, in
// order, and still keep the menus from taking them.
TEST_F(KeyStage, BoundKeysPressedBeforeTheEditorIsReadyRunOnceItIs)
{
    Bind(Binding("0,112", "f1") + Binding("4,69", "altE"));
    GlobalModule::gUiReady = false;
    Type({{Qt::Key_F1}, {Qt::Key_E, Qt::AltModifier}});
    EXPECT_TRUE(scripts.calls.isEmpty());
    EXPECT_EQ(helpShown, 0);
    EXPECT_EQ(OpenMenu(), QString());
    frmMainTestAccess::TaskPaneLoaded(*window);
    QCoreApplication::processEvents();
    EXPECT_EQ(scripts.calls, (QStringList{QStringLiteral("run p.f1"), QStringLiteral("run p.altE")}));
    // Once: a later readiness has nothing left to run.
    GlobalModule::gUiReady = false;
    frmMainTestAccess::TaskPaneLoaded(*window);
    QCoreApplication::processEvents();
    EXPECT_EQ(scripts.calls.size(), 2);
}

// A control that counts the key presses it is given.
class KeyCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// The press of a key that ran a binding is not delivered again where the job
// moved the focus: in a document it had just opened, the page would run it again.
TEST_F(KeyStage, AJobThatMovesTheFocusDoesNotGetItsKeyAgain)
{
    Bind(Binding("2,79", "open"));
    auto* counter = new KeyCounter;
    counter->setParent(window.get());
    counter->setFocusPolicy(Qt::StrongFocus);
    counter->show();
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(5);
    frmMainTestAccess::ScriptTree(*window)->setFocus();
    scripts.onRun = [counter](const QString&, const QString&) { counter->setFocus(); };
    // Through the window, as the system delivers it: the press goes to the focus of the moment.
    QTest::keyClick(window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(scripts.calls, QStringList{QStringLiteral("run p.open")});
    EXPECT_EQ(counter->presses, 0);
    EXPECT_EQ(window->focusWidget(), counter);
}

// Outside a document view, keys without Ctrl or Alt type and move in the
// frame's controls, even a bound one; function keys are the binding's.
TEST_F(KeyStage, ControlsKeepTheirPlainKeys)
{
    Bind(Binding("0,65", "a") + Binding("0,113", "f2"));
    QWidget* tree = frmMainTestAccess::ScriptTree(*window);
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(5);
    tree->setFocus();
    Type({{Qt::Key_A}});
    EXPECT_TRUE(scripts.calls.isEmpty());
    Type({{Qt::Key_F2}});
    EXPECT_EQ(scripts.calls, QStringList{QStringLiteral("run p.f2")});
}

// F6 puts the keys back into the active document's tree from the task pane
// and the script tree, as the window's own key: a binding of F6 wins, and
// without a document view it does nothing.
TEST_F(KeyStage, F6LeadsBackToTheTree)
{
    keys.SetWindow({{}, {}, [this](int code, bool shift, bool ctrl, bool alt) {
                        return window->TaskPaneShortcutKey(code, shift, ctrl, alt);
                    }});
    Bind(QString());
    QWidget* tree = frmMainTestAccess::ScriptTree(*window);
    QWidget* tabs = frmMainTestAccess::TaskPaneTabs(*window);
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(5);
    tree->setFocus();
    Type({{Qt::Key_F6}});
    EXPECT_EQ(QApplication::focusWidget(), tree) << "no document: the key goes nowhere";

    frmView* view = OpenView();
    ASSERT_TRUE(view->IsViewReady());
    const auto inView = [view] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == view || view->isAncestorOf(focus))
               && view->HtmlDocument()->activeElement() == view->HtmlBody();
    };
    for (QWidget* from : {tree, tabs}) {
        from->setFocus();
        ASSERT_FALSE(inView());
        Type({{Qt::Key_F6}});
        EXPECT_TRUE(inView()) << from->metaObject()->className();
    }
    // Shift+F6 is not the way back.
    tree->setFocus();
    Type({{Qt::Key_F6, Qt::ShiftModifier}});
    EXPECT_EQ(QApplication::focusWidget(), tree);

    Bind(Binding("0,117", "f6"));
    tree->setFocus();
    Type({{Qt::Key_F6}});
    EXPECT_EQ(scripts.calls, QStringList{QStringLiteral("run p.f6")});
    EXPECT_EQ(QApplication::focusWidget(), tree) << "the binding wins";
}

// Ctrl+F is the frame's own key wherever the frame has the focus: with no
// document (the last one closed) and with one, on each part of the frame, it
// shows the Search tab with the keys in its keyword box. A binding wins.
TEST_F(KeyStage, CtrlFWorksWhereverTheFrameHasTheFocus)
{
    keys.SetWindow({{}, {}, [this](int code, bool shift, bool ctrl, bool alt) {
                        return window->TaskPaneShortcutKey(code, shift, ctrl, alt);
                    }});
    Bind(QString());
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalModule::gUiReady; }));
    QTabBar* tabs = frmMainTestAccess::TaskPaneTabs(*window);
    qrx::html::HtmlDocument& page = *frmMainTestAccess::TaskPaneBrowser(*window).document();
    const struct
    {
        const char* part;
        int tab;        // shown before the key
        QWidget* focus; // null: nothing in the frame has the focus
    } parts[] = {
        {"nothing", 3, nullptr},
        {"the tab strip", 3, tabs},
        {"the script tree", 5, frmMainTestAccess::ScriptTree(*window)},
        {"the Execute button", 5, frmMainTestAccess::ScriptExecuteButton(*window)},
        {"the task pane's page", 3, frmMainTestAccess::TaskPanePage(*window)},
        {"the document area", 3, window->MdiArea()},
        {"the toolbar", 3, frmMainTestAccess::ToolBar(*window)},
        {"the status bar", 3, frmMainTestAccess::MainStatusBar(*window)},
    };
    for (const bool withDocument : {false, true}) {
        frmView* view = nullptr;
        if (withDocument) {
            view = OpenView();
            ASSERT_TRUE(view->IsViewReady());
        } else {
            OpenView();
            window->MdiArea()->closeAllSubWindows();
            ASSERT_EQ(window->MdiArea()->subWindowList().size(), 0) << "the last document closed";
        }
        for (const auto& p : parts) {
            SCOPED_TRACE(std::string(p.part) + (withDocument ? ", a document open" : ", no document"));
            tabs->setCurrentIndex(p.tab);
            if (p.focus) {
                p.focus->setFocus();
                ASSERT_EQ(QApplication::focusWidget(), p.focus);
            } else if (QWidget* focus = QApplication::focusWidget()) {
                focus->clearFocus();
            }
            page.body()->focus();
            Type({{Qt::Key_F, Qt::ControlModifier}});
            EXPECT_EQ(tabs->currentIndex(), 1);
            EXPECT_EQ(page.activeElement(), page.getElementById(QStringLiteral("seaSeaKeyTxt")));
            EXPECT_EQ(OpenMenu(), QString());
        }
        if (view)
            window->MdiArea()->closeAllSubWindows();
    }
    Bind(Binding("2,70", "find"));
    tabs->setCurrentIndex(3);
    tabs->setFocus();
    Type({{Qt::Key_F, Qt::ControlModifier}});
    EXPECT_EQ(scripts.calls, QStringList{QStringLiteral("run p.find")});
    EXPECT_EQ(tabs->currentIndex(), 3) << "the binding wins";
}

// Tab and Shift+Tab from the task pane's own controls lead into the active
// document only: the focus chain runs through every child window, and the
// next one in it may be another document, which the key would bring forward.
TEST_F(KeyStage, TabFromThePaneEntersTheActiveDocumentOnly)
{
    frmView* first = OpenView();
    frmView* second = OpenView();
    frmView* active = OpenView();
    ASSERT_TRUE(first->IsViewReady() && second->IsViewReady() && active->IsViewReady());
    QMdiSubWindow* activeWindow = SubWindowOf(active);
    ASSERT_EQ(window->MdiArea()->activeSubWindow(), activeWindow);
    QWidget* tree = frmMainTestAccess::ScriptTree(*window);
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(5);
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(modifiers == Qt::NoModifier ? "Tab" : "Shift+Tab");
        window->MdiArea()->setActiveSubWindow(activeWindow);
        tree->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), tree);
        // Out of the pane within as many presses as it has controls.
        for (int press = 0; press < 20 && !window->MdiArea()->isAncestorOf(QApplication::focusWidget()); ++press)
            Type({{Qt::Key_Tab, modifiers}});
        EXPECT_EQ(window->MdiArea()->activeSubWindow(), activeWindow);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && active->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "none");
    }
}

// Each menu item of a shipped job shows the keys bound to it.
TEST_F(KeyStage, MenusShowTheKeysOfTheirJobs)
{
    Bind(QStringLiteral("<shortcutkey window='g' key='2,79' package='pStandardKeys' job='open'/>"
                        "<shortcutkey window='d' key='0,113' package='pStandardKeys' job='edit'/>"
                        "<shortcutkey window='d' key='0,13' package='pStandardKeys' job='edit'/>"
                        "<shortcutkey window='g' key='2,75,2,83' package='pstandardkeys' job='SAVE'/>"));
    emit frmMainTestAccess::Menu(*window, QStringLiteral("mnuFile"))->aboutToShow();
    EXPECT_EQ(Item(QStringLiteral("mnuFileOpen"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(Item(QStringLiteral("mnuFileSave"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+K, Ctrl+S")));
    EXPECT_EQ(Item(QStringLiteral("mnuEditModifyNode"))->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(Item(QStringLiteral("mnuFileNew"))->shortcut().isEmpty());
    // Shown only: the key runs the binding, not the item as well.
    scripts.calls.clear();
    int opened = 0;
    QObject::connect(Item(QStringLiteral("mnuFileOpen")), &QAction::triggered, [&] { ++opened; });
    Type({{Qt::Key_O, Qt::ControlModifier}});
    EXPECT_EQ(scripts.calls, QStringList{QStringLiteral("run pStandardKeys.open")});
    EXPECT_EQ(opened, 0);
}

} // namespace
