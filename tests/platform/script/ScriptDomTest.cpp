/*
 * Runs short script bodies against an XML document and checks what scripts see of the DOM: its
 * members, its errors, the identity of objects and the saving of files. Run wraps a body in a
 * function t, passes the document to it as "doc" and returns the result as text. A name assigned
 * without var becomes a global of the host's engine and lives on into the next Run, which several
 * tests use to keep a node or list alive. Others force garbage collection and ask the factory how
 * many wrappers are left.
 */
#include "platform/script/ScriptDomFactory.h"
#include "platform/script/ScriptDomNode.h"
#include "platform/script/ScriptHost.h"
#include "platform/xml/DomDocument.h"

#include "PosixAcl.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJSEngine>
#include <QFile>
#include <QTemporaryDir>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace qrx::xml;

// Many expected values are counted from this text. The root has five children of types 1, 1, 8, 7
// and 1, hence "11871" below; there are four elements, but //item finds only two, since p:item is
// in a namespace. The root has two attributes, because xmlns:p counts as one. The document itself
// has the children declaration, doctype and root, types 7, 10 and 1.
const char* const kFixture = "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE root [<!ENTITY e \"expanded\"><!NOTATION n SYSTEM \"n.txt\">]>\n"
                             "<root xmlns:p=\"urn:p\" id=\"r\">"
                             "<item id=\"a\">one</item><item id=\"b\">two<![CDATA[<3>]]></item><!--note-->"
                             "<?pi some data?><p:item id=\"c\">three &e;</p:item>"
                             "</root>";

class ScriptDomTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once before each test, and tests with tables call it again before each
    // row. That replaces the document but not the host, so script globals and older wrappers stay.
    void SetUp() override
    {
        doc = DomDocument::create();
        ASSERT_TRUE(doc.loadXML(QString::fromUtf8(kFixture))) << doc.parseError().reason.toStdString();
    }

    // Runs a function body with "doc" bound to the fixture; the value it
    // returns as text, or "!" and the error.
    QString Run(const QString& body)
    {
        // All runs share the module T and define t anew in it, so the lookup below has to give the
        // newest definition.
        ScriptModule* m = host.Module(QStringLiteral("T"), true);
        // The line breaks around the body matter: without the second one, a body ending in a //
        // comment would swallow the closing brace. Two exclamation marks tell code that could not
        // be added from code that failed while running.
        if (!m->AddCode(QStringLiteral("function t(doc) {\n%1\n}").arg(body)))
            return QStringLiteral("!!") + host.LastError.description;
        // The procedure is dereferenced without a check, which relies on AddCode having just
        // succeeded with a t in the code.
        if (!m->Run(*m->FindProcedure(QStringLiteral("t")), {host.NodeValue(doc)}))
            return QStringLiteral("!") + host.LastError.description;
        // The text is the script's own: null comes back as "null" and true as "true". A body
        // without a return gives no useful text.
        return m->Result().toString();
    }

    // The engine the host wraps nodes in, and its collection of garbage.
    QJSEngine* Engine() { return qjsEngine(host.NodeValue(doc).toQObject()); }
    // Takes two steps, because the collection only queues the wrappers' deletion. No event loop
    // runs in these tests, so the queue has to be emptied by hand; the null receiver means the
    // events of all objects.
    void Collect()
    {
        Engine()->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The factory is found as a child of the engine, by type. Null means the engine has none.
    ScriptDomFactory* Factory() { return Engine()->findChild<ScriptDomFactory*>(); }

    ScriptHost host;
    DomDocument doc;
};

TEST_F(ScriptDomTest, MembersScriptsUse)
{
    // Some rows need tracing. In the nextNode row the loop writes 11871, and after the reset the
    // first child adds one more 1. In the text row "one" becomes "one!", then ">one!", then
    // ">ONE!", and two characters from offset 1 are "ON". Appending a fragment moves its children
    // out, so it has 0 left. Under XSLPattern the index [0] means the first item, where XPath
    // counts from 1 and would find nothing.
    const struct
    {
        const char* body;
        const char* expected;
    } cases[] = {
        // Nodes, names and values
        {"return doc.documentElement.nodeName;", "root"},
        {"return doc.nodeName + doc.nodeType + doc.nodeTypeString;", "#document9document"},
        {"var r = doc.documentElement; return r.tagName + r.nodeType + (r.nodeValue === null);", "root1true"},
        {"return doc.documentElement.getAttribute('id') + (doc.documentElement.getAttribute('none') === null);",
         "rtrue"},
        {"var a = doc.documentElement.attributes; return a.length + a.item(1).name + a.getNamedItem('id').value;",
         "2idr"},
        {"var a = doc.documentElement.getAttributeNode('id'); return a.nodeType + a.nodeTypeString + a.nodeValue + "
         "(a.parentNode === null) + a.specified;",
         "2attributertruetrue"},
        {"var i = doc.selectSingleNode('//*[@id=\"c\"]'); return [i.nodeName, i.prefix, i.baseName, "
         "i.namespaceURI].join('|');",
         "p:item|p|item|urn:p"},
        {"return doc.selectSingleNode('//*[@id=\"b\"]').text;", "two<3>"},
        {"return doc.selectSingleNode('//*[@id=\"b\"]').lastChild.nodeTypeString;", "cdatasection"},
        {"return doc.selectSingleNode('//*[@id=\"a\"]').xml;", "<item id=\"a\">one</item>"},
        {"var c = doc.selectSingleNode('//comment()'); return c.nodeType + c.data + c.length;", "8note4"},
        {"var p = doc.selectSingleNode('//processing-instruction()'); return p.target + '|' + p.data;", "pi|some data"},
        {"var t = doc.doctype; return t.name + t.entities.length + t.notations.item(0).systemId;", "root1n.txt"},
        {"var r = doc.selectSingleNode('//*[@id=\"c\"]').lastChild; return r.nodeTypeString + r.text + "
         "r.definition.nodeName;",
         "entityreferenceexpandede"},
        // Walking
        {"var r = doc.documentElement; return r.childNodes.length + r.firstChild.nextSibling.getAttribute('id') + "
         "r.lastChild.previousSibling.nodeType;",
         "5b7"},
        {"var l = doc.selectNodes('//item'), s = ''; for (var i = 0; i < l.length; ++i) s += "
         "l.item(i).getAttribute('id'); return s + (l.item(9) === null);",
         "abtrue"},
        {"var l = doc.documentElement.childNodes, n, s = ''; while ((n = l.nextNode())) s += n.nodeType; l.reset(); "
         "return s + l.nextNode().nodeType;",
         "118711"},
        {"return doc.getElementsByTagName('*').length + '' + doc.documentElement.getElementsByTagName('item').length;",
         "42"},
        {"return doc.documentElement.firstChild.ownerDocument === doc;", "true"},
        {"return doc.documentElement.hasChildNodes() + '' + doc.createElement('e').hasChildNodes();", "truefalse"},
        // Changing the tree
        {"var e = doc.createElement('new'); e.setAttribute('n', 5); e.appendChild(doc.createTextNode('t'));"
         " doc.documentElement.appendChild(e); return doc.documentElement.lastChild.xml;",
         "<new n=\"5\">t</new>"},
        {"var r = doc.documentElement; r.insertBefore(doc.createComment('c'), r.firstChild); "
         "r.insertBefore(doc.createComment('d'), null);"
         " return r.firstChild.data + r.lastChild.data;",
         "cd"},
        {"var r = doc.documentElement, old = r.replaceChild(doc.createElement('x'), r.firstChild); return "
         "old.getAttribute('id') + r.firstChild.nodeName;",
         "ax"},
        {"var r = doc.documentElement; r.removeAttribute('id'); r.setAttribute('k', 'v'); return r.attributes.length + "
         "r.getAttribute('k');",
         "2v"},
        {"var a = doc.createAttribute('z'); a.value = 'w'; doc.documentElement.setAttributeNode(a); return "
         "doc.documentElement.getAttribute('z');",
         "w"},
        {"var i = doc.selectSingleNode('//item'); i.text = 'changed'; return i.xml;", "<item id=\"a\">changed</item>"},
        {"var c = doc.selectSingleNode('//item').cloneNode(true); c.setAttribute('id', 'copy'); return c.xml + "
         "(c.parentNode === null) + doc.selectNodes('//item').length;",
         "<item id=\"copy\">one</item>true2"},
        {"var t = doc.selectSingleNode('//item').firstChild; t.appendData('!'); t.insertData(0, '>'); t.replaceData(1, "
         "3, 'ONE');"
         " return t.data + t.substringData(1, 2);",
         ">ONE!ON"},
        {"var t = doc.selectSingleNode('//item').firstChild, second = t.splitText(1); return t.data + '|' + "
         "second.data + '|' + t.nextSibling.data;",
         "o|ne|ne"},
        {"var f = doc.createDocumentFragment(); f.appendChild(doc.createElement('a')); "
         "f.appendChild(doc.createElement('b'));"
         " doc.documentElement.appendChild(f); return f.childNodes.length + doc.documentElement.lastChild.nodeName;",
         "0b"},
        {"var n = doc.createNode(1, 'q:n', 'urn:q'); var m = doc.createNode('comment', '', ''); return n.namespaceURI "
         "+ m.nodeType;",
         "urn:q8"},
        {"return doc.createProcessingInstruction('t', 'd').xml + doc.createCDATASection('x').xml;",
         "<?t d?><![CDATA[x]]>"},
        // Documents
        {"return doc.loadXML('<a><b/></a>') + doc.documentElement.firstChild.nodeName + doc.parseError.errorCode;",
         "trueb0"},
        {"var ok = doc.loadXML('<a><b></a>'); var e = doc.parseError; return [ok, e.errorCode !== 0, e.reason.length > "
         "0, e.line].join();",
         "false,true,true,1"},
        {"doc.setProperty('SelectionLanguage', 'XSLPattern'); return doc.getProperty('SelectionLanguage') + "
         "doc.selectNodes('//item[0]').length;",
         "XSLPattern1"},
        {"return doc.async + '' + doc.preserveWhiteSpace + doc.readyState;", "falsefalse4"},
        {"var s = doc.createElement('x'); s = null;"
         " var sheet = doc.cloneNode(false); sheet.loadXML('<xsl:stylesheet version=\"1.0\" "
         "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
         "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of "
         "select=\"count(//item)\"/></xsl:template></xsl:stylesheet>');"
         " return doc.transformNode(sheet);",
         "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh document for each row, because many rows change the tree or load other text into
        // it.
        SetUp();
        EXPECT_EQ(Run(QString::fromUtf8(c.body)), QString::fromUtf8(c.expected));
    }
}

TEST_F(ScriptDomTest, DomErrorsBecomeScriptExceptions)
{
    // A null description stands for "some text": the row then checks only that there is one.
    const struct
    {
        const char* statement;
        const char* description;
    } cases[] = {
        {"doc.selectSingleNode('//item').firstChild.appendChild(doc.createElement('x'))", nullptr},
        {"doc.appendChild(doc.createElement('second'))", nullptr},
        {"doc.createElement('1bad')", nullptr},
        {"doc.selectNodes('///')", nullptr},
        {"doc.documentElement.appendChild('text')", "The argument is not a node."},
        {"doc.documentElement.appendChild(null)", "The argument is not a node."},
        {"doc.selectSingleNode('//comment()').substringData(9, 1)", "The offset or count is out of range."},
        {"doc.async = true", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        SetUp();
        // Caught by the script, with the DOM's description and code...
        const QString caught =
            Run(QStringLiteral("try { %1; return 'no error'; } catch (e) {"
                               " return (e instanceof Error) + '|' + (e.number < 0) + '|' + e.description; }")
                    .arg(QString::fromUtf8(c.statement)));
        // The prefix says that the script caught a real Error object with a negative number. It is
        // ten characters long, which is why the description is cut out with mid(10) below.
        EXPECT_TRUE(caught.startsWith(QStringLiteral("true|true|"))) << caught.toStdString();
        if (c.description) {
            EXPECT_EQ(caught.mid(10), QString::fromUtf8(c.description));
        } else {
            // More than the ten characters of the prefix, so the description is not empty.
            EXPECT_GT(caught.size(), 10);
        }
        // ...or uncaught, as the run's error.
        EXPECT_EQ(Run(QString::fromUtf8(c.statement)), QStringLiteral("!") + caught.mid(10));
        // A failing HRESULT has its top bit set and is therefore negative as a signed number.
        EXPECT_LT(host.LastError.number, 0);
    }
    // The document is as it was: no refused call changed it.
    SetUp();
    // A document cannot be put under its own root. The script swallows the exception, so the count
    // of five children is what shows that nothing was moved.
    EXPECT_EQ(Run(QStringLiteral("try { doc.documentElement.appendChild(doc); } catch (e) {} return "
                                 "doc.documentElement.childNodes.length;")),
              QStringLiteral("5"));
}

// A script's own selections go through the editor's watch from the node they start at;
// one the watch stops (its Cancel) is a script exception, and the next runs as usual.
TEST_F(ScriptDomTest, SelectionsRunThroughTheWatch)
{
    QStringList contexts;
    bool stop = false;
    // The watch is set for the class, not for one node or host, and it holds references to the two
    // locals above. The selection itself happens only inside select(), so throwing before that
    // call means it never runs.
    ScriptDomNode::SetSelectionWatch([&](const DomNode& context, const std::function<void()>& select) {
        contexts << context.nodeName();
        if (stop)
            throw DomError(hr::E_ABORT, QStringLiteral("The selection was cancelled."));
        select();
    });
    EXPECT_EQ(Run(QStringLiteral("return doc.selectNodes('//item').length + ' ' + "
                                 "doc.documentElement.selectSingleNode('item').text;")),
              QStringLiteral("2 one"));
    // One entry for each selection, in the order of the calls: the first started at the document,
    // the second at the root element.
    EXPECT_EQ(contexts, QStringList({"#document", "root"}));
    // The watch refers to this variable, so it need not be set again to behave differently.
    stop = true;
    // The number the script reads is the code given to DomError, as a signed integer, and the text
    // is passed on unchanged.
    EXPECT_EQ(Run(QStringLiteral("try { doc.selectNodes('//item'); return 'ran'; } "
                                 "catch (e) { return e.number + ' ' + e.description; }")),
              QStringLiteral("%1 The selection was cancelled.").arg(int(hr::E_ABORT)));
    // Must come before the function ends, or the watch would go on pointing at locals that are
    // gone and would be called by later tests. The checks above are EXPECTs, which do not return,
    // so a failure still gets here.
    ScriptDomNode::SetSelectionWatch({});
}

TEST_F(ScriptDomTest, TheSameNodeReachedTwiceIsOneObject)
{
    // In a script === compares objects, not the nodes behind them, so each of these pairs must be
    // given the same wrapper, whichever way it was reached: as a child, a parent, a list item or a
    // selection.
    EXPECT_EQ(Run(QStringLiteral("var r = doc.documentElement, i = doc.selectSingleNode('//item');"
                                 " return [r === doc.documentElement, i === r.firstChild, i.parentNode === r,"
                                 " doc.selectNodes('//item').item(0) === r.childNodes.item(0), r.ownerDocument === doc,"
                                 " r.getAttributeNode('id') === r.attributes.getNamedItem('id')].join();")),
              QStringLiteral("true,true,true,true,true,true"));
    // Also from one run to the next, while the script keeps the object.
    ASSERT_EQ(Run(QStringLiteral("kept = doc.documentElement; return 1;")), QStringLiteral("1"));
    // The global "kept" holds the wrapper between the runs. Without such a reference it could be
    // collected and a different object made for the same node.
    EXPECT_EQ(Run(QStringLiteral("return kept === doc.documentElement;")), QStringLiteral("true"));
}

TEST_F(ScriptDomTest, ARemovedNodeStaysUsable)
{
    ASSERT_EQ(
        Run(QStringLiteral(
            "removed = doc.documentElement.removeChild(doc.selectSingleNode('//item')); return removed.parentNode;")),
        QStringLiteral("null"));
    // The removed node now hangs in no tree, and only the global holds it while the collection
    // runs.
    Collect();
    // The node goes back in as the last child, with the attribute set while it was outside the
    // tree.
    EXPECT_EQ(Run(QStringLiteral("removed.setAttribute('back', '1'); doc.documentElement.appendChild(removed);"
                                 " return doc.documentElement.lastChild.xml;")),
              QStringLiteral("<item id=\"a\" back=\"1\">one</item>"));
    // The node outlives the document it came from, as long as a script holds it.
    ASSERT_EQ(
        Run(QStringLiteral("var other = doc.cloneNode(true); orphan = other.documentElement.firstChild; return 1;")),
        QStringLiteral("1"));
    Collect();
    // The first item was moved to the end above, so the first child of the copy is b. Its
    // ownerDocument must still lead to the copy's root, although the script dropped its own
    // variable for that document.
    EXPECT_EQ(Run(QStringLiteral("return orphan.getAttribute('id') + orphan.ownerDocument.documentElement.nodeName;")),
              QStringLiteral("broot"));
}

TEST_F(ScriptDomTest, GarbageCollectionDeletesWrappersNotNodes)
{
    const QJSValue docValue = host.NodeValue(doc); // keeps the document's wrapper alive
    // Each turn makes one element with one attribute, and n adds up the number of attributes, so
    // 200 turns give 200.
    ASSERT_EQ(Run(QStringLiteral(
                  "var n = 0; for (var k = 0; k < 200; ++k) {"
                  " var e = doc.createElement('made'); e.setAttribute('k', k); doc.documentElement.appendChild(e);"
                  " n += doc.documentElement.lastChild.attributes.length; } return n;")),
              QStringLiteral("200"));
    ScriptDomFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    // Read before the collection, so that there is something to compare: one wrapper for each of
    // the 200 new elements at least.
    const int before = factory->WrapperCount();
    EXPECT_GE(before, 200);
    Collect();
    // Not zero, because the document's wrapper is still held by docValue and a few others may be
    // too.
    EXPECT_LT(factory->WrapperCount(), 10);
    // The nodes are all still there, and scripts reach them again.
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//made")).length(), 200);
    // The turns ran from 0 to 199, so this reaches the last element made, through a new wrapper.
    EXPECT_EQ(Run(QStringLiteral("return doc.selectNodes('//made[@k=\"199\"]').item(0).getAttribute('k');")),
              QStringLiteral("199"));
    // A node held only by C++ keeps its data with no wrapper left.
    Collect();
    // Reads the node through the C++ classes alone, so its attribute cannot be coming from a
    // wrapper.
    EXPECT_EQ(doc.documentElement().lastChild().toElement().getAttribute(QStringLiteral("k")), QStringLiteral("199"));
}

TEST_F(ScriptDomTest, AWrapperCondemnedByACollectionIsNotHandedOutAgain)
{
    // Collect while the wrappers' deletion is still queued, then reach the same
    // nodes again before the queue runs.
    ASSERT_EQ(Run(QStringLiteral("for (var k = 0; k < 50; ++k) doc.documentElement.firstChild; return 1;")),
              QStringLiteral("1"));
    // Not Collect() here: that would empty the queue as well, and the moment between the two steps
    // is what this test is about.
    Engine()->collectGarbage();
    // A wrapper that is already condemned must be passed over and a new one made. The script asks
    // for null first, so that a dead object shows as a plain word and not as an exception.
    EXPECT_EQ(Run(QStringLiteral(
                  "var f = doc.documentElement.firstChild; return f === null ? 'null' : f.getAttribute('id');")),
              QStringLiteral("a"));
    // Now the queued deletions run. The wrapper handed out just before must not be among them,
    // which the next run confirms.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Run(QStringLiteral("return doc.documentElement.firstChild.getAttribute('id');")), QStringLiteral("a"));
}

TEST_F(ScriptDomTest, ChildListsFollowTheTree)
{
    // The first row goes 5 and b, then 6, x and b once x is in front, then 4 and b after two
    // removals, with item(4) now null: "5b6xb4btrue". The second reads from item(5) down to
    // item(-1), so both ends give a dash: "-17811-". Each row reads in an order that would give a
    // wrong node if a remembered position outlived a change or were taken for another parent's.
    const struct
    {
        const char* body;
        const char* expected;
    } cases[] = {
        // One list kept while the tree changes under it.
        {"var r = doc.documentElement, l = r.childNodes, s = l.length + l.item(1).getAttribute('id');"
         " r.insertBefore(doc.createElement('x'), r.firstChild); s += l.length + l.item(0).nodeName + "
         "l.item(2).getAttribute('id');"
         " r.removeChild(r.firstChild); r.removeChild(r.firstChild); s += l.length + l.item(0).getAttribute('id') + "
         "(l.item(4) === null);"
         " return s;",
         "5b6xb4btrue"},
        // Read backwards, forwards, past the end, then in order again.
        {"var l = doc.documentElement.childNodes, s = ''; for (var i = l.length; i >= -1; --i) s += l.item(i) === null "
         "? '-' : l.item(i).nodeType;"
         " for (var j = 0; j < 7; ++j) s += l.item(j) === null ? '-' : l.item(j).nodeType; return s;",
         "-17811-11871--"},
        // A new list on every turn, as scripts often write it.
        {"var r = doc.documentElement, s = ''; for (var i = 0; i < r.childNodes.length; ++i) s += "
         "r.childNodes.item(i).nodeType; return s;",
         "11871"},
        // Lists of two parents read in turn (the document's: declaration, type, root).
        {"var a = doc.documentElement.childNodes, b = doc.childNodes, s = ''; for (var i = 0; i < 3; ++i) s += "
         "a.item(i).nodeType + '' + (b.item(i) ? b.item(i).nodeType : '-') + ' ';"
         " return s;",
         "17 110 81 "},
        // nextNode after a removal ahead of it.
        {"var r = doc.documentElement, l = r.childNodes, s = l.nextNode().getAttribute('id'); "
         "r.removeChild(r.childNodes.item(1));"
         " var n; while ((n = l.nextNode())) s += n.nodeType; return s;",
         "a871"},
        // Children of a node that is in no tree.
        {"var f = doc.createElement('f'), l = f.childNodes; f.appendChild(doc.createTextNode('t')); "
         "f.appendChild(doc.createComment('c'));"
         " return l.length + l.item(1).nodeTypeString + f.removeChild(l.item(0)).data + l.length;",
         "2commentt1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        SetUp();
        EXPECT_EQ(Run(QString::fromUtf8(c.body)), QString::fromUtf8(c.expected));
    }
    // A change made outside the script between two runs shows in a kept list.
    SetUp();
    // Stores the list in a global and reads its last item, so the list has a position to remember
    // when the tree changes below.
    ASSERT_EQ(Run(QStringLiteral("kids = doc.documentElement.childNodes; return kids.length + kids.item(4).nodeName;")),
              QStringLiteral("5p:item"));
    // One child is added and one removed, so the length is 5 both before and after. A list that
    // compared only lengths would not notice the change and would still give p:item at index 4.
    doc.documentElement().appendChild(doc.createElement(QStringLiteral("added")));
    doc.documentElement().removeChild(doc.documentElement().firstChild());
    EXPECT_EQ(Run(QStringLiteral("return kids.length + kids.item(4).nodeName + kids.item(0).getAttribute('id');")),
              QStringLiteral("5addedb"));
}

TEST_F(ScriptDomTest, WrappersOfFreedNodesAreNeverHandedOutAgain)
{
    // Nodes made and removed, their wrappers dropped and deleted: new nodes
    // (which may take the freed ones' memory) get wrappers of their own.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Both %1 become the round, so names run from e0_0 to e5_299 and none occurs twice. A
        // wrapper left over from an earlier node would therefore show a wrong name or k and raise
        // "bad". The attribute comes back as text, hence String(k) beside the strict comparison.
        // Every element is removed again, so the root ends with its five children.
        EXPECT_EQ(
            Run(QStringLiteral("var r = doc.documentElement, bad = 0;"
                               " for (var k = 0; k < 300; ++k) {"
                               "  var e = doc.createElement('e%1_' + k); e.setAttribute('k', k); r.appendChild(e);"
                               "  var back = r.lastChild; if (back.nodeName !== 'e%1_' + k || back.getAttribute('k') "
                               "!== String(k)) ++bad;"
                               "  r.removeChild(back);"
                               " } return bad + '|' + r.childNodes.length;")
                    .arg(round)),
            QStringLiteral("0|5"));
        // The collection comes first, since the factory can give up only those wrappers that the
        // engine no longer reaches.
        Collect();
        Factory()->WrapperCount(); // deletes the wrappers no script reaches
    }
    // The document's own wrapper, which the test keeps, and little else.
    EXPECT_LT(Factory()->WrapperCount(), 10);
}

TEST_F(ScriptDomTest, AKeptNodeKeepsItsObjectWhileOthersComeAndGo)
{
    // The marker is a property put on the script object, not on the node. The node itself is the
    // first item, which stays in the tree throughout.
    ASSERT_EQ(Run(QStringLiteral("kept = doc.documentElement.firstChild; kept.marker = 'mine'; return 1;")),
              QStringLiteral("1"));
    // Far more wrappers than are ever kept, with collections between.
    for (int round = 0; round < 3; ++round) {
        // Three rounds of 6000 make 18,000 elements, each added and removed again, so the first
        // child is still the first item at the end.
        ASSERT_EQ(Run(QStringLiteral(
                      "var r = doc.documentElement; for (var k = 0; k < 6000; ++k) { var e = doc.createElement('m');"
                      " r.appendChild(e); r.lastChild.nodeName; r.removeChild(r.lastChild); } return 1;")),
                  QStringLiteral("1"));
        Collect();
    }
    // The kept object must still be the one given out for its node, and must still lead to its
    // parent, after all the others have come and gone.
    EXPECT_EQ(Run(QStringLiteral(
                  "var f = doc.documentElement.firstChild;"
                  " return [kept === f, f.getAttribute('id'), kept.parentNode === doc.documentElement].join();")),
              QStringLiteral("true,a,true"));
}

TEST_F(ScriptDomTest, WrappersTakenBackShowNothingOfTheirLastNode)
{
    // Wrappers of every kind get script-side marks, then become unreachable
    // and are taken back; the nodes reached next must look fresh and have
    // the members of their own kind.
    ASSERT_EQ(Run(QStringLiteral("var r = doc.documentElement;"
                                 " for (var k = 0; k < 3000; ++k) { var e = doc.createElement('old'); e.appendChild("
                                 "doc.createTextNode('t')); e.setAttribute('a', 'v'); r.appendChild(e);"
                                 "  var back = r.lastChild; back.tag = k; back.objectName = 'was' + k;"
                                 "  back.firstChild.tag = k; back.getAttributeNode('a').tag = k; r.removeChild(back); }"
                                 " return 1;")),
              QStringLiteral("1"));
    // Followed by WrapperCount, as the wrappers have to be free before the next script asks for
    // 3000 new elements and can be given used ones.
    Collect();
    Factory()->WrapperCount(); // takes back the wrappers no script reaches
    // Two kinds of marks are looked for: "tag" is a property the script added, while objectName
    // belongs to every QObject, so clearing one would not clear the other. The name, attribute,
    // child type and the getAttribute method then show that a wrapper which served one node fully
    // serves the next. At most three faults are reported, to keep a failure readable.
    EXPECT_EQ(
        Run(QStringLiteral(
            "var r = doc.documentElement, bad = [];"
            " for (var k = 0; k < 3000; ++k) { var e = doc.createElement('new' + k); e.appendChild("
            "doc.createComment('c')); e.setAttribute('b', k); r.appendChild(e);"
            "  var back = r.lastChild, c = back.firstChild, a = back.getAttributeNode('b');"
            "  if (back.tag !== undefined || back.objectName !== '' || c.tag !== undefined || a.tag !== undefined)"
            "   bad.push('marked ' + k);"
            "  if (back.nodeName !== 'new' + k || back.getAttribute('b') !== String(k) || c.data !== 'c'"
            "   || c.nodeType !== 8 || a.value !== String(k) || typeof back.getAttribute !== 'function')"
            "   bad.push('wrong ' + k);"
            "  r.removeChild(back); }"
            " return bad.slice(0, 3).join() || 'ok';")),
        QStringLiteral("ok"));
    // A node whose wrapper was taken back is reached again as itself.
    Collect();
    Factory()->WrapperCount();
    // The first item was given no tag, so one showing up here would have come from another node's
    // wrapper.
    EXPECT_EQ(Run(QStringLiteral("var f = doc.documentElement.firstChild; return f.tag === undefined && "
                                 "f.getAttribute('id') === 'a' && f === doc.selectSingleNode('//item');")),
              QStringLiteral("true"));
}

TEST_F(ScriptDomTest, ListsAndMapsTakenBackStartAfresh)
{
    // Lists and maps read part way, marked, and dropped; a list kept by the
    // script goes on where it was.
    ASSERT_EQ(
        Run(QStringLiteral(
            "kept = doc.documentElement.childNodes; kept.nextNode(); keptMap = doc.documentElement.attributes;"
            " for (var k = 0; k < 3000; ++k) { var l = doc.documentElement.childNodes; l.nextNode(); l.nextNode();"
            "  l.objectName = 'old'; var m = doc.selectSingleNode('//item').attributes; m.nextNode();"
            "  doc.selectNodes('//item').nextNode(); } return 1;")),
        QStringLiteral("1"));
    Collect();
    // The kept list and map are still counted; the thousands made in the loop are not.
    ASSERT_LT(Factory()->ListCount(), 10);
    // The second item is b: its children are the text "two" and a CDATA section, and it has one
    // attribute. Four elements have an id, the root first. The dropped lists had already moved on
    // by one or two nodes, so a reused list that kept its position would start at the wrong node.
    EXPECT_EQ(Run(QStringLiteral(
                  "var bad = [];"
                  " for (var k = 0; k < 3000; ++k) { var item = doc.selectNodes('//item').item(1), l = item.childNodes,"
                  "  m = item.attributes, s = doc.selectNodes('//*[@id]');"
                  "  if (l.objectName !== '' || l.nextNode().data !== 'two' || l.length !== 2) bad.push('list ' + k);"
                  "  if (m.nextNode().value !== 'b' || m.length !== 1) bad.push('map ' + k);"
                  "  if (s.nextNode().getAttribute('id') !== 'r' || s.length !== 4) bad.push('selection ' + k); }"
                  " return bad.slice(0, 3).join() || 'ok';")),
              QStringLiteral("ok"));
    // One nextNode was called on the kept list before the others came and went, so it goes on with
    // b, and the kept map still belongs to the root: "br".
    EXPECT_EQ(Run(QStringLiteral("return kept.nextNode().getAttribute('id') + keptMap.getNamedItem('id').value;")),
              QStringLiteral("br"));
}

TEST_F(ScriptDomTest, SaveAndLoadThroughTheWrappers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    // Both %1 become the same path. The copy made without children starts empty, so the two items
    // it finds can only have come from the file, and its url must be the path it loaded.
    EXPECT_EQ(Run(QStringLiteral("doc.save('%1'); var d = doc.cloneNode(false); return [d.load('%1'), "
                                 "d.selectNodes('//item').length, d.url].join('|');")
                      .arg(path)),
              QStringLiteral("true|2|") + path);
    // The first six characters hold "false" and the minus sign, so the test asks for a negative
    // error code without fixing which one.
    EXPECT_EQ(Run(QStringLiteral("var d = doc.cloneNode(false); return d.load('%1') + '' + d.parseError.errorCode;")
                      .arg(dir.filePath(QStringLiteral("missing.xml"))))
                  .left(6),
              QStringLiteral("false-"));
}

// A script's save writes as the editor's save does: never a document without
// a root element; the file's other names, owner, group and ACL kept; a file
// another program holds, or changed since the script loaded it, left alone.
TEST_F(ScriptDomTest, ASaveKeepsWhatTheFileHasAndRefusesWhatAnEditorSaveRefuses)
{
    using namespace qrx::test;
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.xml"));
    const QString b = dir.filePath(QStringLiteral("b.xml"));
    // Opens the existing file and cuts it to nothing, so the inode and its links stay, as when
    // another program writes in place. An ASSERT returns from the lambda only, not from the test.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // A file that cannot be opened reads as empty, which no comparison below expects.
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The structure starts as zeros, so a failing stat gives inode 0 and not leftover memory.
    const auto statOf = [](const QString& path) {
        struct stat st = {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
    };
    // Empty when the file has no ACL, or when it would not fit into the buffer.
    const auto aclOf = [](const QString& path) {
        char value[1024];
        const ssize_t got = ::getxattr(QFile::encodeName(path).constData(), kAccessAcl, value, sizeof value);
        return got > 0 ? QByteArray(value, int(got)) : QByteArray();
    };
    write(a, "<r>old</r>");
    // Two names for one file. A save that wrote a new file and renamed it over the first name
    // would leave b with the old text.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);
    // Gives one more user the right to read. With an ACL the group bits of the mode show the mask,
    // so a mask of 4 agrees with the 0640 set above.
    const QByteArray acl = Acl({{kAclUserObj, 6, kAclNoId},
                                {kAclUser, 4, 65534},
                                {kAclGroupObj, 0, kAclNoId},
                                {kAclMask, 4, kAclNoId},
                                {kAclOther, 0, kAclNoId}});
    // Not every file system takes ACLs. Where this fails, the check of the ACL further down is
    // left out, and the rest of the test still runs.
    const bool acls = ::setxattr(QFile::encodeName(a).constData(), kAccessAcl, acl.constData(), size_t(acl.size()), 0)
                      == 0;
    // Only the superuser may give a file away. With another owner than the running process, a save
    // that made a new file would show in the owner and group.
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        ASSERT_EQ(::chown(QFile::encodeName(a).constData(), 65534, 65534), 0);
    }
    // Taken after the link, mode, ACL and owner are all set, since each of them changes what stat
    // reports.
    const struct stat before = statOf(a);

    // Without a root element nothing is written.
    const QString rootless = Run(QStringLiteral("doc.cloneNode(false).save('%1'); return 'saved';").arg(a));
    // The exclamation mark comes from Run and means the script ended in an error, so it never got
    // to return "saved".
    EXPECT_TRUE(rootless.startsWith('!') && rootless.contains(QStringLiteral("no root element")))
        << rootless.toStdString();
    EXPECT_EQ(read(a), "<r>old</r>");

    EXPECT_EQ(Run(QStringLiteral("doc.save('%1'); return 'saved';").arg(a)), QStringLiteral("saved"));
    const struct stat after = statOf(a);
    EXPECT_TRUE(read(a).contains("<item id=\"a\">one</item>"));
    // The second name shows the new text, and together with the unchanged inode this proves that
    // the save wrote into the same file.
    EXPECT_EQ(read(b), read(a));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    // The mask leaves the permission bits with setuid, setgid and sticky, and drops the file type.
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (acls) {
        EXPECT_EQ(aclOf(a), acl);
    }

    // Loaded by the script, then changed by another program: left alone.
    EXPECT_EQ(Run(QStringLiteral("loaded = doc.cloneNode(false); return loaded.load('%1');").arg(a)),
              QStringLiteral("true"));
    // Comes after the load above, so what the loaded document knows of the file no longer fits it.
    write(a, "<r>another program's</r>");
    const QString changed = Run(QStringLiteral("loaded.save('%1'); return 'saved';").arg(a));
    EXPECT_TRUE(changed.startsWith('!') && changed.contains(QStringLiteral("changed by another program")))
        << changed.toStdString();
    // The refused save must not have cut the file short either: the other program's text is
    // complete.
    EXPECT_EQ(read(a), "<r>another program's</r>");

    // Held by another program: not written, and the script is told why.
    QFile other(a);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // A flock lock belongs to the open file, not to the process, so it stands in the way of a
    // second open in this same process as well. LOCK_NB returns at once instead of waiting. The
    // lock lasts until "other" is closed at the end of the test, and so covers the save below.
    ASSERT_EQ(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    const QString held = Run(QStringLiteral("doc.save('%1'); return 'saved';").arg(a));
    EXPECT_TRUE(held.startsWith('!') && held.contains(QStringLiteral("locked"))) << held.toStdString();
    EXPECT_EQ(read(a), "<r>another program's</r>");
}

} // namespace
