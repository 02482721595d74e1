/*
 * Checks the journal a document keeps of its changes for the page that displays it. Tests mutate
 * an HtmlDocument, flush it, and read the JSON batches that a recording sink collected, either as
 * a string of op codes or by replaying them into a second document. The replay succeeds when both
 * documents serialize to the same mirror. Batches must be replayed in the order sent, because
 * later ops refer to handles and shapes introduced by earlier ones. Expected code strings
 * therefore fix both which ops are sent and their order.
 */
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlPatch.h"
#include "platform/html/HtmlPatchSink.h"
#include "platform/html/HtmlSerializer.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRandomGenerator>

#include <functional>

using namespace qrx::html;

namespace {

// Records flushed batches.
struct RecordingSink : HtmlPatchSink
{
    // One entry per applyPatch call. Tests clear it after a setup phase so that later checks see
    // just the ops that follow.
    QList<QJsonArray> batches;
    int scheduled = 0;
    void applyPatch(quint64, const QByteArray& json) override { batches << QJsonDocument::fromJson(json).array(); }
    void scheduleFlush() override { ++scheduled; }
    int layoutQuery(const HtmlElement*, LayoutProperty) override { return 0; }
    bool pullState() override { return true; }
    // Joins the batches in sending order, so an index into the result counts ops across flushes.
    QJsonArray all() const
    {
        QJsonArray out;
        for (const QJsonArray& b : batches)
            for (const QJsonValue& v : b)
                out.append(v);
        return out;
    }
    // Concatenates the first item of each op: an insert, a class change and a removal read "Tkr".
    QString codes() const
    {
        QString s;
        for (const QJsonValue& v : all())
            s += v.toArray().at(0).toString();
        return s;
    }
};

// Plays the page: applies the ops to a second model through its public API.
class Replica
{
public:
    // The body exists on both sides from the start and is not sent as a tree, so its handle 1 is
    // entered by hand. Every other handle is learned from the ops.
    Replica() { m_nodes.insert(1, m_doc.body()); }
    HtmlDocument& doc() { return m_doc; }

    // An op is an array of its code, a handle and its operands. A failed ASSERT leaves this method
    // only, so the rest of that batch is skipped while the caller goes on. Codes without a branch,
    // such as l and v, leave the replica unchanged.
    void apply(const QJsonArray& ops)
    {
        for (const QJsonValue& v : ops) {
            const QJsonArray op = v.toArray();
            const QString code = op.at(0).toString();
            const quint32 h = quint32(op.at(1).toDouble());
            HtmlNode* node = m_nodes.value(h).get();
            // Null for a text node or an unknown handle. The element branches below rely on their
            // op naming an element.
            auto* el = node && node->nodeType() == HtmlNode::ElementNode ? static_cast<HtmlElement*>(node) : nullptr;
            if (code == QLatin1String("P"))
                continue;
            // The second item of S is a shape id, not a node handle, so this must come before the
            // check that the node is known.
            if (code == QLatin1String("S")) {
                m_shapes.insert(op.at(1).toInt(), op.at(2).toArray());
                continue;
            }
            ASSERT_TRUE(node) << "unknown handle in " << QJsonDocument(op).toJson().constData();
            if (code == QLatin1String("T")) {
                // A handle missing from the table gives a null reference node, which means the end
                // of the child list, as in the DOM.
                HtmlNode* before = m_nodes.value(quint32(op.at(2).toDouble())).get();
                node->insertBefore(build(op.at(3).toArray()), before);
            } else if (code == QLatin1String("F")) {
                HtmlNode* before = m_nodes.value(quint32(op.at(2).toDouble())).get();
                // Each tree goes in front of the same reference node, which keeps their order: a
                // then b before t gives a, b, t.
                for (const QJsonValue& tree : op.at(3).toArray())
                    node->insertBefore(build(tree.toArray()), before);
            } else if (code == QLatin1String("r") || code == QLatin1String("e")) {
                node->removeNode(true); // "e" keeps the handle, which this table does anyway
            } else if (code == QLatin1String("m")) {
                // The operands of m are the new parent, the reference node and the node to move.
                // The moved node is still in the table, although an earlier e took it out of the
                // tree.
                HtmlNode* moved = m_nodes.value(quint32(op.at(3).toDouble())).get();
                ASSERT_TRUE(moved) << "a move of an unknown handle";
                node->insertBefore(HtmlRef<HtmlNode>(moved), m_nodes.value(quint32(op.at(2).toDouble())).get());
            } else if (code == QLatin1String("k")) {
                el->setClassName(op.at(2).toString());
            } else if (code == QLatin1String("i")) {
                el->setId(op.at(2).toString());
            } else if (code == QLatin1String("a")) {
                // A JSON null removes the attribute, whereas an empty string sets it to empty.
                if (op.at(3).isNull())
                    el->removeAttribute(op.at(2).toString());
                else
                    el->setAttribute(op.at(2).toString(), op.at(3).toString());
            } else if (code == QLatin1String("p")) {
                setProp(el, op.at(2).toString(), op.at(3));
            } else if (code == QLatin1String("s") || code == QLatin1String("u")) {
                // Both style objects take the same operands; s addresses the style and u the
                // runtime style. The name is converted with toCamel before it is set.
                HtmlStyle& s = code == QLatin1String("s") ? el->style() : el->runtimeStyle();
                s.setProperty(HtmlStyle::toCamel(op.at(2).toString()), op.at(3).toString());
            } else if (code == QLatin1String("x")) {
                el->setInnerText(op.at(2).toString());
                // Setting the text creates a new text node, and the op carries the handle the
                // model gave it. It has to be registered for a later d to find it. Empty text
                // leaves no child, so there is nothing to register.
                if (el->firstChild())
                    m_nodes.insert(quint32(op.at(3).toDouble()), el->firstChild());
            } else if (code == QLatin1String("d")) {
                // The cast has no check of its own: d must name a text node.
                static_cast<HtmlText*>(node)->setData(op.at(2).toString());
            } else if (code == QLatin1String("f")) {
                el->focus();
            } else if (code == QLatin1String("y")) {
                el->setScrollTop(op.at(2).toInt());
            }
        }
    }
    // Null when the handle was not seen in any op.
    HtmlNode* node(quint32 h) const { return m_nodes.value(h).get(); }

private:
    // Applies form state and similar properties through their setters. It serves both p ops and
    // the dotted keys of a new tree. A property without a branch fails the test, so an addition to
    // the journal needs one here too.
    static void setProp(HtmlElement* el, const QString& p, const QJsonValue& v)
    {
        if (p == QLatin1String("value"))
            el->setValue(v.toString());
        else if (p == QLatin1String("checked"))
            el->setChecked(v.toBool());
        else if (p == QLatin1String("selected"))
            el->setSelected(v.toBool());
        else if (p == QLatin1String("selectedIndex"))
            el->setSelectedIndex(v.toInt());
        else if (p == QLatin1String("size"))
            el->setSize(v.toInt());
        else if (p == QLatin1String("cols"))
            el->setCols(v.toInt());
        else if (p == QLatin1String("rows"))
            el->setRows(v.toInt());
        else if (p == QLatin1String("type"))
            el->setType(v.toString());
        else if (p == QLatin1String("name"))
            el->setName(v.toString());
        else if (p == QLatin1String("title"))
            el->setTitle(v.toString());
        else if (p == QLatin1String("disabled"))
            el->setDisabled(v.toBool());
        else
            ADD_FAILURE() << "unknown property " << p.toStdString();
    }

    // A row of a shape as the full tree: the shape's definition with the row's
    // handles, and its values where it has them (0 or none: the shape's).
    QJsonArray expand(const QJsonArray& row)
    {
        // A row is the negated shape id, a base handle, then values. Handles in the definition are
        // offsets from the base: with base 40, offset 2 becomes handle 42.
        const QJsonArray def = m_shapes.value(-row.at(0).toInt());
        EXPECT_FALSE(def.isEmpty()) << "a row of a shape never sent";
        const double base = row.at(1).toDouble();
        // Position of the next unread value, after the id and the base. Values carry no names, so
        // the definition must be walked in exactly the order in which the row was written.
        qsizetype next = 2;
        // The number 0, or running off the end of the row, means the shape's own value. The string
        // "0" is not a number and is taken literally. For a shape 3 with two text slots, the row
        // [-3, 40, 0, "x"] keeps the first text and puts x in the second.
        auto value = [&](const QJsonValue& own) {
            const QJsonValue v = next < row.size() ? row.at(next) : QJsonValue(0);
            ++next;
            return v.isDouble() && v.toDouble() == 0 ? own : v;
        };
        // The definition lists names and values alternately in a flat array, and values are
        // consumed in that order. A non-array yields 0, which build() later reads as an empty
        // object.
        auto pairs = [&](const QJsonValue& p) -> QJsonValue {
            if (!p.isArray())
                return 0;
            QJsonObject o;
            const QJsonArray a = p.toArray();
            for (qsizetype i = 0; i + 1 < a.size(); i += 2)
                o.insert(a.at(i).toString(), value(a.at(i + 1)));
            return o;
        };
        // A std::function, since the lambda calls itself for the children.
        std::function<QJsonArray(const QJsonArray&)> make = [&](const QJsonArray& d) -> QJsonArray {
            // Two items make a text node: its offset and its text.
            if (d.size() == 2)
                return {base + d.at(0).toDouble(), value(d.at(1))};
            const QJsonValue attrs = pairs(d.at(3));
            const QJsonValue style = pairs(d.at(4));
            // The runtime style is read before the children although it follows them in the array.
            // Reading the children first would hand their values to the wrong slots.
            const QJsonValue runtime = pairs(d.at(6));
            QJsonArray kids;
            for (const QJsonValue& k : d.at(5).toArray())
                kids.append(make(k.toArray()));
            // The class is copied straight from the definition, with no slot for it, so rows of
            // one shape share their classes.
            return {base + d.at(0).toDouble(), d.at(1), d.at(2), attrs, style, kids, runtime};
        };
        return make(def);
    }

    HtmlRef<HtmlNode> build(const QJsonArray& tree)
    {
        // Real handles are not negative, so a negative first item marks a row of a shape. Children
        // pass through here as well, so the test applies at each depth.
        const QJsonArray t = tree.at(0).toDouble() < 0 ? expand(tree) : tree;
        const quint32 h = quint32(t.at(0).toDouble());
        // A text node has two items, an element seven: handle, tag, class, attributes, style,
        // children and runtime style.
        if (t.size() == 2) {
            HtmlRef<HtmlNode> n(m_doc.createTextNode(t.at(1).toString()).get());
            m_nodes.insert(h, n);
            return n;
        }
        HtmlRef<HtmlElement> e = m_doc.createElement(t.at(1).toString());
        // Registered while the tree is being built, so later ops can address nested nodes and not
        // just the root.
        m_nodes.insert(h, HtmlRef<HtmlNode>(e.get()));
        if (!t.at(2).isNull())
            e->setClassName(t.at(2).toString());
        const QJsonObject attrs = t.at(3).toObject();
        // The type is set ahead of the other attributes. The loop below would otherwise reach it
        // in key order, after id and name.
        if (attrs.contains(QStringLiteral("type")))
            e->setType(attrs.value(QStringLiteral("type")).toString());
        for (auto it = attrs.begin(); it != attrs.end(); ++it)
            if (!it.key().startsWith(QLatin1Char('.')) && it.key() != QLatin1String("type"))
                e->setAttribute(it.key(), it.value().toString());
        const QJsonObject style = t.at(4).toObject();
        for (auto it = style.begin(); it != style.end(); ++it)
            e->style().setProperty(HtmlStyle::toCamel(it.key()), it.value().toString());
        const QJsonObject runtime = t.at(6).toObject();
        for (auto it = runtime.begin(); it != runtime.end(); ++it)
            e->runtimeStyle().setProperty(HtmlStyle::toCamel(it.key()), it.value().toString());
        for (const QJsonValue& c : t.at(5).toArray())
            e->appendChild(build(c.toArray()));
        // Keys with a leading dot are properties, not attributes. They wait until the children
        // exist, because a selectedIndex means nothing before the options are there.
        for (auto it = attrs.begin(); it != attrs.end(); ++it)
            if (it.key().startsWith(QLatin1Char('.')))
                setProp(e, it.key().mid(1), it.value());
        return HtmlRef<HtmlNode>(e.get());
    }

    HtmlDocument m_doc;
    // Holds references, so a node taken out of the tree stays alive and can still be moved back
    // in.
    QHash<quint32, HtmlRef<HtmlNode>> m_nodes;
    // Keyed by the positive id from the S op; rows use its negative.
    QHash<int, QJsonArray> m_shapes;
};

class Journal : public ::testing::Test
{
protected:
    // The sink is attached before a test makes its first change, so the journal covers the test's
    // changes from the beginning.
    void SetUp() override { doc.setPatchSink(&sink); }
    // Returns a detached element: nothing is journalled for it until the test inserts it.
    HtmlRef<HtmlElement> div(const char* id = nullptr)
    {
        auto e = doc.createElement(QStringLiteral("DIV"));
        if (id)
            e->setId(QString::fromLatin1(id));
        return e;
    }
    HtmlDocument doc;
    RecordingSink sink;
};

// Changes to a detached subtree leave no ops of their own. The insertion serializes the state at
// that moment, so the class reads iconSel and not the earlier nt1.
TEST_F(Journal, detachedSubtreeGoesAsOneOpWithItsCurrentValues)
{
    auto row = div("row");
    auto icon = doc.createElement(QStringLiteral("SPAN"));
    icon->setClassName(QStringLiteral("nt1"));
    icon->appendChild(doc.createTextNode(QStringLiteral("E")));
    row->appendChild(icon);
    row->style().setDisplay(QStringLiteral("none"));
    icon->setClassName(QStringLiteral("iconSel"));
    EXPECT_EQ(sink.scheduled, 0); // nothing for the page yet
    doc.body()->appendChild(row);
    doc.flush();
    ASSERT_EQ(sink.batches.size(), 1);
    EXPECT_EQ(sink.codes(), QStringLiteral("T"));
    // Item 3 of the op is the tree; within it, item 4 is the style, item 5 the children, and item
    // 2 of a child its class.
    const QJsonArray tree = sink.all().at(0).toArray().at(3).toArray();
    EXPECT_EQ(tree.at(4).toObject().value(QStringLiteral("display")).toString(), QStringLiteral("none"));
    EXPECT_EQ(tree.at(5).toArray().at(0).toArray().at(2).toString(), QStringLiteral("iconSel"));
    // Attaching the row asked for one flush, and flushing by hand does not ask for another.
    EXPECT_EQ(sink.scheduled, 1);
}

TEST_F(Journal, removeThenReinsertSendsTheSubtreeAgainWithCurrentValues)
{
    auto row = div("row");
    doc.body()->appendChild(row);
    row->setClassName(QStringLiteral("a"));
    auto kept = row->removeNode(true);
    row->setClassName(QStringLiteral("b")); // detached: no op
    doc.body()->appendChild(kept);
    doc.flush();
    EXPECT_EQ(sink.codes(), QStringLiteral("TkrT"));
    // Op 3 is the second insertion. Its tree must carry class b, which was set while the row was
    // off the page and so has no k of its own.
    EXPECT_EQ(sink.all().at(3).toArray().at(3).toArray().at(2).toString(), QStringLiteral("b"));
}

TEST_F(Journal, opsKeepTheirOrderAndFocusComesAfterStructure)
{
    auto in = doc.createElement(QStringLiteral("INPUT"));
    doc.body()->appendChild(in);
    in->focus();
    in->select();
    in->setValue(QStringLiteral("v"));
    in->setClassName(QStringLiteral("c"));
    in->scrollIntoView(false);
    doc.flush();
    // Focus and select were called before the value and the class changed, yet f and l come after
    // p and k. These ops wait for the flush, so they act on the finished state.
    EXPECT_EQ(sink.codes(), QStringLiteral("Tpkflv"));
    doc.flush(); // nothing new: no empty batch
    EXPECT_EQ(sink.batches.size(), 1);
}

TEST_F(Journal, innerTextAndInnerHtmlAreCompact)
{
    auto box = div();
    doc.body()->appendChild(box);
    for (int i = 0; i < 5; ++i)
        box->appendChild(div());
    doc.flush();
    sink.batches.clear();
    box->setInnerText(QStringLiteral("t"));
    box->setInnerHTML(QStringLiteral("<INPUT type='radio' name='g' checked='true'> a<BR>b"));
    doc.flush();
    // Replacing five children by text takes a single x and no removals. The second x comes from
    // setInnerHTML, and one F then brings the four new top-level nodes: the INPUT, a text, the BR
    // and another text.
    EXPECT_EQ(sink.codes(), QStringLiteral("xxF"));
}

// Subtrees inserted one after another before the same node (rows revealed
// one by one before a placeholder) reach the page as one op, in order; any
// other op between them starts a new one.
TEST_F(Journal, insertsAtOnePlaceInARowTravelAsOneOp)
{
    Replica page;
    auto box = div("box");
    auto tail = div("tail");
    box->appendChild(tail);
    doc.body()->appendChild(box);
    for (int i = 0; i < 3; ++i)
        box->insertBefore(div(), tail);
    // Another parent starts a new op, so these two share the second F.
    doc.body()->appendChild(div("last"));
    doc.body()->appendChild(div("after"));
    doc.flush();
    EXPECT_EQ(sink.codes(), QStringLiteral("TFF"));
    EXPECT_EQ(sink.all().at(1).toArray().at(3).toArray().size(), 3);
    for (const QJsonArray& b : sink.batches)
        page.apply(b);

    sink.batches.clear();
    box->insertBefore(div("a"), tail);
    tail->setClassName(QStringLiteral("k"));
    box->insertBefore(div("b"), tail);
    // The reference node is now the first child and not tail, so this insert cannot join the one
    // before it. The class change has already separated a from b, which gives TkTT.
    box->insertBefore(div("c"), box->firstChild());
    doc.flush();
    EXPECT_EQ(sink.codes(), QStringLiteral("TkTT"));
    for (const QJsonArray& b : sink.batches)
        page.apply(b);
    EXPECT_EQ(QJsonDocument(HtmlSerializer::mirror(page.doc().body()).toArray()).toJson(),
              QJsonDocument(HtmlSerializer::mirror(doc.body()).toArray()).toJson());
}

// A random sequence of mutations; the replica fed with the journal must end up
// with the same tree, attributes, styles and form state.
TEST_F(Journal, replayIntoASecondModelGivesAnIdenticalTree)
{
    Replica page;
    // The fixed seed makes a failure repeatable. Adding or reordering a draw changes each step
    // after it.
    QRandomGenerator rng(20261214);
    // Keeps removed elements alive, so later steps can change them off the page and put them back.
    QList<HtmlRef<HtmlElement>> pool; // connected or not
    const char* tags[] = {"DIV", "SPAN", "INPUT", "SELECT", "TEXTAREA"};
    auto anyEl = [&]() -> HtmlElement* {
        return pool.isEmpty() ? doc.body() : pool[rng.bounded(int(pool.size()))].get();
    };
    for (int step = 0; step < 600; ++step) {
        const int what = rng.bounded(15);
        HtmlElement* e = anyEl();
        switch (what) {
        case 0:
        // Shares its body with case 0, which makes creation twice as likely as any other step and
        // keeps the tree growing.
        case 1: {
            auto n = doc.createElement(QString::fromLatin1(tags[rng.bounded(5)]));
            if (n->is("INPUT") && rng.bounded(2))
                n->setType(rng.bounded(2) ? QStringLiteral("radio") : QStringLiteral("checkbox"));
            pool << n;
            HtmlElement* parent = rng.bounded(3) ? e : doc.body();
            // Form elements get no children from this step. An element refused here remains in the
            // pool, detached.
            if (!parent->is("INPUT") && !parent->is("SELECT") && !parent->is("TEXTAREA"))
                parent->insertBefore(n, rng.bounded(2) ? parent->firstChild() : nullptr);
            break;
        }
        case 2:
            // Passes true three times in four and false otherwise, so both forms of removal are
            // replayed.
            if (e != doc.body())
                e->removeNode(rng.bounded(4) != 0);
            break;
        case 3:
            e->setClassName(QStringLiteral("c%1").arg(rng.bounded(4)));
            break;
        case 4:
            e->style().setDisplay(rng.bounded(2) ? QStringLiteral("none") : QString());
            break;
        case 5:
            e->setInnerText(rng.bounded(3) ? QStringLiteral("t%1").arg(step) : QString());
            break;
        case 6:
            if (e->is("SELECT")) {
                auto o = doc.createElement(QStringLiteral("OPTION"));
                o->setText(QStringLiteral("o%1").arg(step));
                if (rng.bounded(3) == 0)
                    o->setSelected(true);
                // The index is -1, 0 or 1.
                e->add(o, rng.bounded(3) - 1);
            }
            break;
        case 7:
            if (e->is("SELECT"))
                e->setSize(rng.bounded(2) ? 1 : 5);
            break;
        case 8:
            if (e->is("SELECT"))
                e->setSelectedIndex(rng.bounded(3) - 1);
            else
                e->setValue(QStringLiteral("v%1").arg(step));
            break;
        case 9:
            if (e->isCheckable()) {
                // With just two names, radios often land in the same group, where checking one
                // must uncheck another in both models.
                e->setName(QStringLiteral("g%1").arg(rng.bounded(2)));
                e->setChecked(rng.bounded(2));
            }
            break;
        case 10:
            // Each run adds a checked radio named grp, so the group's checked state has to stay in
            // step as the fragments accumulate.
            e->setInnerHTML(QStringLiteral("<INPUT id='r%1' name='grp' type='radio' checked='true'/> x<BR>"
                                           "<DIV style='margin-left:1em'><INPUT type='checkbox'/> y</DIV>")
                                .arg(step));
            break;
        case 11:
            e->setTitle(QStringLiteral("title %1").arg(step));
            break;
        case 12: {
            auto kept = HtmlRef<HtmlNode>(e);
            if (e != doc.body() && e->parentNode()) {
                // Removal and reinsertion fall in one step, so the subtree is sent again with
                // whatever it holds by then.
                auto r = e->removeNode(true);
                doc.body()->appendChild(r);
            }
        } break;
        case 13:
            if (e->firstChild() && e->firstChild()->nodeType() == HtmlNode::TextNode)
                static_cast<HtmlText*>(e->firstChild())->setData(QStringLiteral("d%1").arg(step));
            break;
        case 14: {
            // Moved with what it holds, on or off the page, before any child.
            HtmlElement* to = anyEl();
            // The node goes before the last child or at the end. The target is picked at random
            // and may be e itself or lie under it.
            if (e != doc.body() && !to->is("INPUT") && !to->is("SELECT") && !to->is("TEXTAREA"))
                to->insertBefore(HtmlRef<HtmlNode>(e), rng.bounded(2) ? to->lastChild() : nullptr);
        } break;
        }
        // Flushing about one step in ten gives batches of varying length, and mutations both
        // within and across them.
        if (rng.bounded(10) == 0) {
            doc.flush();
            for (const QJsonArray& b : sink.batches)
                page.apply(b);
            // These batches have been applied; replaying them would insert their nodes a second
            // time.
            sink.batches.clear();
        }
    }
    // Sends what has gathered since the last random flush.
    doc.flush();
    for (const QJsonArray& b : sink.batches)
        page.apply(b);
    const QByteArray model = QJsonDocument(HtmlSerializer::mirror(doc.body()).toArray()).toJson(QJsonDocument::Compact);
    const QByteArray replica =
        QJsonDocument(HtmlSerializer::mirror(page.doc().body()).toArray()).toJson(QJsonDocument::Compact);
    // Guards against a run that ends almost empty, where equal trees would prove little.
    EXPECT_GT(doc.body()->getElementsByTagName(QStringLiteral("*")).size(), 10);
    EXPECT_EQ(model, replica);
}

// A node that stays on the page moves there as it is: the page is told to
// take it aside and put it down, never to drop and build it again. Lifted
// and not set down, or set down off the page, it leaves the page.
TEST_F(Journal, movesOnThePageKeepTheNodesThePageHas)
{
    // A label for the failure trace, the change to make, and the op codes that change must
    // produce.
    struct Case
    {
        const char* what;
        std::function<void(HtmlDocument&)> change;
        const char* codes;
    };
    auto el = [](HtmlDocument& d, const char* id) { return d.getElementById(QString::fromLatin1(id)); };
    const Case cases[] = {
        {"before a sibling", [&](HtmlDocument& d) { d.body()->insertBefore(el(d, "row3"), el(d, "row1")); }, "em"},
        {"into another parent, at the end", [&](HtmlDocument& d) { el(d, "row2")->appendChild(el(d, "row1")); }, "em"},
        {"lifted, its old parent emptied and removed, then set down",
         [&](HtmlDocument& d) {
             HtmlElement* leaf = el(d, "leaf");
             // Lifting sends e, which takes the node aside without giving up its handle. It can
             // then outlive its old parent, whose removal is the r.
             HtmlRef<HtmlNode> lifted = leaf->parentNode()->liftChild(leaf);
             el(d, "row1")->removeNode(true);
             // A lifted node still belongs to the page, so this change is journalled as k. On a
             // node that had left the page it would send nothing.
             static_cast<HtmlElement*>(lifted.get())->setClassName(QStringLiteral("changed"));
             d.body()->insertBefore(lifted, el(d, "row2"));
         },
         "erkm"},
        {"lifted and never set down", [&](HtmlDocument& d) { d.body()->liftChild(el(d, "row2")); }, "er"},
        {"lifted, then set down in a subtree off the page",
         [&](HtmlDocument& d) {
             HtmlRef<HtmlNode> lifted = d.body()->liftChild(el(d, "row2"));
             // The new parent is not on the page, so the lifted node has left it and an r follows
             // the e.
             d.createElement(QStringLiteral("DIV"))->appendChild(lifted);
         },
         "er"},
        {"lifted off a subtree off the page",
         [&](HtmlDocument& d) {
             auto off = d.createElement(QStringLiteral("DIV"));
             auto inner = d.createElement(QStringLiteral("SPAN"));
             off->appendChild(inner);
             // The page has not seen this node, so lifting it sends nothing and setting it down
             // sends the whole tree as T.
             HtmlRef<HtmlNode> lifted = off->liftChild(inner.get());
             d.body()->appendChild(lifted);
         },
         "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HtmlDocument model;
        RecordingSink out;
        model.setPatchSink(&out);
        Replica page;
        for (const char* id : {"row1", "row2", "row3"}) {
            auto row = model.createElement(QStringLiteral("DIV"));
            row->setId(QString::fromLatin1(id));
            row->appendChild(model.createTextNode(QString::fromLatin1(id)));
            model.body()->appendChild(row);
        }
        auto leaf = model.createElement(QStringLiteral("INPUT"));
        leaf->setId(QStringLiteral("leaf"));
        el(model, "row1")->appendChild(leaf);
        // Focus sits inside row1, so the cases that move or remove that row also test what becomes
        // of the active element.
        leaf->focus();
        model.flush();
        page.apply(out.all());
        // The replica already has the starting tree. Clearing leaves only the ops of the change
        // itself.
        out.batches.clear();

        c.change(model);
        model.flush();
        EXPECT_EQ(out.codes(), QString::fromLatin1(c.codes));
        page.apply(out.all());
        EXPECT_EQ(QJsonDocument(HtmlSerializer::mirror(page.doc().body()).toArray()).toJson(),
                  QJsonDocument(HtmlSerializer::mirror(model.body()).toArray()).toJson());
        // Whatever stays on the page is found by its id, and the focus is
        // never left on a node that went aside.
        for (const char* id : {"row1", "row2", "row3", "leaf"}) {
            // Null when the case took the node off the page, which is allowed; a node that is
            // found must be connected and no longer lifted.
            HtmlElement* e = el(model, id);
            EXPECT_TRUE(!e || (e->isConnected() && !e->isLifted())) << id;
        }
        EXPECT_TRUE(model.activeElement() == model.body() || model.activeElement()->isConnected());
    }
}

TEST_F(Journal, textsSurviveTheEncodingWhateverTheyHold)
{
    // The space after \x07 ends the escape. Without it the c, a and f of the next word would be
    // read as further hexadecimal digits.
    const QString tricky = QStringLiteral("quote \" backslash \\ tab\t line\n bell\x07 caf\u00e9 \u3042 </script>");
    auto box = div();
    box->setTitle(tricky);
    box->style().setProperty(QStringLiteral("fontFamily"), QStringLiteral("\"A\\B\""));
    auto t = doc.createTextNode(tricky);
    box->appendChild(t);
    doc.body()->appendChild(box);
    // Changed after the insertion, so the text is also encoded in an op of its own and not just
    // within the tree.
    t->setData(tricky + QStringLiteral("!"));
    doc.flush();
    Replica page;
    for (const QJsonArray& b : sink.batches)
        page.apply(b);
    EXPECT_EQ(QJsonDocument(HtmlSerializer::mirror(page.doc().body()).toArray()).toJson(),
              QJsonDocument(HtmlSerializer::mirror(doc.body()).toArray()).toJson());
}

// Rows alike go as rows of one shape with only what differs; the replica of
// the page, fed the batches, must end up with what the model holds whatever
// the rows differ in, and rows with no shape worth one go whole.
struct ShapeCase
{
    const char* name;
    // Builds a new detached row for the given index; called with 0 to 4, then once more with 3.
    std::function<HtmlRef<HtmlElement>(HtmlDocument&, int)> row;
    bool shaped; // the later rows go as rows of a shape
};

// Builds a wrapper around a label that holds an icon and a name, six nodes counting the two texts.
// The order of the createElement calls matters, since it decides how the handles lie relative to
// each other.
HtmlRef<HtmlElement> labelled(HtmlDocument& d, const QString& text, const QString& cls = QStringLiteral("nd"))
{
    auto wrapper = d.createElement(QStringLiteral("DIV"));
    auto label = d.createElement(QStringLiteral("DIV"));
    label->setClassName(cls);
    auto icon = d.createElement(QStringLiteral("SPAN"));
    icon->setInnerText(QStringLiteral("E"));
    auto name = d.createElement(QStringLiteral("SPAN"));
    name->setInnerText(text);
    label->appendChild(icon);
    label->appendChild(name);
    wrapper->appendChild(label);
    return wrapper;
}

TEST_F(Journal, rowsAlikeGoAsRowsOfAShapeAndThePageBuildsWhatTheModelHolds)
{
    const QString tricky = QStringLiteral("q\" b\\ t\t n\n \x07 \u00e9 \U0001F600 ");
    const ShapeCase cases[] = {
        {"textsDiffer", [](HtmlDocument& d, int i) { return labelled(d, QStringLiteral("row %1").arg(i)); }, true},
        {"valuesLikeTheMarkerOrEmpty",
         [](HtmlDocument& d, int i) {
             // "0" and "null" resemble the markers of the encoding but must arrive as text. The
             // text is taken one place further on than the attribute, so row 0 has text "0" and
             // attribute "first".
             const char* values[] = {"first", "0", "", "first", "null"};
             auto r = labelled(d, QString::fromLatin1(values[(i + 1) % 5]));
             r->setAttribute(QStringLiteral("data-v"), QString::fromLatin1(values[i]));
             return r;
         },
         true},
        {"textsThatNeedEscapes",
         [&](HtmlDocument& d, int i) { return labelled(d, i % 2 ? tricky : QStringLiteral("plain")); }, true},
        {"attributeAndStyleValuesDiffer",
         [](HtmlDocument& d, int i) {
             auto r = labelled(d, QStringLiteral("row"));
             r->setTitle(QStringLiteral("title %1").arg(i % 2));
             r->style().setProperty(QStringLiteral("marginLeft"), QStringLiteral("%1px").arg(i));
             r->runtimeStyle().setTextDecorationUnderline(i % 2 == 0);
             return r;
         },
         true},
        {"classesDiffer",
         [](HtmlDocument& d, int i) { return labelled(d, QStringLiteral("row"), QStringLiteral("c%1").arg(i % 3)); },
         true},
        {"anAttributeOnSomeRowsOnly",
         [](HtmlDocument& d, int i) {
             auto r = labelled(d, QStringLiteral("row %1").arg(i));
             // Row 2 alone has one attribute more than its neighbours, and the rows after it must
             // still go as rows of a shape.
             if (i == 2)
                 r->setAttribute(QStringLiteral("data-x"), QStringLiteral("x"));
             return r;
         },
         true},
        {"handlesLaidOutOtherwise",
         [](HtmlDocument& d, int i) {
             // The odd rows make their nodes in another order.
             if (i % 2 == 0)
                 return labelled(d, QStringLiteral("row %1").arg(i));
             // Row 3, the one whose encoding is checked, is built this way, as row 1 was before
             // it.
             auto name = d.createElement(QStringLiteral("SPAN"));
             name->setInnerText(QStringLiteral("row %1").arg(i));
             auto icon = d.createElement(QStringLiteral("SPAN"));
             icon->setInnerText(QStringLiteral("E"));
             auto label = d.createElement(QStringLiteral("DIV"));
             label->setClassName(QStringLiteral("nd"));
             label->appendChild(icon);
             label->appendChild(name);
             auto wrapper = d.createElement(QStringLiteral("DIV"));
             wrapper->appendChild(label);
             return wrapper;
         },
         true},
        {"formStateGoesWhole",
         [](HtmlDocument& d, int i) {
             auto r = labelled(d, QStringLiteral("row %1").arg(i));
             auto box = d.createElement(QStringLiteral("INPUT"));
             box->setType(QStringLiteral("checkbox"));
             // The checked state alternates between rows, and an INPUT in the row is enough to
             // have it sent whole.
             box->setChecked(i % 2 == 1);
             r->appendChild(box);
             return r;
         },
         false},
        {"largeSubtreesGoWhole",
         [](HtmlDocument& d, int i) {
             auto box = d.createElement(QStringLiteral("DIV"));
             // 200 labelled rows of six nodes each make 1200 nodes under the box.
             for (int j = 0; j < 200; ++j)
                 box->appendChild(labelled(d, QStringLiteral("row %1.%2").arg(i).arg(j)));
             return box;
         },
         false},
        {"smallRowsGoWhole",
         [](HtmlDocument& d, int i) {
             // Only two nodes, the DIV and its text.
             auto r = d.createElement(QStringLiteral("DIV"));
             r->setInnerText(QStringLiteral("row %1").arg(i));
             return r;
         },
         false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        HtmlDocument model;
        RecordingSink out;
        model.setPatchSink(&out);
        Replica page;
        auto list = model.createElement(QStringLiteral("DIV"));
        model.body()->appendChild(list);
        // Sends the empty list first, so the rows arrive as inserts into a parent the page already
        // knows.
        model.flush();
        for (int i = 0; i < 5; ++i)
            list->appendChild(c.row(model, i));
        model.flush();
        // Rows added later, one at a time, use the shapes sent before.
        list->insertBefore(c.row(model, 3), list->firstChild());
        model.flush();
        const QJsonArray inserts = out.all();
        // The flush may also carry other ops, so the last one is taken: the insert of the late
        // row, with its tree at item 3.
        const QJsonArray lastTree = inserts.last().toArray().at(3).toArray();
        // A negative first item is the mark of a row of a shape; a tree sent whole starts with its
        // own handle.
        EXPECT_EQ(lastTree.at(0).toDouble() < 0, c.shaped);
        // Nothing was cleared, so this replays everything from the empty list on, shape
        // definitions included.
        page.apply(out.all());
        EXPECT_EQ(QJsonDocument(HtmlSerializer::mirror(page.doc().body()).toArray()).toJson(),
                  QJsonDocument(HtmlSerializer::mirror(model.body()).toArray()).toJson());
    }
}

// Another page (a renderer started again) knows no shapes: they go again.
TEST_F(Journal, aNewPageIsSentTheShapesAgain)
{
    auto first = div("first");
    for (int i = 0; i < 3; ++i)
        first->appendChild(labelled(doc, QStringLiteral("row %1").arg(i)));
    // The first sink receives these rows, so any shapes they gave rise to are known to that page
    // alone.
    doc.body()->appendChild(first);
    doc.flush();

    RecordingSink again;
    // From here on batches go to the new sink. The replica is fed from it only, so a row of a
    // shape not sent again would fail in expand().
    doc.setPatchSink(&again);
    Replica page;
    auto second = div("second");
    for (int i = 0; i < 3; ++i)
        second->appendChild(labelled(doc, QStringLiteral("more %1").arg(i)));
    doc.body()->appendChild(second);
    doc.flush();
    page.apply(again.all());
    // Looked up by the model's handle and compared alone, without the content sent to the first
    // sink.
    HtmlNode* sent = page.node(second->pageHandle());
    ASSERT_TRUE(sent);
    EXPECT_EQ(QJsonDocument(HtmlSerializer::mirror(static_cast<HtmlElement*>(sent)).toArray()).toJson(),
              QJsonDocument(HtmlSerializer::mirror(second.get()).toArray()).toJson());
}

TEST_F(Journal, stateFromThePageSendsNothingBack)
{
    auto in = doc.createElement(QStringLiteral("INPUT"));
    doc.body()->appendChild(in);
    doc.flush();
    // Drops the batch that inserted the INPUT, so anything found below was caused by the event.
    sink.batches.clear();
    HtmlPageEvent ev;
    ev.target = doc.body()->pageHandle();
    // The event claims to have seen the last flush, so its state is current with respect to the
    // model.
    ev.pageSeq = doc.lastFlushedSeq();
    ev.state = {{in->pageHandle(), QStringLiteral("typed"), false, -1}};
    doc.dispatchPageEvent(ev);
    EXPECT_EQ(in->value(), QStringLiteral("typed"));
    // The page already shows the typed value, so taking it over must not send it back.
    EXPECT_TRUE(sink.batches.isEmpty());
}

} // namespace
