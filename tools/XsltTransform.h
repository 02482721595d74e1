#pragma once

#include "platform/xml/DomDocument.h"

#include <QString>

#include <functional>
#include <memory>

class ManagerTools;
class XhtmlOutputHelpers;
class XmlTools;

// Applies an XSLT style sheet to a node, or copies the node when no style
// sheet is named, and delivers the output: as text (mode 1), on the
// clipboard (2), as a temporary ".htm" or ".xml" file shown in a browser
// window (32 to 63), into the palette's scratch item (64) or in a new
// document window (128). Any other mode does nothing.
//
// A source file or a style sheet that was named but is missing or does not
// load, a style sheet that selects nothing, or a transform that fails ends
// the operation with the reason in the controller's status: the user asked
// for a transform and must not be shown the untransformed copy instead.
// Transforms run under the DOM layer's rules (no file writes, no network;
// local reads allowed).
class XsltTransform
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomDocument = qrx::xml::DomDocument;

    explicit XsltTransform(ManagerTools& tools);
    ~XsltTransform();
    XsltTransform(const XsltTransform&) = delete;
    XsltTransform& operator=(const XsltTransform&) = delete;

    // The source is the node when given; otherwise the node that the XPath
    // selects in the source file (the document for an empty XPath), or
    // without a file the active view's node (from the document with
    // `absolute`, else from the selected node). The style sheet is the node
    // that the style-sheet argument selects in the style-sheet file, or
    // without a file the argument parsed as a style sheet's text. Returns the
    // text for mode 1, the browser window's name for modes 32 to 63, else "".
    QString TransformXslt(const DomNode& sourceNode, const QString& sourceFile, const QString& sourceXPath,
                          int absolute, const QString& styleSheetFile, const QString& styleSheetArgument,
                          qint32 outputMode, const QString& destination, int bringToFront);

    // Tests replace the XHTML helpers and the clipboard.
    void SetXhtmlHelpers(std::unique_ptr<XhtmlOutputHelpers> helpers);
    void SetClipboardWriter(std::function<bool(const QString&)> writer) { m_setClipboard = std::move(writer); }

private:
    XmlTools& Tools() const;
    // True for a regular file; otherwise fails naming it: `missing` + path when
    // there is nothing, else what it is (a folder, a pipe, a device).
    bool RegularFile(const QString& file, const QString& missing);
    DomNode SourceNode(const DomNode& given, const QString& file, const QString& xpath, int absolute,
                       DomDocument& keep);
    // False when a style sheet was named and cannot be had; `styleSheet`
    // stays null when none was named.
    bool StyleSheet(const QString& file, const QString& argument, DomNode& styleSheet, DomDocument& keep);
    // The plain copy of the source into the new document; the output node.
    bool CopySource(const DomNode& source, qint32 mode, DomDocument& output, DomNode& outputNode);
    QString ShowInBrowser(DomDocument& output, qint32 mode, const QString& destination, int bringToFront);
    QString Fail(const QString& reason);

    ManagerTools& m_tools;
    std::unique_ptr<XhtmlOutputHelpers> m_xhtml;
    std::function<bool(const QString&)> m_setClipboard;
};
