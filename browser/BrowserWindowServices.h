#pragma once

#include "core/BrowserScriptType.h"
#include "platform/html/HtmlElementMode.h"
#include "platform/html/HtmlFormMethod.h"
#include "platform/html/HtmlTextMode.h"

#include <QString>

// What the main window and automation ask of a web-browser child window. The
// browser window implements it; the main window finds its browser windows
// among its children by this interface, and tests attach stand-ins.
class BrowserWindowServices
{
public:
    virtual ~BrowserWindowServices() = default;

    // True from the window's load until its unload.
    virtual bool IsAlive() const = 0;
    // The name by which the main window and automation find the window.
    virtual QString BrowserId() const = 0;
    virtual void LetBrowserId(const QString& name) = 0;
    virtual QString CurrentUrl() const = 0;
    virtual QString PageTitle() const = 0;
    // An empty address is ignored; one given before the first page completed
    // is held and visited then.
    virtual void NavigateTo(const QString& url) = 0;
    // Stops navigating and drops the per-page script about to run.
    virtual void StopNavigation() = 0;
    // The per-page script: with the flag set, the next completed HTML page
    // runs that procedure once (module and function both named); the flag
    // then clears itself.
    virtual void ScriptModuleName(const QString& name) = 0;
    virtual void ScriptFunctionName(const QString& name) = 0;
    virtual void ScriptType(BrowserScriptType type) = 0;
    virtual void NavigateId(const QString& id) = 0;
    virtual void RunScriptOnComplete(bool on) = 0;
    // The page's print, print preview and save-as dialogs. False when the
    // user cancelled the dialog or the print or save failed.
    virtual bool PrintPage() = 0;
    virtual bool PrintPreviewPage() = 0;
    virtual bool SavePageAs() = 0;
    // Gives the focus to the page body (or the browser control).
    virtual bool FocusContent() = 0;
    // Lays out address bar, status bar and browser control.
    virtual void ArrangeControls() = 0;
    // The character set of the shown HTML page in lower case, "" when no HTML
    // page is shown; setting one reloads the page in it.
    virtual QString PageCharset() const = 0;
    virtual void SetPageCharset(const QString& name) = 0;
    // Page automation of form fields, clicks and element texts. False when
    // the page has no such element or the operation fails there.
    virtual bool HtmlSet(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                         const QString& text) = 0;
    virtual bool HtmlMethod(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                            qrx::html::HtmlFormMethod method) = 0;
    virtual bool HtmlGet(qrx::html::HtmlElementMode elementMode, const QString& element, int index,
                         qrx::html::HtmlTextMode textMode, const QString& attribute, QString& text) = 0;
    // Text size 0 (smallest) to 4 (largest) of this window's page.
    virtual void SetTextSize(int) { }
    // The window's Convert to XHTML command.
    virtual void ConvertToXhtml() { }
};
