#pragma once

#include "browser/BrowserWindowHost.h"
#include "browser/BrowserWindowServices.h"
#include "browser/XhtmlMetadataMode.h"
#include "browser/XhtmlOutputMode.h"
#include "browser/xhtml/PageConversionNode.h"
#include "core/ScriptBrowserWindow.h"
#include "platform/xml/DomDocument.h"

#include <QUrl>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QStatusBar;
class QTimer;
class QToolBar;
class XhtmlTools;

namespace qrx::html {
class PageSnapshot;
class WebBrowserControl;
} // namespace qrx::html

// A web-browser child window of the main window: a toolbar, an address box
// whose list is the history, one browser control and a status bar. The
// window navigates with a queue of one address (addresses given before its
// first page completed wait for it), runs a per-page procedure once after the
// page it was asked for, converts the shown page to XHTML, and automates the
// page's forms for scripts. It is alive from its construction until it
// closes; the main window finds it by its name.
class frmBrowser : public QWidget, public BrowserWindowServices, public ScriptBrowserWindow
{
    Q_OBJECT
public:
    // A window made for a page that asked for one skips its own blank page:
    // the engine loads the page into it.
    explicit frmBrowser(QWidget* parent = nullptr, bool forNewWindowRequest = false);
    ~frmBrowser() override;

    // Hooks into the main window; set by the creator before the first use.
    BrowserWindowHost Host;

    bool IsAlive() const override { return m_alive; }
    QString BrowserId() const override { return m_browserId; }
    void LetBrowserId(const QString& name) override { m_browserId = name; }
    QString CurrentUrl() const override { return m_currentUrl; }
    QString PageTitle() const override { return m_pageTitle; }
    void NavigateTo(const QString& url) override;
    void StopNavigation() override;
    void ScriptModuleName(const QString& name) override { m_scriptModule = name; }
    void ScriptFunctionName(const QString& name) override { m_scriptFunction = name; }
    void ScriptType(BrowserScriptType type) override { m_scriptType = type; }
    void NavigateId(const QString& id) override { m_navigateId = id; }
    void RunScriptOnComplete(bool on) override;
    bool PrintPage() override;
    bool PrintPreviewPage() override;
    bool SavePageAs() override;
    void SetTextSize(int size) override;
    bool FocusContent() override;
    void ArrangeControls() override;
    QString PageCharset() const override;
    void SetPageCharset(const QString& name) override;
    bool HtmlSet(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                 const QString& text) override;
    bool HtmlMethod(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                    qrx::html::HtmlFormMethod method) override;
    bool HtmlGet(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                 qrx::html::HtmlTextMode textMode, const QString& attribute, QString& text) override;
    void ConvertToXhtml() override;

    // The shown page as a new XHTML DOM converted with the options' settings;
    // null when no HTML page is shown.
    qrx::xml::DomDocument GetXhtmlDocument() override;
    qrx::xml::DomDocument ConvertWithOptions(bool showMessage);
    // Converts the shown page with prepared tools; null when the page is not
    // HTML. A nesting warning still gives the document.
    qrx::xml::DomDocument ConvertShownPage(XhtmlTools& tools, bool showMessage);
    // The page's top-level nodes as the conversion reads them.
    static PageConversionInput ConversionInput(const qrx::html::PageSnapshot& snapshot);
    // The toolbar's Script button: the page to every matching job.
    void ApplyMatchingScripts();
    void OpenLocalFile();
    // Toggles the offline state when asked, shows it on the button, and hands
    // it to the control when asked.
    void SetOffline(bool toggle, bool apply);
    bool Offline() const { return m_offline; }

    qrx::html::WebBrowserControl* WebBrowser1() const { return m_web; }
    QComboBox* AddressBox() const { return cboAddress; }
    QToolBar* ToolBar() const { return tbToolBar; }
    // Panel 1 and 2 of the window's status bar.
    QString StatusText() const;
    QString SecureText() const;
    // The toolbar button by key ("Back", "Search", "OffLine" ...).
    QAction* ToolButton(const QString& key) const;
    // The history entries of the address box, most recent first.
    QStringList History() const;
    bool FirstPageComplete() const { return m_firstPageComplete; }

    // The most addresses the history keeps; older ones drop off its end.
    static constexpr int kHistoryLimit = 100;

signals:
    // A page (the top frame) has completed with the control complete.
    void DocumentComplete(const QString& url);
    // The per-page procedure has been handed to the script registry.
    void PageScriptRan();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void AddButton(const QString& key, const QString& tip, const char* tag, void (frmBrowser::*slot)());
    void OnBeforeNavigate2(const QString& url, bool top);
    void OnNavigateComplete2(const QString& url, bool top);
    void OnDocumentComplete(const QString& url);
    void UpdateHistory(const QString& url, bool top);
    bool RefreshPageDocument();
    void ForgetPageDocument() { m_pageIsHtml = false; }
    void OnThreadTimer();
    void OnNavigatingTimer();
    void StopWorking();
    void RunPageScript();
    void StartNavigating();
    void FocusPage();
    void SetStatusText(const QString& text);
    void GoBackClicked();
    void GoForwardClicked();
    void StopClicked() { StopNavigation(); }
    void RefreshClicked();
    void HomeClicked();
    void SearchClicked();
    void CharsetClicked();
    void OfflineClicked() { SetOffline(true, true); }
    // A preview closed without printing needs no report on the toolbar.
    void PrintPreviewClicked() { PrintPreviewPage(); }
    void AddressChosen();
    void NavigateToDropped(const class QMimeData* mime);
    void AddMetadata(qrx::xml::DomDocument dom, XhtmlTools& tools, XhtmlMetadataMode mode, const QString& source);
    void DeliverConverted(const qrx::xml::DomDocument& dom, XhtmlOutputMode mode, const QString& path,
                          const QString& xpath, XhtmlTools& tools);

    qrx::html::WebBrowserControl* m_web = nullptr;
    QToolBar* tbToolBar = nullptr;
    QLabel* lblAddress = nullptr;
    QComboBox* cboAddress = nullptr;
    QStatusBar* staWebBrowserStatusBar = nullptr;
    QLabel* m_statusPanel1 = nullptr;
    QLabel* m_statusPanel2 = nullptr;
    QTimer* timNavigating = nullptr;
    QTimer* timThread = nullptr;

    bool m_alive = true;
    QString m_browserId;
    QString m_currentUrl;
    QString m_pageTitle;
    bool m_firstPageComplete = false;
    bool m_updatingHistory = false;
    bool m_addressQueued = false;
    QString m_queuedAddress;
    bool m_pageIsHtml = false;
    bool m_offline = true;

    // The per-page procedure. It belongs to the navigation asked for after it
    // was armed: only the completion of that address runs it, once.
    QString m_scriptModule;
    QString m_scriptFunction;
    BrowserScriptType m_scriptType = BrowserScriptType::WithoutDocument;
    QString m_navigateId;
    bool m_runScriptOnComplete = false;
    QUrl m_scriptPage;
    bool m_scriptDue = false;
    bool m_scriptFollowing = false;
};
