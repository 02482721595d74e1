// Web-browser child windows: made, found by name, and given addresses;
// the page automation that scripts reach through them.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "browser/frmBrowser.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

namespace {

// HTML files, then all files.
constexpr FileFilterKind kHtmlFilterKind = FileFilterKind::Html;

} // namespace

// Goes from the browser interface back to the child window that holds it, comparing it with what
// BrowserOf casts out of each child. Null is turned away first because BrowserOf gives null for
// document views too, so a null argument would match the first of those.
QMdiSubWindow* frmMain::SubWindowOfBrowser(const BrowserWindowServices* browser) const
{
    if (!browser)
        return nullptr;
    for (QMdiSubWindow* w : ChildWindows())
        if (BrowserOf(w) == browser)
            return w;
    return nullptr;
}

// Searches in creation order, so the oldest window wins if two carry the same id. IsAlive is not
// asked here: a window is found by name even when it is not live. An empty name finds nothing,
// which leaves the choice of a default window to the caller.
BrowserWindowServices* frmMain::FindBrowserWindow(const QString& windowName) const
{
    if (windowName.isEmpty())
        return nullptr;
    for (QMdiSubWindow* w : ChildWindows()) {
        BrowserWindowServices* browser = BrowserOf(w);
        // Names compare with case: "Web" and "web" are two windows.
        if (browser && browser->BrowserId() == windowName)
            return browser;
    }
    return nullptr;
}

// Tries the named window, or the active one if no name is given, and makes a window only as the
// last resort. A name that is not found does not fall back to the active window: "Web" with create
// false gives null even while another browser window is active.
BrowserWindowServices* frmMain::FindOrCreateBrowserWindow(const QString& windowName, BrowserWindowKind kind,
                                                          bool useActive, bool create)
{
    // ByName is a lookup and nothing more: useActive and create have no effect on it.
    if (kind == BrowserWindowKind::ByName)
        return FindBrowserWindow(windowName);
    if (!windowName.isEmpty()) {
        if (BrowserWindowServices* named = FindBrowserWindow(windowName))
            return named;
    } else if (useActive) {
        BrowserWindowServices* active = nullptr;
        // GetActiveBrowser may fill in the pointer and still return false, for a window that is
        // not live, so the pointer counts only on true.
        if (GetActiveBrowser(active, kind == BrowserWindowKind::NamedOrFirstLive ? ActiveBrowserMode::OrFirstLive
                                                                                 : ActiveBrowserMode::ActiveChild))
            return active;
    }
    if (!create)
        return nullptr;
    return CreateBrowserWindow(!windowName.isEmpty(), windowName);
}

// Null means that the window made does not offer BrowserWindowServices. forPageRequest reaches
// only the built-in frmBrowser; a window from m_browserFactory is made without it.
BrowserWindowServices* frmMain::CreateBrowserWindow(bool useName, const QString& windowName, bool forPageRequest)
{
    QWidget* window = m_browserFactory ? m_browserFactory() : new frmBrowser(nullptr, forPageRequest);
    auto* browser = dynamic_cast<BrowserWindowServices*>(window);
    if (!browser) {
        delete window;
        return nullptr;
    }
    // Only a frmBrowser has the Host callbacks; another kind of window from the factory goes
    // without them.
    if (auto* web = qobject_cast<frmBrowser*>(window))
        ConnectBrowserWindow(web);
    // The counter moves only for windows without a name: with m_browserCounter at 4 the next one
    // becomes "b5", and a named window in between leaves it at 4.
    browser->LetBrowserId(useName ? windowName : QStringLiteral("b") + QString::number(++m_browserCounter));
    AddChildWindow(window)->show();
    return browser;
}

// The window reaches dialogs, menus and status through these callbacks instead of knowing the
// frame. Each one that captures this must not be called once the frame is gone.
void frmMain::ConnectBrowserWindow(frmBrowser* window)
{
    BrowserWindowHost& host = window->Host;
    host.RefreshCommandState = [this](frmBrowser* w) { RefreshCommandState(w); };
    host.ShowOpenFileDialog = [this](const QString& folder, QString& path) {
        path.clear();
        return ShowOpenFileDialog(folder, false, kHtmlFilterKind, 1, false, path);
    };
    // True only if a file was chosen and ConfirmOverwrite then allowed the write. After a refusal
    // path already holds the chosen file, so the caller must go by the result and not by path.
    host.ShowSaveFileDialog = [this](const QString& folder, const QString& proposed, QString& path) {
        path = proposed;
        if (!ShowSaveFileDialog(folder, false, kHtmlFilterKind, 1, true, path))
            return false;
        bool mayWrite = false;
        ConfirmOverwrite(path, mayWrite);
        return mayWrite;
    };
    host.SaveDialogFolder = [this](const QString& folder) { return m_fileDialogs.SaveStartFolder(folder); };
    // Unlike the callback above, this one does not call ConfirmOverwrite; true means only that a
    // target was chosen.
    host.ShowSaveFileDialogForTarget = [this](const QString& proposed, QString& path) {
        path = proposed;
        return ShowSaveFileDialog(QString(), true, FileFilterKind::None, 1, false, path);
    };
    host.PopupCharsetMenu = [this](frmBrowser* w) { PopupCharsetMenu(w); };
    host.OpenDomInNewWindow = [this](const qrx::xml::DomDocument& dom, const QString& title) {
        OpenDomInNewWindow(dom, title);
    };
    host.RunDialog = [this](QDialog& dialog) { return RunDialog(dialog); };
    host.ShowMessage = [this](const QString& text) { ShowMessageBox(text, 0, UiText(UiTextId::QuorixXMLEditor)); };
    host.ReportCommandResult = [this](bool ok) { ReportCommandResult(ok); };
    host.SetStatusTextById = [this](UiTextId text) { SetStatusTextById(text); };
    host.ShowPleaseWait = [this] { ShowPleaseWait(); };
    host.HidePleaseWait = [this] { HidePleaseWait(); };
    // The new window gets a generated id. The result is null if the factory supplies a window that
    // is not a frmBrowser.
    host.NewBrowserWindow = [this]() -> frmBrowser* {
        return dynamic_cast<frmBrowser*>(CreateBrowserWindow(false, QString(), true));
    };
}

// Picks or makes the window, brings it forward if asked, then navigates. It returns the window's
// id, by which later calls can reach the same window, or an empty string if there is no window.
QString frmMain::OpenUrlInBrowser(const QString& url, BrowserWindowChoice mode, bool bringToFront,
                                  const QString& windowName, bool scriptFlag, const QString& moduleName,
                                  const QString& functionName, BrowserScriptType scriptType, const QString& navigateId)
{
    BrowserWindowServices* browser = nullptr;
    switch (mode) {
    case BrowserWindowChoice::New:
        browser = CreateBrowserWindow(false, QString());
        break;
    case BrowserWindowChoice::ActiveOrFirstLive:
        browser = FindOrCreateBrowserWindow(QString(), BrowserWindowKind::NamedOrFirstLive, true, true);
        break;
    case BrowserWindowChoice::Named:
        // useActive is false, so an empty windowName does not take over the active browser: a new
        // window with a generated id is made.
        browser = FindOrCreateBrowserWindow(windowName, BrowserWindowKind::NamedOrActive, false, true);
        break;
    }
    if (!browser)
        return QString();
    if (bringToFront) {
        if (QMdiSubWindow* w = SubWindowOfBrowser(browser)) {
            // A minimised child has to be restored first, or activating it would leave its page
            // out of sight; a maximised one goes back to its normal size as well.
            w->showNormal();
            m_mdi->setActiveSubWindow(w);
            w->raise();
        }
    }
    // With an empty address the window is still made and brought forward, but the script arguments
    // are dropped, as there is no navigation for them to follow.
    if (!url.isEmpty()) {
        // The script is armed before the navigation starts: pages complete
        // asynchronously.
        if (scriptFlag) {
            browser->ScriptModuleName(moduleName);
            browser->ScriptFunctionName(functionName);
            browser->ScriptType(scriptType);
            browser->NavigateId(navigateId);
            browser->RunScriptOnComplete(true);
        }
        browser->NavigateTo(url);
    }
    return browser->BrowserId();
}

QString frmMain::OpenUrlInBrowser(const QString& url, BrowserWindowChoice mode, bool bringToFront,
                                  const QString& windowName)
{
    return OpenUrlInBrowser(url, mode, bringToFront, windowName, false, QString(), QString(),
                            BrowserScriptType::WithoutDocument, QString());
}

// Whether a window is really made depends on mode: ActiveOrFirstLive reuses a live one, while
// Named makes a new one because the name passed on is empty.
QString frmMain::OpenNewBrowserWindow(BrowserWindowChoice mode, const QString& url, bool bringToFront)
{
    return OpenUrlInBrowser(url, mode, bringToFront, QString(), false, QString(), QString(),
                            BrowserScriptType::WithoutDocument, QString());
}

QString frmMain::BrowsableUrl(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return QString();
    // A local path is opened as the file it names; a relative one would
    // depend on the editor's working folder and is not taken.
    if (QDir::isAbsolutePath(text) && !text.contains(QLatin1Char(':')))
        return QUrl::fromLocalFile(text).toString();
    // Strict mode rejects malformed text instead of repairing it, so a mistyped address does not
    // turn into a different one.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return QString();
        return url.toString();
    }
    if (scheme == QLatin1String("file"))
        return url.toString();
    // Any other scheme ends here, "mailto:" and "javascript:" among them.
    return QString();
}

// Create is false, so asking for a property does not open a window as a side effect. If the active
// child is a document view, the first live browser window answers.
QString frmMain::GetBrowserProperty(BrowserProperty mode)
{
    BrowserWindowServices* browser =
        FindOrCreateBrowserWindow(QString(), BrowserWindowKind::NamedOrFirstLive, true, false);
    if (!browser)
        return QString();
    switch (mode) {
    case BrowserProperty::Name:
        return browser->BrowserId();
    case BrowserProperty::Address:
        return browser->CurrentUrl();
    case BrowserProperty::PageTitle:
        return browser->PageTitle();
    }
    return QString();
}

// An empty windowName means the active child, and only if it is a live browser window. False
// covers both a missing window and a failed HtmlSet.
bool frmMain::SetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode, const QString& element,
                             int index, const QString& text)
{
    BrowserWindowServices* browser =
        FindOrCreateBrowserWindow(windowName, BrowserWindowKind::NamedOrActive, true, false);
    return browser && browser->HtmlSet(elementMode, element, index, text);
}

bool frmMain::InvokeBrowserHtmlMethod(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                      const QString& element, int index, qrx::html::HtmlFormMethod method)
{
    BrowserWindowServices* browser =
        FindOrCreateBrowserWindow(windowName, BrowserWindowKind::NamedOrActive, true, false);
    return browser && browser->HtmlMethod(elementMode, element, index, method);
}

QString frmMain::GetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                const QString& element, int index, qrx::html::HtmlTextMode textMode,
                                const QString& attribute)
{
    BrowserWindowServices* browser =
        FindOrCreateBrowserWindow(windowName, BrowserWindowKind::NamedOrActive, true, false);
    QString text;
    // Text that a failed HtmlGet may have left behind is not passed on. The caller gets an empty
    // string for a missing window, a failure and an empty value alike.
    if (!browser || !browser->HtmlGet(elementMode, element, index, textMode, attribute, text))
        return QString();
    return text;
}
