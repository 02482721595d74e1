#pragma once

#include "platform/regex/VbRegExp.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;
class QObject;
class QWidget;

namespace qrx::html {
class HtmlHost;
}

// The service object of small helpers: the wrappers through which the editor
// uses the helper library, the ISO 8601 time-zone suffix, the Unicode text
// transforms (width forms, Unicode 3.2 case mappings, comparisons, surrogates),
// and the small helpers that dialogs, forms and conversions call: tab cycling
// and digit filtering, the extension-name check, the clipboard, the Shift_JIS
// to EUC-JP code conversion, HTML colour texts, dropped or pasted data, the
// file manager's extension setting, tree-node moves and copies, and a tolerant
// integer parse. None of the small helpers raises; failures answer false or a
// default.
class ManagerUtil
{
public:
    ManagerUtil();

    // One character class of the nine characters not allowed in file names;
    // case-sensitive, first match only.
    VbRegExp FileNameCharRegExp;

    // --- helper-library wrappers (a missing library throws HelperLibraryError) ---

    // The UTF-8 bytes of text at the start of bytes; returns their number. An
    // empty text answers 0 and leaves bytes alone.
    static qint32 ToUtf8Bytes(const QString& text, QByteArray& bytes);
    // Decodes a text whose units each carry one UTF-8 byte.
    static QString Utf8ToString(const QString& text);
    // Shows the modal HTML dialog; true when its result was copied into result
    // (at most 8192 units), else result becomes "".
    static bool ShowHtmlDialog(const QString& url, const QString& argument, QString& result, QWidget* owner,
                               const QString& options);
    // The file dialog (mode 0 open, 128 save). A null (never assigned) initial
    // folder, file name or filter shows nothing and answers false. On success
    // fileName becomes the chosen path.
    static bool ShowFileDialog(const QString& initialFolder, QString& fileName, const QString& filter,
                               qint32 filterIndex, bool useDefaultExt, const QString& defaultExt, QWidget* owner,
                               qint32 mode);
    // The character set of a page (the browser control), "" on any failure;
    // any other object is refused.
    static QString GetHtmlCharset(QObject* htmlDocument);
    static bool SetHtmlCharset(QObject* htmlDocument, const QString& charset);
    static bool CopyHtmlToClipboard(const QString& fragment);
    static bool CopyUnicodeTextToClipboard(const QString& text);

    // --- ISO 8601 zone suffix ---

    // The zone suffix of the offset in effect now (daylight saving included):
    // bias in minutes (UTC = local time + bias), "+09:00" / "+0900".
    static bool GetTimeZoneSuffix(qint32& bias, bool extended, QString& suffix);
    // The same for a given moment.
    static bool GetTimeZoneSuffixAt(const QDateTime& moment, qint32& bias, bool extended, QString& suffix);
    // The suffix text of a bias.
    static QString FormatZoneSuffix(qint32 bias, bool extended);

    // --- date renderings ---

    // yyyy-MM-dd (extended) or yyyyMMdd; with time, the separator ("T", or a
    // blank when blankBeforeZone, or nothing), hh:mm:ss or hhmmss (24-hour
    // clock) and the zone suffix of the offset in effect at that moment,
    // after a blank when blankBeforeZone. No suffix when the zone is unknown.
    static QString FormatDateIso8601(const QDateTime& date, bool extended, bool withT, bool blankBeforeZone,
                                     bool withTime);
    // The date in the long date format of the user's locale.
    static QString FormatLongDate(const QDateTime& date);
    // The present moment with "T" and the time.
    static QString FormatNowIso8601(bool extended, bool blankBeforeZone);

    // --- Unicode text transforms ---

    static qint32 FullwidthToAscii(qint32 code);
    // Returns the result code; consumed is 1, or 2 when a halfwidth katakana and
    // a following sound mark combine.
    static qint32 HalfwidthToFullwidth(qint32 code, qint32 nextCode, qint32& consumed);
    static QString ToLowerCase(const QString& text);
    static QString ToUpperCase(const QString& text);
    static QString ToTitleCase(const QString& text);
    static qint32 CasePairEvenUpper(qint32 code, bool toLower, bool& changed);
    static qint32 CasePairOddUpper(qint32 code, bool toLower, bool& changed);
    // The platform's conversions (not the tables above).
    static bool EqualsLowerCase(const QString& lowerText, const QString& text);
    static bool EqualsIgnoreCase(const QString& a, const QString& b);
    static bool IsWhiteSpaceCode(qint32 code);
    static qint32 FromSurrogatePair(qint32 high, qint32 low);
    static bool ToSurrogatePair(qint32 codePoint, qint32& high, qint32& low);
    static bool SplitCodePoint(qint32 codePoint, qint32& high, qint32& low);
    static QString CodePointToText(qint32 codePoint);

    // --- small dialog and data helpers ---

    // Ctrl+Tab selects the next tab, Ctrl+Shift+Tab the previous one, wrapping around
    // (Alt is ignored). Tabs count from 1; answers the tab to select, which is the
    // selected one for every other key. `shift` has Shift = 1, Ctrl = 2, Alt = 4.
    static int CycleTabs(int tabCount, int selectedTab, int keyCode, int shift);

    // The key's code when it is below 9 (editing keys such as backspace) or a digit,
    // else 0: the key is dropped.
    static int FilterDigitKey(int keyCode);

    // 1 to 215 characters, no leading blank, none of the characters of
    // FileNameCharRegExp.
    bool IsValidExtensionName(const QString& text);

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
    static QString MoveOrCopyTreeNode(Tree& tree, const QString& source, const QString& target, const QString& key,
                                      int relationship, bool move)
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
        if (!tree.Add(target, relationship, newKey, original.text, original.image, original.selectedImage)) {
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
    static void CopyTreeChildren(Tree& tree, const QString& source, const QString& copy, const QString& keyPrefix)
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
