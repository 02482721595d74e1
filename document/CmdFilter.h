#pragma once

#include "document/CommandBase.h"

#include <QList>

// Runs the XHTML filter over a node's subtree and can put the content back.
// The container is the target itself (subtree mode) or the target's document;
// Execute keeps copies of the container's content (children, and the
// attributes of an element) and Undo puts exactly that content back, the
// container itself staying the same node. When the container is the document,
// the target afterwards is the node at the target's old place.
class CmdFilter : public CommandBase
{
public:
    void SetTargetNode(const DomNode& node) { m_target = node; }
    void SetLevel(qint32 level) { m_level = level; }
    void SetSubtreeMode(bool subtree) { m_subtreeMode = subtree; }
    // In subtree mode: keep one deep copy of the target instead of copies of
    // its children.
    void SetCloneWhole(bool whole) { m_cloneWhole = whole; }
    // The saved content; Execute replaces what is set here.
    void SetSavedNodes(const DomNode& node) { m_savedWhole = node; }
    void SetReplacedNode(const DomNode& node) { m_replacedNode = node; }
    void SetNextSibling(const DomNode& node) { m_nextSibling = node; }

    DomNode TargetNode() const { return m_target; }

    // False when it ran already or has no target. A DOM error inside the
    // filter puts the content back and gives false.
    bool Execute() override;
    // False when it has not run, or when the content cannot be put back (the
    // tree is then as it was before the call).
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Filter Nodes"); }

private:
    DomNode Container() const;
    bool WholeCopy() const { return m_subtreeMode && m_cloneWhole; }
    void Save(const DomNode& container);
    bool Restore(const DomNode& container);

    DomNode m_target;
    qint32 m_level = 0;
    bool m_subtreeMode = false;
    bool m_cloneWhole = false;
    DomNode m_savedWhole;
    DomNode m_replacedNode;
    DomNode m_nextSibling;
    QList<DomNode> m_copies;          // the container's children
    QList<DomNode> m_attributeCopies; // the attributes of an element container
    qsizetype m_beforeDoctype = -1;   // how many copies stood before the document type
    QList<int> m_targetPath;          // child positions from the container down to the target
    bool m_hasRun = false;
};
