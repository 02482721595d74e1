#pragma once

#include "browser/BrowserWindowServices.h"

#include <QWidget>

namespace qrx::html {
class WebBrowserControl;
}

// A web-browser child window of the main window: one browser control that
// shows real web pages. The window is alive from its construction until it
// closes; the main window finds it by its name.
class frmBrowser : public QWidget, public BrowserWindowServices
{
    Q_OBJECT
public:
    explicit frmBrowser(QWidget* parent = nullptr);
    ~frmBrowser() override;

    bool IsAlive() const override { return m_alive; }
    QString BrowserId() const override { return m_browserId; }
    void LetBrowserId(const QString& name) override { m_browserId = name; }
    QString CurrentUrl() const override { return m_currentUrl; }
    QString PageTitle() const override { return m_pageTitle; }
    void NavigateTo(const QString& url) override;
    void StopNavigation() override;
    void ScriptModuleName(const QString& name) override { m_scriptModule = name; }
    void ScriptFunctionName(const QString& name) override { m_scriptFunction = name; }
    void ScriptType(int type) override { m_scriptType = type; }
    void NavigateId(const QString& id) override { m_navigateId = id; }
    void RunScriptOnComplete(bool on) override { m_runScriptOnComplete = on; }
    void PrintPage() override;
    void PrintPreviewPage() override;
    void SavePageAs() override;
    void SetTextSize(int size) override;
    bool FocusContent() override;
    void ArrangeControls() override;
    QString PageCharset() const override;
    void SetPageCharset(const QString& name) override;
    bool HtmlSet(int elementMode, const QString& element, int index, const QString& text) override;
    bool HtmlMethod(int elementMode, const QString& element, int index, int method) override;
    bool HtmlGet(int elementMode, const QString& element, int index, int textMode, const QString& attribute,
                 QString& text) override;

    qrx::html::WebBrowserControl* WebBrowser1() const { return m_web; }

signals:
    // A page (the top frame) has completed.
    void DocumentComplete(const QString& url);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    qrx::html::WebBrowserControl* m_web = nullptr;
    bool m_alive = true;
    QString m_browserId;
    QString m_currentUrl;
    QString m_pageTitle;
    // The per-page script as the main window sets it; running it needs the
    // script host, which this window does not reach yet.
    QString m_scriptModule;
    QString m_scriptFunction;
    int m_scriptType = 0;
    QString m_navigateId;
    bool m_runScriptOnComplete = false;
};
