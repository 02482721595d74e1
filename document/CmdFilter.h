#pragma once

#include "document/CommandBase.h"

#include <QList>

// Runs the XHTML filter over a node's subtree and can put the content back.
// The container is the target itself (subtree mode) or the target's document.
// The first run puts copies of the container's content (children, and the
// attributes of an element) in place of the originals and filters those, in
// the tree; Undo puts the very same original nodes back and redo the very
// same filtered ones, so the commands recorded before and after it still find
// their nodes. The container itself stays the same node.
class CmdFilter : public CommandBase
{
public:
    void SetTargetNode(const DomNode& node) { m_target = node; }
    void SetLevel(qint32 level) { m_level = level; }
    void SetSubtreeMode(bool subtree) { m_subtreeMode = subtree; }
    // Kept for the callers that set them; the content is always saved whole.
    void SetCloneWhole(bool whole) { m_cloneWhole = whole; }
    void SetSavedNodes(const DomNode& node) { m_savedNodes = node; }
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
    // The content of a container: its children other than the document type,
    // how many of them stand before the document type, and the attributes of
    // an element.
    struct Content
    {
        QList<DomNode> children;
        QList<DomNode> attributes;
        qsizetype beforeDoctype = -1;
    };

    DomNode Container() const;
    static Content Take(const DomNode& container);
    static Content Copy(const Content& content);
    void Put(TreeEdit& edit, const DomNode& container, const Content& content);
    bool Swap(const DomNode& container, const Content& in);

    DomNode m_target;
    qint32 m_level = 0;
    bool m_subtreeMode = false;
    bool m_cloneWhole = false;
    DomNode m_savedNodes;
    DomNode m_replacedNode;
    DomNode m_nextSibling;
    Content m_original; // what the container held before the first run
    Content m_filtered; // what it held after it
    bool m_filteredKept = false;
    bool m_hasRun = false;
};
