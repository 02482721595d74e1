#include "app/BrowserScriptsAdapter.h"

#include "browser/BrowserWindowServices.h"
#include "core/ScriptBrowserWindow.h"
#include "core/ScriptServices.h"

namespace {

// The window as a run reads it: its address and name, and the page the
// window has already converted (so the page is not converted twice). All
// copied before anything runs: a job may close the window, and the Script
// button runs one job after another.
class PageOfWindow : public ScriptBrowserWindow
{
public:
    PageOfWindow(const BrowserWindowServices& window, const qrx::xml::DomDocument& page)
        : m_url(window.CurrentUrl())
        , m_id(window.BrowserId())
        , m_page(page)
    { }

    QString CurrentUrl() const override { return m_url; }
    QString BrowserId() const override { return m_id; }
    qrx::xml::DomDocument GetXhtmlDocument() override { return m_page; }

private:
    QString m_url;
    QString m_id;
    qrx::xml::DomDocument m_page;
};

} // namespace

void BrowserScriptsAdapter::RunBrowserProcedure(BrowserScriptType scriptType, BrowserWindowServices* window,
                                                const qrx::xml::DomDocument& dom, const QString& moduleName,
                                                const QString& functionName, const QString& navigateId)
{
    ScriptServices* scripts = ScriptServices::Installed();
    if (!scripts || !window)
        return;
    PageOfWindow page(*window, dom);
    scripts->RunBrowserProcedure(scriptType, page, moduleName, functionName, navigateId);
}

bool BrowserScriptsAdapter::RunMatchingJobs(const qrx::xml::DomDocument& dom, BrowserWindowServices* window)
{
    ScriptServices* scripts = ScriptServices::Installed();
    if (!scripts || !window)
        return false;
    PageOfWindow page(*window, dom);
    return scripts->RunMatchingJobs(dom, page);
}
