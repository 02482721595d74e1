#pragma once

#include "core/BrowserScriptType.h"
#include "platform/xml/DomDocument.h"

#include <QString>

class BrowserWindowServices;

// The two entry points of the script registry that browser windows use: a
// per-page procedure and the jobs whose match path selects a node of the
// page. The composition root installs the registry's adapter; without one no
// procedure runs and no job matches.
class BrowserScripts
{
public:
    virtual ~BrowserScripts() = default;

    // Runs the procedure with, by its parameters, the page's XHTML DOM (with
    // WithDocument, null otherwise), the window's address, its name and the
    // navigate id. Errors are the registry's to report.
    virtual void RunBrowserProcedure(BrowserScriptType scriptType, BrowserWindowServices* window,
                                     const qrx::xml::DomDocument& dom, const QString& moduleName,
                                     const QString& functionName, const QString& navigateId) = 0;
    // True when at least one job ran on the DOM.
    virtual bool RunMatchingJobs(const qrx::xml::DomDocument& dom, BrowserWindowServices* window) = 0;

    static BrowserScripts* Installed() { return s_installed; }
    static void Install(BrowserScripts* scripts) { s_installed = scripts; }

private:
    static inline BrowserScripts* s_installed = nullptr;
};
