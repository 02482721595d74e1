/*
 * Prepares a transform's result for output as XHTML and writes it to disk. A fragment can be
 * wrapped into an html/body page, an existing content-type meta can be taken out of a document,
 * and the document is then saved by the installed HTML writer or, without one, as XML. DOM errors
 * are recorded in the shared XML tools instead of being thrown to the caller.
 */
#include "tools/BuiltInXhtmlOutput.h"

#include "document/DocumentGlobals.h"
#include "document/HtmlCompatibleWriter.h"
#include "document/XmlTools.h"

#include <vector>

using namespace qrx::xml;

namespace {

const QString kXhtml = QStringLiteral("http://www.w3.org/1999/xhtml");

} // namespace

bool BuiltInXhtmlOutput::WrapInHtmlBody(const DomNode& node, DomElement& html)
{
    if (node.isNull())
        return false;
    // An html or body element is handed back as it stands. The test uses the base name, so a
    // prefixed html element passes too, whatever its namespace.
    if (node.nodeType() == DomNodeType::Element
        && (node.baseName() == QLatin1String("html") || node.baseName() == QLatin1String("body"))) {
        html = node.toElement();
        return true;
    }
    try {
        // A document node has no owner document in the DOM, so it acts as the owner itself.
        DomDocument owner = node.nodeType() == DomNodeType::Document ? node.toDocument() : node.ownerDocument();
        DomElement page = owner.createNode(DomNodeType::Element, QStringLiteral("html"), kXhtml).toElement();
        DomNode body = owner.createNode(DomNodeType::Element, QStringLiteral("body"), kXhtml);
        page.appendChild(body);
        body.appendChild(node);
        // Set only once every append has succeeded, so a DOM error leaves the caller's element
        // untouched.
        html = page;
        return true;
    } catch (const DomError& e) {
        DocumentGlobals::Tools().RecordDomError(e);
        return false;
    }
}

void BuiltInXhtmlOutput::RemoveCharsetMeta(const DomDocument& document)
{
    if (document.isNull())
        return;
    std::vector<DomNode> work{document};
    while (!work.empty()) {
        const DomNode node = work.back();
        work.pop_back();
        if (node.nodeType() == DomNodeType::Element && node.baseName() == QLatin1String("meta")
            && node.toElement().getAttribute(QStringLiteral("http-equiv")).compare(QLatin1String("Content-Type"),
                                                                                    Qt::CaseInsensitive)
                == 0) {
            try {
                node.parentNode().removeChild(node);
            } catch (const DomError& e) {
                DocumentGlobals::Tools().RecordDomError(e);
            }
            // The walk ends at the first match, even when its removal failed; later matches stay.
            return;
        }
        // Children go on the stack last first, so the walk keeps document order.
        for (DomNode c = node.lastChild(); !c.isNull(); c = c.previousSibling())
            work.push_back(c);
    }
}

bool BuiltInXhtmlOutput::WriteHtmlFile(const DomDocument& document, const QString& path, QString& reason)
{
    if (HtmlCompatibleWriter* writer = DocumentGlobals::gHtmlWriter) {
        if (writer->SaveHtmlCompatible(document, path))
            return true;
        // A failed writer is final: its reason is reported and plain XML is not tried instead.
        reason = writer->SaveErrorDescription();
        return false;
    }
    XmlTools& tools = DocumentGlobals::Tools();
    DomDocument dom = document;
    if (tools.SaveDocument(dom, path))
        return true;
    reason = tools.LastErrorDescription();
    return false;
}
