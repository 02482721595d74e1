// Prints the cost of editing commands run through a document's undo list on
// documents of about 1 and 10 MB: 10,000 mixed commands, then undoing and
// redoing them all, per command and per kind. A command and its undo should
// cost in proportion to what they change, so the figures of the two sizes
// should be close. Figures only; nothing is asserted.
#include "document/CmdInsertNode.h"
#include "document/CmdMoveNode.h"
#include "document/CmdRemoveNode.h"
#include "document/CmdReplaceNode.h"
#include "document/CmdSetNodeValue.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentViewServices.h"
#include "document/XmlTools.h"

#include "bench/BenchDocuments.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <map>
#include <random>
#include <vector>

using namespace qrx::xml;
using qrx::bench::MixedDocument;

namespace {

// A view that takes every update, as a window would, and does nothing.
class NullView : public DocumentViewServices
{
public:
    // Counts node and whole-document updates from executing, undoing and redoing alike; caption
    // refreshes are left out.
    long updates = 0;
    void RefreshCaption() override { }
    void UpdateNodeValue(const DomNode&) override { ++updates; }
    void UpdateReplacedNode(const DomNode&, const DomNode&, const DomNode&, const DomNode&, const DomNode&) override
    {
        ++updates;
    }
    void UpdateRemovedNode(const DomNode&, const DomNode&) override { ++updates; }
    void UpdateInsertedNode(const DomNode&, const DomNode&, const DomNode&) override { ++updates; }
    void UpdateInsertedAttribute(const DomNode&, const DomNode&) override { ++updates; }
    void UpdateChildPlaceholders(const DomNode&, const DomNode&) override { ++updates; }
    void UpdateWholeDocument() override { ++updates; }
};

// Gathers descendants in document order, each element before its own content. The lists are a
// snapshot: commands that run later neither add new nodes to them nor take removed ones out, which
// is why pick checks each candidate.
void Collect(const DomNode& node, std::vector<DomNode>& elements, std::vector<DomNode>& texts)
{
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element) {
            elements.push_back(c);
            Collect(c, elements, texts);
        } else if (c.nodeType() == DomNodeType::Text) {
            texts.push_back(c);
        }
    }
}

// Climbs the parent chain until it meets the document node. A node in a removed or not yet
// inserted subtree runs out of parents first and gives false. The cost grows with depth, not with
// the size of the document.
bool InTree(DomNode n)
{
    while (n) {
        if (n.nodeType() == DomNodeType::Document)
            return true;
        n = n.parentNode();
    }
    return false;
}

// Totals for one kind of command, covering only those that succeeded.
struct Kind
{
    const char* name;
    long count = 0;
    double executeUs = 0;
};

// Loads a document, runs the commands in a fixed rotation of seven kinds, then undoes and redoes
// them all, timing the three phases separately.
void Run(int sections, int commands)
{
    XmlTools& tools = DocumentGlobals::Tools();
    const QString text = MixedDocument(sections);
    auto doc = std::make_shared<Document>();
    DomDocument dom = doc->DomDocument();
    if (!dom.loadXML(text)) {
        std::printf("load failed\n");
        return;
    }
    NullView view;
    doc->AddView(&view);
    // The comparison text is taken from the loaded tree, not from the generated markup, so
    // differences that come from parsing and writing out do not count as a failed undo.
    const QString firstText = dom.xml();
    std::vector<DomNode> elements, texts;
    Collect(dom, elements, texts);
    // The fixed seed makes the picks repeatable from one execution to the next.
    std::mt19937 random(42);
    // Draws at random until it finds a node still in the tree that is not the root element, and
    // gives up with a null node after 50 tries. The list must not be empty, because the upper
    // bound is its size minus one.
    auto pick = [&](std::vector<DomNode>& from) -> DomNode {
        for (int tries = 0; tries < 50; ++tries) {
            const DomNode n = from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
            if (InTree(n) && n != dom.documentElement())
                return n;
        }
        return {};
    };
    auto fragment = [&](const QString& markup) {
        DomNode f;
        tools.ParseFragment(markup, f, false);
        return f;
    };

    // The keys must match the case numbers of the switch below; 6 is its default branch.
    std::map<int, Kind> kinds = {{0, {"set value"}},   {1, {"insert fragment"}}, {2, {"insert node"}},
                                 {3, {"remove node"}}, {4, {"unwrap"}},          {5, {"replace"}},
                                 {6, {"move"}}};
    QElapsedTimer total;
    double executeNs = 0;
    long done = 0, refused = 0;
    for (int i = 0; i < commands; ++i) {
        // The kinds take turns, so 10,000 commands give kinds 0 to 3 1,429 attempts each and kinds
        // 4 to 6 1,428.
        const int kind = i % 7;
        std::shared_ptr<CommandInterface> cmd;
        switch (kind) {
        case 0: {
            auto c = std::make_shared<CmdSetNodeValue>();
            c->XmlNode = pick(texts);
            c->XmlNodeValue = QStringLiteral("value %1").arg(i);
            cmd = c;
            break;
        }
        case 1: {
            auto c = std::make_shared<CmdInsertNode>();
            const DomNode parent = pick(elements);
            c->SetParentNode(parent);
            // pick may return a null node, so the parent is tested before its first child is asked
            // for.
            c->SetReferenceNode(parent ? parent.firstChild() : DomNode());
            // The markup has three top-level nodes, a text, an element and a comment, so one
            // command inserts several siblings. The element name cycles from n0 to n9.
            c->SetNewNode(fragment(QStringLiteral("new<n%1 a='1'>x</n%1><!--c-->").arg(i % 10)));
            cmd = c;
            break;
        }
        case 2: {
            auto c = std::make_shared<CmdInsertNode>();
            c->SetParentNode(pick(elements));
            c->SetNewNode(tools.CreateElement(QStringLiteral("single"), QString(), false));
            cmd = c;
            break;
        }
        case 3: {
            auto c = std::make_shared<CmdRemoveNode>();
            c->SetTargetNode(pick(texts));
            c->SetMode(0);
            cmd = c;
            break;
        }
        case 4: {
            auto c = std::make_shared<CmdRemoveNode>();
            c->SetTargetNode(pick(elements));
            c->SetMode(1);
            cmd = c;
            break;
        }
        case 5: {
            auto c = std::make_shared<CmdReplaceNode>();
            c->SetOldNode(pick(texts));
            c->SetNewNode(fragment(QStringLiteral("a<b/>c")));
            cmd = c;
            break;
        }
        default: {
            DomNode parent, reference, first, stop;
            auto c = std::make_shared<CmdMoveNode>();
            const MoveCode directions[] = {MoveCode::BeforePrevious,
                                           MoveCode::AfterNext,
                                           MoveCode::First,
                                           MoveCode::Last,
                                           MoveCode::NextElementLastChild,
                                           MoveCode::NextElementFirstChild};
            // This branch runs for i = 6, 13, 20 and so on, and i % 6 then gives 0, 1, 2, so the
            // moves go through all six directions. Without a target the command keeps its nodes
            // unset but is still executed and counted.
            if (tools.GetMoveTarget(pick(elements), directions[i % 6], parent, reference, first, stop)) {
                c->SetNewParent(parent);
                c->SetReferenceNode(reference);
                c->SetFirstNode(first);
                c->SetStopNode(stop);
            }
            cmd = c;
            break;
        }
        }
        // The clock starts after the command is built, so picking nodes and parsing fragments stay
        // out of the figures.
        QElapsedTimer t;
        t.start();
        bool ok = false;
        try {
            ok = doc->ExecuteCommand(cmd);
        } catch (const DomError&) {
            // A refused command is timed and counted as not done.
        }
        const double ns = double(t.nsecsElapsed());
        // Refused commands add to this total, which is later divided by all commands; the figures
        // per kind take in successful ones only.
        executeNs += ns;
        if (ok) {
            ++done;
            kinds[kind].count++;
            kinds[kind].executeUs += ns / 1000.0;
        } else {
            ++refused;
        }
    }

    QElapsedTimer t;
    t.start();
    long undone = 0;
    // A failed undo ends the loop even if more could be undone, so it cannot spin forever.
    while (doc->CanUndo() && doc->Undo())
        ++undone;
    const double undoNs = double(t.nsecsElapsed());
    // Writing out the whole document is slow on the large one, so it happens after the undo time
    // is taken and before the clock restarts for redo.
    const bool backToFirst = dom.xml() == firstText;
    t.restart();
    long redone = 0;
    while (doc->CanRedo() && doc->Redo())
        ++redone;
    const double redoNs = double(t.nsecsElapsed());

    std::printf("document %.1f MB (%zu elements), %d commands: %ld done, %ld refused, %ld view updates\n",
                text.size() / 1e6, elements.size(), commands, done, refused, view.updates);
    std::printf("  execute  %8.2f us per command\n", executeNs / 1000.0 / double(commands));
    // The divisor is at least 1, so a run in which nothing was undone prints a figure instead of
    // dividing by zero.
    std::printf("  undo     %8.2f us per command (%ld undone%s)\n", undoNs / 1000.0 / double(std::max(undone, 1L)),
                undone, backToFirst ? ", back to the first text" : ", NOT back to the first text");
    std::printf("  redo     %8.2f us per command (%ld redone)\n", redoNs / 1000.0 / double(std::max(redone, 1L)),
                redone);
    for (const auto& [k, v] : kinds) {
        // Kinds without a single success are skipped, which also avoids a division by zero.
        if (v.count)
            std::printf("    %-16s %6ld  %8.2f us each\n", v.name, v.count, v.executeUs / double(v.count));
    }
}

} // namespace

// Both runs use the same seed, number of commands and order of kinds, so the document's size is
// what sets their figures apart.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Run(360, 10000);  // about 1 MB of text
    Run(3600, 10000); // about 10 MB
    DocumentGlobals::Reset();
    return 0;
}
