/*
 * Builds document commands in two stages. A maker function stores XPaths and settings, and the
 * function it returns looks up the nodes and fills in the command once it is given a Document. One
 * maker can therefore serve several documents, or run after earlier edits have changed the tree.
 * The makers only create commands; running them is left to the caller.
 */
#pragma once

#include "DocumentTestSupport.h"

#include "document/CmdInsertNode.h"
#include "document/CmdMoveNode.h"
#include "document/CmdRemoveNode.h"
#include "document/CmdReplaceNode.h"
#include "document/CmdSetNodeValue.h"

#include <functional>

// Builders of commands on a document, by XPath, shared by the command tests.
namespace doctest {

using Maker = std::function<std::shared_ptr<CommandInterface>(Document&)>;

inline DomNode Find(Document& doc, const char* xpath)
{
    // A missing node is reported but does not stop the test, so the caller goes on with a null
    // node.
    DomNode n = doc.DomDocument().selectSingleNode(QString::fromUtf8(xpath));
    EXPECT_FALSE(n.isNull()) << xpath;
    return n;
}

// A fragment made in the document from markup.
inline DomNode Fragment(Document&, const QString& markup)
{
    DomNode fragment;
    EXPECT_TRUE(DocumentGlobals::Tools().ParseFragment(markup, fragment, false));
    return fragment;
}

inline Maker SetValue(const char* xpath, const char* value)
{
    // The captures copy the pointers, not the characters, so both strings must outlive the
    // returned function; literals do.
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdSetNodeValue>();
        cmd->XmlNode = Find(doc, xpath);
        cmd->XmlNodeValue = QString::fromUtf8(value);
        return cmd;
    };
}

// Replaces by the nodes of the markup: one node alone, several (or none)
// through a fragment.
inline Maker Replace(const char* xpath, const char* markup, bool asFragment)
{
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdReplaceNode>();
        cmd->SetOldNode(Find(doc, xpath));
        DomNode fragment = Fragment(doc, QString::fromUtf8(markup));
        // Without asFragment only the first node of the markup is used: "<a/><b/>" passes on just
        // the a element.
        cmd->SetNewNode(asFragment ? fragment : fragment.firstChild());
        return cmd;
    };
}

inline Maker Remove(const char* xpath, int mode)
{
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdRemoveNode>();
        cmd->SetTargetNode(Find(doc, xpath));
        cmd->SetMode(mode);
        return cmd;
    };
}

inline Maker Insert(const char* parent, const char* reference, const char* markup, bool asFragment)
{
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdInsertNode>();
        cmd->SetParentNode(Find(doc, parent));
        // A null reference leaves the command's reference node unset, which is different from an
        // XPath that finds nothing and fails the test.
        if (reference)
            cmd->SetReferenceNode(Find(doc, reference));
        DomNode fragment = Fragment(doc, QString::fromUtf8(markup));
        cmd->SetNewNode(asFragment ? fragment : fragment.firstChild());
        return cmd;
    };
}

inline Maker Move(const char* first, const char* stop, const char* newParent, const char* reference)
{
    return [=](Document& doc) {
        auto cmd = std::make_shared<CmdMoveNode>();
        cmd->SetFirstNode(Find(doc, first));
        // Stop and reference are optional and are set only when an XPath is given.
        if (stop)
            cmd->SetStopNode(Find(doc, stop));
        cmd->SetNewParent(Find(doc, newParent));
        if (reference)
            cmd->SetReferenceNode(Find(doc, reference));
        return cmd;
    };
}

// A move with the target the toolkit gives for a direction.
inline Maker MoveTo(const char* xpath, int direction)
{
    return [=](Document& doc) {
        DomNode parent, reference, first, stop;
        // The target is worked out when the command is built, so it reflects the tree at that
        // moment and not when MoveTo was called.
        EXPECT_TRUE(DocumentGlobals::Tools().GetMoveTarget(Find(doc, xpath), MoveCode(direction), parent, reference,
                                                           first, stop));
        auto cmd = std::make_shared<CmdMoveNode>();
        cmd->SetNewParent(parent);
        cmd->SetReferenceNode(reference);
        cmd->SetFirstNode(first);
        cmd->SetStopNode(stop);
        return cmd;
    };
}

// A copy of the node with the target the toolkit gives for a direction.
inline Maker CopyTo(const char* xpath, int direction)
{
    return [=](Document& doc) {
        DomNode node = Find(doc, xpath);
        DomNode parent, reference;
        EXPECT_TRUE(DocumentGlobals::Tools().GetCopyTarget(node, MoveCode(direction), parent, reference));
        auto cmd = std::make_shared<CmdInsertNode>();
        cmd->SetParentNode(parent);
        cmd->SetReferenceNode(reference);
        // A deep clone carries the whole subtree and leaves the original in its place, which makes
        // this a copy and not a move.
        cmd->SetNewNode(node.cloneNode(true));
        return cmd;
    };
}

} // namespace doctest
