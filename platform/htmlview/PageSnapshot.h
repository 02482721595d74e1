#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace qrx::html {

// The top-level nodes of a real web page, as the engine serializes them, with
// the page's character set, content type and title: the input of the XHTML
// conversion.
class PageSnapshot
{
public:
    struct Node
    {
        int nodeType = 0;      // 1 element, 8 comment, 10 document type
        QString nodeName;
        QString data;          // comment data; the declaration text of a document type
        QString outerHtml;     // elements
    };
    // One piece of conversion input.
    struct Part
    {
        enum Kind { CommentElement, Text, Markup };
        Kind kind;
        QString text;
    };

    static PageSnapshot fromJson(const QJsonObject& o);
    // The script run in the page's isolated world; it returns what fromJson reads.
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
