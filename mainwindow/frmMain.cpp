#include "mainwindow/frmMain.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/SettingsXml.h"
#include "core/TempFolder.h"
#include "core/UiTextNames.h"
#include "core/forms/ShellBrowseForFolder.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/RecoveryCopies.h"
#include "mainwindow/DeferredHtmlHost.h"
#include "mainwindow/FrameKeyStage.h"
#include "mainwindow/FrameLayout.h"
#include "mainwindow/HeldOpenFailures.h"
#include "mainwindow/MessageBoxQueue.h"
#include "mainwindow/RecentLists.h"
#include "mainwindow/frmLengthyProcess.h"
#include "platform/html/HtmlHost.h"
#include "platform/html/HtmlPageTemplate.h"
#include "platform/htmlview/LocalFileGuard.h"
#include "platform/ui/AccessKeyGuard.h"
#include "platform/ui/CloseDeferral.h"
#include "platform/ui/FirstPaintWatch.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/Twips.h"
#include "tools/ManagerTools.h"
#include "taskpane/TaskPane.h"
#include "tools/SearchEngine.h"
#include "view/frmView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>

using qrx::xml::DomElement;

namespace {

// Defaults and limits of the frame, in twips.
constexpr int kDefaultLeft = 200;
constexpr int kDefaultTop = 200;
constexpr int kDefaultWidth = 9000;
constexpr int kDefaultHeight = 6000;
constexpr int kDefaultTaskPaneWidth = 4000;
constexpr int kMinimumWidth = 7300;
constexpr int kMinimumHeight = 5400;

// Bit of "WindowState".
constexpr int kMaximizedBit = 2;

// How long an end asked by the system waits for cancelled work to return.
constexpr int kWorkGraceMs = 300;

} // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
    , m_mdi(new QMdiArea)
    , m_client(new QWidget(this))
    , m_help(std::make_unique<qrx::shell::HelpViewer>())
    , m_heldOpenFailures(new HeldOpenFailures(*this))
    , m_noWaitBoxes(new MessageBoxQueue(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ResourceStrings::LoadResText(UiTextId::QuorixXMLEditor));
    setAcceptDrops(true);
    // Documents and transform outputs shown in browser windows are written
    // to the run's temporary folder; none of their scripts may run.
    qrx::html::LocalFileGuard::setScriptFreeFolder(TempFolder::Path());
    m_client->setObjectName(QStringLiteral("frmMainClient"));
    m_client->installEventFilter(this);
    setCentralWidget(m_client);
    m_mdi->setParent(m_client);
    m_mdi->setObjectName(QStringLiteral("mdiChildren"));
    // As the system's multiple-document windows do: closing the active child
    // brings back the one used before it, not the next one opened.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { RefreshCommandState(w); });

    // Its height is one text line in the application font: the height of
    // every status bar of the editor.
    m_cboHidden = new QComboBox(this);
    m_cboHidden->setObjectName(QStringLiteral("cboHidden"));
    m_cboHidden->setEnabled(false);
    m_cboHidden->hide();

    m_status = new PanelStatusBar(2, this);
    m_status->setObjectName(QStringLiteral("staMainStatusBar"));
    setStatusBar(m_status);
    connect(m_status, &PanelStatusBar::Clicked, this, &frmMain::StatusBarClick);
    connect(m_status, &PanelStatusBar::Dropped, this, &frmMain::StatusBarDrop);

    BuildMenus();
    BuildToolbar();
    BuildTaskPane();
    // Bindings come before the menus' shortcuts and access keys.
    new FrameKeyStage(this);
    // An access key that nothing takes types into no text box, in any window.
    new AccessKeyGuard(this);
    setMinimumSize(Twips::ToPixels(kMinimumWidth), Twips::ToPixels(kMinimumHeight));
    resize(Twips::ToPixels(kDefaultWidth), Twips::ToPixels(kDefaultHeight));

    // The session manager asks before the desktop session ends; see
    // CommitSessionData.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
            // Interaction is asked for only when there is a question to ask.
            const bool interaction = AnyDocumentUnsaved() && session.allowsInteraction();
            const bool mayEnd = CommitSessionData(interaction);
            if (interaction)
                session.release();
            if (!mayEnd)
                session.cancel();
        });
    }
}

frmMain::~frmMain()
{
    // Destroying the frame closes its children, which activates others: no
    // handler of this half-destroyed window may run for that.
    m_mdi->disconnect(this);
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        w->disconnect(this);
    // The children go while the frame is still whole: a document that loses
    // its last view asks the frame to refresh its Transform pane.
    qDeleteAll(m_mdi->subWindowList());
}

void frmMain::LoadHandler()
{
    m_untitledCounter = 0;
    m_viewCounter = 0;
    Manager* m = Controller();
    if (!m)
        return;
    const DomElement form = m->GetSettingsObject(QStringLiteral("FormMain"), true);
    const DomElement pane = m->GetChildSettingsObject(form, QStringLiteral("TaskPane"), true);

    const bool placeStored = !SettingsXml::FindChildByAttribute(form, QStringLiteral("param"), QStringLiteral("name"),
                                                                QStringLiteral("Left"))
                                  .isNull();
    const QRect stored(m->GetParamLong(form, QStringLiteral("Left"), kDefaultLeft),
                       m->GetParamLong(form, QStringLiteral("Top"), kDefaultTop),
                       m->GetParamLong(form, QStringLiteral("Width"), kDefaultWidth),
                       m->GetParamLong(form, QStringLiteral("Height"), kDefaultHeight));
    // The primary screen first: a window that no screen shows goes there.
    QList<QRect> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            screens << s->availableGeometry();
    QRect r = Twips::ToPixels(stored);
    // A size of nothing, or beyond any screen, would lose the window.
    r.setWidth(qBound(minimumWidth(), r.width(), 16384));
    r.setHeight(qBound(minimumHeight(), r.height(), 16384));
    // The first start has no place stored: the window takes most of the primary screen, centred,
    // so that its title bar is on the screen too.
    if (!placeStored && !screens.isEmpty()) {
        const QRect& screen = screens.first();
        r.setSize(r.size().expandedTo(screen.size() * 3 / 4).boundedTo(screen.size()));
        r.moveCenter(screen.center());
    }
    setGeometry(PullOntoScreen(r, screens));

    const int state = m->GetParamLong(form, QStringLiteral("WindowState"), 0);
    const int visible =
        m->GetParamLong(form, QStringLiteral("WindowVisible"),
                        FrameLayout::kStatusBarBit | FrameLayout::kToolbarBit | FrameLayout::kTaskPaneBit);
    m_layout->SetVisibleBits(visible);
    if (state & kMaximizedBit)
        setWindowState(windowState() | Qt::WindowMaximized);

    AssignMenuTextNumbers();
    InitCharsetTable();
    m->LocalizeForm(this, nullptr, false);
    m_folderPicker = std::make_unique<ShellBrowseForFolder>();
    m_folderPicker->hwnd(this);
    ApplyVisibility();
    m_layout->SetTaskPaneWidth(m->GetParamLong(pane, QStringLiteral("Width"), kDefaultTaskPaneWidth));
    ReadRecentListLimits();
    LoadRecentFiles();
    LoadRecentFolders();
    // The task pane's page is an empty page that the task pane builds once
    // it has loaded.
    m_webTaskPaneHost->setOffline(true);
    m_webTaskPaneHost->navigateInternal(qrx::html::HtmlPageTemplate::blank());
}

void frmMain::CompleteStartup()
{
    ApplyMenuState();
    LayoutFrame();
    RefreshScriptTree();
    BuildToolsProgramsMenu();
    m_startupComplete = true;
    // The task pane's browser control once the frame is on the screen; a frame
    // that is not painted soon (started minimised) still gets it.
    if (auto* deferred = qobject_cast<DeferredHtmlHost*>(m_webTaskPaneHost))
        connect(new FirstPaintWatch(this, 1000), &FirstPaintWatch::Painted, deferred, &DeferredHtmlHost::Realize);
    // The user interface is ready once the task pane's page has loaded too.
    if (m_taskPanePageComplete)
        QTimer::singleShot(0, this, &frmMain::TaskPaneLoaded);
}

void frmMain::TaskPaneLoaded()
{
    if (GlobalModule::gUiReady)
        return;
    m_taskPane->BindTaskPanePage();
    ActivateTaskPane();
    if (Manager* m = Controller()) {
        m->OpenQueuedFiles();
        m->ShowFirstRunHelp();
    }
    GlobalModule::gUiReady = true;
    // Its question waits for the page's load handler to return.
    QTimer::singleShot(0, this, &frmMain::AnnounceRecoveryCopies);
    // Their jobs may show windows: not from within the page's load handler.
    if (auto* keys = findChild<FrameKeyStage*>(QString(), Qt::FindDirectChildrenOnly))
        QTimer::singleShot(0, keys, &FrameKeyStage::DispatchHeldKeys);
}

int frmMain::SaveWindowSettings()
{
    Manager* m = Controller();
    if (!m)
        return 0;
    const DomElement form = m->GetSettingsObject(QStringLiteral("FormMain"), true);
    const DomElement pane = m->GetChildSettingsObject(form, QStringLiteral("TaskPane"), true);
    // Minimised is asked first: a window minimised from maximised is both.
    if (isMinimized()) {
        m->SetParamLong(form, QStringLiteral("WindowState"), 0);
    } else if (isMaximized()) {
        m->SetParamLong(form, QStringLiteral("WindowState"), kMaximizedBit);
    } else {
        const QRect stored(m->GetParamLong(form, QStringLiteral("Left"), kDefaultLeft),
                           m->GetParamLong(form, QStringLiteral("Top"), kDefaultTop),
                           m->GetParamLong(form, QStringLiteral("Width"), kDefaultWidth),
                           m->GetParamLong(form, QStringLiteral("Height"), kDefaultHeight));
        const QRect t = Twips::FromPixels(geometry(), stored);
        m->SetParamLong(form, QStringLiteral("Left"), t.x());
        m->SetParamLong(form, QStringLiteral("Top"), t.y());
        m->SetParamLong(form, QStringLiteral("Width"), t.width());
        m->SetParamLong(form, QStringLiteral("Height"), t.height());
        m->SetParamLong(form, QStringLiteral("WindowState"), 0);
    }
    m->SaveOptions();
    m->SetParamLong(form, QStringLiteral("WindowVisible"), m_layout->VisibleBits());
    m->SetParamLong(pane, QStringLiteral("Width"), m_layout->TaskPaneWidth());
    SaveRecentFiles();
    SaveRecentFolders();
    m_taskPane->SaveTaskPaneKeywords();
    const QStringList failed = m->SaveAllSettings();
    if (!failed.isEmpty()) {
        // Settings that could not be written are not lost silently.
        ShowMessage(QStringLiteral("These settings files could not be written:\r\n")
                        + failed.join(QStringLiteral("\r\n")),
                    m->GetUiText(UiTextId::Error));
    }
    return 0;
}

void frmMain::UnloadHandler()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Every wait goes: what still waits below this call finds no window.
    if (m_pleaseWait) {
        m_pleaseWait->hide();
        m_pleaseWait.reset();
    }
    SaveWindowSettings();
}

bool frmMain::QueryUnload()
{
    // Running work holds the documents and sits below this call on the stack: it is cancelled,
    // and the close comes again, with its save questions, once the work has returned.
    if (CancelWorkThen([this] { close(); }))
        return false;
    return CloseAllWindows(!m_endingWithoutUser);
}

bool frmMain::CommitSessionData(bool interactionAllowed)
{
    if (!AnyDocumentUnsaved()) {
        // The process may be ended at any moment from here on.
        SaveWindowSettings();
        return true;
    }
    // Without a chance to ask, ending the session would drop the changes.
    if (!interactionAllowed)
        return false;
    // Running work holds documents: the session end is refused, and nothing
    // is left queued to close the windows, with its questions, once the
    // work has ended.
    if (WorkRunning())
        return false;
    if (!CloseAllWindows(true))
        return false;
    // The process may be ended at any moment from here on.
    SaveWindowSettings();
    return true;
}

bool frmMain::AnyDocumentUnsaved() const
{
    for (const auto& d : DocumentGlobals::DocumentList())
        if (!d->Unchanged() || d->HasPendingEdits())
            return true;
    return false;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Work waiting in a dialog or a page read finishes first; the exit follows.
    if (!m_unloaded && CloseDeferral::Defer(event, this))
        return;
    if (!m_unloaded && !QueryUnload()) {
        event->ignore();
        return;
    }
    UnloadHandler();
    event->accept();
    // Other top-level windows (help, a detached browser) do not keep an
    // unattended program alive.
    if (m_endingWithoutUser)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void frmMain::EndWithoutUser()
{
    if (m_endingWithoutUser)
        return;
    m_endingWithoutUser = true;
    // Text typed into an open form goes into the copies; a form that refuses
    // its text cannot be asked about now, and its document is copied as the
    // tree stands.
    for (const auto& d : DocumentGlobals::DocumentList())
        d->CommitPendingEdits();
    RecoveryCopies::Report(RecoveryCopies::Write(DocumentGlobals::DocumentList(), RecoveryCopies::DefaultFolder()));
    // Whatever waits for an answer gets Cancel; the close follows once the
    // code that asked has returned (see CloseDeferral).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    close();
    // The close waits for cancelled work to return; work inside one long library call may take
    // seconds to, and the system expects the program gone at once.
    if (WorkRunning() && m_leaveWithoutWork) {
        QTimer::singleShot(kWorkGraceMs, this, [this] {
            // Unloaded meanwhile: the work ended and the close went its usual way.
            if (!WorkRunning() || m_unloaded)
                return;
            SaveWindowSettings();
            m_leaveWithoutWork();
        });
    }
}

void frmMain::AnnounceRecoveryCopies()
{
    if (m_endingWithoutUser)
        return;
    const QString folder = RecoveryCopies::DefaultFolder();
    const QStringList copies = RecoveryCopies::TakeUnannounced(folder);
    if (copies.isEmpty())
        return;
    // The box stays on the screen: the rest is named by its number.
    constexpr qsizetype kNamed = 20;
    QStringList names;
    for (const QString& copy : copies.mid(0, kNamed))
        names << QFileInfo(copy).fileName();
    if (copies.size() > kNamed)
        names << UiText(UiTextId::AndMore).arg(copies.size() - kNamed);
    constexpr int kYesNoInformation = 4 | 64;
    constexpr int kAnswerYes = 6;
    const QString text = UiText(UiTextId::WhenTheEditorLastEndedUnsaved) + QStringLiteral("\n")
                         + QDir::toNativeSeparators(folder) + QStringLiteral("\n\n") + names.join(QLatin1Char('\n'))
                         + QStringLiteral("\n\n") + UiText(UiTextId::OpenThemNow);
    if (ShowMessageBox(text, kYesNoInformation, UiText(UiTextId::QuorixXMLEditor)) != kAnswerYes)
        return;
    for (const QString& copy : copies)
        OpenFile(copy);
}

QString frmMain::NextUntitledName()
{
    ++m_untitledCounter;
    return QStringLiteral("Untitled ") + QString::number(m_untitledCounter);
}

QString frmMain::NextViewId()
{
    ++m_viewCounter;
    return QStringLiteral("v") + QString::number(m_viewCounter);
}

void frmMain::RefreshTransformPane()
{
    if (m_taskPane)
        m_taskPane->Transform().RefreshTransformPane();
}

void frmMain::ShowHelp(const QString& helpFile, qrx::shell::HelpCommand command, int contextId)
{
    m_help->Show(this, helpFile, command, contextId);
}

void frmMain::ShowMessage(const QString& text, const QString& title)
{
    ShowMessageBox(text, 0, title);
}
