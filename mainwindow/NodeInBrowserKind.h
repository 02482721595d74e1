#pragma once

// Which node the View menu shows in the browser window: the html element
// around or below the selection, or the selection (the document when nothing
// is selected) as XHTML or as XML.
enum class NodeInBrowserKind {
    HtmlElement = 1,
    SelectionAsXhtml = 2,
    SelectionAsXml = 3,
};
