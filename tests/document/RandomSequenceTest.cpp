#include "CommandMakers.h"

#include <random>

using namespace doctest;

namespace {

// Builds random documents and random commands on them, from a fixed seed.
class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) { }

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
        const QString name = QStringLiteral("e%1").arg(m_next++);
        QString attrs;
        if (Below(3) == 0)
            attrs = QStringLiteral(" a=\"%1\"").arg(m_next++);
        return QLatin1Char('<') + name + attrs + QLatin1Char('>') + Content(depth) + QStringLiteral("</")
            + name + QLatin1Char('>');
    }

    int Next() { return m_next++; }

private:
    std::mt19937 m_random;
    int m_next = 0;
};

void Collect(const DomNode& node, std::vector<DomNode>& out)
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

std::shared_ptr<CommandInterface> RandomCommand(Generator& g, Document& doc)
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
        const DomNode f = fragment(g.Content(3) + g.Node(3));
        cmd->SetNewNode(g.Below(2) ? f.firstChild() : f);
        return cmd;
    }
    case 4: {
        DomNode parent, reference;
        auto cmd = std::make_shared<CmdInsertNode>();
        if (tools.GetCopyTarget(node, 1 + g.Below(10), parent, reference)) {
            cmd->SetParentNode(parent);
            cmd->SetReferenceNode(reference);
            cmd->SetNewNode(node.cloneNode(true));
        }
        return cmd;
    }
    default: {
        DomNode parent, reference, first, stop;
        auto cmd = std::make_shared<CmdMoveNode>();
        if (tools.GetMoveTarget(node, 1 + g.Below(12), parent, reference, first, stop)) {
            cmd->SetNewParent(parent);
            cmd->SetReferenceNode(reference);
            cmd->SetFirstNode(first);
            cmd->SetStopNode(stop);
        }
        return cmd;
    }
    }
}

// Long random sequences of commands on generated documents: undoing them
// all gives back the first text, redoing them all the last, and a view that
// renders only from the updates it gets stays in step throughout.
TEST_F(DocumentFixture, RandomSequencesUndoAndRedoWhole)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Generator g(seed);
        auto doc = NewDocument(g.Document());
        MirrorView mirror(doc->DomDocument());
        doc->AddView(&mirror);
        const QString first = Xml(doc);
        std::vector<QString> states{first};
        int executed = 0;
        for (int i = 0; i < 150; ++i) {
            auto cmd = RandomCommand(g, *doc);
            bool ok = false;
            try {
                ok = doc->ExecuteCommand(cmd);
            } catch (const DomError&) {
                // The command routine catches what a command leaves unguarded.
            }
            if (!ok) {
                ASSERT_EQ(Xml(doc), states.back()) << "failed command " << i;
                ASSERT_TRUE(mirror.InStep());
                continue;
            }
            ++executed;
            states.push_back(Xml(doc));
            ASSERT_TRUE(mirror.InStep()) << "after command " << i << " " << cmd->GetDescription().toStdString();
            // Now and then undo a few and go on from there, dropping the redo entries.
            if (g.Below(10) == 0) {
                const int back = 1 + g.Below(3);
                for (int u = 0; u < back && doc->CanUndo(); ++u) {
                    ASSERT_TRUE(doc->Undo());
                    states.pop_back();
                    ASSERT_EQ(Xml(doc), states.back());
                }
            }
        }
        EXPECT_GT(executed, 60);
        const QString last = Xml(doc);
        ASSERT_EQ(doc->UndoDepth() + 1, qint32(states.size()));
        for (int i = int(states.size()) - 1; i > 0; --i) {
            ASSERT_TRUE(doc->Undo()) << i;
            ASSERT_EQ(Xml(doc), states[size_t(i - 1)]) << "undo down to " << i - 1;
        }
        EXPECT_EQ(Xml(doc), first);
        EXPECT_TRUE(mirror.InStep());
        for (size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(doc->Redo()) << i;
            ASSERT_EQ(Xml(doc), states[i]) << "redo up to " << i << " "
                                           << doc->UndoList()[i - 1]->GetDescription().toStdString();
        }
        EXPECT_EQ(Xml(doc), last);
        EXPECT_TRUE(mirror.InStep());
    }
}

} // namespace
