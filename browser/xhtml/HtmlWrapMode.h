#pragma once

// What XhtmlTools::WrapInHtmlBody gives back: the html element, or a document
// fragment holding it. The numbers are the node types of the two results.
enum class HtmlWrapMode {
    Element = 1,
    Fragment = 11,
};
