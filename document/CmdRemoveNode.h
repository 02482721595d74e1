#pragma once

#include "document/CommandBase.h"

#include <vector>

// Deletes in four modes: 0 the node; 1 an element without its children, which
// take its place in their order (unwrap); 2 the node and all its following
// siblings; 3 all its preceding siblings and the node. The removed nodes stay
// in the command so that an undo puts back the very same node objects.
class CmdRemoveNode : public CommandBase
{
public:
    CmdRemoveNode() = default;

    void SetMode(qint32 mode) { m_mode = mode; }
    qint32 Mode() const { return m_mode; }
    void SetTargetNode(const DomNode& node) { m_target = node; }
    DomNode TargetNode() const { return m_target; }

    // False with nothing changed when done already, without a parent, for a
    // mode outside 0 to 3, when an unwrap's children may not stand at document
    // level, or when the DOM refuses a step (the tree is put back whole).
    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Remove Node"); }

private:
    bool ExecuteNode(TreeEdit& edit);
    bool ExecuteUnwrap(TreeEdit& edit);
    bool ExecuteRun(TreeEdit& edit);
    bool UndoNode(TreeEdit& edit);
    bool UndoUnwrap(TreeEdit& edit);
    bool UndoUnwrapAtDocument(TreeEdit& edit);
    bool UndoRun(TreeEdit& edit);

    DomNode m_target;
    DomNode m_parent;
    DomNode m_next; // modes 0, 1: the next sibling; mode 3: where the run ended; mode 2: null
    DomNode m_firstMoved;
    std::vector<DomNode> m_removed;
    qint32 m_mode = 0;
    bool m_done = false;
};
