/*
 * Drives the document view on a live Qt WebEngine page and checks that the page, the view's own
 * model of that page and the XML tree agree. Some tests build a document in memory and attach it
 * to a bare view; the others start the whole editor through EditorHost and let it open a temporary
 * file. The page works asynchronously, so nearly every step that depends on it is polled with
 * waitUntil before its result is read. Two comparisons recur: the page's mirror against the
 * serialized model, and the model's rows and links against the XML nodes. Tests that start the
 * editor release the main window first and then shut the global state down, so that the next test
 * can start it again.
 */
#include "view/frmView.h"
#include "frmViewTestAccess.h"

#include "core/GlobalModule.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "mainwindow/frmMain.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlSerializer.h"
#include "platform/htmlview/BlockingCall.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/xml/DomDocument.h"
#include "tools/ManagerTools.h"

#include "../../platform/htmlview/EngineTestSupport.h"
#include "EditorHost.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWebEnginePage>

namespace {

// Constructed during static initialisation, so ahead of main and of an application object created
// there; Qt WebEngine needs part of its set-up done before that object exists.
qrx::test::BeforeApplication g_engine(&qrx::html::EngineSetup::beforeApplication);

// Replaces a file of the same name, since WriteOnly truncates. The QFile destructor flushes and
// closes, so the content is on disk by the time the caller has the path. A failed open marks the
// test as failed, but the path is still returned.
QString WriteTempFile(const QString& name, const QByteArray& content)
{
    const QString path = QDir(qrx::test::TempRoot()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

// A value that is not an array turns into an empty one and prints as "[]", so two missing answers
// would compare equal. Callers therefore check isArray() on the page's answer first.
QString Json(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

// Shows the document in the view on screen; true once its first rows are rendered.
bool ShowDocument(frmView& view, const std::shared_ptr<Document>& document)
{
    // The view gets its size and is shown before the document is attached, so the first rows are
    // rendered into a window that already has its real dimensions.
    view.resize(800, 600);
    view.show();
    view.AttachDocument(document);
    return waitUntil([&] { return view.IsViewReady(); });
}

// What the page shows equals the view's model of it.
void ExpectPageMirrorsModel(frmView& view)
{
    // The cast yields null when the view runs on some other browser implementation. The ASSERT
    // then leaves only this helper, not the test that called it.
    auto* host = qobject_cast<qrx::html::HtmlView*>(view.WebBrowser1());
    ASSERT_NE(host, nullptr) << "the view does not run on the web engine";
    const QJsonValue page = host->pullMirror();
    ASSERT_TRUE(page.isArray()) << "no answer from the page";
    // Both sides are compared as compact JSON text, so a mismatch prints the two trees in the
    // failure message.
    EXPECT_EQ(Json(page), Json(qrx::html::HtmlSerializer::mirror(view.HtmlBody())));
}

// Compares page and model at three points: after the first rendering, after nodes were revealed
// out of order, and after everything was rendered anew over those reveals.
TEST(ViewEngine, ThePageMirrorsTheRenderedTreeAfterRevealsAndRenders)
{
    auto document = std::make_shared<Document>();
    qrx::xml::DomDocument dom = document->DomDocument();
    // A processing instruction and a comment stand before the root, and the root has attributes in
    // lower and upper case, so the comparison also covers top-level siblings and the case of
    // names.
    QString xml = QStringLiteral("<?app go?><!--note--><r a='1' B='2'>");
    for (int i = 0; i < 50; ++i)
        xml += QStringLiteral("<c%1 k='v'>text %1<d/></c%1>").arg(i);
    ASSERT_TRUE(dom.loadXML(xml + QStringLiteral("</r>")));
    document->SetTitle(QStringLiteral("mirror"));

    frmView view;
    ASSERT_TRUE(ShowDocument(view, document)) << "the view never rendered";
    ExpectPageMirrorsModel(view);

    // The order matters: 25 lies in the middle of the children, 49 is the last one, 24 touches a
    // row already revealed, and 1 is near the start. Each target is the d inside the c element, so
    // its parent has to be rendered on the way.
    for (int i : {25, 49, 24, 1})
        ASSERT_TRUE(view.EnsureNodeRendered(dom.selectSingleNode(QStringLiteral("/r/c%1/d").arg(i))));
    ExpectPageMirrorsModel(view);
    // Guards against a comparison of two nearly empty trees, which would pass without proving
    // anything.
    EXPECT_EQ(view.HtmlBody()->getElementsByTagName(QStringLiteral("DIV")).size() > 40, true);

    view.RenderDocument();
    ExpectPageMirrorsModel(view);
}

// Incremental updates reach the page as the model has them, and a selected
// node is scrolled to a share of the window's height (the page being far
// taller than its window).
TEST(ViewEngine, UpdatesAndScrollingReachThePage)
{
    // Edits the XML directly and reports each change through the document, then scrolls to a row
    // far down the page.
    auto document = std::make_shared<Document>();
    qrx::xml::DomDocument dom = document->DomDocument();
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 300; ++i)
        xml += QStringLiteral("<c k='%1'>text %1</c>").arg(i);
    ASSERT_TRUE(dom.loadXML(xml + QStringLiteral("</r>")));
    document->SetTitle(QStringLiteral("updates"));

    frmView view;
    view.resize(800, 400);
    view.show();
    view.AttachDocument(document);
    ASSERT_TRUE(waitUntil([&] { return view.IsViewReady(); })) << "the view never rendered";
    ASSERT_TRUE(view.ExpandToLevel(2));
    // Rows beyond the first slice follow in later turns; the scroll checked
    // below is only stable once none is added above the selected row.
    ASSERT_TRUE(waitUntil([&] { return !view.Renderer().IsRevealing(); })) << "the reveal never finished";

    // Each change is made in the XML first and reported right after it, before the next one. The
    // removed node no longer has a parent, so the former parent is passed along with it.
    qrx::xml::DomNode r = dom.documentElement();
    const qrx::xml::DomNode gone = r.removeChild(dom.selectSingleNode(QStringLiteral("/r/c[5]")));
    document->NotifyNodeRemoved(gone, r);
    const qrx::xml::DomNode added = r.insertBefore(dom.createElement(QStringLiteral("n")), r.firstChild());
    // The third argument is the sibling now following the new node, here the child that was first
    // before the insertion.
    document->NotifyNodeInserted(added, r, r.firstChild().nextSibling());
    // The index counts c elements only, so the new n does not shift it. With k='4' removed, c[7]
    // is the element with k='7', whose text was "text 7".
    qrx::xml::DomNode text = dom.selectSingleNode(QStringLiteral("/r/c[7]/text()"));
    text.setNodeValue(QStringLiteral("changed"));
    document->NotifyNodeValueChanged(text);
    ExpectPageMirrorsModel(view);

    auto* host = qobject_cast<qrx::html::HtmlView*>(view.WebBrowser1());
    ASSERT_NE(host, nullptr);
    qrx::html::HtmlElement* body = view.HtmlBody();
    const int window = view.HtmlDocument()->viewportHeight();
    ASSERT_GT(window, 0);
    // A page that fits its window cannot scroll, and the position expected below could then never
    // be reached.
    ASSERT_GT(body->offsetHeight(), 2 * window) << "the page should outgrow its window";
    // The 30 is a percentage of the window's height: with a window of 400 and the row at 5000,
    // scrollTop should become 5000 - 120 = 4880.
    ASSERT_TRUE(view.SelectXmlNodeAt(dom.selectSingleNode(QStringLiteral("/r/c[250]")), 30));
    // Rows that come near the window are laid out in a later frame and take their real
    // heights; the node still ends up 30% down the window once the page has settled.
    int top = 0;
    // Position and scroll offset live outside the lambda so that the failure message can show the
    // values of the last attempt.
    int scrolled = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Heights and scroll offset change in the page, so they are fetched into the model
            // before each comparison; a fetch without an answer just means another attempt.
            if (!host->pullState())
                return false;
            top = frmViewTestAccess::SelectedDiv(view)->offsetTop();
            scrolled = body->scrollTop();
            return scrolled == top - 30 * window / 100;
        },
        5000))
        << "scrollTop " << scrolled << ", node at " << top << ", window " << window;
}

// The rows stand for the tree: each container holds the shown children of
// its node in document order with one placeholder for each run of hidden
// ones and the class of its depth, and the links join exactly the rows on the
// page to their nodes, both ways. Returns the number of linked rows.
int ExpectRowsFollowTheTree(frmView& view, const qrx::xml::DomNode& parent, qrx::html::HtmlElement* container,
                            int depth)
{
    using qrx::html::HtmlElement;
    using qrx::xml::DomNode;
    using qrx::xml::DomNodeType;
    // Walks the rows of one container in step with the children of parent and calls itself for
    // each shown element that has a child container. Problems are reported without stopping, so
    // one run lists all mismatches found.
    const NodeLinksOfXmlHtml& links = view.Renderer().Links();
    int linked = 0;
    // The last child found shown, null until the first one. Together with the placeholder flag,
    // which tells whether a placeholder was met since that child, it is the whole state of the
    // walk.
    DomNode last;
    bool placeholder = false;
    // Only elements can be rows or placeholders, so other nodes between them are stepped over. The
    // cast is valid because the loop ends on an element or on null.
    auto nextElement = [](qrx::html::HtmlNode* n) {
        while (n && n->nodeType() != qrx::html::HtmlNode::ElementNode)
            n = n->nextSibling();
        return static_cast<HtmlElement*>(n);
    };
    for (HtmlElement* e = nextElement(container->firstChild()); e; e = nextElement(e->nextSibling())) {
        if (frmView::IsPlaceholder(e)) {
            EXPECT_FALSE(placeholder) << "two placeholders side by side under " << parent.nodeName().toStdString();
            placeholder = true;
            continue;
        }
        // A direct child of the container is not taken to be the linked row itself; the view names
        // the div that carries the link.
        HtmlElement* div = view.NodeDivOf(e);
        const DomNode x = links.XmlNodeOf(div);
        if (x.isNull()) {
            ADD_FAILURE() << "a row linked to no node under " << parent.nodeName().toStdString();
            continue;
        }
        ++linked;
        EXPECT_EQ(links.HtmlNodeOf(x), div) << x.nodeName().toStdString();
        EXPECT_EQ(x.parentNode(), parent) << x.nodeName().toStdString() << " shown under the wrong node";
        // The search for x starts right behind the last shown child and only goes forward. With
        // children a, b, c, d and rows for a and d, it starts at b, so d is not adjacent and a
        // placeholder must have stood between them. Running off the end means that x lies before
        // the last row or under another parent.
        DomNode walk = last.isNull() ? parent.firstChild() : last.nextSibling();
        const bool adjacent = walk == x;
        while (!walk.isNull() && walk != x)
            walk = walk.nextSibling();
        EXPECT_FALSE(walk.isNull()) << x.nodeName().toStdString() << " shown out of document order";
        EXPECT_EQ(placeholder, !adjacent) << "placeholder before " << x.nodeName().toStdString();
        placeholder = false;
        last = x;
        // Only elements have attribute rows and a child container to descend into.
        if (x.nodeType() != DomNodeType::Element)
            continue;
        if (HtmlElement* att = view.AttributeContainerOf(div)) {
            // Attribute rows are linked in both directions as well and count towards the total,
            // because the link tables hold them next to the rows of the other nodes.
            for (HtmlElement* a = nextElement(att->firstChild()); a; a = nextElement(a->nextSibling())) {
                const DomNode attribute = links.XmlNodeOf(a);
                EXPECT_EQ(attribute.nodeType(), DomNodeType::Attribute);
                EXPECT_EQ(links.HtmlNodeOf(attribute), a);
                ++linked;
            }
        }
        HtmlElement* children = view.ChildContainerOf(div);
        // The container must exist exactly when the node has children, even if all of them are
        // still hidden behind a placeholder.
        EXPECT_EQ(children != nullptr, x.hasChildNodes()) << x.nodeName().toStdString();
        if (children) {
            // Four classes repeat with depth: depths 1 to 4 give p1 to p4, and depth 5 gives p1
            // again.
            EXPECT_EQ(children->className(), QStringLiteral("p%1").arg((depth - 1) % 4 + 1))
                << "the children's container of " << x.nodeName().toStdString();
            linked += ExpectRowsFollowTheTree(view, x, children, depth + 1);
        }
    }
    // Covers the run after the last shown child. With no row at all, a placeholder is due as soon
    // as parent has children; otherwise it is due only if the last shown child has a next sibling.
    const bool hiddenAtEnd = last.isNull() ? parent.hasChildNodes() : !last.nextSibling().isNull();
    EXPECT_EQ(placeholder, hiddenAtEnd) << "placeholder at the end under " << parent.nodeName().toStdString();
    return linked;
}

// Starts with the document node and the page's body at depth 1. The counts catch what the walk
// cannot see: a link left behind by a removed row makes a table larger than the number of rows
// found.
void ExpectViewFollowsTheTree(frmView& view, const qrx::xml::DomDocument& dom)
{
    const int rows = ExpectRowsFollowTheTree(view, dom, view.HtmlBody(), 1);
    EXPECT_EQ(view.Renderer().Links().XmlToHtml().Count(), rows) << "links to rows that are not on the page";
    EXPECT_EQ(view.Renderer().Links().HtmlToXml().Count(), rows);
    // Without a selected row there is nothing more to check.
    if (!frmViewTestAccess::SelectedDiv(view))
        return;
    EXPECT_TRUE(frmViewTestAccess::SelectedDiv(view)->isConnected());
    // The selected row must be the very div linked to the selected node, not an equal one left
    // over from an earlier rendering.
    EXPECT_EQ(frmViewTestAccess::SelectedDiv(view), view.Renderer().Links().HtmlNodeOf(view.SelectedNode()));
}

// Shown rows that move go with the command and come back with its undo and
// redo, at any depth, among shown and hidden siblings; the page, the links
// and the selection stay right throughout. Copies alike.
TEST(ViewEngine, MovesAndCopiesOfShownSubtreesKeepRowsLinksAndSelection)
{
    // All cases share this one document. Each ends with its command undone, so the next one finds
    // the original tree again.
    auto document = std::make_shared<Document>();
    qrx::xml::DomDocument dom = document->DomDocument();
    QString xml = QStringLiteral("<r><a><a1/><a2><a3 q='1'/>tail</a2></a><big k='v'>");
    for (int i = 0; i < 20; ++i)
        xml += QStringLiteral("<i n='%1'>t%1<leaf>x</leaf></i>").arg(i);
    ASSERT_TRUE(dom.loadXML(xml + QStringLiteral("</big><b><b1/><b2/><b3/></b><c/><!--z--></r>")));
    document->SetTitle(QStringLiteral("moves"));
    frmView view;
    ASSERT_TRUE(ShowDocument(view, document)) << "the view never rendered";

    // One command: the XPath of the node to select, whether it is copied or moved, the command's
    // number, and by how many levels a move shifts the node. For copies depthChange is not
    // checked, as the original stays in place.
    struct Case
    {
        const char* node;
        bool copy;
        int code;        // the menus' number
        int depthChange; // of the node
    };
    // The expected depth follows from the target: /r/big with code 1 ends up inside another
    // element, one level deeper, while /r/a/a2 with code 8 leaves a and becomes a child of r, one
    // level higher.
    const Case cases[] = {
        {"/r/big", false, 4, 0},   {"/r/big", false, 3, 0},   {"/r/big", false, 5, 0},   {"/r/big", false, 6, 0},
        {"/r/big", false, 1, 1},   {"/r/big", false, 2, 1},   {"/r/big", false, 9, 1},   {"/r/big", false, 10, 1},
        {"/r/a/a2", false, 8, -1}, {"/r/a/a2", false, 7, -1}, {"/r/b/b2", false, 11, 0}, {"/r/a/a2", false, 12, 0},
        {"/r/big", true, 4, 0},    {"/r/big", true, 3, 0},    {"/r/big", true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(c.copy ? "copy" : "move"), QLatin1String(c.node))
                         .arg(c.code)
                         .toStdString());
        // Rendering anew drops the rows that the previous case revealed, so the cases do not
        // depend on each other's display state.
        view.RenderDocument();
        const qrx::xml::DomNode node = dom.selectSingleNode(QString::fromLatin1(c.node));
        ASSERT_TRUE(view.SelectXmlNode(node));
        ASSERT_TRUE(view.ExpandToLevel(0));
        // Counts the node and its ancestors up to the document node, so /r/big gives 3.
        auto depth = [](qrx::xml::DomNode n) {
            int d = 0;
            for (; !n.isNull(); n = n.parentNode())
                ++d;
            return d;
        };
        const int depthBefore = depth(node);
        ExpectViewFollowsTheTree(view, dom);
        qrx::html::HtmlElement* rowBefore = view.Renderer().Links().HtmlNodeOf(node);
        // Taken before the command, since the command may reveal the new parent. Afterwards it
        // could no longer be told whether that parent was shown from the start.
        const QList<qrx::xml::DomNode> shownBefore = view.Renderer().Links().HtmlToXml().NewEnum();

        const auto code = static_cast<MoveCode>(c.code);
        ASSERT_TRUE(c.copy ? view.CopySelectedNode(code) : view.MoveSelectedNode(code));
        ExpectViewFollowsTheTree(view, dom);
        ExpectPageMirrorsModel(view);
        // Only a move takes the node elsewhere; after a copy, node still means the untouched
        // original.
        if (!c.copy) {
            EXPECT_EQ(depth(node), depthBefore + c.depthChange);
            // Into a shown node the rows themselves move: nothing is
            // rendered again.
            const qrx::xml::DomNode parent = node.parentNode();
            // The document node counts as shown although it has no row, because its children stand
            // directly in the body. Keeping the same div proves that the row was moved and not
            // built again.
            if (parent.nodeType() == qrx::xml::DomNodeType::Document || shownBefore.contains(parent)) {
                EXPECT_EQ(view.Renderer().Links().HtmlNodeOf(node), rowBefore);
            }
        }
        // Checked for moves and copies alike: with these two codes the selection stays on the
        // original node, even when a copy was made.
        if (c.code == 3 || c.code == 4) {
            EXPECT_EQ(view.SelectedNode(), node);
        }
        // The steps are undo, redo, undo. The second undo shows that a redone command can be taken
        // back too, and it leaves the tree as the next case needs it.
        for (int step = 0; step < 3; ++step) {
            ASSERT_TRUE(step == 1 ? view.Redo() : view.Undo());
            ExpectViewFollowsTheTree(view, dom);
            ExpectPageMirrorsModel(view);
        }
        EXPECT_EQ(depth(node), depthBefore);
    }
}

// A row's icon SPAN holds no text: the page's style draws the label of its
// kind, also while the row is selected; a placeholder keeps its own label.
TEST(ViewEngine, RowLabelsAreDrawnByThePageForEveryKind)
{
    auto document = std::make_shared<Document>();
    qrx::xml::DomDocument dom = document->DomDocument();
    // A small document holding a processing instruction, a comment, elements, an attribute, a text
    // and a CDATA section, so that each kind of row looked for below can occur.
    ASSERT_TRUE(dom.loadXML(QStringLiteral("<?pi d?><!--m--><r a='1'>t<![CDATA[c]]><e/><e/><e/></r>")));
    document->SetTitle(QStringLiteral("labels"));

    frmView view;
    ASSERT_TRUE(ShowDocument(view, document)) << "the view never rendered";
    // Attribute and character data are revealed explicitly, as the first rendering need not show
    // them. The second text() under r can only be the CDATA section behind the t.
    ASSERT_TRUE(view.EnsureNodeRendered(dom.selectSingleNode(QStringLiteral("/r/@a"))));
    ASSERT_TRUE(view.EnsureNodeRendered(dom.selectSingleNode(QStringLiteral("/r/text()[2]"))));
    ASSERT_TRUE(view.SelectNodeByXPath(QStringLiteral("/r")));
    // The script below asks the page itself and not the model, so changes still waiting to be sent
    // have to go out first.
    view.HtmlDocument()->flush();

    auto* host = qobject_cast<qrx::html::HtmlView*>(view.WebBrowser1());
    ASSERT_NE(host, nullptr);
    QVariantList rows;
    bool answered = false;
    // For each row the script returns four strings: the class of the div, the class of its icon,
    // the computed content of the icon's ::before, and the icon's own text. Generated content is
    // not part of textContent, which is why both are read.
    host->page()->runJavaScript(QStringLiteral("Array.from(document.querySelectorAll('body div[class^=\"nd\"]'))"
                                               ".map(d => [d.className, d.firstElementChild.className,"
                                               " getComputedStyle(d.firstElementChild, '::before').content,"
                                               " d.firstElementChild.textContent])"),
                                [&](const QVariant& v) {
                                    rows = v.toList();
                                    answered = true;
                                });
    // runJavaScript returns at once and calls back later, so the rows may be read only after the
    // flag is set.
    ASSERT_TRUE(waitUntil([&] { return answered; })) << "no answer from the page";

    QStringList kinds;
    bool sawSelected = false;
    for (const QVariant& v : rows) {
        const QStringList row = v.toStringList();
        ASSERT_EQ(row.size(), 4);
        const QString& divClass = row[0];
        kinds << divClass;
        // Entry 13 of both tables belongs to the placeholder, whose label is real text in its
        // icon. It is handled here, since the checks below demand an empty icon.
        if (divClass == GlobalModule::gNodeDivClass[13]) {
            EXPECT_EQ(row[3].toStdString(), GlobalModule::gNodeTypeLabel[13].toStdString())
                << "a placeholder keeps its label text";
            continue;
        }
        // Finds the node type from the row's class by searching entries 1 to 12. Zero stays as the
        // mark for a class that is in none of them.
        int type = 0;
        for (int t = 1; t < 13; ++t)
            if (GlobalModule::gNodeDivClass[t] == divClass)
                type = t;
        ASSERT_NE(type, 0) << divClass.toStdString();
        sawSelected = sawSelected || row[1] == QLatin1String("iconSel");
        EXPECT_EQ(row[3].toStdString(), "") << divClass.toStdString();
        // A computed content string comes back with its CSS quotes, so the expected label is
        // wrapped in quotes too.
        EXPECT_EQ(row[2].toStdString(), "\"" + GlobalModule::gNodeTypeLabel[type].toStdString() + "\"")
            << divClass.toStdString() << " (icon " << row[1].toStdString() << ")";
    }
    // Without this check the loop above would also pass if a kind of row, or the whole tree, were
    // absent from the page.
    for (const char* kind : {"ndP", "ndC", "ndE", "ndA", "ndT", "ndCD", "ndCl"})
        EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << kind << " is not shown: " << kinds.join(' ').toStdString();
    EXPECT_TRUE(sawSelected) << "the selected row is not in the page";
    ExpectPageMirrorsModel(view);
}

// Goes the way of a user: a path on the command line, the main window, and a document window whose
// page shows the file.
TEST(ViewEngine, TheEditorStartedWithAFileShowsItsTree)
{
    const QString path =
        WriteTempFile(QStringLiteral("shown.xml"), "<?xml version=\"1.0\"?>\n<catalog kind=\"books\"><book id=\"b1\">"
                                                   "<title>Dune</title></book><book id=\"b2\"/></catalog>\n");
    EditorHost host;
    host.args = {path};
    ASSERT_TRUE(GlobalModule::Main(host)) << host.messages.join(QLatin1Char('\n')).toStdString();

    frmView* view = nullptr;
    // The window list may still be empty during the first attempts, and a window may be there
    // before its view is ready, so the lookup is repeated as a whole.
    ASSERT_TRUE(waitUntil([&] {
        const auto windows = host.MainWindow()->MdiArea()->subWindowList();
        view = windows.isEmpty() ? nullptr : qobject_cast<frmView*>(windows.first()->widget());
        return view && view->IsViewReady();
    })) << "no document window came up: "
        << host.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view->windowTitle(), QDir::cleanPath(path));
    const QString shown = view->HtmlBody()->innerText();
    // Attribute rows show name and value without quotes, whereas the XML declaration keeps its
    // data as written in the file.
    for (const char* text : {"xml version=\"1.0\"", "catalog", "kind=books", "book", "id=b1", "Node(s)"})
        EXPECT_TRUE(shown.contains(QLatin1String(text))) << text << " is not shown in: " << shown.toStdString();
    ExpectPageMirrorsModel(*view);

    // Opening the same file again brings up the same window.
    EXPECT_TRUE(host.MainWindow()->OpenFile(path));
    EXPECT_EQ(host.MainWindow()->MdiArea()->subWindowList().size(), 1);

    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
}

// A bookmark of a closed file opens it and shows its node: the view reads the
// page's layout to scroll to the node as soon as its page is there, and each
// read is answered (one that is not leaves the window blank until its limit).
TEST(ViewEngine, ABookmarkOfAClosedFileShowsItsNodeWithEveryPageReadAnswered)
{
    // The 200 items are numbered from 0, so /list/item[150] is the one with n="149", well below
    // the first window.
    QByteArray content = "<?xml version=\"1.0\"?>\n<list>";
    for (int i = 0; i < 200; ++i)
        content += "<item n=\"" + QByteArray::number(i) + "\">text</item>";
    const QString path = WriteTempFile(QStringLiteral("marked.xml"), content + "</list>\n");
    EditorHost host;
    ASSERT_TRUE(GlobalModule::Main(host)) << host.messages.join(QLatin1Char('\n')).toStdString();
    // The bookmark is made while the file is not open, so the jump has to open it and then find
    // the node by its XPath.
    const QString id = ManagerTools::Shared().AddBookmark(path, QStringLiteral("/list/item[150]"), QString());
    QMdiArea* area = host.MainWindow()->MdiArea();
    // Each round closes the window at its end, so every jump loads the file into a new view and
    // page.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The counter is not reset between rounds or tests, so only its growth since this point
        // says something about this jump.
        const unsigned long long unanswered = qrx::html::BlockingCall::waitsUnanswered();
        ASSERT_TRUE(ManagerTools::Shared().JumpToBookmark(id));
        frmView* view = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // A view can be ready before the jump has selected its node, so the wait also asks for
            // a selected row.
            view = area->subWindowList().isEmpty() ? nullptr : qobject_cast<frmView*>(area->subWindowList()[0]->widget());
            return view && view->IsViewReady() && frmViewTestAccess::SelectedDiv(*view);
        })) << host.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(view->SelectedNode().nodeName(), QStringLiteral("item"));
        EXPECT_EQ(qrx::html::BlockingCall::waitsUnanswered(), unanswered);
        ASSERT_TRUE(host.MainWindow()->CloseAllWindows(false));
        // The window may leave the list only in a later turn of the event loop; the next round
        // must not find the old one.
        ASSERT_TRUE(waitUntil([&] { return area->subWindowList().isEmpty(); }));
    }
    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
}

// The editor starts without a file here, so the one message expected can only come from the
// attempt to open the broken one.
TEST(ViewEngine, AFileThatDoesNotParseIsReportedAndOpensNoWindow)
{
    const QString path = WriteTempFile(QStringLiteral("broken.xml"), "<a><b></a>");
    EditorHost host;
    ASSERT_TRUE(GlobalModule::Main(host));
    EXPECT_FALSE(host.MainWindow()->OpenFile(path));
    EXPECT_TRUE(host.MainWindow()->MdiArea()->subWindowList().isEmpty());
    // Exactly one message is required, so the failure is not reported twice; the fatal check also
    // protects the calls to first() below.
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().startsWith(QStringLiteral("Parse error: ")))
        << host.messages.first().toStdString();
    EXPECT_TRUE(host.messages.first().contains(path));
    // The document that failed to load must not stay behind in the global list of open documents
    // either.
    EXPECT_TRUE(DocumentGlobals::DocumentList().Items().isEmpty());
    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
}

} // namespace
