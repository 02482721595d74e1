#pragma once

#include "document/CommandBase.h"

// Moves a run of siblings, from a first node up to (not including) a stop
// node, under a new parent before a reference node (at the end when there is
// none). No done flag: every Execute moves again what the fields describe.
class CmdMoveNode : public CommandBase
{
public:
    CmdMoveNode() = default;

    // Taken only when no reference node is set yet or the reference node's
    // parent is this node: the reference node stays a child of the new parent.
    void SetNewParent(const DomNode& node);
    // Taken only when no new parent is set yet or the node's parent is the
    // new parent.
    void SetReferenceNode(const DomNode& node);
    void SetFirstNode(const DomNode& node) { m_first = node; }
    // Null: the run goes to the last sibling.
    void SetStopNode(const DomNode& node) { m_stop = node; }
    DomNode FirstNode() const { return m_first; }
    DomNode StopNode() const { return m_stop; }
    DomNode NewParent() const { return m_newParent; }
    DomNode ReferenceNode() const { return m_reference; }
    // Nodes moved by the last successful Execute.
    qint32 Count() const { return m_count; }

    // False without a new parent, when the first node stands under no parent,
    // or when the DOM refuses a step (its reason
    // in the toolkit's last result; the nodes moved before it go back).
    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Move Node"); }

private:
    DomNode m_first;
    DomNode m_stop;
    DomNode m_newParent;
    DomNode m_reference;
    DomNode m_oldParent;
    DomNode m_firstMoved;
    qint32 m_count = 0;
};
