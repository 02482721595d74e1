#pragma once

// What a browser window's per-page procedure is given first: nothing, or the
// page converted to an XHTML DOM. Automation passes a number; 0 has always
// meant no document and every other number the document.
enum class BrowserScriptType {
    WithoutDocument = 0,
    WithDocument = 1,
};

constexpr BrowserScriptType BrowserScriptTypeOf(int number)
{
    return number == int(BrowserScriptType::WithoutDocument) ? BrowserScriptType::WithoutDocument
                                                             : BrowserScriptType::WithDocument;
}
