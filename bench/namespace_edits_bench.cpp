// Prints what the namespace edits cost on documents of 0.1, 1 and 10 MB: a
// declaration changed on the document element rebuilds the whole tree, a
// rename moves the children across, and undo and redo only swap two elements.
// Figures only; nothing is asserted.
#include "document/CmdReplaceAttribute.h"
#include "document/CmdSetElementTypeName.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include "bench/BenchDocuments.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using namespace qrx::xml;
using qrx::bench::Ms;

namespace {

// Sections of items that use the prefix p, with text, comments and PIs.
QString Document(int sections)
{
    QString s;
    s += "<?xml version='1.0'?><p:root xmlns:p='urn:p' xmlns:q='urn:q'>";
    for (int i = 0; i < sections; ++i) {
        s += QStringLiteral("<p:section n='%1'>").arg(i);
        for (int j = 0; j < 20; ++j)
            s += QStringLiteral("<p:item p:kind='k%1' q:x='1'>text<!--note--><?pi d?><leaf>x</leaf></p:item>").arg(j);
        s += "</p:section>";
    }
    s += "</p:root>";
    return s;
}

void Run(int sections)
{
    auto doc = std::make_shared<::Document>();
    DomDocument dom = doc->DomDocument();
    const QString text = Document(sections);
    if (!dom.loadXML(text)) {
        std::printf("load failed\n");
        return;
    }
    const double megabytes = double(text.size()) / (1024.0 * 1024.0);

    QElapsedTimer t;
    auto replace = std::make_shared<CmdReplaceAttribute>();
    replace->ElementNode = dom.documentElement();
    replace->OldAttribute = replace->ElementNode.getAttributeNode("xmlns:p");
    replace->NewAttribute = dom.createAttribute("xmlns:p");
    replace->NewAttribute.setValue("urn:other");
    t.start();
    const bool replaced = doc->ExecuteCommand(replace);
    const double rebuild = Ms(t);
    t.restart();
    doc->Undo();
    const double undoSwap = Ms(t);
    t.restart();
    doc->Redo();
    const double redoSwap = Ms(t);

    auto rename = std::make_shared<CmdSetElementTypeName>();
    rename->ElementNode = dom.documentElement();
    rename->XMLDOMNodeName = "q:top";
    t.restart();
    const bool renamed = doc->ExecuteCommand(rename);
    const double renameMs = Ms(t);
    t.restart();
    doc->Undo();
    const double renameUndo = Ms(t);

    std::printf("%6.2f MB  declaration replaced on the root (whole rebuild) %9.2f ms %s, undo %7.3f ms, "
                "redo %7.3f ms; root renamed %8.2f ms %s, undo %8.2f ms\n",
                megabytes, rebuild, replaced ? "ok" : "FAILED", undoSwap, redoSwap, renameMs, renamed ? "ok" : "FAILED",
                renameUndo);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int sections : {50, 500, 5000})
        Run(sections);
    DocumentGlobals::Reset();
    return 0;
}
