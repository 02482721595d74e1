#pragma once

#include "platform/xml/DomDocument.h"

#include <QString>

// What a script run reads of a web-browser window: its address and name for
// a procedure's arguments and its page as an XHTML document. The browser
// window implements it; the run reads it before the procedure starts, so a
// procedure that closes the window leaves nothing pointing at it.
class ScriptBrowserWindow
{
public:
    virtual ~ScriptBrowserWindow() = default;

    virtual QString CurrentUrl() const = 0;
    virtual QString BrowserId() const = 0;
    // The shown page converted to XHTML; a null document when the window
    // shows no HTML page.
    virtual qrx::xml::DomDocument GetXhtmlDocument() = 0;
};
