/*
 * Exercises a tree widget whose items are addressed by string keys: placing, renaming, moving,
 * sorting, checking, label editing, dropping and images. Many tests build the same five items with
 * fill, act on the tree and compare the text from dump, which shows order and nesting at once.
 * Signals are counted with spies. User input is imitated by events sent straight to the tree, its
 * viewport or its editor, and the tests that do so show the tree first.
 */
#include "platform/ui/KeyedTree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// "key(text)[children]" in display order.
QString dump(const KeyedTree& t, const QString& key = {})
{
    // The empty key names the top level, and the recursion goes down by key. A tree that holds
    // items without a key must therefore not be dumped: their empty key would start the walk again
    // from the top, without end.
    QStringList parts;
    for (const QString& c : t.Children(key)) {
        QString s = c + u'(' + t.Text(c) + u')';
        if (!t.Children(c).isEmpty())
            s += u'[' + dump(t, c) + u']';
        parts << s;
    }
    return parts.join(u' ');
}

// r[a[a1 a2] b]
void fill(KeyedTree& t)
{
    // Parents come before their children because an add beside an unknown relative is refused. A
    // failed ASSERT leaves only this function, so the calling test still runs on.
    ASSERT_TRUE(t.Add({}, KeyedTree::Last, q("r"), q("R")));
    ASSERT_TRUE(t.Add(q("r"), KeyedTree::Child, q("a"), q("A")));
    ASSERT_TRUE(t.Add(q("a"), KeyedTree::Child, q("a1"), q("A1")));
    ASSERT_TRUE(t.Add(q("a"), KeyedTree::Child, q("a2"), q("A2")));
    ASSERT_TRUE(t.Add(q("r"), KeyedTree::Child, q("b"), q("B")));
}

// Exposes the drag state that a real drag sets, which offscreen cannot run.
class DragTree : public KeyedTree
{
public:
    using KeyedTree::BeginDrag;
    using KeyedTree::EndDrag;
};

} // namespace

TEST(KeyedTree, RelationshipsPlaceTheNewItem)
{
    // First, Last, Next and Previous place n among the siblings of the relative, while Child
    // appends it below the relative. With an empty relative the top level is meant, so Child then
    // puts n after r.
    const struct
    {
        const char* relative;
        int relationship;
        const char* expected;
    } cases[] = {
        {"a1", KeyedTree::First, "r(R)[a(A)[n(N) a1(A1) a2(A2)] b(B)]"},
        {"a1", KeyedTree::Last, "r(R)[a(A)[a1(A1) a2(A2) n(N)] b(B)]"},
        {"a1", KeyedTree::Next, "r(R)[a(A)[a1(A1) n(N) a2(A2)] b(B)]"},
        {"a1", KeyedTree::Previous, "r(R)[a(A)[n(N) a1(A1) a2(A2)] b(B)]"},
        {"a1", KeyedTree::Child, "r(R)[a(A)[a1(A1)[n(N)] a2(A2)] b(B)]"},
        {"b", KeyedTree::Next, "r(R)[a(A)[a1(A1) a2(A2)] b(B) n(N)]"},
        {"r", KeyedTree::Previous, "n(N) r(R)[a(A)[a1(A1) a2(A2)] b(B)]"},
        {"", KeyedTree::First, "n(N) r(R)[a(A)[a1(A1) a2(A2)] b(B)]"},
        {"", KeyedTree::Child, "r(R)[a(A)[a1(A1) a2(A2)] b(B)] n(N)"},
    };
    for (const auto& c : cases) {
        // A fresh tree for each case, since n would otherwise be a key in use from the second case
        // on.
        KeyedTree t;
        fill(t);
        ASSERT_TRUE(t.Add(q(c.relative), c.relationship, q("n"), q("N"))) << c.relative << c.relationship;
        EXPECT_EQ(dump(t), q(c.expected)) << c.relative << " " << c.relationship;
    }
}

TEST(KeyedTree, RefusedAddsChangeNothing)
{
    KeyedTree t;
    fill(t);
    const QString before = dump(t);
    EXPECT_FALSE(t.Add(q("a"), KeyedTree::Child, q("b"), q("dup"))) << "a key in use";
    EXPECT_FALSE(t.Add(q("missing"), KeyedTree::Child, q("n"), q("N")));
    // Numbers that are no relationship are refused even though the relative exists and the key is
    // free.
    EXPECT_FALSE(t.Add(q("a"), 5, q("n"), q("N")));
    EXPECT_FALSE(t.Add(q("a"), -1, q("n"), q("N")));
    // The last call in fill succeeded, so a null pointer here shows that a refused add also clears
    // the last added item.
    EXPECT_EQ(t.LastAdded(), nullptr);
    EXPECT_EQ(dump(t), before);
    EXPECT_EQ(t.Count(), 5);
    // Items without a key are allowed, any number of them, and are counted.
    EXPECT_TRUE(t.Add(q("b"), KeyedTree::Child, QString(), q("x")));
    EXPECT_TRUE(t.Add(q("b"), KeyedTree::Child, QString(), q("y")));
    EXPECT_EQ(t.Count(), 7);
    // Both items show up as empty keys, so only the text can tell which of them was added last.
    EXPECT_EQ(t.Children(q("b")), (QStringList{QString(), QString()}));
    EXPECT_EQ(t.LastAdded()->text(0), q("y"));
}

TEST(KeyedTree, KeysFollowRenamesMovesAndRemovals)
{
    KeyedTree t;
    fill(t);
    EXPECT_EQ(t.Parent(q("a2")), q("a"));
    // An item at the top level has the empty string as its parent, the same value that names the
    // top level for Children.
    EXPECT_EQ(t.Parent(q("r")), QString());
    EXPECT_EQ(t.Children(QString()), QStringList{q("r")});
    EXPECT_TRUE(t.Children(q("nothing")).isEmpty());

    // The key b is taken, so a keeps its key and can still be renamed to z on the next line. Its
    // children stay attached and report the new key as their parent.
    EXPECT_FALSE(t.SetKey(q("a"), q("b")));
    EXPECT_TRUE(t.SetKey(q("a"), q("z")));
    EXPECT_FALSE(t.Exists(q("a")));
    EXPECT_EQ(t.Parent(q("a1")), q("z"));

    // The whole subtree moves along. The text stays A, because SetKey changed only the key.
    t.MoveUnder(q("z"), q("b"));
    EXPECT_EQ(dump(t), q("r(R)[b(B)[z(A)[a1(A1) a2(A2)]]]"));
    t.MoveUnder(q("b"), q("a1")) /* into its own subtree: refused */;
    EXPECT_EQ(dump(t), q("r(R)[b(B)[z(A)[a1(A1) a2(A2)]]]"));
    // An empty target moves the item to the top level, behind the items already there.
    t.MoveUnder(q("a2"), QString());
    EXPECT_EQ(dump(t), q("r(R)[b(B)[z(A)[a1(A1)]]] a2(A2)"));

    // By now b holds z, and z holds a1, so one removal has to release three keys and leaves two
    // items.
    t.Remove(q("b"));
    EXPECT_EQ(dump(t), q("r(R) a2(A2)"));
    for (const char* gone : {"b", "z", "a1"})
        EXPECT_FALSE(t.Exists(q(gone))) << gone;
    EXPECT_EQ(t.Count(), 2);
    // A removed key is free again.
    EXPECT_TRUE(t.Add(q("r"), KeyedTree::Child, q("a1"), q("again")));

    t.SetTag(q("r"), q("p1234567"));
    EXPECT_EQ(t.Tag(q("r")).toString(), q("p1234567"));
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_FALSE(t.Exists(q("r")));
    // Succeeds only if Clear released the keys too, as r would otherwise count as in use.
    EXPECT_TRUE(t.Add({}, KeyedTree::Last, q("r"), q("R")));
}

TEST(KeyedTree, SortedChildrenStaySortedAsItemsArrive)
{
    KeyedTree t;
    ASSERT_TRUE(t.Add({}, KeyedTree::Last, q("p"), q("Package")));
    // Switched on while p is still empty, so every add below has to find its own place in the
    // order.
    t.SetSorted(q("p"), true);
    for (const char* name : {"delta", "Alpha", "charlie", "bravo", "alpha"})
        ASSERT_TRUE(t.Add(q("p"), KeyedTree::Child, q(name), q(name)));
    // Without regard to case; equal texts keep the order they came in.
    EXPECT_EQ(t.Children(q("p")), (QStringList{q("Alpha"), q("alpha"), q("bravo"), q("charlie"), q("delta")}));
    // The order follows the text and not the key: with the text echo, the item keyed Alpha moves
    // behind delta.
    t.SetText(q("Alpha"), q("echo"));
    EXPECT_EQ(t.Children(q("p")).last(), q("Alpha"));

    // A sort keeps the selection and the children's own state.
    ASSERT_TRUE(t.Add(q("delta"), KeyedTree::Child, q("d1"), q("d1")));
    t.SetExpanded(q("delta"), true);
    t.Select(q("bravo"));
    // With sorting off, aaa is appended at the end, which gives the single SortChildren call
    // something to move.
    t.SetSorted(q("p"), false);
    ASSERT_TRUE(t.Add(q("p"), KeyedTree::Child, q("aaa"), q("aaa")));
    EXPECT_EQ(t.Children(q("p")).last(), q("aaa"));
    t.SortChildren(q("p"));
    EXPECT_EQ(t.Children(q("p")).first(), q("aaa"));
    EXPECT_EQ(t.SelectedKey(), q("bravo"));
    EXPECT_TRUE(t.Expanded(q("delta")));
}

TEST(KeyedTree, OnlyTheUsersChecksAndClicksRaiseSignals)
{
    KeyedTree t;
    t.SetCheckboxes(true);
    fill(t);
    QSignalSpy checks(&t, &KeyedTree::NodeCheck);
    QSignalSpy clicks(&t, &KeyedTree::NodeClick);

    // Changes made through the tree's own methods must stay silent. SetText is among them because
    // Qt announces a new text and a new check state through the same itemChanged signal.
    t.SetChecked(q("a1"), true);
    t.Select(q("b"));
    t.SetText(q("a2"), q("renamed"));
    EXPECT_TRUE(t.Checked(q("a1")));
    EXPECT_EQ(t.SelectedKey(), q("b"));
    EXPECT_EQ(checks.count(), 0);
    EXPECT_EQ(clicks.count(), 0);

    // The user's check goes through the model, as a click on the box does.
    t.Item(q("a2"))->setCheckState(0, Qt::Checked);
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks.at(0).at(0).toString(), q("a2"));
    EXPECT_TRUE(checks.at(0).at(1).toBool());
    // The box of a1 was ticked by SetChecked above, so clearing it is a real change; setting the
    // same state again would raise nothing.
    t.Item(q("a1"))->setCheckState(0, Qt::Unchecked);
    ASSERT_EQ(checks.count(), 2);
    EXPECT_FALSE(checks.at(1).at(1).toBool());

    // Moving the selection with the keys is a click too.
    t.show();
    t.setFocus();
    // Selecting by method raises no click, so the one counted below comes from the Down key, which
    // goes from r to a.
    t.Select(q("r"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&t, &down);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), q("a"));

    // The box of a2 is still ticked here; without checkboxes it must read as unchecked.
    t.SetCheckboxes(false);
    EXPECT_FALSE(t.Checked(q("a2")));
}

TEST(KeyedTree, TheHookDecidesAnInPlaceRename)
{
    KeyedTree t;
    fill(t);
    t.SetLabelEdit(true);
    t.show();
    QStringList seen;
    // The hook gets the proposed text and refuses it by setting cancel, in which case the item
    // keeps its old text.
    t.SetAfterLabelEdit([&](QTreeWidgetItem* item, const QString& text, bool& cancel) {
        seen << t.Key(item) + u'=' + text;
        cancel = text == q("taken");
    });
    auto rename = [&](const char* key, const char* text) {
        t.StartLabelEdit(q(key));
        // The open editor is a child of the viewport, and Return has to go to it rather than to
        // the tree to commit the text.
        auto* edit = t.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(q(text));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        // The delegate commits on a queued call; the closed editor then goes, so
        // that the next rename finds its own.
        QApplication::processEvents();
        // Sent by hand because processEvents can leave deferred deletions pending when no event
        // loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    rename("a1", "taken");
    EXPECT_EQ(t.Text(q("a1")), q("A1")) << "refused: the old text stays";
    rename("a1", "fine");
    EXPECT_EQ(t.Text(q("a1")), q("fine"));
    // The hook ran once for each rename, the refused one included.
    EXPECT_EQ(seen, (QStringList{q("a1=taken"), q("a1=fine")}));

    // A hook that removes the item does not bring it back.
    t.SetAfterLabelEdit([&](QTreeWidgetItem* item, const QString&, bool&) { t.RemoveItem(item); });
    rename("b", "gone");
    EXPECT_FALSE(t.Exists(q("b")));
}

TEST(KeyedTree, ADropOnlyReportsWhatWasDraggedWhere)
{
    DragTree t;
    t.SetDragAndDrop(true);
    fill(t);
    // The size, showing the tree and expanding r and a give the rows real rectangles, from which
    // dropOn takes the centre of the target row.
    t.resize(300, 300);
    t.show();
    t.SetExpanded(q("r"), true);
    t.SetExpanded(q("a"), true);
    QSignalSpy drops(&t, &KeyedTree::NodeDrop);
    const QString before = dump(t);

    auto dropOn = [&](const char* target, Qt::KeyboardModifiers modifiers) {
        const QPoint at = t.visualItemRect(t.Item(q(target))).center();
        QMimeData data;
        // The text is arbitrary: which item is being dragged comes from BeginDrag and not from the
        // data.
        data.setText(q("whatever"));
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(t.viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(t.viewport(), &drop);
        // The action left on the event matters because a Qt item view that started a drag removes
        // the dragged rows itself when the result is MoveAction.
        return drop.dropAction();
    };

    // Data from outside the tree is no drop.
    dropOn("b", Qt::NoModifier);
    EXPECT_EQ(drops.count(), 0);

    t.BeginDrag(q("a2"));
    EXPECT_EQ(dropOn("b", Qt::NoModifier), Qt::IgnoreAction) << "the dragged item must not be moved by the view";
    t.BeginDrag(q("a1"));
    dropOn("r", Qt::ControlModifier);
    t.EndDrag();
    ASSERT_EQ(drops.count(), 2);
    // The arguments are the dragged key, the target key and whether Control was held.
    EXPECT_EQ(drops.at(0), (QList<QVariant>{q("a2"), q("b"), false}));
    EXPECT_EQ(drops.at(1), (QList<QVariant>{q("a1"), q("r"), true}));
    // Both drops were reported, yet the tree is as before: moving or copying the item is left to
    // whoever receives the signal.
    EXPECT_EQ(dump(t), before);
}

TEST(KeyedTree, ImagesComeFromTheImageList)
{
    QPixmap red(8, 8), blue(8, 8);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    KeyedTree t;
    // Items refer to icons by these names. Item f gets a second name for its selected state, g
    // does not.
    t.SetImageList({{q("closed"), QIcon(red)}, {q("open"), QIcon(blue)}});
    ASSERT_TRUE(t.Add({}, KeyedTree::Last, q("f"), q("Folder"), q("closed"), q("open")));
    ASSERT_TRUE(t.Add({}, KeyedTree::Last, q("g"), q("Plain"), q("closed")));
    EXPECT_EQ(t.Image(q("f")), q("closed"));
    EXPECT_EQ(t.SelectedImage(q("f")), q("open"));
    const auto colour = [&](const char* key) {
        // Reads the middle pixel of the icon as drawn at its full size of 8 by 8, so the colour
        // tells which image the item shows.
        return t.Item(q(key))->icon(0).pixmap(8, 8).toImage().pixelColor(4, 4);
    };
    EXPECT_EQ(colour("f"), QColor(Qt::red));
    t.Select(q("f"));
    EXPECT_EQ(colour("f"), QColor(Qt::blue)) << "the selected image while selected";
    t.Select(q("g"));
    EXPECT_EQ(colour("f"), QColor(Qt::red));
    EXPECT_EQ(colour("g"), QColor(Qt::red)) << "without a selected image the image stays";

    // Removing the selected item hands the selection to a neighbour.
    t.Select(q("f"));
    t.Remove(q("f"));
    // g is the only item left, so the selection can go nowhere else; after Clear there is none,
    // and the key is empty.
    EXPECT_EQ(t.SelectedKey(), q("g"));
    t.Clear();
    EXPECT_EQ(t.SelectedKey(), QString());
}
