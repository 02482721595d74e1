#pragma once

// The fixed filters of the open and save file dialogs.
enum class FileFilterKind {
    None = 0, // no fixed filter: the dialog takes the extension sets
    Xml = 1,
    XmlOrHtml, // XML, XSL and XSD files; HTML files; all files
    Html,      // HTML files; all files
    AnyOrWeb,  // all files; web documents; images
    Program,   // programs; all files
};
