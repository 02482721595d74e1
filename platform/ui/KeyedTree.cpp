/*
 * Implements a tree widget whose items are found through a hash from key to item, while the key,
 * image names, tag and last known check state live in the item's own data roles. Changes made by
 * the program run under a Silent guard, and the handlers that report clicks and checks stay quiet
 * while its depth is above zero. Every path that adds, removes or re-keys an item must keep the
 * hash, the count and the set of sorted parents in step. Renames go from the delegate through
 * CommitLabel, and drops are only reported.
 */
#include "platform/ui/KeyedTree.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

enum Role {
    KeyRole = Qt::UserRole,
    ImageRole,
    SelectedImageRole,
    TagRole,
    LastCheckRole, // the state the program last knew, to tell a user's click from other changes
};

// Blocks the tree's signals for changes the program makes.
class Silent
{
public:
    // A depth rather than a flag, because guarded methods call each other: SetText holds a guard
    // while SortChildren takes a second one, and the tree must stay silent until the outer one
    // ends.
    explicit Silent(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~Silent() { --m_depth; }

private:
    // A reference to the tree's own counter, so the guard must not outlive the tree.
    int& m_depth;
};

} // namespace

// Every in-place rename passes the tree's hook before it reaches the item.
class KeyedTreeLabelDelegate : public QStyledItemDelegate
{
public:
    explicit KeyedTreeLabelDelegate(KeyedTree* tree)
        : QStyledItemDelegate(tree)
        , m_tree(tree)
    { }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The base class is not called, so the typed text reaches the item only through
        // CommitLabel, which may refuse it.
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            m_tree->CommitLabel(index, edit->text());
    }

private:
    KeyedTree* m_tree;
};

KeyedTree::KeyedTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not own its delegate; the delegate's parent, this tree, deletes it.
    setItemDelegate(new KeyedTreeLabelDelegate(this));
    connect(this, &QTreeWidget::itemChanged, this, &KeyedTree::OnItemChanged);
    connect(this, &QTreeWidget::currentItemChanged, this, &KeyedTree::OnCurrentChanged);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!m_silent)
            emit NodeClick(Key(item));
    });
}

QTreeWidgetItem* KeyedTree::Container(const QString& key) const
{
    // Null comes back for an unknown key as well as for the empty one. Callers that take null as
    // the top level must first check that a non-empty key exists.
    return key.isEmpty() ? nullptr : m_items.value(key);
}

QList<QTreeWidgetItem*> KeyedTree::ChildItems(QTreeWidgetItem* parent) const
{
    // The list is a separate copy, so SortChildren can reorder it while the tree still holds the
    // old order.
    QList<QTreeWidgetItem*> items;
    const int n = parent ? parent->childCount() : topLevelItemCount();
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items << (parent ? parent->child(i) : topLevelItem(i));
    return items;
}

void KeyedTree::InsertAt(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item)
{
    if (parent)
        parent->insertChild(index, item);
    else
        insertTopLevelItem(index, item);
}

bool KeyedTree::Add(const QString& relativeKey, int relationship, const QString& key, const QString& text,
                    const QString& image, const QString& selectedImage)
{
    // Reset before the checks, so LastAdded is null after any failed call and not the item of an
    // earlier one.
    m_lastAdded = nullptr;
    if (relationship < First || relationship > Child)
        return false;
    if (!key.isEmpty() && m_items.contains(key))
        return false;
    QTreeWidgetItem* parent = nullptr;
    int index = 0;
    if (relativeKey.isEmpty()) {
        index = relationship == First ? 0 : topLevelItemCount();
    } else {
        QTreeWidgetItem* relative = m_items.value(relativeKey);
        if (!relative)
            return false;
        if (relationship == Child) {
            parent = relative;
            index = relative->childCount();
        } else {
            parent = relative->parent();
            const int at = parent ? parent->indexOfChild(relative) : indexOfTopLevelItem(relative);
            const int count = parent ? parent->childCount() : topLevelItemCount();
            // With the relative at position 2 of 5 siblings, First gives 0, Last 5, Next 3 and
            // Previous 2; inserting at 2 pushes the relative down to 3.
            index = relationship == First ? 0 : relationship == Last ? count : relationship == Next ? at + 1 : at;
        }
    }

    const Silent silent(m_silent);
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, ImageRole, image);
    item->setData(0, SelectedImageRole, selectedImage);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (m_labelEdit)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    ApplyCheckbox(item);
    ApplyIcon(item);
    InsertAt(parent, index, item);
    if (!key.isEmpty())
        m_items.insert(key, item);
    ++m_count;
    m_lastAdded = item;
    // Sorting comes after the key is in the hash and the item is in place, because SortChildren
    // works on the children the parent has now.
    KeepSorted(parent);
    return true;
}

void KeyedTree::Forget(QTreeWidgetItem* item)
{
    // Descends first, so every item of the subtree leaves the hash, the sorted set and the count.
    // It reads the items, so it must run before they are deleted.
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    const QString key = Key(item);
    if (!key.isEmpty() && m_items.value(key) == item)
        m_items.remove(key);
    m_sortedParents.remove(item);
    if (m_lastAdded == item)
        m_lastAdded = nullptr;
    --m_count;
}

void KeyedTree::Remove(const QString& key)
{
    if (QTreeWidgetItem* item = Container(key))
        RemoveItem(item);
}

void KeyedTree::RemoveItem(QTreeWidgetItem* item)
{
    // An item of another tree is refused, since its removal would upset this tree's count.
    if (!item || item->treeWidget() != this)
        return;
    const Silent silent(m_silent);
    Forget(item);
    // Deleting the current item makes Qt report a new current item while the old one is going
    // away; the flag keeps OnCurrentChanged from touching it.
    m_removing = true;
    delete item; // takes its subtree with it
    m_removing = false;
}

void KeyedTree::Clear()
{
    const Silent silent(m_silent);
    m_removing = true;
    clear();
    m_removing = false;
    m_items.clear();
    // Sorting of the top level outlives a clear, as the top level itself does; the other entries
    // point to items that are now deleted.
    const bool topSorted = m_sortedParents.contains(nullptr);
    m_sortedParents.clear();
    if (topSorted)
        m_sortedParents.insert(nullptr);
    m_lastAdded = nullptr;
    m_count = 0;
}

QString KeyedTree::Key(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

QString KeyedTree::Parent(const QString& key) const
{
    const QTreeWidgetItem* item = Container(key);
    return item ? Key(item->parent()) : QString();
}

QStringList KeyedTree::Children(const QString& key) const
{
    QStringList keys;
    // Without this check an unknown key would turn into null and list the top level.
    if (!key.isEmpty() && !m_items.contains(key))
        return keys;
    for (const QTreeWidgetItem* child : ChildItems(Container(key)))
        keys << Key(child);
    return keys;
}

QString KeyedTree::Text(const QString& key) const
{
    const QTreeWidgetItem* item = Container(key);
    return item ? item->text(0) : QString();
}

void KeyedTree::SetText(const QString& key, const QString& text)
{
    if (QTreeWidgetItem* item = Container(key)) {
        const Silent silent(m_silent);
        item->setText(0, text);
        // A new text can change the item's place among its siblings.
        KeepSorted(item->parent());
    }
}

QString KeyedTree::Image(const QString& key) const
{
    const QTreeWidgetItem* item = Container(key);
    return item ? item->data(0, ImageRole).toString() : QString();
}

QString KeyedTree::SelectedImage(const QString& key) const
{
    const QTreeWidgetItem* item = Container(key);
    return item ? item->data(0, SelectedImageRole).toString() : QString();
}

QVariant KeyedTree::Tag(const QString& key) const
{
    const QTreeWidgetItem* item = Container(key);
    return item ? item->data(0, TagRole) : QVariant();
}

void KeyedTree::SetTag(const QString& key, const QVariant& tag)
{
    if (QTreeWidgetItem* item = Container(key)) {
        const Silent silent(m_silent);
        item->setData(0, TagRole, tag);
    }
}

bool KeyedTree::SetKey(const QString& oldKey, const QString& newKey)
{
    QTreeWidgetItem* item = Container(oldKey);
    if (!item)
        return false;
    if (newKey == oldKey)
        return true;
    if (!newKey.isEmpty() && m_items.contains(newKey))
        return false;
    const Silent silent(m_silent);
    m_items.remove(oldKey);
    item->setData(0, KeyRole, newKey);
    // With an empty new key the item stays in the tree but can no longer be found by key.
    if (!newKey.isEmpty())
        m_items.insert(newKey, item);
    return true;
}

void KeyedTree::MoveUnder(const QString& key, const QString& newParentKey)
{
    QTreeWidgetItem* item = Container(key);
    // An unknown parent must stop here, or the item would land on the top level.
    if (!item || (!newParentKey.isEmpty() && !m_items.contains(newParentKey)))
        return;
    QTreeWidgetItem* newParent = Container(newParentKey);
    // Under itself or its own subtree it would be lost.
    for (QTreeWidgetItem* p = newParent; p; p = p->parent()) {
        if (p == item)
            return;
    }
    const Silent silent(m_silent);
    // Taking the current item out makes Qt choose another one, so this is noted first and put
    // right at the end.
    const bool wasCurrent = currentItem() == item;
    QTreeWidgetItem* oldParent = item->parent();
    if (oldParent)
        oldParent->removeChild(item);
    else
        takeTopLevelItem(indexOfTopLevelItem(item));
    // The count is read after the item was taken out: moved within a parent of three children, it
    // goes in at 2, the last place.
    InsertAt(newParent, newParent ? newParent->childCount() : topLevelItemCount(), item);
    KeepSorted(newParent);
    if (wasCurrent)
        setCurrentItem(item);
}

void KeyedTree::ApplyCheckbox(QTreeWidgetItem* item)
{
    if (m_checkboxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only an item without a state starts unchecked; one that already has a state keeps it
        // when this runs again.
        if (!item->data(0, Qt::CheckStateRole).isValid())
            item->setCheckState(0, Qt::Unchecked);
        item->setData(0, LastCheckRole, item->checkState(0) == Qt::Checked);
    } else {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        // The view draws a box for any item with a valid check state, so clearing the flag alone
        // would leave it visible. The old state is lost, and boxes switched on again start
        // unchecked.
        item->setData(0, Qt::CheckStateRole, QVariant());
        item->setData(0, LastCheckRole, false);
    }
}

void KeyedTree::SetCheckboxes(bool on)
{
    // Set before the loop, because ApplyCheckbox reads it.
    m_checkboxes = on;
    const Silent silent(m_silent);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        ApplyCheckbox(*it);
}

bool KeyedTree::Checked(const QString& key) const
{
    const QTreeWidgetItem* item = Container(key);
    return item && m_checkboxes && item->checkState(0) == Qt::Checked;
}

void KeyedTree::SetChecked(const QString& key, bool checked)
{
    QTreeWidgetItem* item = Container(key);
    if (!item || !m_checkboxes)
        return;
    const Silent silent(m_silent);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    // Kept equal to the box, or the next change of any kind to this item would look like a click
    // by the user.
    item->setData(0, LastCheckRole, checked);
}

void KeyedTree::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_silent || column != 0 || !m_checkboxes)
        return;
    const bool checked = item->checkState(0) == Qt::Checked;
    // Qt sends itemChanged for texts, icons and other data too. Only a check state that differs
    // from the remembered one is a click: remembered false and now checked reports true.
    if (checked == item->data(0, LastCheckRole).toBool())
        return;
    {
        const Silent silent(m_silent);
        // Storing the state changes the item and so calls this handler again; the guard makes that
        // call return at once.
        item->setData(0, LastCheckRole, checked);
    }
    // The guard has ended by now, so the receiver runs with the depth back at 0.
    emit NodeCheck(Key(item), checked);
}

QString KeyedTree::SelectedKey() const
{
    return Key(currentItem());
}

void KeyedTree::Select(const QString& key)
{
    QTreeWidgetItem* item = Container(key);
    if (!item)
        return;
    // The guard holds back NodeClick only; OnCurrentChanged still runs and swaps the icons.
    const Silent silent(m_silent);
    setCurrentItem(item);
    EnsureVisible(key);
}

void KeyedTree::EnsureVisible(const QString& key)
{
    QTreeWidgetItem* item = Container(key);
    if (!item)
        return;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    scrollToItem(item);
}

bool KeyedTree::Expanded(const QString& key) const
{
    const QTreeWidgetItem* item = Container(key);
    return item && item->isExpanded();
}

void KeyedTree::SetExpanded(const QString& key, bool expanded)
{
    if (QTreeWidgetItem* item = Container(key))
        item->setExpanded(expanded);
}

void KeyedTree::KeepSorted(QTreeWidgetItem* parent)
{
    if (m_sortedParents.contains(parent))
        SortChildren(Key(parent));
}

void KeyedTree::SetSorted(const QString& key, bool sorted)
{
    if (!key.isEmpty() && !m_items.contains(key))
        return;
    QTreeWidgetItem* parent = Container(key);
    if (sorted) {
        // The null pointer is a valid member and stands for the top level.
        m_sortedParents.insert(parent);
        SortChildren(key);
    } else {
        // The children stay in their present order; only later sorting stops.
        m_sortedParents.remove(parent);
    }
}

void KeyedTree::SortChildren(const QString& key)
{
    if (!key.isEmpty() && !m_items.contains(key))
        return;
    QTreeWidgetItem* parent = Container(key);
    const Silent silent(m_silent);
    // Rebuilding the list takes the current item out or moves it, so it is remembered here and set
    // again at the end.
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> items = ChildItems(parent);
    // Stable, so that equal texts keep the order they were added in.
    std::stable_sort(items.begin(), items.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return QString::compare(a->text(0), b->text(0), Qt::CaseInsensitive) < 0;
    });
    // Children already in order are left alone, which avoids taking them out and putting them
    // back.
    if (items == ChildItems(parent))
        return;
    // An item loses its expanded state when it leaves the tree, and it can be set again only once
    // the item is back in.
    QList<bool> expanded;
    for (QTreeWidgetItem* item : items)
        expanded << item->isExpanded();
    if (parent) {
        const QList<QTreeWidgetItem*> taken = parent->takeChildren();
        Q_UNUSED(taken);
        parent->addChildren(items);
    } else {
        while (topLevelItemCount())
            takeTopLevelItem(0);
        addTopLevelItems(items);
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setExpanded(expanded[i]);
    if (current)
        setCurrentItem(current);
}

void KeyedTree::ApplyIcon(QTreeWidgetItem* item)
{
    const bool selected = item == currentItem();
    QString image = item->data(0, selected ? SelectedImageRole : ImageRole).toString();
    // An item without a selected image keeps its normal one while it is current. A name that is
    // not in the image list gives an empty icon.
    if (selected && image.isEmpty())
        image = item->data(0, ImageRole).toString();
    item->setIcon(0, image.isEmpty() ? QIcon() : m_images.value(image));
}

void KeyedTree::OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    const Silent silent(m_silent);
    // Qt has already switched the current item, so ApplyIcon gives the previous one its normal
    // image. During a removal that pointer may be to an item being destroyed.
    if (previous && !m_removing)
        ApplyIcon(previous);
    if (current)
        ApplyIcon(current);
}

void KeyedTree::SetLabelEdit(bool on)
{
    m_labelEdit = on;
    setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
    const Silent silent(m_silent);
    // Covers the items already present; Add gives the flag to later ones.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setFlags(on ? (*it)->flags() | Qt::ItemIsEditable : (*it)->flags() & ~Qt::ItemIsEditable);
}

void KeyedTree::StartLabelEdit(const QString& key)
{
    if (QTreeWidgetItem* item = Container(key); item && m_labelEdit)
        editItem(item, 0);
}

void KeyedTree::CommitLabel(const QModelIndex& index, const QString& newText)
{
    QTreeWidgetItem* item = itemFromIndex(index);
    if (!item || newText == item->text(0))
        return;
    // The hook may remove the item.
    const QPersistentModelIndex kept(index);
    bool cancel = false;
    // The item still has its old text here, so the hook can compare both.
    if (m_afterLabelEdit)
        m_afterLabelEdit(item, newText, cancel);
    // The persistent index turns invalid once its row is gone, which shows that the item pointer
    // must not be used.
    if (cancel || !kept.isValid())
        return;
    const Silent silent(m_silent);
    item->setText(0, newText);
    KeepSorted(item->parent());
}

void KeyedTree::SetDragAndDrop(bool on)
{
    setDragEnabled(on);
    setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void KeyedTree::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    // A mouse click reports through itemClicked, but a key press does not, so a changed current
    // item is how a move is noticed.
    if (currentItem() != before && currentItem() && !m_silent)
        emit NodeClick(Key(currentItem()));
}

void KeyedTree::startDrag(Qt::DropActions supportedActions)
{
    if (!currentItem())
        return;
    // The base call returns only when the drag is over, so the key is set for the whole drag and
    // the events below can read it.
    BeginDrag(Key(currentItem()));
    QTreeWidget::startDrag(supportedActions);
    EndDrag();
}

void KeyedTree::dragEnterEvent(QDragEnterEvent* event)
{
    // An empty key means the drag did not start in this tree, or its item has no key; either way
    // it is refused.
    if (m_dragKey.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void KeyedTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dragKey.isEmpty()) {
        event->ignore();
        return;
    }
    // The base class draws the drop indicator over the item under the pointer.
    QTreeWidget::dragMoveEvent(event);
    // Set after the base call, which may have chosen another action or ignored the event.
    event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void KeyedTree::dropEvent(QDropEvent* event)
{
    const QString source = m_dragKey;
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // Nothing moves here: the program moves the items when told of the drop.
    event->setDropAction(Qt::IgnoreAction);
    // Accepting keeps the ignore action set above. A move action would make the base class delete
    // the dragged rows once the drag returns.
    event->accept();
    // The base handler is not called, so the dragging state and the drop indicator are cleared
    // here.
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (source.isEmpty() || !target)
        return;
    // An item dropped on itself is reported too, and a target without a key gives an empty one, so
    // the receiver must handle both.
    emit NodeDrop(source, Key(target), event->modifiers() & Qt::ControlModifier);
}
