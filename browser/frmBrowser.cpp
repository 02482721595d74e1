/*
 * Runs one web browser window: toolbar, address box with history, browser control and status bar.
 * Addresses from the box, the Open dialog and drops all go through NavigateTo, which holds them
 * until the first page has completed. The control's events then drive the state: OnBeforeNavigate2
 * marks the start, OnNavigateComplete2 updates the history, and OnDocumentComplete decides whether
 * timThread should visit a held address or run the armed page procedure. Meanwhile timNavigating
 * polls the control to show and clear the busy text. Requests to the main window go through the
 * Host hooks, which are tested before each call.
 */
#include "browser/frmBrowser.h"

#include "browser/BrowserIcons.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/OptionsDictionary.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "core/UrlOrFile.h"
#include "platform/htmlview/WebBrowserControl.h"
#include "platform/ui/CloseDeferral.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using qrx::html::BrowserCommand;
using qrx::html::BrowserCommandOption;
using qrx::html::WebBrowserControl;

namespace {

// Serves both as the polling interval of the busy text and as the delay before a held address is
// visited.
constexpr int kTimerMs = 200;

// The same page: fragments and a lone trailing slash aside.
bool SamePage(const QUrl& a, const QUrl& b)
{
    // Path segments are normalized too, so "/a/../b" equals "/b". An invalid URL matches nothing,
    // which lets an empty m_scriptPage stand for "no page awaited".
    const auto norm = [](const QUrl& u) {
        return u.adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    };
    return a.isValid() && b.isValid() && norm(a) == norm(b);
}

bool IsUrl(const QString& text)
{
    if (UrlOrFile* u = GlobalModule::gUrlOrFile.get())
        return u->IsPathOfKind(text, UrlOrFile::PathKind::Url);
    const QUrl url(text, QUrl::StrictMode);
    // The fallback asks for a scheme longer than one letter, so that "C:/page.htm", whose drive
    // letter parses as a scheme, counts as a file path.
    return url.isValid() && url.scheme().size() > 1;
}

} // namespace

frmBrowser::frmBrowser(QWidget* parent, bool forNewWindowRequest)
    : QWidget(parent)
{
    // Qt deletes the window once a close is accepted, so a pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmBrowser"));
    // Must come first: SetOffline looks up the OffLine button, and the lines below use m_web and
    // the tagged controls.
    BuildControls();
    // A new window starts offline: the control then prefers its cache, but
    // still loads.
    SetOffline(false, false);
    m_web->setOffline(m_offline);
    if (Manager* m = GlobalModule::gManager.get())
        m->LocalizeForm(this, &GlobalModule::gAppFont, false);
    // A window made for a page's new-window request skips the blank page, as the requester loads
    // its own page into the control.
    if (!forNewWindowRequest)
        m_web->Navigate2(QStringLiteral("about:blank"));
}

frmBrowser::~frmBrowser()
{
    m_alive = false;
}

// Creates the controls, lays them out and connects the control's signals. The "tag" properties
// carry the localisation keys and the object names identify the controls, so both are more than
// decoration.
void frmBrowser::BuildControls()
{
    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(24, 24));
    AddButton(QStringLiteral("Open"), QStringLiteral("Open"), "t=5201", &frmBrowser::OpenLocalFile);
    AddButton(QStringLiteral("Back"), QStringLiteral("Back"), "t=5202", &frmBrowser::GoBackClicked);
    AddButton(QStringLiteral("Forward"), QStringLiteral("Forward"), "t=5203", &frmBrowser::GoForwardClicked);
    AddButton(QStringLiteral("Stop"), QStringLiteral("Stop"), "t=5204", &frmBrowser::StopClicked);
    AddButton(QStringLiteral("Refresh"), QStringLiteral("Refresh"), "t=5205", &frmBrowser::RefreshClicked);
    AddButton(QStringLiteral("Home"), QStringLiteral("Home"), "t=5206", &frmBrowser::HomeClicked);
    AddButton(QStringLiteral("Search"), QStringLiteral("Search"), "t=5207", &frmBrowser::SearchClicked);
    tbToolBar->addSeparator();
    AddButton(QStringLiteral("PrintPreview"), QStringLiteral("Print Preview"), nullptr,
              &frmBrowser::PrintPreviewClicked);
    AddButton(QStringLiteral("Charset"), QStringLiteral("Character Encoding (Character Set)"), "t=5210",
              &frmBrowser::CharsetClicked);
    AddButton(QStringLiteral("OffLine"), UiText(UiTextId::Offline), nullptr, &frmBrowser::OfflineClicked);
    // Works only after AddButton has created the action, since ToolButton returns null for an
    // unknown key.
    ToolButton(QStringLiteral("OffLine"))->setCheckable(true);
    tbToolBar->addSeparator();
    AddButton(QStringLiteral("XmlDocument"), QStringLiteral("Convert to XHTML"), "t=5208", &frmBrowser::ConvertToXhtml);
    AddButton(QStringLiteral("Script"), QStringLiteral("Apply Script to this Page"), "t=5209",
              &frmBrowser::ApplyMatchingScripts);

    lblAddress = new QLabel(QStringLiteral("A&ddress :"), this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setProperty("tag", QStringLiteral("c=5221"));
    cboAddress = new QComboBox(this);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // The list is the history; typing and Enter never add to it by themselves.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lblAddress->setBuddy(cboAddress);
    cboAddress->setAcceptDrops(true);
    // The embedded line edit refuses drops so that a drag over the text reaches the combo box,
    // whose events eventFilter handles.
    cboAddress->lineEdit()->setAcceptDrops(false);
    cboAddress->installEventFilter(this);
    connect(cboAddress, &QComboBox::activated, this, [this](int) { AddressChosen(); });
    connect(cboAddress->lineEdit(), &QLineEdit::returnPressed, this, &frmBrowser::AddressChosen);

    m_web = new WebBrowserControl(this);
    m_web->setObjectName(QStringLiteral("WebBrowser1"));

    staWebBrowserStatusBar = new QStatusBar(this);
    staWebBrowserStatusBar->setObjectName(QStringLiteral("staWebBrowserStatusBar"));
    staWebBrowserStatusBar->setSizeGripEnabled(false);
    m_statusPanel1 = new QLabel(staWebBrowserStatusBar);
    m_statusPanel2 = new QLabel(staWebBrowserStatusBar);
    m_statusPanel2->setMinimumWidth(60);
    // Stretch 1 gives the status text all the spare width; the permanent panel stays at the right
    // end.
    staWebBrowserStatusBar->addWidget(m_statusPanel1, 1);
    staWebBrowserStatusBar->addPermanentWidget(m_statusPanel2);
    staWebBrowserStatusBar->setAcceptDrops(true);
    staWebBrowserStatusBar->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tbToolBar);
    auto* addressRow = new QHBoxLayout;
    addressRow->setContentsMargins(4, 0, 4, 0);
    addressRow->addWidget(lblAddress);
    addressRow->addWidget(cboAddress, 1);
    layout->addLayout(addressRow);
    layout->addWidget(m_web, 1);
    layout->addWidget(staWebBrowserStatusBar);

    timNavigating = new QTimer(this);
    timNavigating->setInterval(kTimerMs);
    connect(timNavigating, &QTimer::timeout, this, &frmBrowser::OnNavigatingTimer);
    timThread = new QTimer(this);
    // Fires once per start, and each shot handles either the held address or the page procedure.
    timThread->setSingleShot(true);
    connect(timThread, &QTimer::timeout, this, &frmBrowser::OnThreadTimer);

    connect(m_web, &WebBrowserControl::BeforeNavigate2, this, &frmBrowser::OnBeforeNavigate2);
    connect(m_web, &WebBrowserControl::NavigateComplete2, this, &frmBrowser::OnNavigateComplete2);
    connect(m_web, &WebBrowserControl::DocumentComplete, this, &frmBrowser::OnDocumentComplete);
    connect(m_web, &WebBrowserControl::DownloadComplete, this, &frmBrowser::StopWorking);
    connect(m_web, &WebBrowserControl::StatusTextChange, this, &frmBrowser::SetStatusText);
    connect(m_web, &WebBrowserControl::TitleChange, this, [this](const QString& title) {
        m_pageTitle = title;
        setWindowTitle(title);
    });
    connect(m_web, &WebBrowserControl::SetSecureLockIcon, this,
            [this](int state) { m_statusPanel2->setText(state ? QStringLiteral("Secure") : QString()); });
    // The target is passed by reference: setting it sends the requested page to the new window's
    // control. Without a hook, or when the hook returns null, it stays as the control set it.
    connect(m_web, &WebBrowserControl::NewWindow2, this, [this](WebBrowserControl*& target) {
        if (Host.NewBrowserWindow)
            if (frmBrowser* window = Host.NewBrowserWindow())
                target = window->WebBrowser1();
    });
}

// The key selects the picture and also becomes the object name by which ToolButton finds the
// action. A null tag leaves the button without a localisation key.
void frmBrowser::AddButton(const QString& key, const QString& tip, const char* tag, void (frmBrowser::*slot)())
{
    QAction* action = tbToolBar->addAction(BrowserIcons::Icon(key), tip);
    action->setObjectName(key);
    action->setToolTip(tip);
    if (tag)
        action->setProperty("tag", QLatin1String(tag));
    // The lambda drops the checked flag that triggered carries, because the slots take no
    // argument.
    connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
}

QAction* frmBrowser::ToolButton(const QString& key) const
{
    for (QAction* a : tbToolBar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QString frmBrowser::StatusText() const
{
    return m_statusPanel1->text();
}
QString frmBrowser::SecureText() const
{
    return m_statusPanel2->text();
}

// Lists the entries as the box holds them, with the latest top-level page first.
QStringList frmBrowser::History() const
{
    QStringList list;
    for (int i = 0; i < cboAddress->count(); ++i)
        list << cboAddress->itemText(i);
    return list;
}

void frmBrowser::SetStatusText(const QString& text)
{
    m_statusPanel1->setText(text);
}

// Arms or disarms the page procedure. Once armed, NavigateTo records the page in m_scriptPage,
// OnBeforeNavigate2 sets m_scriptFollowing when that page starts, OnDocumentComplete sets
// m_scriptDue, and OnThreadTimer runs the procedure and disarms it.
void frmBrowser::RunScriptOnComplete(bool on)
{
    m_runScriptOnComplete = on;
    // Armed anew: the page it belongs to is the next one asked for.
    m_scriptPage = QUrl();
    m_scriptDue = false;
    m_scriptFollowing = false;
}

void frmBrowser::NavigateTo(const QString& url)
{
    if (url.isEmpty())
        return;
    // Holds the address instead of navigating while the history is being rebuilt or before the
    // first page is complete. There is one slot, so a second address replaces the first;
    // OnDocumentComplete starts the timer that visits it.
    if (m_updatingHistory || !m_firstPageComplete) {
        m_queuedAddress = url;
        m_addressQueued = true;
        return;
    }
    m_currentUrl = url;
    cboAddress->setEditText(url);
    // Ready state 4 means the page is complete; anything else is a load still under way, which is
    // stopped first.
    if (m_web->ReadyState() != 4)
        m_web->Stop();
    StartNavigating();
    ForgetPageDocument();
    if (m_runScriptOnComplete) {
        // Turns a file path or a bare host name into a full URL, as SamePage later compares it
        // with the URLs the control reports.
        m_scriptPage = QUrl::fromUserInput(url, QDir::currentPath());
        m_scriptDue = false;
        m_scriptFollowing = false;
    }
    // Online, the page is fetched afresh instead of from the cache; offline, the cache may serve
    // it. An address that is not a URL, such as a file path, also stays out of the control's
    // history.
    int flags = m_offline ? 0 : WebBrowserControl::NavNoReadFromCache;
    if (!IsUrl(url))
        flags |= WebBrowserControl::NavNoHistory;
    m_web->Navigate(url, flags);
}

void frmBrowser::StartNavigating()
{
    timNavigating->start();
}

void frmBrowser::StopNavigation()
{
    StopWorking();
    // With the names gone, a later procedure needs its module and function set again as well as
    // the flag.
    m_scriptModule.clear();
    m_scriptFunction.clear();
    // Nothing waits any more: neither a queued address nor a procedure.
    m_runScriptOnComplete = false;
    m_scriptPage = QUrl();
    m_scriptDue = false;
    m_scriptFollowing = false;
    m_web->Stop();
}

// Runs for frames too: any navigation makes the known page document stale and starts the busy
// state, but only a top-level one can affect the awaited script page.
void frmBrowser::OnBeforeNavigate2(const QString& url, bool top)
{
    ForgetPageDocument();
    StartNavigating();
    // A redirect or a page script moving on before the asked-for page
    // completed: the procedure follows the navigation.
    if (top && m_scriptPage.isValid() && m_web->ReadyState() != 4 && !SamePage(QUrl(url), m_scriptPage)
        && m_scriptFollowing)
        m_scriptPage = QUrl(url);
    if (top && m_scriptPage.isValid() && SamePage(QUrl(url), m_scriptPage))
        m_scriptFollowing = true;
}

void frmBrowser::OnNavigateComplete2(const QString& url, bool top)
{
    UpdateHistory(url, top);
}

// Moves the address to its place in the list without duplicates: with B, A listed, a completed
// top-level A gives A, B. A frame's address goes second, below the page that contains it, and
// leaves the current URL alone.
void frmBrowser::UpdateHistory(const QString& url, bool top)
{
    // While set, AddressChosen returns at once and NavigateTo only holds its address, so changes
    // to the box cannot start a navigation.
    m_updatingHistory = true;
    const int found = cboAddress->findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Saved before removeItem, which can change the edit text; the frame branch puts it back so a
    // frame does not overwrite what the user is typing.
    const QString typed = cboAddress->currentText();
    if (found >= 0)
        cboAddress->removeItem(found);
    if (!url.isEmpty() && url != QLatin1String("about:blank")) {
        if (top) {
            cboAddress->insertItem(0, url);
            cboAddress->setCurrentIndex(0);
        } else {
            cboAddress->insertItem(cboAddress->count() > 0 ? 1 : 0, url);
            cboAddress->setEditText(typed);
        }
        // Drops entries from the end, where the oldest ones have sunk.
        while (cboAddress->count() > kHistoryLimit)
            cboAddress->removeItem(cboAddress->count() - 1);
    }
    if (top) {
        m_currentUrl = url;
        if (url == QLatin1String("about:blank"))
            cboAddress->setEditText(QString());
    }
    m_updatingHistory = false;
}

void frmBrowser::OnDocumentComplete(const QString& url)
{
    // A completion reported while the control is still loading, such as a frame's, is ignored
    // until the whole page is ready.
    if (m_web->ReadyState() != 4)
        return;
    // Only the first completion maximizes the window, so a size the user chooses later is kept.
    // The option counts as set when it is missing.
    if (!m_firstPageComplete && GlobalModule::gOptions
        && GlobalModule::gOptions->Long(QStringLiteral("DocumentWindowMax"), 1) != 0)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->showMaximized();
    // The window's own first page (about:blank) is no page of the user's: it
    // is never HTML to the window and never runs a procedure.
    RefreshPageDocument();
    ArrangeControls();
    if (m_runScriptOnComplete && m_pageIsHtml && m_scriptPage.isValid() && SamePage(QUrl(url), m_scriptPage))
        m_scriptDue = true;
    // A held address goes before a due procedure. If the procedure is still armed, NavigateTo then
    // makes the held address its new page and clears m_scriptDue.
    if (m_addressQueued) {
        timThread->start(kTimerMs);
    } else if (m_scriptDue) {
        // The procedure starts as soon as the completion event has returned.
        timThread->start(0);
    }
    // Set after RefreshPageDocument, which relies on it still being false for the first page. The
    // timer fires only from the event loop, so NavigateTo finds it true by then.
    m_firstPageComplete = true;
    emit DocumentComplete(url);
}

// Updates m_pageIsHtml from the control and returns it; before the first page is complete it
// returns false and leaves the field unchanged.
bool frmBrowser::RefreshPageDocument()
{
    if (!m_firstPageComplete)
        return false;
    m_pageIsHtml = m_web->ReadyState() == 4 && m_web->pageIsHtml();
    return m_pageIsHtml;
}

void frmBrowser::OnThreadTimer()
{
    timThread->stop();
    if (m_addressQueued) {
        m_addressQueued = false;
        NavigateTo(m_queuedAddress);
        m_queuedAddress.clear();
    } else if (m_runScriptOnComplete && m_scriptDue) {
        // Disarmed before the call, so that a procedure which navigates or arms another one starts
        // from a clean state and does not run twice.
        m_runScriptOnComplete = false;
        m_scriptDue = false;
        m_scriptPage = QUrl();
        m_scriptFollowing = false;
        RunPageScript();
    }
}

// Polling ends the busy state even if no completion event arrives. Each tick while loading writes
// the busy text again over whatever the page put there.
void frmBrowser::OnNavigatingTimer()
{
    if (m_web->ReadyState() == 4)
        StopWorking();
    else
        SetStatusText(QStringLiteral("Working..."));
}

void frmBrowser::StopWorking()
{
    timNavigating->stop();
    // The busy text goes with the busy state.
    if (m_statusPanel1->text() == QLatin1String("Working..."))
        SetStatusText(QString());
}

void frmBrowser::GoBackClicked()
{
    StartNavigating();
    // When there is no page to go back to, no navigation follows, so the busy state ends here
    // instead of at a later tick.
    if (!m_web->GoBack())
        StopWorking();
}

void frmBrowser::GoForwardClicked()
{
    StartNavigating();
    if (!m_web->GoForward())
        StopWorking();
}

void frmBrowser::RefreshClicked()
{
    StartNavigating();
    m_web->Refresh();
}

void frmBrowser::HomeClicked()
{
    StartNavigating();
    m_web->GoHome();
}

void frmBrowser::SearchClicked()
{
    const Manager* m = GlobalModule::gManager.get();
    const QString folder = m ? m->ProgramFolder() : QCoreApplication::applicationDirPath();
    StartNavigating();
    // The search page is a local file under the program folder, passed as a file URL; without a
    // Manager the executable's folder is used.
    m_web->Navigate2(QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("AppData/search.htm"))).toString());
}

void frmBrowser::CharsetClicked()
{
    if (Host.PopupCharsetMenu)
        Host.PopupCharsetMenu(this);
}

// With toggle the state flips, without it the button is only brought into line; apply also passes
// the state to the control. setChecked does not emit triggered, so updating the button does not
// call its slot again.
void frmBrowser::SetOffline(bool toggle, bool apply)
{
    if (toggle)
        m_offline = !m_offline;
    if (QAction* button = ToolButton(QStringLiteral("OffLine"))) {
        button->setChecked(m_offline);
        button->setToolTip(UiText(m_offline ? UiTextId::Offline : UiTextId::Online));
    }
    if (apply)
        m_web->setOffline(m_offline);
}

void frmBrowser::OpenLocalFile()
{
    // Works without a Manager too: the dialog then gets an empty start folder and the chosen one
    // is not remembered.
    Manager* m = GlobalModule::gManager.get();
    qrx::xml::DomElement settings =
        m ? m->GetSettingsObject(QStringLiteral("FormBrowser"), true) : qrx::xml::DomElement();
    const QString folder =
        m ? m->GetParamString(settings, QStringLiteral("OpenFileInitialPath"), QString()) : QString();
    QString path;
    // A missing hook, a cancelled dialog and an empty path all end here, before the stored folder
    // is changed.
    if (!Host.ShowOpenFileDialog || !Host.ShowOpenFileDialog(folder, path) || path.isEmpty())
        return;
    if (m)
        m->SetParamString(settings, QStringLiteral("OpenFileInitialPath"), QFileInfo(path).absolutePath());
    NavigateTo(path);
}

void frmBrowser::AddressChosen()
{
    if (m_updatingHistory)
        return;
    // Surrounding blanks are cut, and NavigateTo ignores what is then empty.
    NavigateTo(cboAddress->currentText().trimmed());
}

void frmBrowser::NavigateToDropped(const QMimeData* mime)
{
    QString target;
    if (mime->hasUrls() && !mime->urls().isEmpty()) {
        // Only the first of several dropped URLs is used. A local file becomes a plain path, which
        // NavigateTo treats differently from a URL.
        const QUrl first = mime->urls().first();
        target = first.isLocalFile() ? first.toLocalFile() : first.toString();
    } else if (mime->hasText()) {
        target = mime->text().trimmed();
    }
    if (!target.isEmpty())
        NavigateTo(target);
}

// Handles drags and clicks for the address box and the status bar; returning true keeps the event
// from the watched widget.
bool frmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboAddress || watched == staWebBrowserStatusBar) {
        if (event->type() == QEvent::DragEnter) {
            auto* e = static_cast<QDragEnterEvent*>(event);
            if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) {
                // The drag has to be accepted on entry, or Qt delivers no drop to the widget.
                e->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            NavigateToDropped(e->mimeData());
            e->acceptProposedAction();
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease && watched == staWebBrowserStatusBar) {
            // A click on the status bar moves the focus to the page, and the event still goes on
            // to the bar itself.
            FocusPage();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmBrowser::PrintPage()
{
    return m_web->ExecWB(BrowserCommand::Print, BrowserCommandOption::DoDefault);
}
bool frmBrowser::PrintPreviewPage()
{
    return m_web->ExecWB(BrowserCommand::PrintPreview, BrowserCommandOption::DoDefault);
}

bool frmBrowser::SavePageAs()
{
    return m_web->ExecWB(BrowserCommand::SaveAs, BrowserCommandOption::DoDefault);
}

void frmBrowser::SetTextSize(int size)
{
    // Sizes outside 0 to 4 are ignored and the current one stays.
    if (size >= 0 && size <= 4)
        m_web->ExecWB(BrowserCommand::Zoom, BrowserCommandOption::DoDefault, size);
}

void frmBrowser::FocusPage()
{
    // Asks the control afresh, since m_pageIsHtml may date from an earlier page; when no complete
    // HTML page is shown, the control itself takes the focus.
    if (RefreshPageDocument())
        m_web->FocusPage();
    else
        m_web->setFocus();
}

bool frmBrowser::FocusContent()
{
    FocusPage();
    return true;
}

void frmBrowser::ArrangeControls()
{
    // The layout places the controls; nothing to do while minimised.
}

QString frmBrowser::PageCharset() const
{
    // Both tests are needed: m_pageIsHtml stays false for the window's own first page, while the
    // control's answer reflects what it shows now.
    return m_pageIsHtml && m_web->pageIsHtml() ? m_web->pageCharset() : QString();
}

void frmBrowser::SetPageCharset(const QString& name)
{
    if (m_pageIsHtml && m_web->pageIsHtml())
        m_web->setPageCharset(name);
}

void frmBrowser::changeEvent(QEvent* event)
{
    // Qt sends this event on losing activation as well, so isActiveWindow limits the refresh to
    // the window that has just become active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Host.RefreshCommandState)
        Host.RefreshCommandState(this);
    QWidget::changeEvent(event);
}

void frmBrowser::closeEvent(QCloseEvent* event)
{
    // Its own command may be waiting in a dialog or a page read: the close waits for it.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // If the close is deferred, nothing has been stopped yet and the window goes on working.
    // Inside an MDI area the frame around this widget is passed on, otherwise the widget itself.
    if (m_alive && CloseDeferral::Defer(event, frame ? static_cast<QWidget*>(frame) : this))
        return;
    // Cleared before the clean-up so that the calls below, including the hook, already find the
    // window closing. Stopping both timers keeps a held address or a due procedure from starting
    // afterwards.
    m_alive = false;
    timNavigating->stop();
    timThread->stop();
    m_web->Stop();
    ForgetPageDocument();
    if (Host.RefreshCommandState)
        Host.RefreshCommandState(this);
    event->accept();
}
