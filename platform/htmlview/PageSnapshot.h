#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace qrx::html {

// The top-level nodes of a real web page, as the engine serializes them, with
// the page's character set, content type and title: the input of the XHTML
// conversion.
class PageSnapshot
{
public:
    struct Node
    {
        int nodeType = 0; // 1 element, 8 comment, 10 document type
        QString nodeName;
        QString data;      // comment data; the declaration text of a document type
        QString outerHtml; // elements
    };
    // One piece of conversion input.
    struct Part
    {
        enum Kind { CommentElement, Text, Markup };
        Kind kind;
        QString text;
    };

    // Read from the engine's own result, not through JSON: the page's markup can
    // be megabytes, and every conversion of it costs.
    static PageSnapshot fromVariant(const QVariant& result);
    // The script run in the page's isolated world; it returns what fromVariant reads.
    static QString script();

    bool isValid() const { return m_valid; }
    const QList<Node>& nodes() const { return m_nodes; }
    QString charset() const { return m_charset; }
    QString contentType() const { return m_contentType; }
    QString title() const { return m_title; }
    // A document type becomes a comment element holding "<!DOCTYPE ...>"; a comment
    // that starts and ends with "?" becomes the text "<?...?>" (the engine parses
    // processing instructions so); other comments "<!--...-->"; elements their markup.
    QList<Part> conversionInput() const;

private:
    bool m_valid = false;
    QList<Node> m_nodes;
    QString m_charset;
    QString m_contentType;
    QString m_title;
};

} // namespace qrx::html
