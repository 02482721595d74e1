/*
 * Runs stored queries over open documents, a saved file and a folder, and checks the hits, the
 * status and the edits that result. Query builds the XML of a search, Tools loads it, and
 * RunSearch starts it by id; searches written without an id are numbered s1, s2 and so on in their
 * order. HitPaths then gives the location paths of the hits, which Hits selects again to show what
 * was found. A search lets window events run while it works, so several tests queue a zero-delay
 * timer before the run to act in the middle of it.
 */
#include "EngineFixture.h"

#include "document/ManagerEdits.h"

#include <QSet>
#include <QTimer>

namespace {

using namespace storestest;

// What a hit is, read back through its location path: an element by its
// name, an attribute as "@name", any other node by its quoted value.
QString Describe(const DomNode& node)
{
    // A path that selects nothing shows up as text in the comparison instead of vanishing from the
    // list.
    if (node.isNull())
        return QStringLiteral("(none)");
    switch (node.nodeType()) {
    case DomNodeType::Element:
        return node.nodeName();
    case DomNodeType::Attribute:
        return QLatin1Char('@') + node.nodeName();
    default:
        return QLatin1Char('\'') + node.nodeValue() + QLatin1Char('\'');
    }
}

class SearchEngineTest : public EngineTest
{
protected:
    // Selects every listed path again in the given document, so a wrong path fails the test as
    // surely as a wrong hit. The document must be the one searched, with its structure unchanged
    // since the run.
    QStringList Hits(const std::shared_ptr<Document>& document)
    {
        QStringList out;
        for (const QString& path : HitPaths()) {
            // XPath has no step to a namespace declaration: its path does
            // not select it again.
            const DomNode node = document->DomDocument().selectSingleNode(path);
            const bool declaration = path.contains(QLatin1String("http://www.w3.org/2000/xmlns/"));
            // Only a namespace path is excused for selecting nothing; any other one becomes
            // "(none)" through Describe.
            out << (node.isNull() && declaration ? QStringLiteral("(declaration)") : Describe(node));
        }
        return out;
    }

    // Both arguments go into the XML unescaped, searchNode as a list of attributes, so a "<" or
    // "&" in a pattern would have to be written as an entity. Without onResult the run falls back
    // to showing its hits.
    static QString Query(const QString& location, const QString& searchNode, const QString& onResult = QString())
    {
        return QStringLiteral("<search><location type='%1'/><searchNode %2/>%3</search>")
            .arg(location, searchNode, onResult);
    }
};

TEST_F(SearchEngineTest, EscapingMakesTextLiteral)
{
    // The word option puts \b on both sides after escaping, which for empty text leaves just the
    // two boundaries. Slash and hyphen have no special meaning outside a character class and stay
    // as they are.
    const struct
    {
        const char* text;
        bool word;
        const char* expected;
    } rows[] = {
        {"a.b?", false, "a\\.b\\?"},
        {"a.b?", true, "\\ba\\.b\\?\\b"},
        {"^$*+?{}.()|[]", false, "\\^\\$\\*\\+\\?\\{\\}\\.\\(\\)\\|\\[\\]"},
        {"c:\\d", false, "c:\\\\d"},
        {"a/b-c", false, "a/b-c"},
        {"", true, "\\b\\b"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ManagerTools::EscapeRegExpText(QString::fromLatin1(r.text), r.word), QLatin1String(r.expected))
            << r.text;
    // Each dollar sign is doubled, so "$1" comes out as plain text and not as a captured group,
    // and "$$" becomes four signs.
    EXPECT_EQ(ManagerTools::EscapeReplacementText(QStringLiteral("$1 costs $$")), QStringLiteral("$$1 costs $$$$"));
}

// One query per row over one document; the hits in document order.
TEST_F(SearchEngineTest, SimpleQueries)
{
    // One document serves all rows, so it holds near misses side by side: item and x:item, "cat"
    // as a word and inside "concatenate", "axb" beside "a.b". It also has a namespace declaration,
    // a CDATA section and a comment.
    const QString xml =
        QStringLiteral("<r><item>a cat.</item><x:item xmlns:x='u'>concatenate</x:item><v>axb</v><w>a.b</w><q>why?</q>"
                       "<z k='Cat' j='dog'/><a><b>deep</b></a><![CDATA[cd]]><!--c--></r>");
    // Text patterns match any part of a value and respect case unless told otherwise: 'item' also
    // finds x:item, and 'CAT' finds nothing without textIC. With node='t' the hits are text, CDATA
    // and comments, with node='a' attributes. Without node they are elements, as for 'deep', which
    // gives b and not its parent a. A name and a value pattern must both fit the same attribute,
    // so k with 'dog' finds nothing.
    const struct
    {
        const char* searchNode;
        const char* hits;
    } rows[] = {
        {"method='simple' elementPattern='item'", "item|x:item"},
        {"method='simple' elementPattern='^item$' elementType='reg'", "item"},
        {"method='simple' node='t' textPattern='a.b'", "'a.b'"},
        {"method='simple' node='t' textPattern='a.b' textType='reg'", "'axb'|'a.b'"},
        {"method='simple' node='t' textPattern='why?'", "'why?'"},
        {"method='simple' node='t' textPattern='cat' textWord='true'", "'a cat.'"},
        {"method='simple' node='t' textPattern='cat'", "'a cat.'|'concatenate'"},
        {"method='simple' node='t' textPattern='CAT' textIC='1'", "'a cat.'|'concatenate'"},
        {"method='simple' node='t' textPattern='CAT'", ""},
        {"method='simple' node='t'", "'a cat.'|'concatenate'|'axb'|'a.b'|'why?'|'deep'|'cd'|'c'"},
        {"method='simple' node='a'", "(declaration)|@k|@j"},
        {"method='simple' node='a' attNamePattern='k'", "@k"},
        {"method='simple' node='a' attValuePattern='dog'", "@j"},
        {"method='simple' node='a' attNamePattern='k' attValuePattern='dog'", ""},
        {"method='simple' attValuePattern='cat' attValueIC='True'", "z"},
        {"method='simple' textPattern='deep'", "b"},
        {"method='simple' elementPattern='[' elementType='reg'", ""},
    };
    QString queries;
    // The queries are joined in row order, so the first row becomes s1, which is what the counter
    // in the second loop relies on.
    for (const auto& r : rows)
        queries += Query(QStringLiteral("current"), QString::fromLatin1(r.searchNode));
    ManagerTools& t = Tools(queries);
    window.activeDocument = Open(xml);
    int id = 0;
    for (const auto& r : rows) {
        t.RunSearch(QStringLiteral("s%1").arg(++id), DomNode());
        EXPECT_EQ(Hits(window.activeDocument).join(QLatin1Char('|')), QLatin1String(r.hits)) << r.searchNode;
        // Only the pattern that does not compile leaves a message.
        EXPECT_EQ(Controller().StatusOk(), !QByteArray(r.searchNode).contains("'['")) << r.searchNode;
    }
}

TEST_F(SearchEngineTest, RunCompletesTheStoredQueryWithItsDefaults)
{
    ManagerTools& t = Tools(QStringLiteral("<search><searchNode method='simple' node='a'/></search>"));
    window.activeDocument = Open(QStringLiteral("<r/>"));
    t.RunSearch(QStringLiteral("s1"), DomNode());
    // The search node gets only the attribute patterns, because node='a' makes the element and
    // text ones pointless. The missing location and onResult are appended after it, which is why
    // the location stands behind the search node.
    EXPECT_EQ(t.GetSearch(QStringLiteral("s1")).xml(),
              QStringLiteral("<search name=\"\" keywords=\"\" id=\"s1\"><searchNode method=\"simple\" node=\"a\" "
                             "attNamePattern=\"\" attNameType=\"text\" attNameWord=\"False\" attNameIC=\"False\" "
                             "attValuePattern=\"\" attValueType=\"text\" attValueWord=\"False\" "
                             "attValueIC=\"False\"/><location fileExtension=\"XML\" type=\"current\"/>"
                             "<onResult type=\"show\"/></search>"));
}

TEST_F(SearchEngineTest, XPathRunsFromTheSelectionAndXslPatternsRestoreTheLanguage)
{
    // The four queries become s1 to s4: a relative path, an absolute path, a valid XSL pattern and
    // one that does not parse.
    ManagerTools& t = Tools(Query(QStringLiteral("selection"), QStringLiteral("pattern='item'"))
                            + Query(QStringLiteral("selection"), QStringLiteral("pattern='//item'"))
                            + Query(QStringLiteral("current"), QStringLiteral("method='XSL' pattern='item'"))
                            + Query(QStringLiteral("current"), QStringLiteral("method='XSL' pattern='[['")));
    window.activeDocument = Open(QStringLiteral("<r><item/><s><item/><item/></s></r>"));
    DomDocument dom = window.activeDocument->DomDocument();
    const DomNode selected = dom.selectSingleNode(QStringLiteral("/r/s"));

    // The relative path sees only the two items inside s.
    t.RunSearch(QStringLiteral("s1"), selected);
    EXPECT_EQ(HitPaths().size(), 2);
    // The absolute path starts at the document root even though a node is selected, so it also
    // finds the item outside s.
    t.RunSearch(QStringLiteral("s2"), selected);
    EXPECT_EQ(HitPaths().size(), 3);

    for (const char* id : {"s3", "s4"}) {
        t.RunSearch(QString::fromLatin1(id), DomNode());
        // The selection language is a property of the document itself. If a run left it changed,
        // even after a failed pattern, later XPath selections in that document would be read as
        // XSL patterns.
        EXPECT_EQ(dom.getProperty(QStringLiteral("SelectionLanguage")), QStringLiteral("XPath")) << id;
    }
    // The status comes from s4, the broken pattern, because it ran last.
    EXPECT_FALSE(Controller().StatusOk());
    EXPECT_FALSE(Controller().StatusMessage().isEmpty());
}

TEST_F(SearchEngineTest, HitsNameTheirDocumentAndJumpBack)
{
    ManagerTools& t = Tools(Query(QStringLiteral("all"), QStringLiteral("pattern='//a'")));
    const QString path = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("saved.xml"));
    WriteFile(path, "<r><a/></r>");
    auto saved = std::make_shared<Document>();
    ASSERT_TRUE(saved->OpenFile(path));
    // The saved document joins the list before the untitled one, so its single hit comes first and
    // the untitled document has hits 1 and 2.
    DocumentGlobals::DocumentList().Add(saved);
    auto untitled = Open(QStringLiteral("<q><a/><a/></q>"), QStringLiteral("Untitled 1"));

    QStringList selected;
    // Stands in for the editor's jump and records the document id and path it is asked for. It
    // refers to the local list, so it must be taken off again before the test ends.
    ManagerEdits::SelectNodeInDocument = [&](const std::shared_ptr<Document>& d, const QString& xpath) {
        selected << d->Id + QLatin1Char(' ') + xpath;
        return true;
    };
    t.RunSearch(QStringLiteral("s1"), DomNode());
    const DomElement root = t.SearchResultsRoot();
    ASSERT_EQ(HitPaths().size(), 3);
    // A hit carries the document id and the file path, so its document can be recognized while
    // open and found on disk later. For the saved document docName and filepath are the same.
    EXPECT_EQ(root.firstChild().xml(), QStringLiteral("<nodePointer XPath=\"%1\" type=\"document\" document=\"%2\" "
                                                      "docName=\"%3\" filepath=\"%3\"/>")
                                           .arg(HitPaths()[0], saved->Id, saved->FilePath()));
    // A document that was never saved has no file path; only its title names it.
    EXPECT_EQ(root.lastChild().toElement().getAttribute(QStringLiteral("filepath")), QString());
    EXPECT_EQ(root.lastChild().toElement().getAttribute(QStringLiteral("docName")), QStringLiteral("Untitled 1"));

    DomElement hit;
    EXPECT_TRUE(t.JumpToSearchResult(2, hit));
    EXPECT_EQ(selected, QStringList{untitled->Id + QLatin1Char(' ') + HitPaths()[2]});

    // Gone without a file: nothing to reopen. Past the end: no hit.
    DocumentGlobals::DocumentList().Remove(untitled.get());
    // Index 2 is still a listed hit, but its document is gone; 3 is one past the last hit, and -1
    // lies before the first. All three give the same message.
    for (int index : {2, 3, -1}) {
        EXPECT_FALSE(t.JumpToSearchResult(index, hit)) << index;
        EXPECT_FALSE(Controller().StatusOk());
        EXPECT_EQ(Controller().StatusMessage(), QStringLiteral("File doesn't exist.")) << index;
    }
    // Still the one jump from before: a failed jump must not reach the editor.
    EXPECT_EQ(selected.size(), 1);
    ManagerEdits::SelectNodeInDocument = nullptr;
}

TEST_F(SearchEngineTest, NoActiveDocumentSearchesNothing)
{
    ManagerTools& t = Tools(Query(QStringLiteral("current"), QStringLiteral("pattern='//a'"))
                            + Query(QStringLiteral("selection"), QStringLiteral("pattern='//a'")));
    // The document is open but not active. Queries on the current document or the selection must
    // not fall back to it.
    Open(QStringLiteral("<a/>"));
    // An id that no search has, s9, also ends quietly, without hits and without an error.
    for (const char* id : {"s1", "s2", "s9"}) {
        t.RunSearch(QString::fromLatin1(id), DomNode());
        EXPECT_TRUE(HitPaths().isEmpty()) << id;
        EXPECT_TRUE(Controller().StatusOk()) << id;
    }
}

// Each hit of an open document is one undo step; the documents changed are
// marked modified, one without a hit is not. The search-running flag and the please-wait window frame
// the run.
TEST_F(SearchEngineTest, ExecuteModeEditsOpenDocumentsThroughTheirUndoLists)
{
    ManagerTools& t = Tools(Query(QStringLiteral("all"), QStringLiteral("pattern='//a'"),
                                  QStringLiteral("<onResult type='execute' idref='p1'/>")),
                            QStringLiteral("<procedure id='p1'><operations>"
                                           "<operation method='setAttribute' nodeName='x' nodeValue='1'/>"
                                           "</operations></procedure>"));
    auto hits = Open(QStringLiteral("<r><a/><b><a/></b></r>"));
    auto none = Open(QStringLiteral("<r/>"));
    bool runningSeen = false;
    // The flag is read while the please-wait calls are being made, since after the run it is
    // already reset.
    window.onPleaseWait = [&] { runningSeen = GlobalModule::gSearchRunning; };
    t.RunSearch(QStringLiteral("s1"), DomNode());
    EXPECT_TRUE(runningSeen);
    EXPECT_FALSE(GlobalModule::gSearchRunning);
    // The cancel is attached after the window is shown and detached before it is hidden, so it
    // never outlives the window.
    EXPECT_EQ(window.calls.filter(QStringLiteral("PleaseWait")),
              (QStringList{QStringLiteral("ShowPleaseWait"), QStringLiteral("SetPleaseWaitCancel"),
                           QStringLiteral("SetPleaseWaitCancel none"), QStringLiteral("HidePleaseWait")}));

    EXPECT_EQ(Xml(hits), QStringLiteral("<r><a x=\"1\"/><b><a x=\"1\"/></b></r>"));
    // Two hits give two undo steps, which the two Undo calls below take back one by one.
    EXPECT_EQ(hits->UndoDepth(), 2);
    // A run that executes a procedure lists no hits.
    EXPECT_TRUE(HitPaths().isEmpty());
    // A document the procedure changed nothing in stays unchanged.
    EXPECT_TRUE(none->Unchanged());
    EXPECT_FALSE(hits->Unchanged());
    // The procedure is current only for the run; leaving it set would affect whatever looks at the
    // current procedure next.
    EXPECT_TRUE(t.CurrentProcedure().isNull());
    ASSERT_TRUE(hits->Undo());
    ASSERT_TRUE(hits->Undo());
    EXPECT_EQ(Xml(hits), QStringLiteral("<r><a/><b><a/></b></r>"));
}

// A renamed hit is walked on under its new name: its children are searched.
TEST_F(SearchEngineTest, SimpleWalkFollowsARenamedHit)
{
    ManagerTools& t = Tools(Query(QStringLiteral("current"),
                                  QStringLiteral("method='simple' elementPattern='^a$' "
                                                 "elementType='reg'"),
                                  QStringLiteral("<onResult type='execute' idref='p1'/>")),
                            QStringLiteral("<procedure id='p1'><operations>"
                                           "<operation method='substitute' applyTo='name' pattern='a' replace='b'/>"
                                           "</operations></procedure>"));
    // The inner a can be reached only through the outer one, which has already been renamed to b
    // when the walk goes down. All three hits must be found, hence an undo depth of 3.
    window.activeDocument = Open(QStringLiteral("<r><a><a/></a><a/></r>"));
    t.RunSearch(QStringLiteral("s1"), DomNode());
    EXPECT_EQ(Xml(window.activeDocument), QStringLiteral("<r><b><b/></b><b/></r>"));
    EXPECT_EQ(window.activeDocument->UndoDepth(), 3);
}

TEST_F(SearchEngineTest, WalkHandlesVeryDeepDocuments)
{
    ManagerTools& t = Tools(Query(QStringLiteral("current"), QStringLiteral("method='simple' elementPattern='leaf'")));
    window.activeDocument = Open(QStringLiteral("<r/>"));
    DomDocument dom = window.activeDocument->DomDocument();
    // Built from the leaf up, each element joins a parent that is still free.
    DomNode chain = dom.createElement(QStringLiteral("leaf"));
    // The result is 2000 nested elements with the only match at the bottom. A walk that used a
    // fixed amount of call stack for each level could run out here.
    for (int i = 0; i < 2000; ++i) {
        DomNode parent = dom.createElement(QStringLiteral("n"));
        parent.appendChild(chain);
        chain = parent;
    }
    dom.documentElement().appendChild(chain);
    t.RunSearch(QStringLiteral("s1"), DomNode());
    EXPECT_EQ(HitPaths().size(), 1);
}

// While window events run, the user may ask for another search, close the
// document being searched or cancel the search.
TEST_F(SearchEngineTest, EventsDuringASearch)
{
    // A thousand hits make the walk long enough for window events to run before it ends.
    QString doc = QStringLiteral("<r>");
    for (int i = 0; i < 1000; ++i)
        doc += QStringLiteral("<a/>");
    doc += QStringLiteral("</r>");
    ManagerTools& t = Tools(Query(QStringLiteral("current"), QStringLiteral("method='simple' elementPattern='a'")));

    window.activeDocument = Open(doc);
    QString secondRun;
    // Queued before the search starts, so it fires from the events the search itself lets through.
    QTimer::singleShot(0, [&] {
        t.RunSearch(QStringLiteral("s1"), DomNode());
        // The message is read at once, because the outer search sets the status again when it
        // finishes.
        secondRun = Controller().StatusMessage();
        // Both the list and the window let go of the document here. The outer search must still
        // deliver all 1000 hits, so it has to keep the document alive on its own.
        DocumentGlobals::DocumentList().Remove(window.activeDocument.get());
        window.activeDocument.reset();
    });
    t.RunSearch(QStringLiteral("s1"), DomNode());
    EXPECT_EQ(secondRun, QStringLiteral("A search is running already."));
    EXPECT_EQ(HitPaths().size(), 1000);
    // The refusal of the inner run must not remain as the result of the outer one.
    EXPECT_TRUE(Controller().StatusOk());

    window.activeDocument = Open(doc);
    QTimer::singleShot(0, [&] { t.Search().CancelSearch(); });
    t.RunSearch(QStringLiteral("s1"), DomNode());
    // The count where the cancel lands depends on when events run, so only the upper bound is
    // fixed, and the message is built from the actual number of hits.
    EXPECT_LT(HitPaths().size(), 1000);
    EXPECT_FALSE(Controller().StatusOk());
    EXPECT_EQ(Controller().StatusMessage(),
              QStringLiteral("The search was cancelled after %1 hit(s).").arg(HitPaths().size()));
    EXPECT_FALSE(t.Search().SearchRunning());

    // A cancel asked for while nothing runs does not stop the next search.
    t.Search().CancelSearch();
    t.RunSearch(QStringLiteral("s1"), DomNode());
    EXPECT_EQ(HitPaths().size(), 1000);
}

// A procedure's own selections tick as the search's do: a Cancel from the window's events
// stops a costly one, and the procedure changes nothing.
TEST_F(SearchEngineTest, TheCancelReachesAProceduresSelection)
{
    // Every x counts the x before it: millions of steps, enough for the window's events.
    ManagerTools& t = Tools(Query(QStringLiteral("current"), QStringLiteral("pattern='//a'"),
                                  QStringLiteral("<onResult type='execute' idref='p1'/>")),
                            QStringLiteral("<procedure id='p1'><operations>"
                                           "<operation method='setAttribute' "
                                           "node='self::*[count(//x[count(preceding::x) >= 0]) > 0]' "
                                           "nodeName='x' nodeValue='1'/></operations></procedure>"));
    t.Search().SetEventInterval(60 * 60 * 1000);
    QString xml = QStringLiteral("<r><a/>");
    // With 2000 x elements, counting the earlier ones for each takes 0 + 1 + ... + 1999 =
    // 1,999,000 steps.
    for (int i = 0; i < 2000; ++i)
        xml += QStringLiteral("<x/>");
    window.activeDocument = Open(xml + QStringLiteral("</r>"));
    const QString before = Xml(window.activeDocument);
    // The cancel is queued, not called directly, so that it arrives when events next run and not
    // before the search has begun.
    window.onCancelSet = [&] { QTimer::singleShot(0, [&] { window.pleaseWaitCancel(); }); };
    t.RunSearch(QStringLiteral("s1"), DomNode());
    EXPECT_EQ(Xml(window.activeDocument), before);
    // Only the start of the message is compared; the number of hits is not what this test is
    // about.
    EXPECT_TRUE(Controller().StatusMessage().startsWith(QLatin1String("The search was cancelled")))
        << Controller().StatusMessage().toStdString();
    window.onCancelSet = nullptr;
}

// The please-wait window's Cancel stops a search at any point; the hits
// found so far stay listed, the status says how many, and the next search
// runs in full.
TEST_F(SearchEngineTest, CancelPoints)
{
    // AtOnce cancels as soon as the window receives the callback, before any node is visited.
    // AtFirstEvents queues the cancel, so it takes effect when the search first lets events run.
    enum class When { AtOnce, AtFirstEvents };
    const QString folder = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("many"));
    QDir().mkpath(folder);
    // Each file has exactly one hit, so the number of hits equals the number of files searched.
    for (int i = 0; i < 120; ++i)
        WriteFile(QDir(folder).filePath(QStringLiteral("f%1.xml").arg(i)), "<r><a/></r>");
    // The second document has its only hit in front and 300 elements without one behind it, so a
    // cancel can come when nothing is left to find but the walk is not finished.
    QString many = QStringLiteral("<r>"), lastHitFirst = QStringLiteral("<r><a/>");
    for (int i = 0; i < 1000; ++i)
        many += QStringLiteral("<a/>");
    for (int i = 0; i < 300; ++i)
        lastHitFirst += QStringLiteral("<b/>");
    many += QStringLiteral("</r>");
    lastHitFirst += QStringLiteral("</r>");
    // The path is escaped because an ampersand in it would make the query malformed XML.
    const QString inFolder =
        QStringLiteral("<search><location type='folder' fileExtension='XML'><folder path='%1'/></location>"
                       "<searchNode pattern='//a'/></search>")
            .arg(folder.toHtmlEscaped());
    const struct
    {
        const char* name;
        QString query;
        QString document;
        When when;
        // The first two bound the hits of the cancelled run, the last is the count of a full one.
        // For the mid-document case, 1 to 999 of 1000 proves that the search had started and did
        // not finish. Where all three are 1 the count proves nothing, and the status message has
        // to show that the cancel was noticed.
        int fewest, most, all;
    } cases[] = {
        {"before the first hit", Query(QStringLiteral("current"), QStringLiteral("method='simple' elementPattern='a'")),
         many, When::AtOnce, 0, 0, 1000},
        {"mid-document", Query(QStringLiteral("current"), QStringLiteral("method='simple' elementPattern='a'")), many,
         When::AtFirstEvents, 1, 999, 1000},
        {"folder, between files", inFolder, QString(), When::AtFirstEvents, 1, 119, 120},
        {"after the last hit", Query(QStringLiteral("current"), QStringLiteral("method='simple' elementPattern='a'")),
         lastHitFirst, When::AtFirstEvents, 1, 1, 1},
        // One costly expression: the cancel comes inside its one evaluation,
        // which hands out none of the nodes it had found.
        {"inside one XPath evaluation",
         Query(QStringLiteral("current"),
               QStringLiteral("pattern='//a[count(preceding::a) + count(following::a) > 0]'")),
         many, When::AtFirstEvents, 0, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerTools& t = Tools(c.query);
        t.Controller().LoadFileExtSetting();
        t.Search().SetEventInterval(60 * 60 * 1000);
        // Cleared for each case, so that the last please-wait call checked below belongs to this
        // run.
        window.calls.clear();
        // An empty document text marks the folder case, which runs without an active document.
        window.activeDocument = c.document.isEmpty() ? nullptr : Open(c.document);
        window.onCancelSet = [&] {
            if (c.when == When::AtOnce)
                window.pleaseWaitCancel();
            else
                QTimer::singleShot(0, [&] { window.pleaseWaitCancel(); });
        };
        t.RunSearch(QStringLiteral("s1"), DomNode());
        const QStringList hits = HitPaths();
        EXPECT_GE(hits.size(), c.fewest);
        EXPECT_LE(hits.size(), c.most);
        EXPECT_EQ(Controller().StatusMessage(),
                  QStringLiteral("The search was cancelled after %1 hit(s).").arg(hits.size()));
        // Each hit whole: its file or document and a path that finds it.
        QSet<QString> files;
        for (DomNode h = t.SearchResultsRoot().firstChild(); !h.isNull(); h = h.nextSibling())
            files << h.toElement().getAttribute(QStringLiteral("filepath"));
        // In the folder case there is no open document to select the paths in, so distinct file
        // paths are counted instead: one per hit. In the other cases every path must lead back to
        // an a element.
        if (c.document.isEmpty())
            EXPECT_EQ(files.size(), hits.size());
        else
            EXPECT_EQ(Hits(window.activeDocument), QStringList(hits.size(), QStringLiteral("a")));
        EXPECT_FALSE(t.Search().SearchRunning());
        EXPECT_EQ(window.calls.filter(QStringLiteral("PleaseWait")).last(), QStringLiteral("HidePleaseWait"));
        EXPECT_FALSE(window.pleaseWaitCancel) << "the cancel goes with the window";

        // The hook has to go before the second run, or it would cancel that one too. The same
        // query must then find everything.
        window.onCancelSet = nullptr;
        t.RunSearch(QStringLiteral("s1"), DomNode());
        EXPECT_EQ(HitPaths().size(), c.all);
        EXPECT_TRUE(Controller().StatusOk());
        // Takes the document off the list, so the next case does not start with this one still
        // open.
        if (window.activeDocument)
            DocumentGlobals::DocumentList().Remove(window.activeDocument.get());
        window.activeDocument.reset();
    }
}

} // namespace
