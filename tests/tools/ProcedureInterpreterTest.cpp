/*
 * Runs procedures, which are lists of operations written as XML, on single nodes of small
 * documents and compares the serialised result. Most tests build the stores with Procedures() or
 * Tools(), open a document, and let RunOn() select a node and start the procedure by its id.
 * Operations run in order on a current node, so an earlier one can rename, remove or keep what a
 * later one works on. Besides the resulting XML, the tests check the undo depth, whether the
 * document counts as unchanged, and the controller's status. The last test calls the interpreter
 * directly, without a document.
 */
#include "EngineFixture.h"

#include "document/DocumentGlobals.h"
#include "document/SelectionWatch.h"
#include "platform/regex/VbRegExp.h"
#include "tools/ProcedureInterpreter.h"

namespace {

using namespace storestest;

// Adds helpers that build procedures from table rows and run them by number.
class ProcedureInterpreterTest : public EngineTest
{
protected:
    // The stores with one procedure ("p1", "p2"...) per list of operations.
    template <class Rows>
    ManagerTools& Procedures(const Rows& rows)
    {
        // Works for any row type with an `operations` member. The first row becomes p1, so a test
        // looping over the same rows has to count from 1 in the same order.
        QString procedures;
        int id = 0;
        for (const auto& r : rows)
            procedures += QStringLiteral("<procedure id='p%1'><operations>%2</operations></procedure>")
                              .arg(++id)
                              .arg(QString::fromUtf8(r.operations));
        return Tools(QString(), procedures);
    }

    // Runs the procedure on the node that the path selects, as the task
    // pane's execute button does.
    void RunOn(int procedure, const std::shared_ptr<Document>& document, const QString& path)
    {
        // A path that selects nothing fails the test here, but the assertion leaves only this
        // function; the caller goes on.
        const DomNode node = document->DomDocument().selectSingleNode(path);
        ASSERT_FALSE(node.isNull()) << path.toStdString();
        // Takes the stores from Shared(), not from a reference, so the test must have set up its
        // procedures before.
        ManagerTools::Shared().RunProcedureOnNode(QStringLiteral("p%1").arg(procedure), node, *document);
    }
};

// One procedure per row, run on one node of a small document.
TEST_F(ProcedureInterpreterTest, Operations)
{
    // The rows also fix the defaults. Without `IC`, case is ignored: "Cat and CAT" becomes "dog
    // and dog". Without `move`, a copy leaves its source in place. Without `addNodeLocation`, the
    // new node goes after the addressed one, so text added at `a` in `<r><a/></r>` gives
    // `<r><a/>t</r>`; "insert" puts it before and "appendChild" inside.
    const struct
    {
        const char* name;
        // Later operations see the effect of earlier ones. After `a` has become `b`, the path "."
        // means `b`; after a removal there is no current node left, and the operations that follow
        // do nothing.
        const char* operations;
        const char* document;
        // The XPath of the node that the procedure starts on. Paths inside the operations are
        // relative to that node.
        const char* node;
        // Where an edit cannot be made, this equals the input. In the refused move the destination
        // is the root, beside which no second element may stand; the source must then survive, or
        // the move would lose it.
        const char* expected;
    } rows[] = {
        {"rename, then set an attribute on the renamed element",
         "<operation method='substitute' applyTo='name' pattern='a' replace='b' word='False'/>"
         "<operation method='setAttribute' node='.' nodeName='x' nodeValue='1'/>",
         "<r><a>t</a></r>", "/r/a", "<r><b x=\"1\">t</b></r>"},
        {"remove keeping the children", "<operation method='remove' descendant='False'/>", "<r><a><b/>t</a></r>",
         "/r/a", "<r><b/>t</r>"},
        {"nothing after the node is removed",
         "<operation method='remove'/><operation method='setAttribute' node='.' nodeName='x' nodeValue='1'/>",
         "<r><a/></r>", "/r/a", "<r/>"},
        {"remove an attribute", "<operation method='remove' node='@k'/>", "<r k='1' j='2'/>", "/r", "<r j=\"2\"/>"},
        {"whole-word substitute inserts $1 literally", "<operation method='substitute' pattern='cat' replace='$1'/>",
         "<r v='a cat'/>", "/r/@v", "<r v=\"a $1\"/>"},
        {"regular expression replace expands $1", "<operation method='replaceRegExp' pattern='(c)at' replace='$1ow'/>",
         "<r v='a cat'/>", "/r/@v", "<r v=\"a cow\"/>"},
        {"plain substitute ignoring case", "<operation method='substitute' pattern='cat' replace='dog' word='False'/>",
         "<r>Cat and CAT</r>", "/r/text()", "<r>dog and dog</r>"},
        {"plain substitute with case", "<operation method='substitute' pattern='cat' replace='dog' word='0' IC='0'/>",
         "<r>Cat and cat</r>", "/r/text()", "<r>Cat and dog</r>"},
        {"an empty pattern changes nothing", "<operation method='substitute' pattern='' replace='x'/>", "<r>a b</r>",
         "/r/text()", "<r>a b</r>"},
        {"match another node's name",
         "<operation method='replaceRegExp' matchNode='..' matchApplyTo='name' pattern='^(.*)$' replace='[$1]'/>",
         "<r><a>t</a></r>", "/r/a/text()", "<r><a>[a]</a></r>"},
        {"space normalisation with U+3000", "<operation method='textFilter' node='.' type='spcnorm'/>",
         "<r>  a \u3000 b  </r>", "/r/text()", "<r>a b</r>"},
        {"space trim", "<operation method='textFilter' node='.' type='spctrim'/>", "<r> \u3000a  b\u3000 </r>",
         "/r/text()", "<r>a  b</r>"},
        {"space removal", "<operation method='textFilter' node='.' type='spcrmvall'/>", "<r> a b\u3000c </r>",
         "/r/text()", "<r>abc</r>"},
        {"fullwidth to ASCII", "<operation method='textFilter' node='.' type='jpnnorm'/>", "<r>\uff21\uff22\uff11</r>",
         "/r/text()", "<r>AB1</r>"},
        {"an unknown filter changes nothing", "<operation method='textFilter' node='.' type='spc'/>", "<r> a </r>",
         "/r/text()", "<r> a </r>"},
        {"upper first after blanks", "<operation method='case' type='upperFirst'/>", "<r>  abc</r>", "/r/text()",
         "<r>  Abc</r>"},
        {"upper first of blanks only", "<operation method='case' type='upperFirst'/>", "<r v='   '/>", "/r/@v",
         "<r v=\"   \"/>"},
        {"lower first of a name", "<operation method='case' applyTo='name' type='lowerFirst'/>", "<r><AB/></r>",
         "/r/AB", "<r><aB/></r>"},
        {"upper, then lower, then capital",
         "<operation method='case' type='upper' node='@a'/><operation method='case' type='lower' node='@b'/>"
         "<operation method='case' type='capital' node='@c'/>",
         "<r a='xY' b='XY' c='hello world'/>", "/r", "<r a=\"XY\" b=\"xy\" c=\"Hello World\"/>"},
        {"an element has no value to change", "<operation method='case' type='upper'/>", "<r>t</r>", "/r", "<r>t</r>"},
        {"a refused move keeps its source",
         "<operation method='setAttribute' nodeName='x' nodeValue='1'/>"
         "<operation method='copy' dest='/r' move='True'/>",
         "<r><a/></r>", "/r/a", "<r><a x=\"1\"/></r>"},
        {"a copy onto itself", "<operation method='copy' addNodeLocation='appendChild'/>", "<r><a/></r>", "/r/a",
         "<r><a/></r>"},
        {"an attribute onto a text node", "<operation method='copy' node='@k' dest='text()'/>", "<r><a k='1'>t</a></r>",
         "/r/a", "<r><a k=\"1\">t</a></r>"},
        {"move an attribute", "<operation method='copy' node='@k' dest='../b' move='True'/>", "<r><a k='1'/><b/></r>",
         "/r/a", "<r><a/><b k=\"1\"/></r>"},
        {"copy without children, before the destination",
         "<operation method='copy' dest='../b' addNodeLocation='insert' descendant='False'/>",
         "<r><a k='1'><c/></a><b/></r>", "/r/a", "<r><a k=\"1\"><c/></a><a k=\"1\"/><b/></r>"},
        {"add an element with an attribute",
         "<operation method='addElement' nodeName='e' attName='k' attValue='v' addNodeLocation='appendChild'/>", "<r/>",
         "/r", "<r><e k=\"v\"/></r>"},
        {"add an element in a namespace",
         "<operation method='addElement' nodeName='p:e' ns='urn:x' addNodeLocation='insert' node='a'/>", "<r><a/></r>",
         "/r", "<r><p:e xmlns:p=\"urn:x\"/><a/></r>"},
        {"no second root", "<operation method='addElement' nodeName='e' addNodeLocation='append'/>", "<r/>", "/r",
         "<r/>"},
        {"add text from another node",
         "<operation method='addText' source='xpath' matchNode='@k' addNodeLocation='appendChild'/>", "<r k='v'/>",
         "/r", "<r k=\"v\">v</r>"},
        {"add literal text", "<operation method='addText' source='literal' nodeValue='t' node='a'/>", "<r><a/></r>",
         "/r", "<r><a/>t</r>"},
        {"add an element's own value adds nothing", "<operation method='addText' addNodeLocation='appendChild'/>",
         "<r/>", "/r", "<r/>"},
        {"break on a match stops the rest",
         "<operation method='break' node='self::a'/><operation method='setAttribute' nodeName='x' nodeValue='1'/>",
         "<r><a/></r>", "/r/a", "<r><a/></r>"},
        {"break without a match goes on",
         "<operation method='break' node='self::b'/><operation method='setAttribute' nodeName='x' nodeValue='1'/>",
         "<r><a/></r>", "/r/a", "<r><a x=\"1\"/></r>"},
        {"bad expressions and unknown methods do nothing",
         "<operation method='remove' node='[['/><operation method='Remove'/>"
         "<operation method='setAttribute' nodeName='q:x' nodeValue='1'/>",
         "<r><a/></r>", "/r/a", "<r><a/></r>"},
        {"rename an attribute", "<operation method='substitute' applyTo='name' pattern='k' replace='j'/>", "<r k='1'/>",
         "/r/@k", "<r j=\"1\"/>"},
        {"rename a processing instruction",
         "<operation method='substitute' applyTo='name' pattern='pi' replace='pj' word='False'/>", "<r><?pi d?></r>",
         "/r/processing-instruction()", "<r><?pj d?></r>"},
    };
    Procedures(rows);
    int id = 0;
    for (const auto& r : rows) {
        auto document = Open(QString::fromUtf8(r.document));
        // Each row gets its own document, so no edit reaches the next row.
        RunOn(++id, document, QString::fromLatin1(r.node));
        EXPECT_EQ(Xml(document), QString::fromUtf8(r.expected)) << r.name;
        // Holds also for the rows whose operations are passed over, such as a malformed path, an
        // unknown method or an attribute with an undeclared prefix. Those do nothing and report
        // nothing.
        EXPECT_TRUE(Controller().StatusOk()) << r.name;
    }
}

TEST_F(ProcedureInterpreterTest, EachEditIsAnUndoStepOfTheDocument)
{
    // A table of one row, because Procedures() expects rows with an `operations` member.
    const struct
    {
        const char* operations;
    } rows[] = {{"<operation method='setAttribute' nodeName='x' nodeValue='1'/>"
                 "<operation method='addText' source='literal' nodeValue='t' addNodeLocation='appendChild'/>"
                 "<operation method='case' applyTo='name' type='upper'/>"}};
    Procedures(rows);
    auto document = Open(QStringLiteral("<r><a/></r>"));
    RunOn(1, document, QStringLiteral("/r/a"));
    EXPECT_EQ(Xml(document), QStringLiteral("<r><A x=\"1\">t</A></r>"));
    // One step for each of the three operations: the attribute, the text and the new name.
    EXPECT_EQ(document->UndoDepth(), 3);
    EXPECT_FALSE(document->Unchanged());
    // The assertion also ends the loop if an undo fails while CanUndo() still says yes.
    while (document->CanUndo())
        ASSERT_TRUE(document->Undo());
    // Undoing has to bring back the old name as well as take out the attribute and the text.
    EXPECT_EQ(Xml(document), QStringLiteral("<r><a/></r>"));
}

// What the user must mend is reported; the operations that can act still do.
// A procedure none of whose operations acted leaves the document unchanged.
TEST_F(ProcedureInterpreterTest, InvalidNamesAndRunawayPatternsAreReported)
{
    const struct
    {
        const char* operations;
        const char* document;
        const char* node;
        // In the first row the rename is refused but the attribute after it is still set, so the
        // document does change. In the other rows it stays as it was.
        const char* expected;
        // Part of the status text. The third row's pattern can divide the run of "a" in
        // exponentially many ways before the "!" makes it fail, so the match is given up and
        // reported.
        const char* message;
    } rows[] = {
        {"<operation method='substitute' applyTo='name' pattern='a' replace='1 a' word='False'/>"
         "<operation method='setAttribute' nodeName='x' nodeValue='1'/>",
         "<r><a/></r>", "/r/a", "<r><a x=\"1\"/></r>", "\"1 a\" is not a valid name"},
        {"<operation method='substitute' applyTo='name' pattern='k' replace='q:k'/>", "<r k='1'/>", "/r/@k",
         "<r k=\"1\"/>", "the prefix of \"q:k\" is not declared"},
        {"<operation method='replaceRegExp' pattern='^(a+)+$' replace='-'/>",
         "<r>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!</r>", "/r/text()",
         "<r>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!</r>", "too complex"},
        {"<operation method='setAttribute' nodeName='1x' nodeValue='1'/>", "<r/>", "/r", "<r/>",
         "\"1x\" is not a valid name"},
    };
    Procedures(rows);
    int id = 0;
    for (const auto& r : rows) {
        auto document = Open(QString::fromUtf8(r.document));
        // Taken before the run, so that the unchanged flag can be checked against what really
        // happened to the text.
        const QString before = Xml(document);
        RunOn(++id, document, QString::fromLatin1(r.node));
        EXPECT_EQ(Xml(document), QString::fromUtf8(r.expected)) << r.operations;
        EXPECT_EQ(document->Unchanged(), Xml(document) == before) << r.operations;
        EXPECT_FALSE(Controller().StatusOk()) << r.operations;
        EXPECT_TRUE(Controller().StatusMessage().contains(QLatin1String(r.message)))
            << Controller().StatusMessage().toStdString();
    }
}

// $` copies the text before each match, so the answer is counted as it grows: up to the
// bound of a script's strings it is made, one character more is refused with the scripts'
// error and the text stays as it was.
TEST_F(ProcedureInterpreterTest, ReplaceByRegularExpressionIsBoundedAsForScripts)
{
    // The n-th of these matches copies n - 1 characters; the rest of the text is kept as it is.
    const qsizetype matches = 11585;
    // Replacing the matches yields 0 + 1 + ... + 11584 = 67,100,320 characters, and the kept text
    // fills up the rest to the bound exactly. On a small scale, "aaab" has three matches that copy
    // 0, 1 and 2 characters, which with the "b" makes 4.
    const qsizetype atTheBound = VbRegExp::StringSpace - matches * (matches - 1) / 2;
    Tools(QString(), QStringLiteral("<procedure id='p1'><operations>"
                                    "<operation method='replaceRegExp' pattern='a' replace='$`'/>"
                                    "</operations></procedure>"));
    const struct
    {
        const char* name;
        qsizetype kept;
        bool replaced;
    } rows[] = {{"at the bound", atTheBound, true}, {"one over", atTheBound + 1, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The matched letters must come first. Kept text in front of them would be copied by every
        // match and upset the sum.
        const QString text = QString(matches, QLatin1Char('a')) + QString(r.kept, QLatin1Char('b'));
        auto document = Open(QStringLiteral("<r>") + text + QStringLiteral("</r>"));
        RunOn(1, document, QStringLiteral("/r/text()"));
        const QString after = document->DomDocument().documentElement().firstChild().nodeValue();
        EXPECT_EQ(document->Unchanged(), !r.replaced);
        if (r.replaced) {
            // Reaching the bound exactly is still allowed.
            EXPECT_EQ(after.size(), VbRegExp::StringSpace);
            EXPECT_TRUE(Controller().StatusOk());
        } else {
            // A refused replacement leaves no partly replaced text behind.
            EXPECT_EQ(after, text);
            EXPECT_FALSE(Controller().StatusOk());
            EXPECT_TRUE(Controller().StatusMessage().startsWith(QLatin1String("Out of string space")))
                << Controller().StatusMessage().toStdString();
        }
    }
}

// A procedure run on its own watches each of its selections: a costly one shows the
// please-wait window, and its Cancel ends the procedure, no later operation running.
TEST_F(ProcedureInterpreterTest, TheCancelOfASelectionEndsTheProcedure)
{
    // The first path is costly but true: for each `a` it counts those before it, and a count is
    // never below 0. If it is left to finish, it selects the start node itself, so `x` is set just
    // as `y` is by the second operation.
    Tools(QString(), QStringLiteral("<procedure id='p1'><operations>"
                                    "<operation method='setAttribute' "
                                    "node='self::*[count(//a[count(preceding::a) >= 0]) > 0]' "
                                    "nodeName='x' nodeValue='1'/>"
                                    "<operation method='setAttribute' node='.' nodeName='y' nodeValue='1'/>"
                                    "</operations></procedure>"));
    // The watch reaches its window through this global. The window belongs to the fixture, so the
    // pointer is cleared again at the end of the test.
    DocumentGlobals::gFrmMain = &window;
    // With no delay the window is shown however fast the machine is.
    SelectionWatch::SetShowAfter(0);
    QString xml = QStringLiteral("<r>");
    // With 3000 elements the path compares about 4.5 million pairs (3000 * 2999 / 2).
    for (int i = 0; i < 3000; ++i)
        xml += QStringLiteral("<a/>");
    xml += QStringLiteral("</r>");

    // Cancels from within the hook, so the test depends on neither a timer nor a user.
    window.onCancelSet = [this] { window.pleaseWaitCancel(); };
    auto cancelled = Open(xml);
    RunOn(1, cancelled, QStringLiteral("/r"));
    // Compared with a freshly opened copy: neither `x` from the cancelled selection nor `y` from
    // the operation after it may be there.
    EXPECT_EQ(Xml(cancelled), Xml(Open(xml)));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("ShowPleaseWait")));

    // The hook must go before the second run, which would otherwise be cancelled too.
    window.onCancelSet = nullptr;
    // The same procedure without a cancel sets both attributes, which shows that the cancel alone
    // stopped the first run.
    auto done = Open(xml);
    RunOn(1, done, QStringLiteral("/r"));
    EXPECT_EQ(done->DomDocument().documentElement().getAttribute(QStringLiteral("y")), QStringLiteral("1"));
    EXPECT_EQ(done->DomDocument().documentElement().getAttribute(QStringLiteral("x")), QStringLiteral("1"));
    // The delay is set through the class and not on an object, so it would stay at 0 for later
    // tests.
    SelectionWatch::SetShowAfter(400);
    DocumentGlobals::gFrmMain = nullptr;
}

// Without a document the commands act on the DOM directly: nothing is
// recorded, and the result tells whether anything changed.
TEST_F(ProcedureInterpreterTest, WithoutADocumentNothingIsRecorded)
{
    ManagerTools& t = Tools(QString(), QStringLiteral("<procedure id='p1'><operations>"
                                                      "<operation method='case' type='lower'/>"
                                                      "</operations></procedure>"));
    auto document = Open(QStringLiteral("<r>ab<s>AB</s></r>"));
    const DomElement operations = t.GetOperationsElement(QStringLiteral("p1"));
    // The first text node of `r` is "ab", which lower-casing leaves as it is; the one in `s` is
    // "AB", which it changes. The pair gives one false and one true result.
    DomNode lower = document->DomDocument().selectSingleNode(QStringLiteral("/r/text()"));
    DomNode upper = document->DomDocument().selectSingleNode(QStringLiteral("/r/s/text()"));
    // The null pointer stands for the missing document; the one opened above only supplies the
    // nodes.
    EXPECT_FALSE(t.Interpreter().Apply(operations, lower, nullptr));
    EXPECT_TRUE(t.Interpreter().Apply(operations, upper, nullptr));
    EXPECT_EQ(Xml(document), QStringLiteral("<r>ab<s>ab</s></r>"));
    EXPECT_EQ(document->UndoDepth(), 0);
    // The DOM has changed, yet the document still counts as unchanged and has nothing to undo. A
    // caller that passes no document has to rely on the returned value to learn of the change.
    EXPECT_TRUE(document->Unchanged());
}

} // namespace
