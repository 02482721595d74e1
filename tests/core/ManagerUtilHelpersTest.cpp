/*
 * Checks the small static helpers of ManagerUtil, mostly with tables of inputs and expected
 * results: keys, names, colours, numbers, character codes, clipboard and dropped data. The later
 * tests run the tree operations on FakeTree, an in-memory tree, and compare whole trees through
 * its text dump. Two things reach beyond a single call: the folder set for HelperLibrary, which
 * the clipboard tests choose, and the counter that numbers copied tree nodes, which keeps running
 * from one copy to the next.
 */
#include "core/ManagerUtil.h"

#include "core/HelperLibrary.h"
#include "platform/html/HeadlessHtmlHost.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMap>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(ManagerUtilSmallHelpers, CycleTabsWrapsOnCtrlTabOnly)
{
    struct Case
    {
        // Tabs count from 1, and 0 stands for no tab. The shift value is a bit mask with 1 for
        // Shift, 2 for Ctrl and 4 for Alt, so 3 is Ctrl+Shift and 6 is Ctrl+Alt. Key 9 is Tab.
        int count, selected, key, shift, expected;
        const char* what;
    };
    const Case cases[] = {
        {3, 3, 9, 2, 1, "Ctrl+Tab on the last wraps to the first"},
        {3, 1, 9, 2, 2, "Ctrl+Tab moves on"},
        {3, 1, 9, 3, 3, "Ctrl+Shift+Tab on the first wraps to the last"},
        {3, 2, 9, 3, 1, "Ctrl+Shift+Tab moves back"},
        {3, 2, 9, 6, 3, "Alt is ignored with Ctrl"},
        {3, 2, 9, 0, 2, "Tab alone changes nothing"},
        {3, 2, 9, 4, 2, "Alt+Tab changes nothing"},
        {3, 2, 9, 1, 2, "Shift+Tab changes nothing"},
        {3, 2, 65, 2, 2, "Ctrl+A changes nothing"},
        {1, 1, 9, 2, 1, "a single tab stays selected"},
        {0, 0, 9, 2, 0, "no tabs, nothing to select"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ManagerUtil::CycleTabs(c.count, c.selected, c.key, c.shift), c.expected);
    }
}

TEST(ManagerUtilSmallHelpers, FilterDigitKeyKeepsEditingKeysAndDigits)
{
    // A result of 0 swallows the key. 47 and 58 are the neighbours of the digits 48 to 57, and
    // 0xFF10 is the full-width zero, a digit in Unicode that is refused all the same.
    const std::pair<int, int> cases[] = {
        {8, 8}, {0, 0}, {3, 3}, {48, 48}, {57, 57}, {9, 0}, {45, 0}, {46, 0}, {47, 0}, {58, 0}, {65, 0}, {0xFF10, 0},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ManagerUtil::FilterDigitKey(key), expected) << key;
}

TEST(ManagerUtilSmallHelpers, IsValidExtensionNameRefusesFileNameCharacters)
{
    // A name may have up to 215 characters. A blank is refused at the start but accepted inside.
    const std::pair<QString, bool> cases[] = {
        {q("xml"), true},  {q("tar.gz"), true}, {q("x ml"), true},           {QString(215, u'x'), true},
        {q(""), false},    {q(" xml"), false},  {QString(216, u'x'), false}, {q("a/b"), false},
        {q("a|b"), false}, {q("a\"b"), false},  {q("a*b"), false},           {q("a:b"), false},
        {q("a<b"), false}, {q("a>b"), false},   {q("a?b"), false},           {q("a\\b"), false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ManagerUtil().IsValidExtensionName(text), expected) << text.toStdString();
}

TEST(ManagerUtilSmallHelpers, SetBrowserTextSizeZoomsOnlyForSizesZeroToFour)
{
    qrx::html::HeadlessHtmlHost host;
    const int initial = host.zoomLevel();
    struct Case
    {
        int size, zoom;
    };
    // The order of the rows matters, because the host keeps its zoom between them. A size out of
    // range must leave the last value: -1 and 5 follow size 4 and still show 4, 1000 follows size
    // 1 and still shows 1.
    const Case cases[] = {{0, 0}, {4, 4}, {-1, 4}, {5, 4}, {1, 1}, {1000, 1}, {3, 3}};
    for (const Case& c : cases) {
        ManagerUtil::SetBrowserTextSize(&host, c.size);
        EXPECT_EQ(host.zoomLevel(), c.zoom) << "size " << c.size << ", started at " << initial;
    }
    // Without a host the call must simply return.
    ManagerUtil::SetBrowserTextSize(nullptr, 2);
}

TEST(ManagerUtilSmallHelpers, SetClipboardTextFailsQuietlyWithoutTheHelperLibrary)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // An empty folder holds no helper library to load, so the call has to report failure by its
    // result.
    HelperLibrary::SetProgramFolderForTesting(empty.path());
    EXPECT_FALSE(ManagerUtil::SetClipboardText(q("x")));
}

TEST(ManagerUtilSmallHelpers, SetClipboardTextPutsUnicodeTextOnTheClipboard)
{
    // The helper library is built before this program (a dependency of its target).
    HelperLibrary::SetProgramFolderForTesting(QStringLiteral(QRX_PROGRAM_DIR));
    // The last character lies beyond U+FFFF and takes two UTF-16 units, so the text would not
    // survive a conversion that handles single units only.
    const QString text = q("é あ ") + QString::fromUcs4(U"\U0001F600");
    EXPECT_TRUE(ManagerUtil::SetClipboardText(text));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST(ManagerUtilSmallHelpers, SjisToEucConvertsBothLeadByteRanges)
{
    // One Shift_JIS lead byte covers two EUC rows, and a trail byte from 0x9F up means the second.
    // For 0x82A0 the lead gives 2 * (0x82 - 0x81) + 1 = 3, so 0xA1 + 3 = 0xA4, and the trail gives
    // 0xA0 - 0x9F + 0xA1 = 0xA2. Trail byte 0x7F is not used, so 0x7E and 0x80 must give
    // neighbouring codes.
    const std::pair<int, int> cases[] = {
        {0x82A0, 0xA4A2}, // hiragana a
        {0x889F, 0xB0A1}, // first kanji of level 1
        {0x8140, 0xA1A1}, // ideographic space
        {0x817E, 0xA1DF}, // trail byte 0x7E, the last below 0x80
        {0x8180, 0xA1E0}, // trail byte 0x80, just above the gap
        {0x9FFC, 0xDEFE}, // last code below lead byte 0xA0
        {0xE040, 0xDFA1}, // first code of lead byte 0xE0
        {0xEAA4, 0xF4A6}, // last code of level 2
    };
    for (const auto& [sjis, euc] : cases)
        EXPECT_EQ(ManagerUtil::SjisToEuc(sjis), euc) << std::hex << sjis;
}

TEST(ManagerUtilSmallHelpers, JoinNonEmptySkipsTheSeparatorForAnEmptyFirstText)
{
    EXPECT_EQ(ManagerUtil::JoinNonEmpty(q(""), q("b"), q(", ")), q("b"));
    EXPECT_EQ(ManagerUtil::JoinNonEmpty(q("a"), q("b"), q(", ")), q("a, b"));
    // Only the first text is tested for being empty, so an empty second one leaves the separator
    // at the end.
    EXPECT_EQ(ManagerUtil::JoinNonEmpty(q("a"), q(""), q(", ")), q("a, "));
}

TEST(ManagerUtilSmallHelpers, HtmlColoursParseAndFormat)
{
    struct Case
    {
        const char* text;
        bool ok;
        int r, g, b;
    };
    // Only the "#" and the length of seven decide about success. Each pair of digits is read by
    // itself, and an unreadable pair counts as 0: "#0x1000" splits into "0x", "10" and "00" and
    // gives 0, 16, 0.
    const Case cases[] = {
        {"#FF8000", true, 255, 128, 0}, {"#ff8000", true, 255, 128, 0},  {"#zz0000", true, 0, 0, 0},
        {"#-10000", true, 0, 0, 0},     {"#0x1000", true, 0, 16, 0},     {"FF8000", false, -1, -1, -1},
        {"#FFF", false, -1, -1, -1},    {"#FF80000", false, -1, -1, -1}, {"", false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // -1 is no colour value, so it shows that a refused text leaves all three outputs alone.
        int r = -1, g = -1, b = -1;
        EXPECT_EQ(ManagerUtil::ParseHtmlColor(q(c.text), r, g, b), c.ok);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }

    QString text;
    EXPECT_TRUE(ManagerUtil::FormatHtmlColor(text, 255, 128, 0));
    EXPECT_EQ(text, q("#ff8000"));
    // Each part is padded to two lower-case digits: 10 becomes "0a" and 1 becomes "01".
    EXPECT_TRUE(ManagerUtil::FormatHtmlColor(text, 10, 0, 1));
    EXPECT_EQ(text, q("#0a0001"));
    // As the hexadecimal helper gives it: only the last two digits count.
    EXPECT_TRUE(ManagerUtil::FormatHtmlColor(text, 256, 0, 0));
    EXPECT_EQ(text, q("#000000"));
}

// Builds the data of a drop. The emptyList flag takes precedence over the files, and a null text
// means that no text is offered at all, which differs from an empty one.
std::unique_ptr<QMimeData> mime(const QStringList& files, const char* text, bool emptyList = false)
{
    auto data = std::make_unique<QMimeData>();
    if (emptyList) {
        // Offers the file list format with nothing in it, a case of its own beside a missing list.
        data->setData(QStringLiteral("text/uri-list"), QByteArray());
    } else if (!files.isEmpty()) {
        QList<QUrl> urls;
        // Paths starting with a slash become file URLs. Others are taken as they stand, so
        // "relative/a.xml" stays without a scheme.
        for (const QString& f : files)
            urls.append(f.startsWith(u'/') ? QUrl::fromLocalFile(f) : QUrl(f));
        data->setUrls(urls);
    }
    if (text)
        data->setText(q(text));
    return data;
}

TEST(ManagerUtilSmallHelpers, DroppedDataPrefersTheFileListAndRefusesShortcuts)
{
    struct Case
    {
        QStringList files;
        const char* text;
        bool emptyList;
        bool ok;
        const char* out;
    };
    // The first row has two files and a text; only the first file may come out.
    const Case cases[] = {
        {{q("/home/u/a.xml"), q("/home/u/b.xml")}, "t", false, true, "/home/u/a.xml"},
        {{q("http://host/page.html")}, "t", false, true, "http://host/page.html"},
        // An Internet shortcut refuses the whole drop, even with text offered.
        {{q("/home/u/Links/site.url")}, "t", false, false, "untouched"},
        // Only the exact lower-case extension is a shortcut.
        {{q("/home/u/Links/site.URL")}, "t", false, true, "/home/u/Links/site.URL"},
        {{q("/home/u/Links/site.url.xml")}, nullptr, false, true, "/home/u/Links/site.url.xml"},
        // An entry that is neither a URL nor a local path is refused.
        {{q("relative/a.xml")}, "t", false, false, "untouched"},
        // An empty file list gives false and leaves the text alone.
        {{}, "t", true, false, "untouched"},
        {{}, "plain text", false, true, "plain text"},
        {{}, nullptr, false, false, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(u',').toStdString() + (c.text ? c.text : "<no text>"));
        const auto data = mime(c.files, c.text, c.emptyList);
        // A marker text, to show that a refused drop does not write to the output.
        QString out = q("untouched");
        EXPECT_EQ(ManagerUtil::GetDroppedUrlOrText(data.get(), out), c.ok);
        EXPECT_EQ(out, q(c.out));
    }
    QString out = q("untouched");
    EXPECT_FALSE(ManagerUtil::GetDroppedUrlOrText(nullptr, out));
}

TEST(ManagerUtilSmallHelpers, DataObjectFileOrTextSkipsTheUrlTests)
{
    struct Case
    {
        QStringList files;
        const char* text;
        bool emptyList;
        bool ok;
        const char* out;
    };
    // The order is the same as for a drop, with files before text and an empty list giving false,
    // but a .url file is passed on here.
    const Case cases[] = {
        {{q("/home/u/Links/site.url")}, "t", false, true, "/home/u/Links/site.url"},
        {{q("http://host/a")}, "t", false, true, "http://host/a"},
        {{}, "t", true, false, "untouched"},
        {{}, "plain", false, true, "plain"},
        {{}, nullptr, false, false, "untouched"},
    };
    for (const Case& c : cases) {
        const auto data = mime(c.files, c.text, c.emptyList);
        QString out = q("untouched");
        EXPECT_EQ(ManagerUtil::GetDataObjectFileOrText(data.get(), out), c.ok);
        EXPECT_EQ(out, q(c.out));
    }
}

TEST(ManagerUtilSmallHelpers, ParseLongRoundsHalfToEvenAndFallsBackToTheDefault)
{
    // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. What is no number or
    // does not fit 32 bits gives the default, here -7, which no valid row yields.
    const std::pair<const char*, int> cases[] = {
        {"12", 12},
        {" 12 ", 12},
        {"12.5", 12},
        {"13.5", 14},
        {"-2.5", -2},
        {"1e3", 1000},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"abc", -7},
        {"", -7},
        {"99999999999", -7},
        {"2147483648", -7},
        {"inf", -7},
        {"nan", -7},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ManagerUtil::ParseLong(q(text), -7), expected) << text;
}

// A keyed tree as the tree operations see it.
class FakeTree
{
public:
    struct Node
    {
        QString parent, text, image, selectedImage;
    };

    // The lookups go through value(), so an unknown key yields empty results and adds no entry to
    // the maps.
    bool Exists(const QString& k) const { return m_nodes.contains(k); }
    QString Parent(const QString& k) const { return m_nodes.value(k).parent; }
    QStringList Children(const QString& k) const { return m_children.value(k); }
    QString Text(const QString& k) const { return m_nodes.value(k).text; }
    QString Image(const QString& k) const { return m_nodes.value(k).image; }
    QString SelectedImage(const QString& k) const { return m_nodes.value(k).selectedImage; }

    // The node keeps its place among its siblings, because its key is replaced within the list.
    // The children then move to the new key and are told their new parent. The old key must exist
    // and the new one must be free; neither is checked here.
    void SetKey(const QString& from, const QString& to)
    {
        Node n = m_nodes.take(from);
        m_nodes.insert(to, n);
        m_children[n.parent].replace(m_children[n.parent].indexOf(from), to);
        const QStringList kids = m_children.take(from);
        for (const QString& c : kids)
            m_nodes[c].parent = to;
        if (!kids.isEmpty())
            m_children.insert(to, kids);
    }

    bool Add(const QString& rel, int relationship, const QString& key, const QString& text, const QString& image = {},
             const QString& sel = {})
    {
        // Refused before anything is changed, so a failed call leaves the tree as it was. An empty
        // rel is allowed and adds a top-level node.
        if (m_nodes.contains(key) || (!rel.isEmpty() && !m_nodes.contains(rel)))
            return false;
        QString parent = relationship == 4 ? rel : Parent(rel);
        QStringList& list = m_children[parent];
        // The end of the list is the default, used for relationships 1 and 4. With siblings a and
        // b and rel a, relationship 0 gives position 0, 2 gives 1, 3 gives 0 and 1 gives 2.
        qsizetype at = list.size();
        if (relationship == 0)
            at = 0;
        else if (relationship == 2)
            at = list.indexOf(rel) + 1;
        else if (relationship == 3)
            at = list.indexOf(rel);
        list.insert(at, key);
        m_nodes.insert(key, Node{parent, text, image, sel});
        return true;
    }

    // Descendants need no change, as they refer to the node by its key, which stays the same.
    void MoveUnder(const QString& key, const QString& parent)
    {
        m_children[Parent(key)].removeAll(key);
        m_children[parent].append(key);
        m_nodes[key].parent = parent;
    }

    void Remove(const QString& key)
    {
        // Children returns a copy, so the nested calls can shorten the stored list while this loop
        // runs.
        for (const QString& c : Children(key))
            Remove(c);
        m_children[Parent(key)].removeAll(key);
        m_children.remove(key);
        m_nodes.remove(key);
    }

    // "key(text)[children]" in display order, for comparing whole trees.
    QString Dump(const QString& key = {}) const
    {
        QStringList parts;
        for (const QString& c : Children(key)) {
            // The image follows the text after a slash, so a node without an image reads "b(B/)".
            QString s = c + u'(' + Text(c) + u'/' + Image(c) + u')';
            if (!Children(c).isEmpty())
                s += u'[' + Dump(c) + u']';
            parts.append(s);
        }
        return parts.join(u' ');
    }

private:
    QMap<QString, Node> m_nodes;
    // The order of the keys in a list is the display order. The empty key holds the top-level
    // nodes.
    QMap<QString, QStringList> m_children;
};

// Root r has the children a and b; a holds a1 with a11 and a2 with a21. Two levels below a show
// whether moves and copies take the whole subtree, and only a has an image.
FakeTree sampleTree()
{
    FakeTree t;
    t.Add({}, 1, q("r"), q("root"));
    t.Add(q("r"), 4, q("a"), q("A"), q("img"));
    t.Add(q("a"), 4, q("a1"), q("A1"));
    t.Add(q("a1"), 4, q("a11"), q("A11"));
    t.Add(q("a"), 4, q("a2"), q("A2"));
    t.Add(q("a2"), 4, q("a21"), q("A21"));
    t.Add(q("r"), 4, q("b"), q("B"));
    return t;
}

TEST(ManagerUtilSmallHelpers, IsNotAncestorNodeWalksUpFromTheSecondNode)
{
    const FakeTree t = sampleTree();
    // The result is false when the first node is the second one or lies above it. From a11 the way
    // up is a1, a, r, so a counts as an ancestor; from a up only r follows, so a11 does not.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"a", "a", false},  {"a", "a11", false}, {"r", "b", false},
        {"a11", "a", true}, {"b", "a1", true},   {"a1", "a2", true},
    };
    for (const auto& [a, b, expected] : cases)
        EXPECT_EQ(ManagerUtil::IsNotAncestorNode(t, q(a), q(b)), expected) << a << " " << b;
}

TEST(ManagerUtilSmallHelpers, MovingATreeNodeKeepsItsKeyAndChildrenInOrder)
{
    FakeTree t = sampleTree();
    // Relationship 3 puts the node before b, where a already stands, so the dump equals the sample
    // tree. The temporary key must be gone afterwards.
    EXPECT_EQ(ManagerUtil::MoveOrCopyTreeNode(t, q("a"), q("b"), q("tmp"), 3, true), q("a"));
    EXPECT_EQ(t.Dump(), q("r(root/)[a(A/img)[a1(A1/)[a11(A11/)] a2(A2/)[a21(A21/)]] b(B/)]"));
    EXPECT_FALSE(t.Exists(q("tmp")));

    // Moved after b, as a child of b.
    FakeTree u = sampleTree();
    // Relationship 4 makes a2 the child of b, and a21 has to come along.
    EXPECT_EQ(ManagerUtil::MoveOrCopyTreeNode(u, q("a2"), q("b"), q("tmp"), 4, true), q("a2"));
    EXPECT_EQ(u.Dump(), q("r(root/)[a(A/img)[a1(A1/)[a11(A11/)]] b(B/)[a2(A2/)[a21(A21/)]]]"));
}

TEST(ManagerUtilSmallHelpers, MovingATreeNodeIntoItsOwnSubtreeChangesNothing)
{
    FakeTree t = sampleTree();
    const QString before = t.Dump();
    // The target lies below the source, so the move would cut the subtree off from the root. An
    // empty result reports the refusal.
    EXPECT_EQ(ManagerUtil::MoveOrCopyTreeNode(t, q("a"), q("a11"), q("tmp"), 4, true), QString());
    EXPECT_EQ(ManagerUtil::MoveOrCopyTreeNode(t, q("a"), q("a"), q("tmp"), 3, true), QString());
    // A failed add gives the source its key back.
    EXPECT_EQ(ManagerUtil::MoveOrCopyTreeNode(t, q("a"), q("missing"), q("tmp"), 3, true), QString());
    // A temporary key already in use is refused before anything changes.
    EXPECT_EQ(ManagerUtil::MoveOrCopyTreeNode(t, q("a"), q("b"), q("b"), 3, true), QString());
    // One comparison after all four refused moves, as none of them may leave a trace.
    EXPECT_EQ(t.Dump(), before);
}

TEST(ManagerUtilSmallHelpers, CopyingATreeNodeNumbersTheDescendantsFromTheSharedCounter)
{
    FakeTree t = sampleTree();
    EXPECT_EQ(ManagerUtil::MoveOrCopyTreeNode(t, q("a"), q("b"), q("z"), 2, false), q("z"));
    const QStringList kids = t.Children(q("z"));
    ASSERT_EQ(kids.size(), 2);
    ASSERT_TRUE(kids[0].startsWith(u'z'));
    // The first number depends on the copies made earlier in the process, so it is read from the
    // first child's key and the other numbers are counted from it.
    const int n = kids[0].mid(1).toInt();
    // Depth first: the first child, its child, the second child, its child.
    const QString expected =
        QStringLiteral("z(A/img)[z%1(A1/)[z%2(A11/)] z%3(A2/)[z%4(A21/)]]").arg(n).arg(n + 1).arg(n + 2).arg(n + 3);
    EXPECT_TRUE(t.Dump().contains(expected)) << t.Dump().toStdString();
    // The source is untouched.
    EXPECT_TRUE(t.Dump().contains(q("a(A/img)[a1(A1/)[a11(A11/)] a2(A2/)[a21(A21/)]]")));

    // The counter goes on across copies: the next copy continues after n + 3.
    FakeTree u = sampleTree();
    // Only the children of a1 are copied, and that is a11 alone, so one number is used. The copy
    // before took four, n to n + 3.
    ManagerUtil::CopyTreeChildren(u, q("a1"), q("b"), q("k"));
    EXPECT_EQ(u.Children(q("b")), QStringList{QStringLiteral("k%1").arg(n + 4)});
}

TEST(ManagerUtilSmallHelpers, CopyingATreeNodeIntoItsOwnSubtreeEnds)
{
    FakeTree t = sampleTree();
    // The copy becomes a child of a11, which is itself part of what is copied.
    EXPECT_EQ(ManagerUtil::MoveOrCopyTreeNode(t, q("a"), q("a11"), q("c"), 4, false), q("c"));
    // The copy holds the subtree as it was before the copy was added.
    const QStringList kids = t.Children(q("c"));
    ASSERT_EQ(kids.size(), 2);
    EXPECT_EQ(t.Text(kids[0]), q("A1"));
    EXPECT_EQ(t.Text(t.Children(kids[0]).value(0)), q("A11"));
    // The copy of a11 must have no children. If it held the new node c, the copy would contain
    // itself and the recursion would not end.
    EXPECT_TRUE(t.Children(t.Children(kids[0]).value(0)).isEmpty());
}

} // namespace
