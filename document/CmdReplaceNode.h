#pragma once

#include "document/CommandBase.h"

// Puts a new node, or the children of a document fragment, in the place of an
// existing node. An empty fragment removes the node. The fragment object
// itself is kept: empty after Execute, holding its nodes again after Undo, so
// that a redo inserts the same node objects.
class CmdReplaceNode : public CommandBase
{
public:
    CmdReplaceNode() = default;

    void SetOldNode(const DomNode& node) { m_oldNode = node; }
    void SetNewNode(const DomNode& node) { m_newNode = node; }
    // The replacing node (or the fragment), to go on with after execution.
    DomNode NewNode() const { return m_newNode; }
    // Before Execute the node to replace; after it, the node taken out.
    DomNode OldNode() const { return m_oldNode; }

    // False with nothing changed when done already, when the old node has no
    // parent, or when a fragment child may not stand under the parent. A DOM
    // refusal of a replacement reaches the caller, the tree left as it was.
    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Replace Node"); }

private:
    bool IsFragment() const;

    DomNode m_oldNode;
    DomNode m_newNode;
    DomNode m_parent;
    DomNode m_previousSibling;
    DomNode m_nextSibling;
    bool m_done = false;
};
