// Opening the form for a new node at the selection: where it stands, what
// its commit inserts, what Cancel leaves, and where it may not go.
#include "EditTestSupport.h"

#include "document/CmdRemoveAttribute.h"
#include "document/CmdRemoveNode.h"
#include "document/ManagerEdits.h"

#include <QFile>

using namespace viewtest;

namespace {

// Covers the selections the rows need: an attribute, an empty element, a text node and an element
// that has a child. Expected strings write a="1" with double quotes because the serialised XML
// does, whatever quotes the source used.
const char* const kDoc = "<r a='1'><b/>t<c><d/></c></r>";

using Begin = std::function<bool(frmView&)>;

// Turns two plain numbers into a deferred call. Type is the DOM nodeType (1 element, 3 text, 4
// CDATA, 7 processing instruction, 8 comment). As the rows show, position 1 goes before the
// selected node, 2 at the end of its parent and 3 at the end of its own children.
Begin Insert(int type, int position)
{
    // Captures by value, since type and position are gone by the time a row's function runs.
    return [=](frmView& v) {
        // A number that maps to no node type yields an empty optional, and the && below then
        // returns false before it is dereferenced.
        const std::optional<DomNodeType> nodeType = qrx::xml::DomNodeTypeOf(type);
        return nodeType && v.BeginInsertNode(*nodeType, InsertPositionOf(position));
    };
}

struct InsertForm : EditFixture
{
    // Opens kDoc with the given XPath selected; an empty string means that nothing is selected,
    // not that the document node is.
    void Start(const char* select)
    {
        OpenEdit(QString::fromUtf8(kDoc));
        if (*select)
            Show(QString::fromUtf8(select));
        else
            view->ClearSelection();
        // Drops whatever opening and selecting reported, so a later Status() holds only what the
        // tested call wrote.
        manager().ClearStatus();
    }
};

TEST_F(InsertForm, TheFormStandsWhereTheNodeWillGo)
{
    const struct
    {
        const char* select;
        Begin begin;
        // One entry per input of the form: a single name or text for most kinds, but a pair for a
        // processing instruction or an attribute.
        QStringList typed;
        // The whole document after the commit. With /r/b selected, Insert(8, 2) puts the comment
        // behind c, the last child of r, and not right behind b. With no selection the new node
        // follows the root element on a line of its own.
        const char* after;
    } rows[] = {
        {"/r/b", Insert(1, 3), {"n"}, "<r a=\"1\"><b><n/></b>t<c><d/></c></r>"},
        {"/r/b", Insert(3, 1), {"x"}, "<r a=\"1\">x<b/>t<c><d/></c></r>"},
        {"/r/b", Insert(8, 2), {"m"}, "<r a=\"1\"><b/>t<c><d/></c><!--m--></r>"},
        {"/r/c", Insert(4, 3), {"<&>"}, "<r a=\"1\"><b/>t<c><d/><![CDATA[<&>]]></c></r>"},
        {"/r/c/d", Insert(7, 1), {"pi", "data"}, "<r a=\"1\"><b/>t<c><?pi data?><d/></c></r>"},
        {"", Insert(8, 2), {"end"}, "<r a=\"1\"><b/>t<c><d/></c></r>\r\n<!--end-->"},
        {"", Insert(7, 3), {"top", ""}, "<r a=\"1\"><b/>t<c><d/></c></r>\r\n<?top?>"},
        {"/r/b",
         [](frmView& v) { return v.BeginInsertElement(InsertPosition::Append); },
         {"e"},
         "<r a=\"1\"><b/>t<c><d/></c><e/></r>"},
        {"/r/b",
         [](frmView& v) { return v.BeginInsertText(InsertPosition::LastChild); },
         {"y"},
         "<r a=\"1\"><b>y</b>t<c><d/></c></r>"},
        {"/r/b",
         [](frmView& v) { return v.BeginInsertCdata(InsertPosition::LastChild); },
         {"y"},
         "<r a=\"1\"><b><![CDATA[y]]></b>t<c><d/></c></r>"},
        {"/r/b",
         [](frmView& v) { return v.BeginInsertComment(InsertPosition::Before); },
         {"y"},
         "<r a=\"1\"><!--y--><b/>t<c><d/></c></r>"},
        {"/r/b",
         [](frmView& v) { return v.BeginInsertPi(InsertPosition::LastChild); },
         {"p", "q"},
         "<r a=\"1\"><b><?p q?></b>t<c><d/></c></r>"},
        {"/r/b",
         [](frmView& v) { return v.BeginInsertAttribute(); },
         {"k", "v"},
         "<r a=\"1\"><b k=\"v\"/>t<c><d/></c></r>"},
        {"/r/@a",
         [](frmView& v) { return v.BeginInsertAttribute(); },
         {"k", "v"},
         "<r a=\"1\" k=\"v\"><b/>t<c><d/></c></r>"},
    };
    // Each row runs twice, first cancelled and then committed, so both ways out of the form are
    // checked from the same start.
    for (int commit = 0; commit < 2; ++commit) {
        for (const auto& r : rows) {
            const std::string where = std::string(r.select) + " " + r.after + (commit ? " committed" : " cancelled");
            Start(r.select);
            // Taken after the document is opened, so the unchanged checks compare serialised text
            // with serialised text and not with kDoc.
            const QString before = Xml();
            // An empty XPath can't be evaluated to a node, so "/" stands in for it; the result is
            // compared only when the row has a selection.
            const DomNode selected = Select(QString::fromUtf8(*r.select ? r.select : "/"));
            ASSERT_TRUE(r.begin(*view)) << where;
            EXPECT_EQ(view->EditSession().Kind(), EditKind::NewNode) << where;
            // While the form is open no div counts as selected, which is why Cancel has a
            // selection to put back.
            EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr) << where;
            // Nothing changes before OK.
            EXPECT_EQ(Xml(), before) << where;
            Fill(r.typed);
            if (commit) {
                EXPECT_TRUE(view->CommitNewNode()) << where << " " << Status().toStdString();
                EXPECT_EQ(Xml().trimmed(), QString::fromUtf8(r.after)) << where;
            } else {
                view->CancelNewNode();
                EXPECT_EQ(Xml(), before) << where;
                // A row that began without a selection has none to restore, so only the others are
                // checked.
                if (*r.select) {
                    EXPECT_EQ(view->Renderer().Links().XmlNodeOf(frmViewTestAccess::SelectedDiv(*view)), selected)
                        << where;
                }
            }
            EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
            ExpectInStep(where);
            // GoogleTest sets the fixture up once per test, so each row renews it by hand. The
            // order matters: the last SetUp leaves a live fixture for the framework's own
            // TearDown.
            TearDown();
            SetUp();
        }
    }
}

// A refused call must return false, open no edit and leave the page as it was; some refusals also
// explain themselves in the status. Positions 0 and 4 fall outside 1 to 3 and are refused
// silently, as are node types 2 and 6. For text on an attribute the position decides: 3 is silent,
// 1 gives a message.
TEST_F(InsertForm, RefusalsOpenNoForm)
{
    const struct
    {
        const char* select;
        Begin begin;
        std::optional<UiTextId> statusText; // none: no message
    } rows[] = {
        {"", Insert(1, 1), UiTextId::NoNodeIsSelected},
        {"", Insert(1, 2), UiTextId::ElementIsNotAllowedToInsert},
        {"", Insert(3, 3), UiTextId::TextNodeCanBeInsertedOr},
        {"/r", Insert(1, 2), UiTextId::ElementIsNotAllowedToInsert},
        {"/r", Insert(3, 1), UiTextId::TextNodeCanBeInsertedOr},
        {"/r/text()", Insert(8, 3), UiTextId::CommentNodeCanBeInsertedOr},
        {"/r/@a", Insert(3, 3), std::nullopt},
        {"/r/@a", Insert(3, 1), UiTextId::TextNodeCanBeInsertedOr},
        {"/r/b", Insert(1, 0), std::nullopt},
        {"/r/b", Insert(1, 4), std::nullopt},
        {"/r/b", Insert(2, 3), std::nullopt},
        {"/r/b", Insert(6, 3), std::nullopt},
        {"/r/text()", [](frmView& v) { return v.BeginInsertAttribute(); }, UiTextId::AttributeNodeCanBeSetOnly},
        {"", [](frmView& v) { return v.BeginInsertAttribute(); }, std::nullopt},
    };
    for (const auto& r : rows) {
        Start(r.select);
        // Snapshot of the rendered page, to show below that a refusal leaves no trace of a form in
        // it.
        const QString page = Compact(*view);
        EXPECT_FALSE(r.begin(*view)) << r.select;
        // A row without a text expects an empty status, which works only because Start cleared it.
        EXPECT_EQ(Status(), r.statusText ? UiText(*r.statusText) : QString()) << r.select;
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << r.select;
        EXPECT_EQ(Compact(*view), page) << r.select;
        TearDown();
        SetUp();
    }
}

TEST_F(InsertForm, OneFormAtATimeAndCommandsTakeAnOpenFormDown)
{
    Start("/r/b");
    ASSERT_TRUE(view->BeginInsertText(InsertPosition::LastChild));
    // The text form is still open, so both further requests are refused and it stays the one edit.
    EXPECT_FALSE(view->BeginInsertElement(InsertPosition::Before));
    EXPECT_FALSE(view->BeginInsertAttribute());

    // A node command first cancels the form, which puts the selection back.
    EXPECT_TRUE(view->DeleteSelectedNode(DeleteMode::WithDescendants));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    // The element b is gone and no text node was left behind: the open form was cancelled, not
    // committed.
    EXPECT_EQ(Xml().trimmed(), QStringLiteral("<r a=\"1\">t<c><d/></c></r>"));
    ExpectInStep("after the delete");

    // An open node edit goes the same way before a move.
    Show(QStringLiteral("/r/c/d"));
    ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
    EXPECT_TRUE(view->MoveSelectedNode(MoveCode::AfterParent));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    // AfterParent lifts d out of c and places it right behind c, so c is left empty.
    EXPECT_EQ(Xml().trimmed(), QStringLiteral("<r a=\"1\">t<c/><d/></r>"));
    ExpectInStep("after the move");
}

TEST_F(InsertForm, AnAttributeFormMakesTheAttributeContainerBeforeTheChildren)
{
    // c has no attributes here, so the view has no attribute container for it until the form needs
    // one.
    OpenEdit(QStringLiteral("<r><c><d/></c></r>"));
    Show(QStringLiteral("/r/c"));
    ASSERT_TRUE(view->BeginInsertAttribute());
    HtmlElement* div = view->Renderer().Links().HtmlNodeOf(Select(QStringLiteral("/r/c")));
    HtmlElement* attributes = view->AttributeContainerOf(div);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->firstChild(), view->EditSession().EditedHtml());
    // The container has to come directly before the child container, so that attributes are shown
    // ahead of the children.
    EXPECT_EQ(attributes->nextSibling(), view->ChildContainerOf(div));
    view->CancelNewNode();
    // The container was made for the form alone, so Cancel takes it away too.
    EXPECT_EQ(view->AttributeContainerOf(div), nullptr);
    ExpectInStep("cancelled");
}

// An attribute that reaches the element from elsewhere (another view, a procedure) while a
// new-attribute form is open there leaves the form and its edit as they were.
TEST_F(InsertForm, AnOpenAttributeFormOutlivesAnAttributeSetElsewhere)
{
    OpenEdit(QStringLiteral("<r><c x='1'/></r>"));
    Show(QStringLiteral("/r/c"));
    ASSERT_TRUE(view->BeginInsertAttribute());
    // Kept to prove further down that the same HTML element survives, not a rebuilt form that
    // looks alike.
    HtmlElement* form = view->EditSession().EditedHtml();
    qrx::xml::DomElement c = Select(QStringLiteral("/r/c")).toElement();
    // Only the qualified name is filled in; prefix, local name and URI stay empty for an attribute
    // without a namespace.
    QString qname = QStringLiteral("y"), prefix, local, uri;
    ASSERT_TRUE(
        ManagerEdits::SetAttributeWithUndo(document.get(), c, 0, qname, prefix, local, uri, QStringLiteral("2")));
    ASSERT_EQ(view->EditSession().Kind(), EditKind::NewNode);
    ASSERT_EQ(view->EditSession().EditedHtml(), form);
    HtmlElement* attributes = view->AttributeContainerOf(view->Renderer().Links().HtmlNodeOf(c));
    ASSERT_NE(attributes, nullptr);
    // The container must still hold the form as a direct child after the new attribute has
    // arrived.
    EXPECT_TRUE(ElementChildren(attributes).contains(form));
    Fill({QStringLiteral("k"), QStringLiteral("v")});
    EXPECT_TRUE(view->CommitNewNode()) << Status().toStdString();
    // The attribute set elsewhere came first, so y precedes k.
    EXPECT_EQ(Xml().trimmed(), QStringLiteral("<r><c x=\"1\" y=\"2\" k=\"v\"/></r>"));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    ExpectInStep("after the commit");
}

// A removal made elsewhere (another view, a procedure) while a new-node form is
// open: when the element keeps its place, the form and its edit stay as they
// do for an attribute set elsewhere; when the form goes with what it stood in,
// the edit ends with it and the view takes clicks and commands again.
TEST_F(InsertForm, AnOpenFormAndARemovalElsewhere)
{
    // Runs the command straight on the document. The view's own DeleteSelectedNode would cancel
    // the open form first, and the case tested here would never arise.
    const auto removeAttribute = [](Document& doc, const char* element, const char* name) {
        auto cmd = std::make_shared<CmdRemoveAttribute>();
        cmd->ElementNode = doc.DomDocument().selectSingleNode(QString::fromUtf8(element)).toElement();
        cmd->OldAttribute = cmd->ElementNode.getAttributeNode(QString::fromUtf8(name));
        return doc.ExecuteCommand(cmd);
    };
    const auto removeNode = [](Document& doc, const char* xpath) {
        auto cmd = std::make_shared<CmdRemoveNode>();
        cmd->SetTargetNode(doc.DomDocument().selectSingleNode(QString::fromUtf8(xpath)));
        return doc.ExecuteCommand(cmd);
    };
    const struct
    {
        const char* xml;
        const char* select;
        Begin begin;
        // The lambdas capture the two helpers above by reference, which holds because the table
        // and its loop stay in the same scope.
        std::function<bool(Document&)> removeElsewhere;
        // In the fourth row, for example, the form stands beside d inside c, so removing c takes
        // the form along and the entry is null.
        const char* committed; // the form stays and commits to this; null: the edit ended
    } rows[] = {
        {"<r><c x='1'/></r>", "/r/c", [](frmView& v) { return v.BeginInsertAttribute(); },
         [&](Document& d) { return removeAttribute(d, "/r/c", "x"); }, "<r><c k=\"v\"/></r>"},
        {"<r><c x='1' y='2'/></r>", "/r/c", [](frmView& v) { return v.BeginInsertAttribute(); },
         [&](Document& d) { return removeAttribute(d, "/r/c", "y"); }, "<r><c x=\"1\" k=\"v\"/></r>"},
        {"<r><c x='1'/></r>", "/r/c", [](frmView& v) { return v.BeginInsertAttribute(); },
         [&](Document& d) { return removeNode(d, "/r/c"); }, nullptr},
        {"<r><c><d/></c></r>", "/r/c/d", Insert(1, 2), [&](Document& d) { return removeNode(d, "/r/c"); }, nullptr},
        {"<r><c/></r>", "/r/c", Insert(3, 3), [&](Document& d) { return removeNode(d, "/r/c"); }, nullptr},
    };
    for (const auto& r : rows) {
        const std::string where = std::string(r.xml) + " " + r.select;
        OpenEdit(QString::fromUtf8(r.xml));
        Show(QString::fromUtf8(r.select));
        ASSERT_TRUE(r.begin(*view)) << where;
        // Dereferenced only in the branch where the form is expected to stay; in the other one its
        // element left the page with the removed node.
        HtmlElement* form = view->EditSession().EditedHtml();
        ASSERT_TRUE(r.removeElsewhere(*document)) << where;
        if (r.committed) {
            ASSERT_EQ(view->EditSession().Kind(), EditKind::NewNode) << where;
            EXPECT_TRUE(form->isConnected()) << where;
            Fill({QStringLiteral("k"), QStringLiteral("v")});
            EXPECT_TRUE(view->CommitNewNode()) << where << " " << Status().toStdString();
            EXPECT_EQ(Xml().trimmed(), QString::fromUtf8(r.committed)) << where;
        } else {
            // The test has cancelled nothing here: the removal alone must have ended the edit.
            EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
            // The view answers at once: a new form opens on what is left.
            Show(QStringLiteral("/r"));
            EXPECT_TRUE(view->BeginInsertAttribute()) << where;
            EXPECT_EQ(view->EditSession().Kind(), EditKind::NewNode) << where;
            view->CancelNewNode();
        }
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
        ExpectInStep(where);
        TearDown();
        SetUp();
    }
}

// A converted page appended to a document (the element of the page's own
// DOM moved in) and undone: the element goes back to the page's DOM, the view
// stops showing it and nothing of it can be selected; redo shows it again,
// and what the user inserts after the undo is what the saved file holds.
TEST_F(InsertForm, UndoneAppendOfAnotherDocumentLeavesTheViewOnTheDocument)
{
    const QString path = qrx::test::TempRoot() + QStringLiteral("/appended.xml");
    {
        // The inner block closes the file, which flushes it to disk before the document opens the
        // same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<root/>");
    }
    auto doc = std::make_shared<Document>();
    ASSERT_TRUE(doc->OpenFile(path));
    // AppendNodeToDocument is given a path and no document, so the document is put in the global
    // list beforehand.
    DocumentGlobals::DocumentList().Add(doc);
    OpenDocument(doc);
    simulator = std::make_unique<qrx::html::HtmlEventSimulator>(view->HtmlDocument());
    // Lets the append select its target in this test's view. It captures the fixture by reference
    // and is emptied again at the end.
    ManagerEdits::SelectNodeInDocument = [&](const std::shared_ptr<Document>&, const QString& xpath) {
        return view->SelectXmlNode(Select(xpath));
    };
    qrx::xml::DomDocument page = qrx::xml::DomDocument::create();
    ASSERT_TRUE(page.loadXML(QStringLiteral("<html><body><p>t</p></body></html>")));
    // html and p are handles to the page's nodes, kept through undo and redo to ask the view about
    // these very nodes.
    const DomNode html = page.documentElement();
    const DomNode p = html.firstChild().firstChild();

    ASSERT_TRUE(ManagerEdits::AppendNodeToDocument(path, QStringLiteral("/root"), RelativeStep::Hit, html,
                                                   InsertPosition::LastChild, true));
    ExpectInStep("appended");
    // Renders a node below the appended element, so the undo has a descendant's link to drop as
    // well as that of html.
    ASSERT_TRUE(view->EnsureNodeRendered(p));

    ASSERT_TRUE(view->Undo());
    ExpectInStep("undone");
    // The element itself was moved and not copied, so after the undo it is the page's document
    // element again.
    EXPECT_EQ(page.documentElement(), html);
    // Both the appended element and a node deep inside it must be unknown to the view: no HTML
    // node, no selection and no rendering on request.
    for (const DomNode& gone : {html, p}) {
        EXPECT_EQ(view->Renderer().Links().HtmlNodeOf(gone), nullptr);
        EXPECT_FALSE(view->SelectXmlNode(gone));
        EXPECT_FALSE(view->EnsureNodeRendered(gone));
    }
    EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr);

    ASSERT_TRUE(view->Redo());
    ExpectInStep("redone");
    EXPECT_NE(view->Renderer().Links().HtmlNodeOf(html), nullptr);
    // Goes back to the undone state, so the insertion below starts from a root without the page's
    // element.
    ASSERT_TRUE(view->Undo());
    ExpectInStep("undone again");

    Show(QStringLiteral("/root"));
    ASSERT_TRUE(view->BeginInsertElement(InsertPosition::LastChild));
    Fill({QStringLiteral("a")});
    ASSERT_TRUE(view->CommitNewNode()) << Status().toStdString();
    ExpectInStep("inserted");
    ASSERT_TRUE(document->Save());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Reads the file back from disk: it holds the inserted a and nothing of the appended page.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()).trimmed(), QStringLiteral("<root><a/></root>"));
    // The hook lives outside the fixture, so it is cleared before the view it refers to goes away.
    ManagerEdits::SelectNodeInDocument = {};
}

} // namespace
