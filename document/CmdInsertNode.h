#pragma once

#include "document/CommandBase.h"

#include <vector>

// Inserts one node, or all children of a document fragment, under a parent
// before a reference node (at the end when there is none). The fragment object
// is kept: empty after Execute, holding the same nodes again after Undo. A
// single node that already stands in a tree is moved, and Undo puts it back.
class CmdInsertNode : public CommandBase
{
public:
    CmdInsertNode() = default;

    void SetNewNode(const DomNode& node) { m_newNode = node; }
    void SetReferenceNode(const DomNode& node) { m_reference = node; }
    void SetParentNode(const DomNode& node) { m_parent = node; }
    // After a single-node Execute, the node now in the tree; after a fragment
    // Execute, the (empty) fragment.
    DomNode NewNode() const { return m_newNode; }
    DomNode ParentNode() const { return m_parent; }
    DomNode ReferenceNode() const { return m_reference; }
    // Whether Execute reports the inserted nodes to the document (true).
    bool NotifyFlag() const { return m_notify; }
    void SetNotifyFlag(bool notify) { m_notify = notify; }

    // False with nothing changed when done already, without a parent, when
    // the structure rules refuse the node (or a fragment child), or when the
    // DOM refuses it (its reason in the toolkit's last result).
    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Insert Node"); }

private:
    bool IsFragment() const;

    DomNode m_newNode;
    DomNode m_reference;
    DomNode m_parent;
    std::vector<DomNode> m_inserted;
    DomNode m_formerParent; // where a single node that stood in a tree came from
    DomNode m_formerNext;
    bool m_done = false;
    bool m_notify = true;
};
