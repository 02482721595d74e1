#pragma once

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

#include <functional>

// A tree of items addressed by text keys, as the windows fill and read it:
// items are added relative to another item, may carry check boxes, a tag and
// images from an image list, can be renamed in place under the program's
// control, and may be dragged onto one another. A drop only reports; the
// program moves the items itself. Only what the user does raises the
// signals; what the program sets raises none.
class KeyedTree : public QTreeWidget
{
    Q_OBJECT
public:
    // Where Add puts the new item relative to the given one.
    enum Relationship { First = 0, Last = 1, Next = 2, Previous = 3, Child = 4 };

    explicit KeyedTree(QWidget* parent = nullptr);

    // Adds an item. Without a relative key the item goes to the top level
    // (first with First, else last); First and Last place it among the
    // relative's siblings. A key may be empty (the item then has no key) but
    // not in use already. False, with nothing added, for a used key, a
    // relative that does not exist or a relationship out of range.
    bool Add(const QString& relativeKey, int relationship, const QString& key, const QString& text,
             const QString& image = {}, const QString& selectedImage = {});
    // The item added last by Add (null when it failed).
    QTreeWidgetItem* LastAdded() const { return m_lastAdded; }
    // Removes the item with its subtree.
    void Remove(const QString& key);
    void RemoveItem(QTreeWidgetItem* item);
    void Clear();

    bool Exists(const QString& key) const { return m_items.contains(key); }
    QTreeWidgetItem* Item(const QString& key) const { return m_items.value(key); }
    QString Key(const QTreeWidgetItem* item) const;
    // "" for a top-level item.
    QString Parent(const QString& key) const;
    // The keys of the item's children in display order; "" the top level.
    QStringList Children(const QString& key) const;
    int Count() const { return m_count; }

    QString Text(const QString& key) const;
    void SetText(const QString& key, const QString& text);
    QString Image(const QString& key) const;
    QString SelectedImage(const QString& key) const;
    QVariant Tag(const QString& key) const;
    void SetTag(const QString& key, const QVariant& tag);
    // Gives an item another key; false when the new key is in use.
    bool SetKey(const QString& oldKey, const QString& newKey);
    // Re-parents an item as the last child of another ("" the top level),
    // keeping its subtree.
    void MoveUnder(const QString& key, const QString& newParentKey);

    // Check boxes on every item.
    void SetCheckboxes(bool on);
    bool Checkboxes() const { return m_checkboxes; }
    bool Checked(const QString& key) const;
    void SetChecked(const QString& key, bool checked);

    // The selected item ("" none) and selecting one, which scrolls it into view.
    QString SelectedKey() const;
    QTreeWidgetItem* SelectedItem() const { return currentItem(); }
    void Select(const QString& key);
    // Expands the item's ancestors and scrolls it into view.
    void EnsureVisible(const QString& key);
    bool Expanded(const QString& key) const;
    void SetExpanded(const QString& key, bool expanded);

    // Keeps the item's children ("" the top level) sorted by text, also those
    // added later.
    void SetSorted(const QString& key, bool sorted);
    // Sorts them once.
    void SortChildren(const QString& key);

    // The image list the image keys name.
    void SetImageList(const QHash<QString, QIcon>& images) { m_images = images; }

    // In-place renaming by the user. The hook sees the item and the new text
    // and may refuse it; the item then keeps its old text.
    using AfterLabelEditHook = std::function<void(QTreeWidgetItem* item, const QString& newText, bool& cancel)>;
    void SetLabelEdit(bool on);
    void SetAfterLabelEdit(AfterLabelEditHook hook) { m_afterLabelEdit = std::move(hook); }
    // Opens the editor on an item (F2 and a click on the selected item do too).
    void StartLabelEdit(const QString& key);

    // Dragging items onto each other.
    void SetDragAndDrop(bool on);

signals:
    // The user clicked an item or moved the selection with the keys.
    void NodeClick(const QString& key);
    // The user checked or cleared an item's box.
    void NodeCheck(const QString& key, bool checked);
    // The user dropped an item on another; copy when Ctrl was held.
    void NodeDrop(const QString& sourceKey, const QString& targetKey, bool copy);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The item being dragged from this tree ("" none); set while a drag runs.
    void BeginDrag(const QString& key) { m_dragKey = key; }
    void EndDrag() { m_dragKey.clear(); }

private:
    friend class KeyedTreeLabelDelegate;
    void CommitLabel(const QModelIndex& index, const QString& newText);
    QTreeWidgetItem* Container(const QString& key) const; // null: the top level
    QList<QTreeWidgetItem*> ChildItems(QTreeWidgetItem* parent) const;
    void InsertAt(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item);
    void ApplyCheckbox(QTreeWidgetItem* item);
    void ApplyIcon(QTreeWidgetItem* item);
    void Forget(QTreeWidgetItem* item);
    void KeepSorted(QTreeWidgetItem* parent);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    QHash<QString, QTreeWidgetItem*> m_items;
    QSet<const QTreeWidgetItem*> m_sortedParents; // null: the top level
    QHash<QString, QIcon> m_images;
    QTreeWidgetItem* m_lastAdded = nullptr;
    AfterLabelEditHook m_afterLabelEdit;
    QString m_dragKey;
    int m_count = 0;
    int m_silent = 0;        // changes made by the program raise no signal
    bool m_removing = false; // items are being deleted: the previous current item may be one
    bool m_checkboxes = false;
    bool m_labelEdit = false;
};
