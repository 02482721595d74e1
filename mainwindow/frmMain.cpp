#include "mainwindow/frmMain.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "view/frmView.h"
#include "platform/shell/HelpViewer.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

using qrx::xml::DomElement;

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
    , m_mdi(new QMdiArea(this))
    , m_help(std::make_unique<qrx::shell::HelpViewer>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ResourceStrings::LoadResText(11));
    setCentralWidget(m_mdi);
    statusBar();
    resize(1024, 720);
}

frmMain::~frmMain() = default;

void frmMain::LoadHandler()
{
    Manager* m = GlobalModule::gManager.get();
    if (!m)
        return;
    const DomElement form = m->GetSettingsObject(QStringLiteral("FormMain"), true);
    const DomElement pane = m->GetChildSettingsObject(form, QStringLiteral("TaskPane"), true);
    m_storedGeometry = QRect(m->GetParamLong(form, QStringLiteral("Left"), 200),
                             m->GetParamLong(form, QStringLiteral("Top"), 200),
                             m->GetParamLong(form, QStringLiteral("Width"), 9000),
                             m->GetParamLong(form, QStringLiteral("Height"), 6000));
    const QRect shown = Twips::ToPixels(m_storedGeometry);
    // A size of nothing, or beyond any screen, would lose the window.
    setGeometry(shown.x(), shown.y(), qBound(200, shown.width(), 16384), qBound(150, shown.height(), 16384));
    if (m->GetParamLong(form, QStringLiteral("WindowState"), 0) & 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    const int visible = m->GetParamLong(form, QStringLiteral("WindowVisible"), 14);
    m_statusBarShown = visible & 2;
    m_toolbarShown = visible & 4;
    m_taskPaneShown = visible & 8;
    statusBar()->setVisible(m_statusBarShown);
    m->LocalizeForm(this, nullptr, false);
    m_taskPaneWidth = m->GetParamLong(pane, QStringLiteral("Width"), 4000);
}

void frmMain::UnloadHandler()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    Manager* m = GlobalModule::gManager.get();
    if (!m)
        return;
    const DomElement form = m->GetSettingsObject(QStringLiteral("FormMain"), true);
    const bool maximized = isMaximized();
    if (!maximized && !isMinimized()) {
        const QRect g = Twips::FromPixels(geometry(), m_storedGeometry);
        m->SetParamLong(form, QStringLiteral("Left"), g.x());
        m->SetParamLong(form, QStringLiteral("Top"), g.y());
        m->SetParamLong(form, QStringLiteral("Width"), g.width());
        m->SetParamLong(form, QStringLiteral("Height"), g.height());
    }
    m->SetParamLong(form, QStringLiteral("WindowState"), maximized ? 2 : 0);
    m->SetParamLong(form, QStringLiteral("WindowVisible"),
                    (m_statusBarShown ? 2 : 0) + (m_toolbarShown ? 4 : 0) + (m_taskPaneShown ? 8 : 0));
    const DomElement pane = m->GetChildSettingsObject(form, QStringLiteral("TaskPane"), true);
    m->SetParamLong(pane, QStringLiteral("Width"), m_taskPaneWidth);
    m->SaveOptions();
    const QStringList failed = m->SaveAllSettings();
    if (!failed.isEmpty()) {
        // Settings that could not be written are not lost silently.
        ShowMessage(QStringLiteral("These settings files could not be written:\r\n") + failed.join(QStringLiteral("\r\n")),
                    m->GetUiText(400));
    }
}

void frmMain::CompleteStartup()
{
    // Temporary: until the task pane's page exists, its loading is reported
    // as soon as the event loop runs.
    QTimer::singleShot(0, this, &frmMain::TaskPaneLoaded);
}

void frmMain::TaskPaneLoaded()
{
    if (GlobalModule::gUiReady)
        return;
    if (Manager* m = GlobalModule::gManager.get()) {
        m->OpenQueuedFiles();
        m->ShowFirstRunHelp();
    }
    GlobalModule::gUiReady = true;
}

bool frmMain::OpenFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(absolute).isFile()) {
        Manager* m = GlobalModule::gManager.get();
        ShowMessage(m ? m->GetUiText(702) : ResourceStrings::LoadResText(702),
                    m ? m->GetUiText(400) : ResourceStrings::LoadResText(400));
        return false;
    }
    // Minimal open until the file commands come: an open document gets its
    // first view activated; otherwise the file loads into a new document and
    // a new view shows it.
    Manager* m = GlobalModule::gManager.get();
    Documents& documents = DocumentGlobals::DocumentList();
    std::shared_ptr<Document> document;
    if (documents.FindByPath(absolute, document)) {
        if (!document->Views().isEmpty()) {
            if (auto* view = dynamic_cast<frmView*>(document->Views().first())) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget()))
                    m_mdi->setActiveSubWindow(sub);
            }
        }
        return true;
    }
    document = std::make_shared<Document>();
    if (!document->OpenFile(absolute)) {
        const qrx::xml::DomParseError& error = document->DomDocument().parseError();
        auto text = [m](int n) { return m ? m->GetUiText(n) : ResourceStrings::LoadResText(n); };
        ShowMessage(error.reason + QLatin1Char('\r') + text(800) + absolute + QLatin1Char('\r') + text(801)
                        + QString::number(error.line) + QLatin1Char('\r') + text(802) + QString::number(error.linepos),
                    text(810));
        return false;
    }
    document->UpdateTitle(GlobalModule::Options().Long(QStringLiteral("DocumentWindowTitle"), 0));
    documents.Add(document);
    auto* view = new frmView;
    view->setAttribute(Qt::WA_DeleteOnClose);
    m_mdi->addSubWindow(view)->show();
    view->AttachDocument(document);
    return true;
}

void frmMain::ShowHelp(const QString& helpFile, int command, int contextId)
{
    m_help->Show(this, helpFile, command, contextId);
}

void frmMain::ShowMessage(const QString& text, const QString& title)
{
    if (m_messageHook) {
        m_messageHook(text, title);
        return;
    }
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
}

QString frmMain::NextViewId() { return QStringLiteral("v") + QString::number(++m_viewCounter); }

void frmMain::UpdateUndoRedoState()
{
    // Nothing to enable until the window has its Undo and Redo commands.
}

void frmMain::RefreshTransformPane()
{
    // Nothing to refill until the window has its task pane.
}

void frmMain::closeEvent(QCloseEvent* event)
{
    UnloadHandler();
    event->accept();
}
