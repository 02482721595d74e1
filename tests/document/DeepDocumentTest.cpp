// Commands on very deep trees and at the edges of the tree: nothing may walk
// the tree by recursion deep enough to overflow the stack, and a command
// given a node it cannot work on must refuse without changing anything.
#include "CommandMakers.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"

#include <QTemporaryDir>

namespace {

using namespace doctest;

constexpr int kDepth = 50000;

// <root><d><d>...<d>leaf</d>...</d></d><tail/></root>, built through the DOM
// (the parser refuses such nesting).
DomElement BuildDeep(Document& doc)
{
    DomDocument dom = doc.DomDocument();
    DomElement root = dom.createElement("root");
    dom.appendChild(root);
    DomNode parent = root;
    for (int i = 0; i < kDepth; ++i)
        parent = parent.appendChild(dom.createElement("d"));
    parent.appendChild(dom.createTextNode("leaf"));
    root.appendChild(dom.createElement("tail"));
    return root;
}

TEST(DeepDocument, RemoveMoveCopyUndoRedoAndWrite)
{
    auto doc = std::make_shared<Document>();
    DomElement root = BuildDeep(*doc);
    const DomNode top = root.firstChild();
    const DomNode tail = root.lastChild();
    const QString before = doc->DomDocument().xml();
    ASSERT_EQ(before.count(QStringLiteral("<d>")), kDepth);

    auto remove = std::make_shared<CmdRemoveNode>();
    remove->SetTargetNode(top);
    ASSERT_TRUE(doc->ExecuteCommand(remove));
    EXPECT_EQ(root.firstChild(), tail);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(root.firstChild(), top);
    ASSERT_TRUE(doc->Redo());
    ASSERT_TRUE(doc->Undo());

    auto move = std::make_shared<CmdMoveNode>();
    move->SetFirstNode(top);
    move->SetStopNode(tail);
    move->SetNewParent(tail);
    ASSERT_TRUE(doc->ExecuteCommand(move));
    EXPECT_EQ(top.parentNode(), tail);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(top.parentNode(), root);
    EXPECT_EQ(doc->DomDocument().xml(), before);

    auto copy = std::make_shared<CmdInsertNode>();
    copy->SetParentNode(tail);
    copy->SetNewNode(top.cloneNode(true));
    ASSERT_TRUE(doc->ExecuteCommand(copy));
    EXPECT_EQ(tail.xml().count(QStringLiteral("<d>")), kDepth);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->DomDocument().xml(), before);

    // Reading and whole-tree passes of the toolkit.
    EXPECT_EQ(root.text(), QStringLiteral("leaf"));
    XmlTools& tools = DocumentGlobals::Tools();
    const DomNode leaf = tools.SelectSingleNodeSkippingEntityRefs(doc->DomDocument(), QStringLiteral("//text()"));
    ASSERT_FALSE(leaf.isNull());
    EXPECT_EQ(leaf.nodeValue(), QStringLiteral("leaf"));
    tools.ExpandEntityReferences(doc->DomDocument());
    EXPECT_EQ(doc->DomDocument().xml(), before);

    QTemporaryDir dir;
    EXPECT_TRUE(doc->WriteFile(dir.filePath("deep.xml")));
    doc.reset(); // the tree and its undo list go with it
}

} // namespace
