#pragma once

#include "browser/BrowserScripts.h"

// Browser windows' per-page procedures and Script button, run by the script
// registry of the running controller. The registry is looked up at each
// call: without one no procedure runs and no job matches.
class BrowserScriptsAdapter : public BrowserScripts
{
public:
    void RunBrowserProcedure(BrowserScriptType scriptType, BrowserWindowServices* window,
                             const qrx::xml::DomDocument& dom, const QString& moduleName, const QString& functionName,
                             const QString& navigateId) override;
    bool RunMatchingJobs(const qrx::xml::DomDocument& dom, BrowserWindowServices* window) override;
};
