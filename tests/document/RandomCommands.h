/*
 * Writes random XML markup and builds random editing commands from it. The generator draws its
 * choices from one engine and its numbers from one counter, so what a call returns depends on the
 * calls before it. For a command, the nodes beneath the document are listed afresh, one is picked
 * as the target, and new content is parsed from generated markup. The command comes back
 * unexecuted and refers to nodes of the current tree, so run it before the document changes again.
 */
#pragma once

#include "document/CmdInsertNode.h"
#include "document/CmdMoveNode.h"
#include "document/CmdRemoveNode.h"
#include "document/CmdReplaceNode.h"
#include "document/CmdSetNodeValue.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomNamedNodeMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

// Random documents and random commands of every kind on them, from a fixed
// seed: shared by the tests of the document and of its views.
namespace randomcommands {

using qrx::xml::DomNamedNodeMap;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

// Builds random documents and random commands on them, from a fixed seed.
class Generator
{
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    { }

    // Gives 0 to n - 1. For n below 2 it returns 0 without drawing, which keeps the distribution
    // from getting an upper bound below its lower one, as n = 0 would give.
    int Below(int n) { return n < 2 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    QString Document()
    {
        return QStringLiteral("<?xml version=\"1.0\"?><!--top-->") + Element(0) + QStringLiteral("<?end x?>");
    }

    // Markup of zero to three nodes that may stand in an element.
    QString Content(int depth)
    {
        QString out;
        const int n = Below(4);
        for (int i = 0; i < n; ++i)
            out += Node(depth);
        return out;
    }

    QString Node(int depth)
    {
        // Cases 4 and 5 both fall to the default, so an element comes up two times in six. Beyond
        // depth 3 only the four leaf kinds remain, which ends the recursion: Node(3) may still
        // write an element at depth 4, but that one holds no further element.
        switch (Below(depth > 3 ? 4 : 6)) {
        case 0:
            return QStringLiteral("t%1").arg(m_next++);
        case 1:
            return QStringLiteral("<!--c%1-->").arg(m_next++);
        case 2:
            return QStringLiteral("<?p%1 d?>").arg(m_next++);
        case 3:
            return QStringLiteral("<![CDATA[d%1]]>").arg(m_next++);
        default:
            return Element(depth + 1);
        }
    }

    QString Element(int depth)
    {
        // The number is taken once and kept, so that both tags match. On a fresh generator an
        // element e0 may get the attribute value 1 and the text t2.
        const QString name = QStringLiteral("e%1").arg(m_next++);
        QString attrs;
        if (Below(3) == 0)
            attrs = QStringLiteral(" a=\"%1\"").arg(m_next++);
        return QLatin1Char('<') + name + attrs + QLatin1Char('>') + Content(depth) + QStringLiteral("</") + name
               + QLatin1Char('>');
    }

    int Next() { return m_next++; }

private:
    std::mt19937 m_random;
    int m_next = 0;
};

// Lists the nodes below the given one, not that node itself, in document order, with an element's
// attributes between it and its children.
inline void Collect(const DomNode& node, std::vector<DomNode>& out)
{
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        out.push_back(c);
        if (c.nodeType() == DomNodeType::Element) {
            const DomNamedNodeMap attrs = c.attributes();
            for (int i = 0; i < attrs.length(); ++i)
                out.push_back(attrs.item(i));
        }
        Collect(c, out);
    }
}

inline std::shared_ptr<CommandInterface> RandomCommand(Generator& g, Document& doc)
{
    std::vector<DomNode> nodes;
    Collect(doc.DomDocument(), nodes);
    if (nodes.empty()) {
        // Everything was removed: start again from a new root.
        auto cmd = std::make_shared<CmdInsertNode>();
        cmd->SetParentNode(doc.DomDocument());
        DomNode f;
        EXPECT_TRUE(DocumentGlobals::Tools().ParseFragment(g.Element(0), f, false));
        cmd->SetNewNode(f);
        return cmd;
    }
    const DomNode node = nodes[size_t(g.Below(int(nodes.size())))];
    XmlTools& tools = DocumentGlobals::Tools();
    auto fragment = [&](const QString& markup) {
        DomNode f;
        EXPECT_TRUE(tools.ParseFragment(markup, f, false));
        return f;
    };
    switch (g.Below(6)) {
    case 0: {
        auto cmd = std::make_shared<CmdSetNodeValue>();
        cmd->XmlNode = node;
        cmd->XmlNodeValue = QStringLiteral("v%1").arg(g.Next());
        return cmd;
    }
    case 1: {
        auto cmd = std::make_shared<CmdReplaceNode>();
        cmd->SetOldNode(node);
        const DomNode f = fragment(g.Content(3));
        // The coin is tossed first, so a draw is used even when the markup was empty; the second
        // test then passes on the empty fragment instead of a null child.
        cmd->SetNewNode(g.Below(2) && f.firstChild() ? f.firstChild() : f);
        return cmd;
    }
    case 2: {
        auto cmd = std::make_shared<CmdRemoveNode>();
        cmd->SetTargetNode(node);
        cmd->SetMode(g.Below(4));
        return cmd;
    }
    case 3: {
        auto cmd = std::make_shared<CmdInsertNode>();
        const DomNode parent = node.nodeType() == DomNodeType::Element ? node : node.parentNode();
        cmd->SetParentNode(parent);
        if (g.Below(2) && parent)
            cmd->SetReferenceNode(parent.firstChild());
        // The extra node makes sure that the fragment has a first child to hand over.
        const DomNode f = fragment(g.Content(3) + g.Node(3));
        cmd->SetNewNode(g.Below(2) ? f.firstChild() : f);
        return cmd;
    }
    case 4: {
        DomNode parent, reference;
        auto cmd = std::make_shared<CmdInsertNode>();
        // When no place is found, the command is returned with nothing set in it.
        if (tools.GetCopyTarget(node, MoveCode(1 + g.Below(10)), parent, reference)) {
            cmd->SetParentNode(parent);
            cmd->SetReferenceNode(reference);
            cmd->SetNewNode(node.cloneNode(true));
        }
        return cmd;
    }
    default: {
        DomNode parent, reference, first, stop;
        auto cmd = std::make_shared<CmdMoveNode>();
        if (tools.GetMoveTarget(node, MoveCode(1 + g.Below(12)), parent, reference, first, stop)) {
            cmd->SetNewParent(parent);
            cmd->SetReferenceNode(reference);
            cmd->SetFirstNode(first);
            cmd->SetStopNode(stop);
        }
        return cmd;
    }
    }
}

} // namespace randomcommands
