#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

namespace qrx::html {
class HtmlHost;
}

// The small helpers that dialogs, forms and conversions call on the service object
// `ManagerUtil`: tab cycling and digit filtering for dialogs, the extension-name check,
// the Shift_JIS to EUC-JP code conversion, HTML colour texts, dropped or pasted data,
// the file manager's extension setting, tree-node moves and copies, and a tolerant
// integer parse. None of them raises; failures answer false or a default.
class ManagerUtilHelpers
{
public:
    // Ctrl+Tab selects the next tab, Ctrl+Shift+Tab the previous one, wrapping around
    // (Alt is ignored). Tabs count from 1; answers the tab to select, which is the
    // selected one for every other key. `shift` has Shift = 1, Ctrl = 2, Alt = 4.
    static int CycleTabs(int tabCount, int selectedTab, int keyCode, int shift);

    // The key's code when it is below 9 (editing keys such as backspace) or a digit,
    // else 0: the key is dropped.
    static int FilterDigitKey(int keyCode);

    // 1 to 215 characters, no leading blank, none of " * / : < > ? \ |.
    static bool IsValidExtensionName(const QString& text);

    // Puts the text on the clipboard as Unicode text, replacing what was there. False
    // when the clipboard did not take it, also when the helper library is missing.
    static bool SetClipboardText(const QString& text);

    // A double-byte Shift_JIS code (lead byte x 256 + trail byte) as an EUC-JP code.
    static int SjisToEuc(int sjisCode);

    // The second text when the first is empty, else first + separator + second.
    static QString JoinNonEmpty(const QString& first, const QString& second, const QString& separator);

    // "#rrggbb": false unless the text is "#" and six more characters; a pair that is not
    // hexadecimal gives 0.
    static bool ParseHtmlColor(const QString& text, int& red, int& green, int& blue);

    // "#" and two lower-case hexadecimal digits for each of red, green and blue.
    static bool FormatHtmlColor(QString& text, int red, int green, int blue);

    // Dropped data: a file list whose first entry is a URL, or a local path that is no
    // Internet shortcut (extension exactly "url"), gives that entry; a file list that
    // fails this gives false without trying the text. Without a file list, plain text.
    static bool GetDroppedUrlOrText(const QMimeData* data, QString& text);

    // Pasted or dropped data: the first entry of a file list (false for an empty list),
    // else plain text.
    static bool GetDataObjectFileOrText(const QMimeData* data, QString& text);

    // Sets a browser's text size, 0 (smallest) to 4 (largest), through its zoom command;
    // other sizes are ignored.
    static void SetBrowserTextSize(qrx::html::HtmlHost* browser, int size);

    // Whether file names are shown with their extensions; always on here.
    static bool ExplorerShowsExtensions();

    // The text as a number read by the locale's number parser, rounded half to even;
    // the default when it is no number or does not fit into 32 bits.
    static int ParseLong(const QString& text, int defaultValue);

    // --- Tree nodes ------------------------------------------------------------------
    // The tree operations work on any keyed tree that offers:
    //   QString Parent(key)                   "" for a top-level node
    //   QStringList Children(key)             in display order
    //   QString Text(key), Image(key), SelectedImage(key)
    //   bool Exists(key)
    //   void SetKey(oldKey, newKey)
    //   bool Add(relativeKey, relationship, key, text, image, selectedImage)
    //        relationship 0 first, 1 last, 2 next, 3 previous, 4 child
    //   void MoveUnder(key, newParentKey)     re-parents as the last child
    //   void Remove(key)                      with its subtree

    // False when a is b or an ancestor of b, else true.
    template <class Tree>
    static bool IsNotAncestorNode(const Tree& tree, const QString& a, const QString& b)
    {
        for (QString k = b; !k.isEmpty(); k = tree.Parent(k)) {
            if (k == a)
                return false;
        }
        return true;
    }

    // Moves (the new node keeps the source's key, the source first takes `key`) or
    // copies (the new node takes `key`, its descendants `key` + counter) the source to
    // the target with the given relationship. Answers the new node's key, "" when the
    // node could not be added, in which case the tree is as it was.
    template <class Tree>
    static QString MoveOrCopyTreeNode(Tree& tree, const QString& source, const QString& target,
                                      const QString& key, int relationship, bool move)
    {
        if (!tree.Exists(source) || key.isEmpty() || tree.Exists(key))
            return QString();
        // A node moved into its own subtree would vanish with its source.
        if (move && !IsNotAncestorNode(tree, source, target))
            return QString();
        QString from = source;
        QString newKey = key;
        if (move) {
            tree.SetKey(source, key);
            from = key;
            newKey = source;
        }
        // Read before the add, so that a copy into the source's own subtree ends.
        const NodeSnapshot original = snapshot(tree, from);
        if (!tree.Add(target, relationship, newKey, original.text, original.image,
                      original.selectedImage)) {
            if (move)
                tree.SetKey(key, source);
            return QString();
        }
        if (move) {
            for (const QString& child : tree.Children(from))
                tree.MoveUnder(child, newKey);
            tree.Remove(from);
        } else {
            addSnapshot(tree, original.children, newKey, key);
        }
        return newKey;
    }

    // Copies the source's subtree under the copy, depth first; each new node's key is the
    // prefix followed by the next value of the shared running counter. The subtree is
    // read before anything is added, so a copy into the source's own subtree ends.
    template <class Tree>
    static void CopyTreeChildren(Tree& tree, const QString& source, const QString& copy,
                                 const QString& keyPrefix)
    {
        addSnapshot(tree, snapshot(tree, source).children, copy, keyPrefix);
    }

private:
    struct NodeSnapshot
    {
        QString text, image, selectedImage;
        QList<NodeSnapshot> children;
    };

    template <class Tree>
    static NodeSnapshot snapshot(const Tree& tree, const QString& key)
    {
        NodeSnapshot n{tree.Text(key), tree.Image(key), tree.SelectedImage(key), {}};
        for (const QString& child : tree.Children(key))
            n.children.append(snapshot(tree, child));
        return n;
    }

    template <class Tree>
    static void addSnapshot(Tree& tree, const QList<NodeSnapshot>& nodes, const QString& parent,
                            const QString& keyPrefix)
    {
        for (const NodeSnapshot& n : nodes) {
            const QString key = keyPrefix + QString::number(++s_treeKeyCounter);
            if (tree.Add(parent, 4, key, n.text, n.image, n.selectedImage))
                addSnapshot(tree, n.children, key, keyPrefix);
        }
    }

    // Numbers the keys of copied tree nodes; never reset while the process runs.
    static inline int s_treeKeyCounter = 0;
};
