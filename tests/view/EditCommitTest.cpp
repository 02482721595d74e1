/*
 * Takes the in-place edit forms of a view through commit, refusal and cancel, and compares the
 * document, its undo depth, the selection and the status text afterwards. A test opens a document,
 * opens a form on a node with BeginEdit or for a new node with OpenNewForm, fills its controls and
 * commits; ExpectInStep then checks the view against the document. The test groups are aliases of
 * one fixture, whose helpers hold the shared steps. Several tests loop over a table inside one
 * test body and call TearDown and SetUp themselves, so that each row starts with an empty undo
 * list.
 */
#include "EditTestSupport.h"

#include "core/UiTextNames.h"
#include "document/CommandInterface.h"
#include "platform/html/HeadlessHtmlHost.h"
#include "prolog/EntityCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace viewtest {
namespace {

// The document's markup as the DOM writes it, for comparing texts written
// by hand with the document.
QString Canon(const QString& xml)
{
    // Expected and actual text pass through the same writer, so a row may quote its attributes as
    // it likes.
    qrx::xml::DomDocument dom = qrx::xml::DomDocument::create();
    // Without this, text made of white space alone could be dropped while parsing and a difference
    // in it would go unnoticed.
    dom.setPreserveWhiteSpace(true);
    EXPECT_TRUE(dom.loadXML(xml)) << xml.toStdString();
    return dom.xml();
}

// A path, or "first:" + a path for the first child of that node (entity
// references are not reached by XPath).
DomNode Locate(const std::shared_ptr<Document>& document, const QString& where)
{
    const qrx::xml::DomDocument dom = document->DomDocument();
    // The prefix is six characters long: "first:/r" looks up "/r" and returns its first child,
    // such as the reference in <r>&e;</r>.
    if (where.startsWith(QLatin1String("first:")))
        return dom.selectSingleNode(where.mid(6)).firstChild();
    return dom.selectSingleNode(where);
}

// Reads the entry at depth - 1, the step that the next undo would take back. At depth 0 there is
// no such entry and the result is empty.
QString LastStep(const std::shared_ptr<Document>& document)
{
    const qint32 depth = document->UndoDepth();
    return depth > 0 ? document->UndoList()[size_t(depth - 1)]->GetDescription() : QString();
}

// The helpers use ASSERT macros, which return from the helper and not from the test. A caller that
// must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
struct EditFixtureWithRows : EditFixture
{
    // Opens the form of a node edit or a source edit.
    void Begin(const QString& where, ModifyMode kind)
    {
        // Goes through Locate, so a "first:" path works here too.
        const DomNode node = Locate(document, where);
        ASSERT_FALSE(node.isNull()) << where.toStdString();
        ASSERT_TRUE(view->SelectXmlNode(node));
        ASSERT_TRUE(view->BeginEdit(kind)) << where.toStdString();
        // Covers the two kinds BeginEdit is used for here; forms for new nodes come from
        // OpenNewForm and have their own kind.
        ASSERT_EQ(view->EditSession().Kind(), kind == ModifyMode::Source ? EditKind::Source : EditKind::Node);
        EXPECT_TRUE(frmViewTestAccess::SelectedDiv(*view) == nullptr) << "an open edit leaves nothing selected";
    }
    // Commit, undo, redo: each time the document and the view agree with
    // what is expected, and the commit was one step.
    void ExpectCommitUndoRedo(const QString& original, const QString& expected, const QString& selected, bool source,
                              const std::string& where)
    {
        // Taken before the commit, so the check for one step also holds when the document already
        // has undo steps.
        const qint32 depth = document->UndoDepth();
        ASSERT_TRUE(source ? view->CommitSourceEdit() : view->CommitNodeEdit())
            << where << " " << Status().toStdString();
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
        EXPECT_EQ(Xml(), Canon(expected)) << where;
        EXPECT_EQ(document->UndoDepth(), depth + 1) << where;
        // An empty path demands that nothing is selected; it does not mean that the selection goes
        // unchecked.
        if (selected.isEmpty()) {
            EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr) << where << " selects nothing";
        } else {
            // The path is looked up in the document as it is after the commit, so it has to name
            // the new node, for example /r/e2 and not /r/b.
            EXPECT_EQ(view->SelectedNode(), Locate(document, selected))
                << where << " selects " << selected.toStdString();
        }
        ExpectInStep(where + " after the commit");
        ASSERT_TRUE(view->Undo()) << where;
        EXPECT_EQ(Xml(), Canon(original)) << where;
        ExpectInStep(where + " after undo");
        // The redo leaves the document in its committed state, which a caller can go on from.
        ASSERT_TRUE(view->Redo()) << where;
        EXPECT_EQ(Xml(), Canon(expected)) << where;
        ExpectInStep(where + " after redo");
    }
};

using NodeEdits = EditFixtureWithRows;

// A node edit of each kind is one undoable step; the edited node (or what
// took its place) is selected afterwards.
TEST_F(NodeEdits, EachKindCommitsAsOneStep)
{
    // One row is one edit: values holds one text for each control of the form, in order. An
    // element has its name, an attribute its name and value, a processing instruction its target
    // and data. The where and selected paths use the syntax of Locate, and step is the description
    // expected on the undo entry.
    struct Row
    {
        const char* xml;
        const char* where;
        QStringList values;
        const char* expected;
        const char* selected;
        const char* step;
    };
    // The step text tells which way the edit went. Keeping the attribute name a gives "Set Node
    // Value" and leaves it in place; renaming it to z gives "Replace Attribute" and puts it after
    // b. Values are typed unescaped, and the DOM escapes them when writing. "c]]d" is accepted in
    // a CDATA section because just the full "]]>" would end it.
    const Row rows[] = {
        {"<r><b x='1'><i/>t</b><c/></r>", "/r/b", {"e2"}, "<r><e2 x='1'><i/>t</e2><c/></r>", "/r/e2", "Set Node Name"},
        {"<r xmlns:p='urn:p'><b/></r>", "/r/b", {"p:b"}, "<r xmlns:p='urn:p'><p:b/></r>", "/r/*", "Set Node Name"},
        {"<r a='1' b='2'/>",
         "/r/@a",
         {"a", "9 > 8 & \"q\""},
         "<r a='9 &gt; 8 &amp; &quot;q&quot;' b='2'/>",
         "/r/@a",
         "Set Node Value"},
        {"<r a='1' b='2'/>", "/r/@a", {"z", "3"}, "<r b='2' z='3'/>", "/r/@z", "Replace Attribute"},
        {"<r xmlns:p='urn:p' p:a='1'/>",
         "/r/@*[local-name()='a']",
         {"p:b", "1"},
         "<r xmlns:p='urn:p' p:b='1'/>",
         "/r/@*[local-name()='b']",
         "Replace Attribute"},
        {"<r>old<i/></r>", "/r/text()", {"new\ntext"}, "<r>new\ntext<i/></r>", "/r/text()", "Set Node Value"},
        {"<r><![CDATA[a<b]]></r>", "/r/node()", {"c]]d"}, "<r><![CDATA[c]]d]]></r>", "/r/node()", "Set Node Value"},
        // XML allows a "-" at the start of a line of a comment.
        {"<r><!--x--></r>", "/r/comment()", {"a\n-b"}, "<r><!--a\n-b--></r>", "/r/comment()", "Set Node Value"},
        // The data is kept as typed, ">" included.
        {"<r><?t d?></r>",
         "/r/processing-instruction()",
         {"t2", "a>b"},
         "<r><?t2 a>b?></r>",
         "/r/processing-instruction()",
         "Replace Node"},
        {"<!DOCTYPE r [<!ENTITY e 'x'><!ENTITY f 'y'>]><r>&e;</r>",
         "first:/r",
         {"f"},
         "<!DOCTYPE r [<!ENTITY e 'x'><!ENTITY f 'y'>]><r>&f;</r>",
         "first:/r",
         "Replace Node"},
    };
    for (const Row& row : rows) {
        const std::string where = row.where + std::string(" of ") + row.xml;
        OpenEdit(QLatin1String(row.xml));
        // Read back from the document, not taken from the row, so it is already in the form the
        // DOM writes.
        const QString original = Xml();
        Begin(QLatin1String(row.where), ModifyMode::Node);
        Fill(row.values);
        ExpectCommitUndoRedo(original, QLatin1String(row.expected), QLatin1String(row.selected), false, where);
        // A second round of undo and redo; the description is then read from a step that has been
        // redone, not from one just committed.
        ASSERT_TRUE(view->Undo());
        ASSERT_TRUE(view->Redo());
        EXPECT_EQ(LastStep(document), QLatin1String(row.step)) << where;
        // The framework calls SetUp once for the whole test, so the loop has to renew the fixture
        // between rows itself.
        TearDown();
        SetUp();
    }
}

// A value change keeps the attribute node; a new name replaces it, and a
// prefixed name keeps the namespace its prefix has on the element.
TEST_F(NodeEdits, AttributesKeepTheirNodeOrTheirNamespace)
{
    OpenEdit(QStringLiteral("<r xmlns:p='urn:p' p:a='1' b='2'/>"));
    // Held across the edit: if the commit replaced the attribute, this handle would no longer
    // equal the one found afterwards.
    const DomNode b = Select(QStringLiteral("/r/@b"));
    Begin(QStringLiteral("/r/@b"), ModifyMode::Node);
    Fill({QStringLiteral("b"), QStringLiteral("5")});
    ASSERT_TRUE(view->CommitNodeEdit());
    EXPECT_EQ(Select(QStringLiteral("/r/@b")), b);

    Begin(QStringLiteral("/r/@*[local-name()='a']"), ModifyMode::Node);
    // The value stays "1" and just the name changes, which is enough to have the attribute
    // replaced.
    Fill({QStringLiteral("p:c"), QStringLiteral("1")});
    ASSERT_TRUE(view->CommitNodeEdit());
    const DomNode c = Select(QStringLiteral("/r/@*[local-name()='c']"));
    ASSERT_FALSE(c.isNull());
    // The form has no field for a namespace; it has to come from the declaration of p on r.
    EXPECT_EQ(c.namespaceURI(), QStringLiteral("urn:p"));
    EXPECT_EQ(c.prefix(), QStringLiteral("p"));
    ExpectInStep();
}

// Every refusal leaves the document as it was and the form open with what
// was typed, and says why.
TEST_F(NodeEdits, RefusalsKeepTheFormAndSayWhy)
{
    // One refused edit: the values typed into the form opened at where, and the message the user
    // must see for them.
    struct Row
    {
        const char* xml;
        const char* where;
        QStringList values;
        UiTextId uiText;
    };
    const QString lowSurrogate(QChar(0xDC00));
    const QString highSurrogate(QChar(0xD800));
    // The texts break the rule of their own node kind. A comment may hold neither "--" nor a final
    // "-", a CDATA section no "]]>", an instruction no "?>". The surrogate halves stand before a
    // letter, at the end and at the start, so none forms a pair. In "a\x01z" the z also ends the
    // hex escape; a hex digit there would become part of it.
    const Row rows[] = {
        {"<r/>", "/r", {"1x"}, UiTextId::NameContainsSomeForbiddenCharacters},
        {"<r/>", "/r", {""}, UiTextId::NameContainsSomeForbiddenCharacters},
        {"<r a='1'/>", "/r/@a", {"1x", "v"}, UiTextId::ImproperAttributeName},
        {"<r a='1' b='2'/>", "/r/@a", {"b", "1"}, UiTextId::DuplicateAttributeNameOrUndefinedNamespace},
        {"<r a='1'/>",
         "/r/@a",
         {"q:a", "1"},
         UiTextId::DuplicateAttributeNameOrUndefinedNamespace}, // the prefix is not declared
        {"<r a='1'/>", "/r/@a", {"a", "x" + highSurrogate + "y"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r>t</r>", "/r/text()", {"a\x01z"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r>t</r>", "/r/text()", {"a" + highSurrogate}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r>t</r>", "/r/text()", {lowSurrogate + "b"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r><![CDATA[c]]></r>", "/r/node()", {"a]]>b"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r><!--c--></r>", "/r/comment()", {"a--b"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r><!--c--></r>", "/r/comment()", {"ab-"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r><!--c--></r>", "/r/comment()", {"first line\n--second"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r><!--c--></r>", "/r/comment()", {"x" + lowSurrogate}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r><?t d?></r>", "/r/processing-instruction()", {"t", "a?>b"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {"<r><?t d?></r>", "/r/processing-instruction()", {"1t", "d"}, UiTextId::NameContainsSomeForbiddenCharacters},
        {"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
         "first:/r",
         {"a b"},
         UiTextId::NameContainsSomeForbiddenCharacters},
    };
    for (const Row& row : rows) {
        const std::string where =
            row.where + std::string(" of ") + row.xml + " with " + row.values.join('|').toStdString();
        OpenEdit(QLatin1String(row.xml));
        const QString original = Xml();
        // Fetched before the form opens, because an open form leaves nothing selected to compare
        // with after the cancel.
        const DomNode node = Locate(document, QLatin1String(row.where));
        Begin(QLatin1String(row.where), ModifyMode::Node);
        Fill(row.values);
        // Makes sure that the status read below comes from the commit and not from opening the
        // form.
        manager().ClearStatus();
        EXPECT_FALSE(view->CommitNodeEdit()) << where;
        EXPECT_FALSE(manager().StatusOk()) << where;
        EXPECT_EQ(Status(), UiText(row.uiText)) << where;
        EXPECT_EQ(Xml(), original) << where;
        // Zero can be expected outright because the row has just opened its document.
        EXPECT_EQ(document->UndoDepth(), 0) << where;
        ASSERT_EQ(view->EditSession().Kind(), EditKind::Node) << where;
        QStringList typed;
        // Comparing the whole list also checks the number of controls, so a form that was rebuilt
        // with other fields would be noticed.
        for (HtmlElement* c : Controls())
            typed << c->value();
        EXPECT_EQ(typed, row.values) << where;
        // Cancel shows the node as it was, selected.
        view->CancelNodeEdit();
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
        // The refused commit must not have replaced the node: the same one is selected again, not
        // just an equal one at the same path.
        EXPECT_EQ(view->SelectedNode(), node) << where;
        ExpectInStep(where);
        TearDown();
        SetUp();
    }
}

// Two cases without a form: first nothing is selected, then the document type is, which is the
// first child of the document here.
TEST_F(NodeEdits, DocumentTypesAndNothingSelectedHaveNoForm)
{
    OpenEdit(QStringLiteral("<!DOCTYPE r [<!ENTITY e 'x'>]><r/>"));
    EXPECT_FALSE(view->BeginEdit(ModifyMode::Node));
    // Selecting the document type reports success, yet the view has no selected element at the end
    // of the test.
    ASSERT_TRUE(view->SelectXmlNode(document->DomDocument().firstChild()));
    EXPECT_FALSE(view->BeginEdit(ModifyMode::Node));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr);
    ExpectInStep();
}

// A value longer than a form takes gets no form, by the command or by a
// double click: it stays as it was and selected, the user is told why, and
// the page is never sent it. A value that just fits opens whole.
TEST_F(NodeEdits, ValuesTooLongForAFormStayAndNeverReachThePage)
{
    const qsizetype limit = InPlaceEditSession::kFormValueLimit;
    // One character over the limit is refused and exactly the limit is accepted, so both sides of
    // the boundary are covered.
    const QString over(limit + 1, QLatin1Char('x'));
    const QString fits(limit, QLatin1Char('y'));
    // The long value fills all five %1 places, one for each kind of node tried below, and the
    // fitting one goes into f. Passing both to a single arg call replaces them in one pass.
    OpenEdit(QStringLiteral("<r a='%1'><t>%1</t><c><![CDATA[%1]]></c><!--%1--><?p %1?><f>%2</f></r>").arg(over, fits));
    auto* host = qobject_cast<qrx::html::HeadlessHtmlHost*>(view->WebBrowser1());
    ASSERT_NE(host, nullptr);
    const QString before = Xml();
    for (const char* path : {"/r/@a", "/r/t/text()", "/r/c/text()", "/r/comment()", "/r/processing-instruction()"}) {
        SCOPED_TRACE(path);
        const DomNode node = Select(QLatin1String(path));
        HtmlElement* div = Show(QLatin1String(path));
        ASSERT_NE(div, nullptr);
        // Sends what is still waiting from showing the node, so that the recording holds just what
        // BeginEdit and the double click cause.
        view->HtmlDocument()->flush();
        host->setRecordPatches(true);
        EXPECT_FALSE(view->BeginEdit(ModifyMode::Node));
        EXPECT_EQ(Status(), UiText(UiTextId::TheValueIsTooLongTo));
        // A refused form must not cost the user the selection, unlike an opened one, which clears
        // it.
        EXPECT_EQ(view->SelectedNode(), node);
        // Emptied so that the list afterwards holds just the message of the double click, exactly
        // once.
        window.statusTexts.clear();
        simulator->dblClick(view->ContentSpanOf(div));
        EXPECT_EQ(window.statusTexts, QList<UiTextId>{UiTextId::TheValueIsTooLongTo});
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
        // Changes may still be queued; without this flush the check below could miss a batch that
        // was yet to be sent.
        view->HtmlDocument()->flush();
        // The value alone is limit + 1 characters long, so each batch has to stay below the limit.
        for (const auto& [seq, ops] : host->patches())
            EXPECT_LT(ops.size(), limit) << "batch " << seq;
        host->setRecordPatches(false);
    }
    EXPECT_EQ(Xml(), before);
    // Wrapped because the controls are read next, which makes no sense if the form did not open.
    ASSERT_NO_FATAL_FAILURE(Begin(QStringLiteral("/r/f/text()"), ModifyMode::Node));
    ASSERT_EQ(Controls().size(), 1);
    EXPECT_EQ(Controls()[0]->value(), fits);
}

using SourceEdits = EditFixtureWithRows;

// An element's markup replaced by what was typed: the first new node is
// selected when the element had a previous sibling, else what followed it,
// else the parent.
TEST_F(SourceEdits, TheMarkupReplacesTheElement)
{
    // One replacement: markup is typed into the source form of the element at where. An empty
    // selected path means that nothing is selected after the commit.
    struct Row
    {
        const char* xml;
        const char* where;
        const char* markup;
        const char* expected;
        const char* selected;
    };
    // Empty markup removes the element. With <b>x</b><c/> nothing is selected afterwards, as that
    // row does not have c shown first; with <a/><b/> nothing follows b and the parent r is
    // selected. Plain text and comments are accepted as replacement inside an element. In the last
    // row the white space around <s> is dropped, since a document cannot hold text beside its root
    // element.
    const Row rows[] = {
        {"<r><a/><b>x<i/></b><c/></r>", "/r/b", "<b2/><b3>y</b3>", "<r><a/><b2/><b3>y</b3><c/></r>", "/r/b2"},
        // A first child's replacement is selected, not what followed it, shown or not.
        {"<r><b>x</b><c/><d/></r>", "/r/b", "<b2/><b3/>", "<r><b2/><b3/><c/><d/></r>", "/r/b2"}, // c shown first
        {"<r><b>x</b><c/></r>", "/r/b", "<b2/><b3/>", "<r><b2/><b3/><c/></r>", "/r/b2"},
        // Removed by empty markup: what followed, when it is shown.
        {"<r><b>x</b><c/></r>", "/r/b", "", "<r><c/></r>", ""},
        {"<r><b/></r>", "/r/b", "<b2/><b3/>", "<r><b2/><b3/></r>", "/r/b2"},
        {"<r><a/><b/></r>", "/r/b", "", "<r><a/></r>", "/r"},
        {"<r><b/></r>", "/r/b", "text <!--c--> more", "<r>text <!--c--> more</r>", "first:/r"},
        // Declarations the parent already makes are dropped.
        {"<r xmlns:p='urn:p'><a/><b/></r>", "/r/b", "<p:b xmlns:p='urn:p' q='1'/>",
         "<r xmlns:p='urn:p'><a/><p:b q='1'/></r>", "/r/*[2]"},
        // The document element, by exactly one element.
        {"<!--c--><r><a/></r>", "/r", "  <s x='1'><t/></s>\n", "<!--c--><s x='1'><t/></s>", "/s"},
    };
    for (const Row& row : rows) {
        const std::string where = row.where + std::string(" of ") + row.xml + " by " + row.markup;
        OpenEdit(QLatin1String(row.xml));
        const QString original = Xml();
        // Finds the row that needs c shown by its expected text. If that text is edited in the
        // table, it has to be edited here as well, or the row silently runs without this step.
        if (QLatin1String(row.expected) == QLatin1String("<r><b2/><b3/><c/><d/></r>")) {
            ASSERT_TRUE(view->EnsureNodeRendered(Select(QStringLiteral("/r/c"))));
        }
        Begin(QLatin1String(row.where), ModifyMode::Source);
        ASSERT_EQ(Controls().size(), 1) << where;
        // The form has to open with exactly the markup the DOM writes for the element, before
        // anything is typed.
        EXPECT_EQ(Controls()[0]->value(), Locate(document, QLatin1String(row.where)).xml()) << where;
        Fill({QLatin1String(row.markup)});
        ExpectCommitUndoRedo(original, QLatin1String(row.expected), QLatin1String(row.selected), true, where);
        TearDown();
        SetUp();
    }
}

TEST_F(SourceEdits, RefusalsKeepTheFormAndCancelShowsTheElementAgain)
{
    struct Row
    {
        const char* where;
        const char* markup;
        // The parser's wording is not fixed here, so for such a row the test just demands that
        // some message is shown.
        std::optional<UiTextId> uiText; // none: the parser's reason
    };
    // For the document element, two elements, nothing, bare text and an element with a comment
    // beside it are all refused with the same message. "<open>" fails earlier because it has no
    // end tag and cannot be parsed.
    const Row rows[] = {
        {"/r", "<a/><b/>", UiTextId::TheDocumentElementCanOnlyBe},
        {"/r", "", UiTextId::TheDocumentElementCanOnlyBe},
        {"/r", "only text", UiTextId::TheDocumentElementCanOnlyBe},
        {"/r", "<a/><!--c-->", UiTextId::TheDocumentElementCanOnlyBe},
        {"/r/b", "<open>", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::string where = std::string(row.where) + " by " + row.markup;
        OpenEdit(QStringLiteral("<r><a/><b>x</b>tail</r>"));
        const QString original = Xml();
        // Kept to show after the cancel that the element itself is still in the document and
        // selected.
        const DomNode element = Select(QLatin1String(row.where));
        Begin(QLatin1String(row.where), ModifyMode::Source);
        Fill({QLatin1String(row.markup)});
        manager().ClearStatus();
        EXPECT_FALSE(view->CommitSourceEdit()) << where;
        EXPECT_FALSE(manager().StatusOk()) << where;
        if (row.uiText) {
            EXPECT_EQ(Status(), UiText(*row.uiText)) << where;
        } else {
            EXPECT_FALSE(Status().isEmpty()) << where;
        }
        EXPECT_EQ(Xml(), original) << where;
        ASSERT_EQ(view->EditSession().Kind(), EditKind::Source) << where;
        // The refused markup stays in the form, so the user can correct it instead of typing it
        // again.
        EXPECT_EQ(Controls().value(0)->value(), QLatin1String(row.markup)) << where;
        view->CancelSourceEdit();
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
        EXPECT_EQ(view->SelectedNode(), element) << where;
        ExpectInStep(where);
        TearDown();
        SetUp();
    }
}

// The source form takes the entities of the document's DTD, as the document
// was opened with them: its internal subset, an external DTD beside the file,
// and a public DTD the catalogs resolve (XHTML's, through the editor's copies).
// The form opens with the references and commits markup that uses them.
TEST_F(SourceEdits, TheMarkupUsesTheEntitiesOfTheDocumentsDtd)
{
    // Holds the DTD and the documents for the whole test and deletes them when it goes out of
    // scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(qrx::prolog::EntityCatalog::Shared().LoadFile(QStringLiteral(QRX_PROGRAM_DIR "/AppData/entity.xml")));
    // Checked up front, so that a catalog without this entry fails here and not as a puzzling
    // parse error in the last row.
    ASSERT_FALSE(qrx::prolog::EntityCatalog::Shared()
                     .ResolvePublicId(QStringLiteral("-//W3C//DTD XHTML 1.0 Strict//EN"))
                     .isEmpty());
    // Writes a file into the folder and returns its path. The file is closed when the lambda
    // returns, so its content is on disk before the caller opens it.
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile file(QDir(folder.path()).filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    // Has to exist before the rows that name it are opened; they refer to it by a relative name,
    // so it lies in the same folder.
    write("own.dtd", "<!ENTITY nbsp '&#160;'><!ENTITY who 'Ann'>");
    // Each row puts its entities in another place. The row "both" takes me from the internal
    // subset and nbsp and who from the external DTD, so neither source may hide the other.
    const struct
    {
        const char* what;
        const char* file;
        QByteArray text;
        const char* where;
    } rows[] = {
        {"an internal subset", "inner.xml", "<!DOCTYPE r [<!ENTITY who 'Ann'>]><r><p>Hi &who;</p></r>", "/r/p"},
        {"an external DTD beside the file", "outer.xml", "<!DOCTYPE r SYSTEM 'own.dtd'><r><p>a&nbsp;&who;</p></r>",
         "/r/p"},
        {"both", "both.xml", "<!DOCTYPE r SYSTEM 'own.dtd' [<!ENTITY me 'Bo'>]><r><p>&me;&nbsp;&who;</p></r>", "/r/p"},
        {"the XHTML 1.0 Strict DTD", "page.xml",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<head><title>t</title></head><body><p>a&nbsp;b</p></body></html>\n",
         "//*[local-name()='p']"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Opened from a file and not from a string, because 'own.dtd' is resolved against the
        // place of the document.
        auto opened = std::make_shared<Document>();
        ASSERT_TRUE(opened->OpenFile(write(row.file, row.text)))
            << opened->DomDocument().parseError().reason.toStdString();
        OpenDocument(opened);
        // The simulator works on the HTML document of the view, so it is made after the document
        // has been opened in it.
        simulator = std::make_unique<qrx::html::HtmlEventSimulator>(view->HtmlDocument());
        Begin(QLatin1String(row.where), ModifyMode::Source);
        ASSERT_EQ(Controls().size(), 1);
        const QString shown = Controls()[0]->value();
        // An expanded reference would leave no "&" in the markup, and committing the form would
        // then lose the entity.
        ASSERT_TRUE(shown.contains(QLatin1Char('&'))) << shown.toStdString() << " shows its references";
        // The same references, once more.
        const QString edited = QString(shown).replace(QStringLiteral("</p>"), QStringLiteral(" x</p>"));
        // For the first row, <p>Hi &who;</p> is committed as <p>Hi &who; x</p>. The commit has to
        // parse &who; with the document's DTD, since the typed markup does not declare it.
        Fill({edited});
        ASSERT_TRUE(view->CommitSourceEdit()) << Status().toStdString();
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
        const DomNode p = Select(QLatin1String(row.where));
        EXPECT_EQ(p.xml(), edited) << "the new paragraph keeps its references";
        EXPECT_EQ(document->UndoDepth(), 1);
        TearDown();
        SetUp();
    }
}

TEST_F(SourceEdits, OnlyElementsOfLimitedSizeOpen)
{
    // The element a holds 5000 characters, more than the source form takes. The t after it is a
    // text directly under r, which /r/text() finds for the second refusal.
    OpenEdit(QStringLiteral("<r><a>%1</a>t</r>").arg(QString(5000, QLatin1Char('x'))));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/a"))));
    EXPECT_FALSE(view->BeginEdit(ModifyMode::Source));
    EXPECT_EQ(Status(), UiText(UiTextId::LengthOfXMLSourceExceedsLimitation));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/text()"))));
    EXPECT_FALSE(view->BeginEdit(ModifyMode::Source));
    // The message differs from the one above: here the kind of node is the reason, not its length.
    EXPECT_EQ(Status(), UiText(UiTextId::PleaseSelectAnElement));
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    ExpectInStep();
}

using NewNodes = EditFixtureWithRows;

// A form for a new node, committed: the node goes in at the form's place and
// is selected; undo takes it out again.
TEST_F(NewNodes, EachKindIsInsertedAsOneStep)
{
    // One new node: reference names the child it goes in front of, and an empty reference puts it
    // last.
    struct Row
    {
        DomNodeType type;
        const char* parent;
        const char* reference;
        QStringList values;
        const char* expected;
        const char* selected;
    };
    // Element k with the reference /r/f lands between e and f, while the CDATA section without one
    // becomes the third child of r, hence node()[3]. The attribute value "v&" is typed as it is
    // and written as v&amp;.
    const Row rows[] = {
        {DomNodeType::Text, "/r/e", "", {"hi"}, "<r><e>hi</e><f/></r>", "/r/e/text()"},
        {DomNodeType::Element, "/r", "/r/f", {"k"}, "<r><e/><k/><f/></r>", "/r/k"},
        {DomNodeType::CDataSection, "/r", "", {"a<b"}, "<r><e/><f/><![CDATA[a<b]]></r>", "/r/node()[3]"},
        {DomNodeType::Comment, "/r/f", "", {"note\n-x"}, "<r><e/><f><!--note\n-x--></f></r>", "/r/f/comment()"},
        {DomNodeType::ProcessingInstruction,
         "/r",
         "/r/e",
         {"t", "a>b"},
         "<r><?t a>b?><e/><f/></r>",
         "/r/processing-instruction()"},
        {DomNodeType::Attribute, "/r/f", "", {"n", "v&"}, "<r><e/><f n='v&amp;'/></r>", "/r/f/@n"},
    };
    for (const Row& row : rows) {
        const std::string where = "type " + std::to_string(int(row.type)) + " under " + row.parent;
        OpenEdit(QStringLiteral("<r><e/><f/></r>"));
        const QString original = Xml();
        // Null would mean that no form was opened, and filling it in would make no sense.
        ASSERT_NE(OpenNewForm(row.type, QLatin1String(row.parent), QLatin1String(row.reference)), nullptr) << where;
        EXPECT_EQ(view->EditSession().Kind(), EditKind::NewNode);
        Fill(row.values);
        ASSERT_TRUE(view->CommitNewNode()) << where << " " << Status().toStdString();
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
        EXPECT_EQ(Xml(), Canon(QLatin1String(row.expected))) << where;
        EXPECT_EQ(view->SelectedNode(), Select(QLatin1String(row.selected))) << where;
        ExpectInStep(where);
        // A single undo has to bring back the original text, which shows that the insertion was
        // one step.
        ASSERT_TRUE(view->Undo());
        EXPECT_EQ(Xml(), original) << where;
        ExpectInStep(where + " undone");
        TearDown();
        SetUp();
    }
}

TEST_F(NewNodes, RefusalsKeepTheFormAndCancelRestoresTheSelection)
{
    // Opened once for all rows. Each row is refused and then cancelled, so the document and the
    // view must be as before when the next one starts; a row that changed something would show up
    // in the comparison with original.
    OpenEdit(QStringLiteral("<r a='1'><e/></r>"));
    const QString original = Xml();
    struct Row
    {
        DomNodeType type;
        const char* parent;
        QStringList values;
        UiTextId uiText;
    };
    // A new attribute a clashes with the one r already has. The bad name "1a" gets the general
    // message about names here, while renaming an existing attribute to "1x" gets the one for
    // attributes. An empty target of an instruction counts as a bad name.
    const Row rows[] = {
        {DomNodeType::Element, "/r/e", {"1k"}, UiTextId::NameContainsSomeForbiddenCharacters},
        {DomNodeType::Text,
         "/r/e",
         {QStringLiteral("a") + QChar(0xD800)},
         UiTextId::TextContainsSomeForbiddenCharacters},
        {DomNodeType::CDataSection, "/r/e", {"x]]>"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {DomNodeType::Comment, "/r/e", {"a--"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {DomNodeType::ProcessingInstruction, "/r/e", {"t", "?>"}, UiTextId::TextContainsSomeForbiddenCharacters},
        {DomNodeType::ProcessingInstruction, "/r/e", {"", "d"}, UiTextId::NameContainsSomeForbiddenCharacters},
        {DomNodeType::Attribute, "/r", {"a", "2"}, UiTextId::DuplicateAttributeNameOrUndefinedNamespace},
        {DomNodeType::Attribute, "/r", {"1a", "2"}, UiTextId::NameContainsSomeForbiddenCharacters},
        {DomNodeType::EntityReference, "/r/e", {"a b"}, UiTextId::NameContainsSomeForbiddenCharacters},
    };
    // Stays valid through the loop because no row changes the document.
    const DomNode selected = Select(QStringLiteral("/r/e"));
    for (const Row& row : rows) {
        const std::string where = "type " + std::to_string(int(row.type)) + " " + row.values.join('|').toStdString();
        // The attribute rows open their form on r while e is selected, so the cancel has to bring
        // back the earlier selection and not the parent of the form.
        ASSERT_TRUE(view->SelectXmlNode(selected));
        ASSERT_NE(OpenNewForm(row.type, QLatin1String(row.parent)), nullptr) << where;
        EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr);
        Fill(row.values);
        manager().ClearStatus();
        EXPECT_FALSE(view->CommitNewNode()) << where;
        EXPECT_EQ(Status(), UiText(row.uiText)) << where;
        EXPECT_EQ(view->EditSession().Kind(), EditKind::NewNode) << where;
        // The text is compared while the form is still open: the unfinished node must not be in
        // the document yet.
        EXPECT_EQ(Xml(), original) << where;
        // The container made for the form goes with it.
        view->CancelNewNode();
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
        // The same node has to be selected again, although opening the form had cleared the
        // selection.
        EXPECT_EQ(view->SelectedNode(), selected) << where;
        ExpectInStep(where);
    }
}

// An element with an undeclared prefix asks for its namespace.
TEST_F(NewNodes, APrefixedElementAsksForItsNamespace)
{
    QStringList asked;
    // Set on tools shared beyond this test, and the lambda refers to the local list asked. That is
    // why an empty prompt is put back at the end.
    DocumentGlobals::Tools().SetNamespacePrompt([&](const QString& title, const QString& prompt) {
        asked << title + QLatin1Char('|') + prompt;
        // Answering takes the focus from the page, which commits again.
        view->CommitEdit();
        // The nested commit above must have done nothing by now. If it had run through, there
        // would be a second question in asked or a second undo step.
        return QStringLiteral("urn:x");
    });
    OpenEdit(QStringLiteral("<r/>"));
    ASSERT_NE(OpenNewForm(DomNodeType::Element, QStringLiteral("/r")), nullptr);
    Fill({QStringLiteral("x:k")});
    ASSERT_TRUE(view->CommitNewNode()) << Status().toStdString();
    // One entry proves that the question came once; title and prompt are joined by "|" to compare
    // both together.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Element Namespace|Namespace for x:k?")});
    const DomNode k = Select(QStringLiteral("/r/*"));
    EXPECT_EQ(k.nodeName(), QStringLiteral("x:k"));
    // The answer has to reach the node as its namespace, with the prefix kept as typed.
    EXPECT_EQ(k.namespaceURI(), QStringLiteral("urn:x"));
    EXPECT_EQ(document->UndoDepth(), 1);
    ExpectInStep();
    DocumentGlobals::Tools().SetNamespacePrompt({});
}

using ChangesUnderAForm = EditFixtureWithRows;

// A form left as it opened commits nothing, whichever way its commit comes
// (OK, the focus leaving the page, a save or close): the document stays
// unchanged with nothing to undo, the form closes and its node is selected.
// One character changed is a change again.
TEST_F(ChangesUnderAForm, AnUntouchedFormCommitsNothing)
{
    // A node, in the syntax of Locate, and the kind of form to open on it.
    struct Row
    {
        const char* edited;
        ModifyMode kind;
    };
    // Short names that keep the table below readable.
    constexpr ModifyMode node = ModifyMode::Node, source = ModifyMode::Source;
    const Row rows[] = {
        {"/r/e", node},        {"/r/e/@a", node},      {"/r/e/@*[local-name()='b']", node},
        {"/r/e/text()", node}, {"/r/comment()", node}, {"/r/processing-instruction()", node},
        {"/r/c/text()", node}, {"first:/r/e/f", node}, {"/r/c", source},
    };
    // Holds one node for each row. The spaces in the comment and the CDATA section and the "<raw>"
    // in the latter would show any trimming or escaping on the way through the form. The entity
    // reference has its own element f, so that "first:/r/e/f" reaches it.
    const QString xml =
        QStringLiteral("<!DOCTYPE r [<!ENTITY ent 'v'>]><r xmlns:x='urn:x'><e a='1' x:b='2'>t<f>&ent;</f>"
                       "</e><!-- note --><?pi some data?><c><![CDATA[ <raw> ]]></c></r>");
    // The functions capture this and read view when they are called, so they keep working after
    // SetUp has made a new one for the next round.
    const std::pair<const char*, std::function<void()>> commits[] = {
        {"OK", [this] { simulator->click(Button("editOK")); }},
        {"the focus moved beside the page", [this] { MoveFocusTo(*view, ControlBesidePage(*view)); }},
        {"a save or close", [this] { ASSERT_TRUE(view->CommitPendingEdit()); }},
    };
    for (const Row& row : rows) {
        for (const auto& [how, commit] : commits) {
            const std::string where = std::string(row.edited) + (row.kind == source ? " source" : "") + ", " + how;
            // Each pair of row and way to commit gets its own document, 27 in all, so an unwanted
            // change cannot carry over into the next.
            OpenEdit(xml);
            const QString before = Xml();
            Begin(QLatin1String(row.edited), row.kind);
            commit();
            EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
            EXPECT_EQ(Xml(), before) << where;
            // Checked apart from the text: a commit that wrote back the same value would leave the
            // text equal but could still mark the document as changed.
            EXPECT_TRUE(document->Unchanged()) << where;
            EXPECT_EQ(document->UndoDepth(), 0) << where;
            EXPECT_EQ(view->SelectedNode(), Locate(document, QLatin1String(row.edited))) << where;
            ExpectInStep(where);
            TearDown();
            SetUp();
        }
        // The counterpart for the same node: with one character more, the same form has to produce
        // exactly one step.
        OpenEdit(xml);
        Begin(QLatin1String(row.edited), row.kind);
        QList<HtmlElement*> fields = Controls();
        ASSERT_FALSE(fields.isEmpty());
        // An element's name, or any text, with one more character.
        HtmlElement* last = fields.last();
        // In a form with two fields the last one is the value or the data, so names stay as they
        // are there. The entity name ent becomes entz, which the DTD does not declare, and is
        // still committed. For the source form the space goes in front of </c>, inside the
        // element, so the markup stays well formed.
        last->setValue(row.kind == source ? last->value().replace(QStringLiteral("</c>"), QStringLiteral(" </c>"))
                                          : last->value() + QStringLiteral("z"));
        ASSERT_TRUE(view->CommitPendingEdit()) << row.edited << " " << Status().toStdString();
        EXPECT_EQ(document->UndoDepth(), 1) << row.edited;
        EXPECT_FALSE(document->Unchanged()) << row.edited;
        TearDown();
        SetUp();
    }
}

// The focus moved to another control of the view commits the open form as
// OK would; a refused commit leaves it open. The focus taken by another
// window leaves the form open with its text.
TEST_F(ChangesUnderAForm, LosingTheFocusWithinTheViewCommits)
{
    // One document serves three stages: a commit by moving the focus, a refused commit, and a
    // focus that leaves for another window.
    OpenEdit(QStringLiteral("<r>one</r>"));
    QWidget* beside = ControlBesidePage(*view);
    Begin(QStringLiteral("/r/text()"), ModifyMode::Node);
    Fill({QStringLiteral("two")});
    MoveFocusTo(*view, beside);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    EXPECT_EQ(Xml(), Canon(QStringLiteral("<r>two</r>")));

    Begin(QStringLiteral("/r/text()"), ModifyMode::Node);
    // A control character that XML forbids, so the commit caused by the focus change is refused.
    Fill({QStringLiteral("bad\x02")});
    MoveFocusTo(*view, beside);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
    EXPECT_EQ(Xml(), Canon(QStringLiteral("<r>two</r>")));
    // Covers both commits so far, the accepted one and the refused one.
    EXPECT_EQ(window.reports, QList<bool>()) << "a commit on focus loss reports nothing";

    // Goes into the form the refused commit left open. The text is valid this time, so only the
    // place the focus moves to can be the reason that nothing is committed.
    Fill({QStringLiteral("three")});
    // A widget without a parent is a window of its own and not part of the view.
    QWidget elsewhere;
    MoveFocusTo(*view, &elsewhere);
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
    EXPECT_EQ(Xml(), Canon(QStringLiteral("<r>two</r>")));
    // The typed text is still in the form, so the user can carry on after coming back to the
    // window.
    EXPECT_EQ(Controls().first()->value(), QStringLiteral("three"));
}

} // namespace
} // namespace viewtest
