#pragma once

#include <QList>
#include <QString>

// One top-level node of a page shown in a browser window, as the XHTML
// conversion reads it. The browser window fills a list of these from the
// engine's snapshot of the page; the conversion needs nothing else of the page.
struct PageConversionNode
{
    enum class Kind {
        // An element: `name` is its node name as the page reports it (nodes
        // whose name begins with "/" stand for stray end tags), `text` its
        // outer HTML.
        Element,
        // A comment or the document type: `text` is its markup as it stands in
        // the page: "<!--...-->", "<?...?>" (a processing instruction the page
        // parsed as a comment) or "<!DOCTYPE ...>".
        Comment,
        // A text node: `text` is the text.
        Text,
        // A processing instruction: `name` is the target, `text` the data.
        ProcessingInstruction,
    };

    Kind kind = Kind::Element;
    QString name;
    QString text;
};

using PageConversionInput = QList<PageConversionNode>;
