#pragma once

#include "browser/xhtml/HtmlWrapMode.h"
#include "browser/xhtml/PageConversionNode.h"
#include "document/HtmlCompatibleWriter.h"
#include "document/XhtmlFilter.h"
#include "platform/xml/DomDocument.h"

#include <QHash>
#include <QString>

#include <vector>

class XmlTools;

// The XHTML tools: the conversion of a shown web page into an XHTML 1.0
// document, the HTML-compatible save, the filter that strips a converted page
// down to its content, and the helpers other parts use on XHTML documents.
// The program shares one instance for the save and the helpers (it is the
// document layer's HTML-compatible writer); each conversion and each filter
// run uses its own, since they keep state (status, base address, filter
// level) for one call.
//
// Every node is made through the XML toolkit, so a node the DOM refuses is
// left out and the reason stays in the toolkit's last result.
class XhtmlTools : public XhtmlFilter, public HtmlCompatibleWriter
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomElement = qrx::xml::DomElement;
    using DomDocument = qrx::xml::DomDocument;

    static const QString& XhtmlNamespace();
    static const QString& RdfNamespace();

    // With the shared XML toolkit, or the one given.
    XhtmlTools();
    explicit XhtmlTools(XmlTools& tools);

    // --- page conversion -----------------------------------------------------
    // The document the last conversion made; null when it made none.
    DomDocument ResultDocument() const { return m_resultDocument; }
    // The encoding named in the XML declaration and the Content-Type meta;
    // empty writes neither.
    QString Encoding() const { return m_encoding; }
    void SetEncoding(const QString& value) { m_encoding = value; }
    // What relative URLs resolve against: the page's address, replaced by the
    // address of a base element met during the conversion.
    QString BaseUrl() const { return m_baseUrl; }
    void SetBaseUrl(const QString& value) { m_baseUrl = value; }
    bool ResolveUrls() const { return m_resolveUrls; }
    void SetResolveUrls(bool value) { m_resolveUrls = value; }
    // False when the last conversion met markup that nests improperly, or made
    // no document. The document, when made, is usable all the same.
    bool ConversionStatus() const { return m_conversionStatus; }

    // Converts the page's top-level nodes into a new document; the result is
    // ConversionStatus().
    bool ConvertPage(const PageConversionInput& page);
    // ConvertPage in its three steps, for a caller that looks at each: the
    // page read into nodes, then wrapped and cleaned up, then moved into the
    // new document. Each takes what the one before gave.
    DomNode ReadPage(const PageConversionInput& page);
    DomNode CleanUpPage(const DomNode& fragment);
    bool MakeResultDocument(const DomNode& fragment);
    // Removes the first element below the root named "meta" (any namespace)
    // whose http-equiv is exactly "Content-Type".
    void RemoveCharsetMeta(const DomDocument& document);

    // --- HTML-compatible save ---------------------------------------------------
    // Writes the document as XHTML that HTML software reads: explicit end
    // tags, " />" for the empty elements, a line end after block elements, in
    // the encoding the XML declaration names (UTF-8 without one). UTF-8 and
    // UTF-16 are written as such; ISO-8859-1 and US-ASCII in that encoding
    // with every other character of text and values as a character reference.
    // Any other encoding is saved as plain XML. True when the file was
    // written; sets the three save fields.
    bool SaveHtmlCompatible(const DomDocument& dom, const QString& path) override;
    // The extension is htm or html, in any case.
    static bool IsHtmlFileName(const QString& path);

    // --- HTML tokenizer ---------------------------------------------------------
    // Parses an element's outer HTML and appends the nodes it builds to the
    // parent. Markup that nests improperly lowers ConversionStatus().
    void TokenizeElement(const QString& outerHtml, const DomNode& parent);
    // A-Z, a-z, 0-9, ':', '.', '-', '_'.
    static bool IsNameChar(int code);
    // Tab, line feed, carriage return, space.
    static bool IsSpaceChar(int code);
    // The RDF element names the conversion writes with their proper case.
    static QString RecaseRdfName(const QString& name);

    // --- filtering ----------------------------------------------------------------
    // Filters the node's descendants in place: level 2 "More", any other "Little".
    void FilterXhtml(const DomNode& node, qint32 level) override;

    // --- helpers --------------------------------------------------------------------
    // An element of the XHTML namespace without its declaration attribute;
    // null when the toolkit refuses the name.
    DomElement CreateXhtmlElement(const QString& name);
    // html/head and html/body (matched by local name); made when missing and
    // asked for.
    DomElement GetHead(DomDocument document, bool create);
    DomElement GetBody(DomDocument document, bool create);
    // The text of html/head/title; "" when there is none.
    QString GetTitle(const DomDocument& document);
    // False for the thirteen empty elements of HTML (compared exactly).
    static bool NeedsEndTag(const QString& name);
    // Wraps the node into an html element (with a body where it needs one)
    // and gives the element or a fragment holding it; false when the mode's
    // output cannot be given.
    bool WrapInHtmlBody(const DomNode& node, HtmlWrapMode mode, DomElement& element, DomNode& fragment);
    // Empty or white space only (the six white-space characters of the
    // regular expressions).
    static bool IsBlankText(const QString& text);

    // --- outcome of the last HTML-compatible save ------------------------------
    bool SaveStatus() const override { return m_saveStatus; }
    QString SaveErrorDescription() const override { return m_saveErrorDescription; }
    qint32 SaveErrorNumber() const override { return m_saveErrorNumber; }

private:
    // Conversion steps.
    void ConvertTopNodes(const PageConversionInput& page, DomNode fragment);
    void AppendCommentText(const QString& text, DomNode parent);
    void AppendPiText(const QString& text, DomNode parent);
    DomNode WrapAndCleanFragment(const DomNode& fragment);
    void CleanUpElements(const DomNode& node);
    // One element of the clean-up; false once it is removed.
    bool CleanUpOne(DomElement element);
    void CleanUpElement(DomElement element);
    void MakeAttributeAbsolute(DomElement element, const QString& name);
    static QString CleanScriptComment(const QString& text);
    void SetCharsetMeta(const DomNode& fragment, const QString& encoding);

    // Filter steps.
    void FilterFirstPass(const DomNode& node);
    // Declares every namespace a name below the root uses where it is not
    // declared in scope.
    void DeclareNamespaces(const DomNode& root);
    bool FirstPassElement(DomElement element, DomNode& next);
    void FilterAttributes(DomElement element);
    void RepeatSecondPass(const DomNode& node);
    void FilterSecondPass(const DomNode& node);
    bool SecondPassElement(DomElement element, DomNode& next);
    // What a replacement takes over from the element it replaces: the
    // children of `from` move into `into` once the replacement stands.
    struct Move
    {
        DomNode from;
        DomNode into;
    };
    bool ReplaceTable(DomElement table, DomNode& next);
    bool ReplaceByFragment(DomElement element, const DomNode& fragment, const QList<Move>& moves, DomNode& next);
    DomNode TableToDivs(const DomElement& table, QList<Move>& moves);
    DomNode FontToSpan(const DomElement& font, QList<Move>& moves);
    static bool HasNoBorder(const DomElement& element);
    void MarkDataTableBorder(DomElement table);
    bool Remove(const DomNode& node);

    // Success; the error number keeps its last value.
    void ResetSaveStatus();

    DomElement NewHtmlRoot(DomDocument document);
    XmlTools& Tools() const;

    // Null: the shared toolkit, looked up at each use.
    XmlTools* m_ownTools = nullptr;
    DomDocument m_resultDocument;
    bool m_conversionStatus = false;
    bool m_resolveUrls = false;
    // Some element that stays after the clean-up is a frameset (any prefix).
    bool m_holdsFrameset = false;
    // The elements the clean-up works on, as the tokenizer made them, while
    // a page is converted.
    std::vector<DomElement> m_cleanUpList;
    bool m_cleanUpListed = false;
    QString m_baseUrl;
    // Addresses made absolute against m_resolvedBase, by their value as written.
    QString m_resolvedBase;
    QHash<QString, QString> m_resolved;
    QString m_encoding;
    qint32 m_filterLevel = 0;
    bool m_passUnchanged = true;
    bool m_saveStatus = false;
    qint32 m_saveErrorNumber = 0;
    QString m_saveErrorDescription;
};
