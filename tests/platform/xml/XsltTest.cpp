// transformNode / transformNodeToObject on libxslt.

#include "platform/xml/DomDocument.h"
#include "tests/support/DomErrorCode.h"
#include "platform/xml/LibxmlMemory.h"
#include "platform/xml/Xslt.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

using namespace qrx::xml;
using qrx::test::codeOf;

namespace {

// Runs transforms through transformNode, which returns text, and transformNodeToObject, which
// fills a document, and checks results, errors and what is left behind. The work is done in a
// worker that a step hook can end, that limits on total memory and on a single block bound, and
// that tests can pause at a chosen instruction. These settings are global: exchanging the hook or
// setting a limit returns the earlier value, which tests use to restore it. Some results are
// compared with xsltproc on the same files. codeOf turns a thrown error into its code, with 0 for
// none, and can hand over its text.
DomDocument parse(const QString& text)
{
    DomDocument d = DomDocument::create();
    EXPECT_TRUE(d.loadXML(text)) << d.parseError().reason.toStdString();
    return d;
}

// Opens the root element and leaves it open, so each sheet built on it adds the closing tag
// itself.
const QString kHead = QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>");

} // namespace

TEST(DomXslt, TransformStartsAtTheGivenNodeWithTheRootKept)
{
    DomDocument src = parse("<r><a x='1'>t</a><b/></r>");
    // The output has no XML declaration, so the rows can compare bare text.
    DomDocument sheet = parse(kHead
                              + "<xsl:output method='xml' omit-xml-declaration='yes'/>"
                                "<xsl:template match='/'>ROOT</xsl:template>"
                                "<xsl:template match='a'>[a:<xsl:value-of select='count(/r/*)'/>]</xsl:template>"
                                "<xsl:template match='@x'>[x=<xsl:value-of select='.'/>]</xsl:template>"
                                "<xsl:template match='text()'>[text:<xsl:value-of select='.'/>]</xsl:template>"
                                "</xsl:stylesheet>");
    struct Case
    {
        const char* what;
        DomNode start;
        const char* expected;
    };
    const Case cases[] = {
        {"document", src, "ROOT"},
        {"element", src.selectSingleNode("/r/a"), "[a:2]"},
        {"attribute", src.selectSingleNode("/r/a/@x"), "[x=1]"},
        {"text", src.selectSingleNode("/r/a/text()"), "[text:t]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.start.transformNode(sheet).trimmed(), QString::fromUtf8(c.expected));
    }
}

// The text says UTF-16 whatever the style sheet's output asks, and carries every character, those
// of a UTF-16 file the transform reads too.
TEST(DomXslt, TextOutputSaysUtf16AndDomOutputKeepsNamespaces)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString side = dir.filePath("side.xml");
    QFile file(side);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString sideText = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><s>\u00fc</s>");
    // The byte order mark of little-endian UTF-16. QString holds its units in the order of the
    // host, so the text written next fits the mark on a little-endian machine.
    file.write("\xff\xfe");
    // Two bytes for each unit, as size() counts UTF-16 units and not characters.
    file.write(reinterpret_cast<const char*>(sideText.utf16()), sideText.size() * 2);
    // Closed before the transform, which opens the file by itself and would miss bytes still
    // buffered.
    file.close();
    // One character each from Latin-1, from outside the basic plane (a surrogate pair) and from
    // Chinese; ISO-8859-1, which the sheet asks for, could carry only the first.
    DomDocument src = parse("<r>\u00e9 \U0001F600 \u4e2d</r>");
    DomDocument sheet =
        parse(kHead
              + "<xsl:output encoding='ISO-8859-1'/><xsl:template match='/'><p:out xmlns:p='urn:p'>"
                "<xsl:value-of select='r'/>|<xsl:value-of select=\"document('"
              + QUrl::fromLocalFile(side).toString() + "')/s\"/></p:out></xsl:template></xsl:stylesheet>");
    const QString text = src.transformNode(sheet);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<p:out xmlns:p=\"urn:p\">\u00e9 \U0001F600 \u4e2d|\u00fc</p:out>")))
        << text.toStdString();
    sheet = parse(kHead
                  + "<xsl:template match='/'><p:out xmlns:p='urn:p'><xsl:value-of select='r'/></p:out>"
                    "</xsl:template></xsl:stylesheet>");
    DomDocument out = DomDocument::create();
    // Old content, which the result has to replace.
    out.loadXML("<old/>");
    src.transformNodeToObject(sheet, out);
    EXPECT_EQ(out.documentElement().nodeName(), "p:out");
    // The namespace has to be a property of the element, not just a declaration in its text.
    EXPECT_EQ(out.documentElement().namespaceURI(), "urn:p");
    EXPECT_EQ(out.documentElement().text(), QStringLiteral("\u00e9 \U0001F600 \u4e2d"));
}

TEST(DomXslt, StyleSheetMayBeAnElementOfALargerDocument)
{
    // The xsl prefix is declared on the outer element, so the sheet is complete only with the
    // namespaces in scope where it stands.
    DomDocument holder = parse("<bundle xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                               "<xsl:stylesheet version='1.0'><xsl:output method='text'/>"
                               "<xsl:template match='/'>n=<xsl:value-of select='count(//*)'/></xsl:template>"
                               "</xsl:stylesheet></bundle>");
    DomDocument src = parse("<r><a/></r>");
    // The 2 counts r and a in the source, not the elements around or in the sheet.
    EXPECT_EQ(src.transformNode(holder.documentElement().firstChild()), "n=2");
}

TEST(DomXslt, SourceIsNeverChangedByStripSpace)
{
    DomDocument src = DomDocument::create();
    // Has to come before the load, which would otherwise drop the blanks the test is about.
    src.setPreserveWhiteSpace(true);
    ASSERT_TRUE(src.loadXML("<r> <a/> <b/> </r>"));
    const QString before = src.xml();
    DomDocument sheet = parse(kHead
                              + "<xsl:strip-space elements='*'/><xsl:output method='text'/>"
                                "<xsl:template match='/'><xsl:value-of select='count(//node())'/></xsl:template>"
                                "</xsl:stylesheet>");
    // Below the root are r, a, b and three blank texts, 6 nodes; stripping leaves 3. The second
    // run below has to give 3 again, from a source that still has its blanks.
    EXPECT_EQ(src.transformNode(sheet), "3");
    EXPECT_EQ(src.xml(), before);
    EXPECT_EQ(src.transformNode(sheet), "3");
}

TEST(DomXslt, FailuresAreEFailWithTheirText)
{
    DomDocument src = parse("<r/>");
    struct Case
    {
        const char* what;
        QString sheet;
        const char* textPart;
    };
    // The last sheet is valid and gives plain text, which transformNode could return but which
    // cannot become a document; that is why the rows go through transformNodeToObject.
    const Case cases[] = {
        {"not a style sheet", "<notxsl/>", ""},
        {"terminating message",
         kHead
             + "<xsl:template match='/'><xsl:message terminate='yes'>stop "
               "here</xsl:message></xsl:template></xsl:stylesheet>",
         "stop here"},
        {"script block",
         "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
         "xmlns:msxsl='urn:schemas-microsoft-com:xslt'>"
         "<msxsl:script language='JScript'>1</msxsl:script></xsl:stylesheet>",
         "script"},
        {"text into a document",
         kHead + "<xsl:output method='text'/><xsl:template match='/'>plain</xsl:template></xsl:stylesheet>",
         "well-formed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DomDocument sheet = parse(c.sheet);
        DomDocument out = DomDocument::create();
        QString text;
        EXPECT_EQ(codeOf([&] { src.transformNodeToObject(sheet, out); }, &text), hr::E_FAIL);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.textPart))) << text.toStdString();
        // A failed transform leaves the target as empty as it was.
        EXPECT_FALSE(out.hasChildNodes());
    }
}

TEST(DomXslt, NodeSetExtensionWorksAndWritesAreForbidden)
{
    DomDocument src = parse("<r/>");
    // XSLT 1.0 allows no path into a variable that holds a result tree; node-set makes its two a
    // elements reachable, which gives 2.
    DomDocument sheet =
        parse("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
              "xmlns:msxsl='urn:schemas-microsoft-com:xslt'><xsl:output method='text'/>"
              "<xsl:variable name='v'><a/><a/></xsl:variable>"
              "<xsl:template match='/'><xsl:value-of select='count(msxsl:node-set($v)/a)'/></xsl:template>"
              "</xsl:stylesheet>");
    EXPECT_EQ(src.transformNode(sheet), "2");

    QTemporaryDir dir;
    const QString target = dir.filePath("written.txt");
    // Version 1.1 has xsl:document, which libxslt would carry out by writing the file; the target
    // must not exist afterwards.
    DomDocument writer = parse("<xsl:stylesheet version='1.1' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                               "<xsl:template match='/'><xsl:document href='"
                               + target
                               + "'>x</xsl:document></xsl:template>"
                                 "</xsl:stylesheet>");
    EXPECT_EQ(codeOf([&] { src.transformNode(writer); }), hr::E_FAIL);
    EXPECT_FALSE(QFile::exists(target));
    DomDocument reader = parse(kHead
                               + "<xsl:output method='text'/><xsl:template match='/'>"
                                 "<xsl:value-of select=\"count(document('http://example.invalid/x.xml'))\"/>"
                                 "</xsl:template></xsl:stylesheet>");
    QString text;
    // Two outcomes are right: an error, or an empty node-set that counts as 0. What may not happen
    // is a document from the network. The text is set only when nothing is thrown.
    const HResult code = codeOf([&] { text = src.transformNode(reader); });
    EXPECT_TRUE(code == hr::E_FAIL || text == "0") << text.toStdString();
}

TEST(DomXslt, DocumentFunctionResolvesAgainstTheSourcePath)
{
    QTemporaryDir dir;
    QFile side(dir.filePath("side.xml"));
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
    side.write("<side>found</side>");
    side.close();
    QFile main(dir.filePath("main.xml"));
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("<r/>");
    main.close();
    DomDocument src = DomDocument::create();
    // Loaded from a path and not from text, since document() with / as its second argument takes
    // its base from the source document; side.xml is then found next to main.xml.
    ASSERT_TRUE(src.load(dir.filePath("main.xml")));
    DomDocument sheet =
        parse(kHead
              + "<xsl:output method='text'/><xsl:template match='/'>"
                "<xsl:value-of select=\"document('side.xml', /)/side\"/></xsl:template></xsl:stylesheet>");
    EXPECT_EQ(src.transformNode(sheet), "found");
}

TEST(DomXslt, OutputEqualsXsltprocOnTheSameFiles)
{
    QTemporaryDir dir;
    const QByteArray source =
        "<?xml version=\"1.0\"?>\n<list xmlns:x=\"urn:x\"><x:i n=\"2\">b &amp; c</x:i><x:i n=\"1\">a</x:i>"
        "<!--note--><?keep me?></list>";
    // Sorting on n turns the order round: the item with a gets pos 1, the one with b pos 2.
    const QByteArray sheet = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                             "xmlns:x=\"urn:x\"><xsl:output method=\"xml\" indent=\"yes\"/>"
                             "<xsl:template match=\"/list\"><out><xsl:for-each select=\"x:i\"><xsl:sort select=\"@n\"/>"
                             "<row pos=\"{position()}\"><xsl:value-of select=\".\"/></row></xsl:for-each>"
                             "<xsl:copy-of select=\"comment()|processing-instruction()\"/></out></xsl:template>"
                             "</xsl:stylesheet>";
    // The file is closed when the lambda returns, so xsltproc finds it complete.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    const QString srcPath = write("src.xml", source);
    const QString sheetPath = write("sheet.xsl", sheet);
    QProcess proc;
    // The option keeps xsltproc off the network, as the transform under test is.
    proc.start("xsltproc", {"--nonet", sheetPath, srcPath});
    // Without the program there is nothing to compare with, so the test is skipped and does not
    // fail.
    if (!proc.waitForStarted(30000))
        GTEST_SKIP() << "xsltproc is not available";
    ASSERT_TRUE(proc.waitForFinished(30000));
    ASSERT_EQ(proc.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    // The sheet names no encoding, so xsltproc writes UTF-8 here.
    QString expected = QString::fromUtf8(proc.readAllStandardOutput());
    // The only intended difference: our text says what it is, UTF-16.
    expected.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");

    DomDocument src = DomDocument::create();
    ASSERT_TRUE(src.load(srcPath));
    DomDocument xsl = DomDocument::create();
    ASSERT_TRUE(xsl.load(sheetPath));
    EXPECT_EQ(src.transformNode(xsl).toStdString(), expected.toStdString());
}

// The step hook can stop a transform between its steps: a false answer ends a
// runaway transform (of text or into a document) as cancelled, the output
// document stays as it was, and the hook in place before comes back.
TEST(DomXslt, AStepHookStopsARunawayTransform)
{
    QString nodes;
    for (int i = 0; i < 3000; ++i)
        nodes += "<n/>";
    DomDocument src = parse("<r>" + nodes + "</r>");
    // Nine million steps: far longer than any test waits.
    DomDocument runaway = parse(kHead
                                + "<xsl:template match='/'><out><xsl:for-each select='//n'>"
                                  "<xsl:for-each select='//n'><x/></xsl:for-each>"
                                  "</xsl:for-each></out></xsl:template></xsl:stylesheet>");
    DomDocument quick = parse(kHead + "<xsl:template match='/'><out/></xsl:template></xsl:stylesheet>");
    int asked = 0;
    bool outerAsked = false;
    // The assignment is also the answer: it records that the hook was asked and returns true, so a
    // transform would go on.
    const xslt::StepHook outer = [&] { return outerAsked = true; };
    xslt::exchangeStepHook(outer);
    // Answers true twice and false from the third question on; outer comes back as the previous
    // hook.
    const xslt::StepHook previous = xslt::exchangeStepHook([&] { return ++asked < 3; });
    DomDocument output = parse("<kept/>");
    QString text;
    EXPECT_EQ(codeOf([&] { src.transformNode(runaway); }, &text), xslt::kTransformCancelled);
    EXPECT_EQ(text, "The transform was cancelled.");
    // Counting starts anew, so the second transform is stopped at its own third question.
    asked = 0;
    EXPECT_EQ(codeOf([&] { src.transformNodeToObject(runaway, output); }), xslt::kTransformCancelled);
    EXPECT_EQ(output.documentElement().nodeName(), "kept");
    // A transform the hook lets run ends as usual (the hook is asked on a clock, so the one that
    // counts to three could stop even this one on a slow machine).
    xslt::exchangeStepHook([] { return true; });
    EXPECT_EQ(codeOf([&] { src.transformNodeToObject(quick, output); }), 0);
    EXPECT_EQ(output.documentElement().nodeName(), "out");
    xslt::exchangeStepHook(previous);
    // The outer hook was replaced, not chained: it was not asked while another hook was set, and
    // no transform ran after it came back.
    EXPECT_FALSE(outerAsked);
    // Leaves no hook for the tests that follow.
    xslt::exchangeStepHook({});
}

// A stop reaches inside one instruction: a single xsl:value-of whose
// expression would run for a long time (every node counts all the nodes
// before it) ends as cancelled at the hook's second question, of text or
// into a document, and the output stays as it was. The hook may be asked on
// while the transform winds down: only its events matter then.
TEST(DomXslt, AStopReachesInsideOneInstruction)
{
    // The n at place i, counted from 0, has i before it, so the expression visits 0 + 1 + ... +
    // 19999, about 200 million nodes, all in one instruction.
    QString nodes;
    for (int i = 0; i < 20000; ++i)
        nodes += "<n/>";
    DomDocument src = parse("<r>" + nodes + "</r>");
    DomDocument costly = parse(kHead
                               + "<xsl:template match='/'><out><xsl:value-of "
                                 "select='count(//n[count(preceding::n) &gt;= 0])'/></out></xsl:template>"
                                 "</xsl:stylesheet>");
    int asked = 0;
    // True once, then false for good.
    const xslt::StepHook previous = xslt::exchangeStepHook([&] { return ++asked < 2; });
    EXPECT_EQ(codeOf([&] { src.transformNode(costly); }), xslt::kTransformCancelled);
    EXPECT_GE(asked, 2);
    asked = 0;
    DomDocument output = parse("<kept/>");
    EXPECT_EQ(codeOf([&] { src.transformNodeToObject(costly, output); }), xslt::kTransformCancelled);
    EXPECT_EQ(output.documentElement().nodeName(), "kept");
    xslt::exchangeStepHook(previous);
}

// A transform that takes more memory than it may is stopped with an error
// naming the limit, the output untouched; one within it runs as usual.
TEST(DomXslt, ATransformPastTheMemoryLimitStops)
{
    QString nodes;
    for (int i = 0; i < 3000; ++i)
        nodes += "<n/>";
    DomDocument src = parse("<r>" + nodes + "</r>");
    // Nine million result elements: far more than the limit below.
    DomDocument growing = parse(kHead
                                + "<xsl:template match='/'><out><xsl:for-each select='//n'>"
                                  "<xsl:for-each select='//n'><x/></xsl:for-each>"
                                  "</xsl:for-each></out></xsl:template></xsl:stylesheet>");
    DomDocument small = parse(kHead
                              + "<xsl:template match='/'><out><xsl:copy-of select='//n'/></out>"
                                "</xsl:template></xsl:stylesheet>");
    // Set after the source and the sheets are parsed; the old value goes back at the end, which is
    // reached even when a check fails, since expectations do not leave the function.
    const qint64 before = xslt::setMemoryLimit(32 * 1024 * 1024);
    QString text;
    EXPECT_EQ(codeOf([&] { src.transformNode(growing); }, &text), hr::E_OUTOFMEMORY);
    EXPECT_TRUE(text.contains("32 MB")) << text.toStdString();
    DomDocument output = parse("<kept/>");
    EXPECT_EQ(codeOf([&] { src.transformNodeToObject(growing, output); }), hr::E_OUTOFMEMORY);
    EXPECT_EQ(output.documentElement().nodeName(), "kept");
    // Copies 3000 elements, well within the 32 MB: the limit stops only what exceeds it, and the
    // earlier stops do not count against this run.
    EXPECT_EQ(codeOf([&] { src.transformNodeToObject(small, output); }), 0);
    EXPECT_EQ(output.documentElement().childNodes().length(), 3000);
    xslt::setMemoryLimit(before);
}

// EXSLT is there as in xsltproc, beside msxsl:node-set; its document element may not write.
TEST(DomXslt, ExsltFunctionsAreAvailable)
{
    DomDocument src = parse("<r/>");
    DomDocument sheet = parse("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                              "xmlns:exsl='http://exslt.org/common' xmlns:str='http://exslt.org/strings'>"
                              "<xsl:output method='text'/><xsl:variable name='v'><a/><a/><a/></xsl:variable>"
                              "<xsl:template match='/'><xsl:value-of select=\"function-available('exsl:node-set')\"/>,"
                              "<xsl:value-of select='count(exsl:node-set($v)/a)'/>,"
                              "<xsl:value-of select=\"count(str:tokenize('x y'))\"/></xsl:template></xsl:stylesheet>");
    // The variable holds three a elements and tokenize splits x y at the blank into two, hence
    // true,3,2.
    EXPECT_EQ(src.transformNode(sheet), "true,3,2");

    QTemporaryDir dir;
    const QString target = dir.filePath("written.txt");
    // The prefix is named as an extension, so exsl:document is an instruction here; otherwise it
    // would be copied out as an ordinary element and prove nothing.
    DomDocument writer = parse("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                               "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
                               "<xsl:template match='/'><exsl:document href='"
                               + target + "'>x</exsl:document></xsl:template></xsl:stylesheet>");
    EXPECT_EQ(codeOf([&] { src.transformNode(writer); }), hr::E_FAIL);
    EXPECT_FALSE(QFile::exists(target));
}

namespace {

// What the libraries set up once, at the first transform (the extension
// functions they register), stays for the process: a baseline of their memory
// is taken after one.
void warmUp()
{
    // The whole text is compared, so this also checks the declaration and the line ends around the
    // result.
    EXPECT_EQ(parse("<r/>").transformNode(parse(kHead
                                                + "<xsl:template match='/'><out/></xsl:template>"
                                                  "</xsl:stylesheet>")),
              "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<out/>\n");
}

// The limits of a transform's memory, for the scope's life.
class MemoryLimitsScope
{
public:
    // The setters return what was in force, which the members keep. Zero does not mean that no
    // memory may be used: the doubling test completes a transform with a total of zero.
    MemoryLimitsScope(qint64 total, qint64 block)
        : m_total(xslt::setMemoryLimit(total))
        , m_block(xslt::setBlockLimit(block))
    { }
    // Runs when an assertion returns early too, so a test's limits do not carry over into the next
    // one.
    ~MemoryLimitsScope()
    {
        xslt::setMemoryLimit(m_total);
        xslt::setBlockLimit(m_block);
    }

private:
    qint64 m_total;
    qint64 m_block;
};

} // namespace

// A stop reaches the transform wherever it is, inside one long library call too: the worker
// paused at a chosen instruction is killed at the hook's answer, the transform ends as
// cancelled, nothing of the libraries' is left behind in this process, and the next transform
// runs as usual.
TEST(DomXslt, AStopEndsTheWorkerWhereverItIs)
{
    DomDocument src = parse("<r>" + QString("<n/>").repeated(200) + "</r>");
    DomDocument sheet = parse(kHead
                              + "<xsl:output method='text'/><xsl:template match='/'><xsl:for-each select='//n'>"
                                "<xsl:value-of select='position()'/>,</xsl:for-each></xsl:template>"
                                "</xsl:stylesheet>");
    warmUp();
    const QString full = src.transformNode(sheet);
    // Taken right after the full run, as it tells the count of the transform before it.
    const qint64 instructions = xslt::lastInstructionCount();
    // With more than ten instructions the three pause points are distinct and inside the run; 400,
    // say, would give 1, 200 and 399.
    ASSERT_GT(instructions, 10);
    // The baseline comes after the parses and the first transforms, so that a later difference
    // points to something a cancelled run left.
    const qint64 before = LibxmlMemory::liveBytes();
    // Lets the worker run until it has stopped at the chosen instruction, then answers false: the
    // cancel hits that point and does not depend on speed.
    const xslt::StepHook previous = xslt::exchangeStepHook([] { return !xslt::workerPaused(); });
    for (const qint64 at : {qint64(1), instructions / 2, instructions - 1}) {
        SCOPED_TRACE(at);
        xslt::setPauseAt(at);
        QString text;
        EXPECT_EQ(codeOf([&] { src.transformNode(sheet); }, &text), xslt::kTransformCancelled);
        EXPECT_EQ(text, "The transform was cancelled.");
        EXPECT_EQ(LibxmlMemory::liveBytes(), before);
        // The pause has to be lifted before the next run, or the hook would find the worker paused
        // and cancel that one as well.
        xslt::setPauseAt(0);
        EXPECT_EQ(src.transformNode(sheet), full);
    }
    xslt::exchangeStepHook(previous);
}

// The memory limit holds inside one library call too: str:tokenize over millions of characters
// ends naming the limit, and nothing is left behind in this process.
TEST(DomXslt, TheMemoryLimitHoldsInsideOneLibraryCall)
{
    const MemoryLimitsScope limits(32 * 1024 * 1024, 0);
    // 4 million characters give tokenize 2 million tokens, each a node of its own, all made before
    // the one instruction ends.
    DomDocument src = parse("<r>" + QString("a ").repeated(2000000) + "</r>");
    DomDocument tokenize = parse("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                                 "xmlns:str='http://exslt.org/strings'><xsl:template match='/'>"
                                 "<xsl:value-of select='count(str:tokenize(r))'/></xsl:template></xsl:stylesheet>");
    warmUp();
    const qint64 before = LibxmlMemory::liveBytes();
    QString text;
    EXPECT_EQ(codeOf([&] { src.transformNode(tokenize); }, &text), hr::E_OUTOFMEMORY) << text.toStdString();
    EXPECT_TRUE(text.contains("32 MB")) << text.toStdString();
    EXPECT_EQ(LibxmlMemory::liveBytes(), before);
}

// A template that doubles a string until something gives ends on the bound of
// a single block, long before libxml2's lengths overflow, and leaves none of
// its strings behind, run after run.
TEST(DomXslt, ARunawayStringEndsOnTheBlockBoundAndLeavesNothing)
{
    DomDocument src = parse("<r/>");
    // Doubles the string until it has `until` characters.
    auto doubling = [](int until) {
        // From ab the lengths run 2, 4, 8 and so on: for 1000 the calls stop at 1024 after nine
        // doublings, and each level writes its length on the way back.
        return parse(kHead
                     + QStringLiteral("<xsl:template match='/'><xsl:call-template name='d'><xsl:with-param name='s' "
                                      "select=\"'ab'\"/></xsl:call-template></xsl:template>"
                                      "<xsl:template name='d'><xsl:param name='s'/><xsl:if test='string-length($s) "
                                      "&lt; %1'><xsl:call-template name='d'><xsl:with-param name='s' "
                                      "select='concat($s, $s)'/></xsl:call-template></xsl:if>"
                                      "<xsl:value-of select='string-length($s)'/></xsl:template></xsl:stylesheet>")
                           .arg(until));
    };
    // The block bound alone is given a value, so the error below has to name it.
    const MemoryLimitsScope limits(0, 8 * 1024 * 1024);
    warmUp();
    // Strings of up to 1024 characters are far below the bound, so this run ends as usual.
    EXPECT_EQ(codeOf([&] { src.transformNode(doubling(1000)); }), 0);
    // At 2 to the power of 23 characters the string alone fills 8 MB and its end mark needs more,
    // so the bound is passed long before the 2 to the power of 30 asked for.
    DomDocument runaway = doubling(1 << 30);
    const qint64 before = LibxmlMemory::liveBytes();
    // Repeated, since a string lost in each run would add up and show in the count.
    for (int run = 0; run < 3; ++run) {
        QString text;
        EXPECT_EQ(codeOf([&] { src.transformNode(runaway); }, &text), hr::E_OUTOFMEMORY) << run;
        EXPECT_TRUE(text.contains("8 MB")) << text.toStdString();
        EXPECT_EQ(LibxmlMemory::liveBytes(), before) << run;
    }
}

// A runaway that grows without end is bounded by the system, not by the editor: the worker's
// address space is, and the transform ends naming the limit (in KB below one MB), run after run,
// with nothing left behind in this process.
TEST(DomXslt, ARunawayIsBoundedByTheSystem)
{
    DomDocument src = parse("<r>" + QString("<n/>").repeated(3000) + "</r>");
    DomDocument growing = parse(kHead
                                + "<xsl:template match='/'><out><xsl:for-each select='//n'>"
                                  "<xsl:for-each select='//n'><x/></xsl:for-each>"
                                  "</xsl:for-each></out></xsl:template></xsl:stylesheet>");
    // Comes before a limit is set, as its own transform might not fit in the 48 KB of the first
    // row.
    warmUp();
    const qint64 before = LibxmlMemory::liveBytes();
    const struct
    {
        qint64 limit;
        const char* named;
    } rows[] = {{48 * 1024, "more than 48 KB of memory"}, {64 * 1024 * 1024, "more than 64 MB of memory"}};
    for (const auto& r : rows) {
        // Made anew for each run of the outer loop, so the earlier limits are back before the next
        // row sets its own.
        const MemoryLimitsScope limits(r.limit, 0);
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(testing::Message() << r.named << ", run " << run);
            QString text;
            EXPECT_EQ(codeOf([&] { src.transformNode(growing); }, &text), hr::E_OUTOFMEMORY);
            EXPECT_TRUE(text.contains(QLatin1String(r.named))) << text.toStdString();
            EXPECT_EQ(LibxmlMemory::liveBytes(), before);
        }
    }
}

namespace {

// One style sheet for the comparison. It is saved beside src.xml, side.xml and base.xsl, so
// relative names in it lead to these.
struct XsltprocCase
{
    const char* what;
    const char* sheet;
};

// Style sheets that use what users' sheets use, for the comparison with xsltproc.
const XsltprocCase kXsltprocCases[] = {
    {"xml output, sorting, copies",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:x='urn:x'>"
     "<xsl:output method='xml' indent='yes'/><xsl:template match='/list'><out><xsl:for-each select='x:i'>"
     "<xsl:sort select='@n'/><row pos='{position()}'><xsl:value-of select='.'/></row></xsl:for-each>"
     "<xsl:copy-of select='comment()|processing-instruction()'/></out></xsl:template></xsl:stylesheet>"},
    {"html output",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:x='urn:x'>"
     "<xsl:output method='html'/><xsl:template match='/'><html><body><p><xsl:value-of select='//x:i[1]'/></p>"
     "<br/></body></html></xsl:template></xsl:stylesheet>"},
    {"text output, parameters",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:x='urn:x'>"
     "<xsl:output method='text'/><xsl:param name='sep' select=\"'; '\"/><xsl:template match='/'>"
     "<xsl:for-each select='//x:i'><xsl:call-template name='item'><xsl:with-param name='v' select='@n'/>"
     "</xsl:call-template><xsl:value-of select='$sep'/></xsl:for-each></xsl:template>"
     "<xsl:template name='item'><xsl:param name='v'/>[<xsl:value-of select='$v * 2'/>]</xsl:template>"
     "</xsl:stylesheet>"},
    {"EXSLT",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
     "xmlns:exsl='http://exslt.org/common' xmlns:str='http://exslt.org/strings' "
     "xmlns:math='http://exslt.org/math' xmlns:set='http://exslt.org/sets' xmlns:x='urn:x'>"
     "<xsl:output method='text'/><xsl:variable name='v'><a>3</a><a>1</a><a>3</a></xsl:variable>"
     "<xsl:template match='/'><xsl:value-of select='count(exsl:node-set($v)/a)'/>,"
     "<xsl:value-of select='math:max(exsl:node-set($v)/a)'/>,"
     "<xsl:value-of select='count(set:distinct(exsl:node-set($v)/a))'/>,"
     "<xsl:for-each select=\"str:tokenize('p q r')\"><xsl:value-of select='.'/></xsl:for-each>"
     "</xsl:template></xsl:stylesheet>"},
    {"document() beside the source",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
     "<xsl:output method='xml'/><xsl:template match='/'><got><xsl:copy-of select=\"document('side.xml')/side\"/>"
     "</got></xsl:template></xsl:stylesheet>"},
    {"xsl:import with an override",
     "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:x='urn:x'>"
     "<xsl:import href='base.xsl'/><xsl:output method='xml' omit-xml-declaration='yes'/>"
     "<xsl:template match='x:i'><mine><xsl:apply-imports/></mine></xsl:template></xsl:stylesheet>"},
};

} // namespace

// The result of a transform in the worker equals xsltproc's on the same files, for every kind of
// style sheet above; the one intended difference is that our text says it is UTF-16.
TEST(DomXslt, ResultsEqualXsltprocAcrossFeatures)
{
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    const QString srcPath =
        write("src.xml", "<?xml version=\"1.0\"?>\n<list xmlns:x=\"urn:x\"><x:i n=\"2\">b &amp; c</x:i>"
                         "<x:i n=\"1\">a</x:i><!--note--><?keep me?></list>");
    // Read by the document() sheet through its relative name.
    write("side.xml", "<side k=\"1\">found</side>");
    // The importing sheet overrides the template for x:i and calls this one by apply-imports, so
    // each base element ends up inside a mine element, all of them within all.
    write("base.xsl", "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                      "xmlns:x='urn:x'><xsl:template match='/'><all><xsl:apply-templates select='//x:i'/></all>"
                      "</xsl:template><xsl:template match='x:i'><base><xsl:value-of select='.'/></base>"
                      "</xsl:template></xsl:stylesheet>");
    // One source serves all the sheets, which works because a transform does not change it.
    DomDocument src = DomDocument::create();
    ASSERT_TRUE(src.load(srcPath));
    for (const XsltprocCase& c : kXsltprocCases) {
        SCOPED_TRACE(c.what);
        // The same name is used for each case; opening for writing cuts off the previous sheet.
        const QString sheetPath = write("sheet.xsl", c.sheet);
        QProcess proc;
        proc.start("xsltproc", {"--nonet", sheetPath, srcPath});
        if (!proc.waitForStarted(30000))
            GTEST_SKIP() << "xsltproc is not available";
        ASSERT_TRUE(proc.waitForFinished(30000));
        ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
        QString expected = QString::fromUtf8(proc.readAllStandardOutput());
        expected.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
        // The html method puts the encoding in a meta element as well, so it is replaced there
        // too.
        expected.replace("charset=UTF-8", "charset=UTF-16");
        DomDocument sheet = DomDocument::create();
        ASSERT_TRUE(sheet.load(sheetPath));
        EXPECT_EQ(src.transformNode(sheet).toStdString(), expected.toStdString());
    }
}

// The worker gets the source node for node: two adjacent texts stay two, a CDATA section stays
// one, attributes a DTD declares as IDs are found by id(), namespaces and xml:lang hold, and a
// transform of a node inside it starts at that very node.
TEST(DomXslt, TheSourceReachesTheWorkerNodeForNode)
{
    DomDocument src = parse("<!DOCTYPE r [<!ATTLIST a key ID #IMPLIED>]>"
                            "<r xmlns:p='urn:p' xml:lang='fr'><a key='k1'>x<![CDATA[<y>]]></a><p:b/><a key='k2'/>"
                            "<!--c--><?pi d?></r>");
    DomElement first = src.selectSingleNode("/r/a").toElement();
    // After this the first a has three text nodes in a row: x, the CDATA section and z.
    first.appendChild(src.createTextNode("z"));
    DomDocument sheet = parse(kHead
                              + "<xsl:output method='text'/><xsl:template match='/'>"
                                "<xsl:value-of select='count(/r/a[1]/text())'/>|"
                                "<xsl:value-of select=\"name(id('k2'))\"/>|"
                                "<xsl:value-of select=\"count(//*[lang('fr')])\"/>|"
                                "<xsl:value-of select=\"namespace-uri(/r/*[2])\"/>|"
                                "<xsl:value-of select='count(/r/comment() | /r/processing-instruction())'/>|"
                                "<xsl:value-of select='/r/a[1]'/></xsl:template>"
                                "<xsl:template match='text()'>[<xsl:value-of select='.'/>@"
                                "<xsl:value-of select='count(preceding-sibling::node())'/>]</xsl:template>"
                                "</xsl:stylesheet>");
    // In order: three text nodes in the first a; the name of the element id() finds by its key
    // attribute; four elements under xml:lang, r and its three children; the namespace of p:b; one
    // comment and one instruction; and the string value of the first a, with the CDATA text in its
    // place.
    EXPECT_EQ(src.transformNode(sheet), "3|a|4|urn:p|2|x<y>z");
    // Started at the CDATA section, the transform uses the template for text(); one node, x,
    // stands before it, hence @1.
    EXPECT_EQ(src.selectSingleNode("/r/a[1]/text()[2]").transformNode(sheet), "[<y>@1]");
}
