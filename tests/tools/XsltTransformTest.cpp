/*
 * Runs ManagerTools::TransformXslt from source to output and checks the returned string, the calls
 * that reached the window, the clipboard and the status left behind. The source is a node handed
 * in, a file with an optional XPath, or the active view. The style sheet is text, or a file with
 * an optional XPath, and without one the source itself is copied. The mode picks the output: 1
 * returns text, 2 fills the clipboard, modes such as 34 write a temporary file for a browser, 64
 * makes a palette item and 128 opens a new document. A failure gives an empty string with a status
 * message and delivers nothing.
 */
#include "EngineFixture.h"

#include "document/SelectionWatch.h"
#include "tools/XhtmlLibraryOutput.h"
#include "tools/TransformWatch.h"
#include "tools/XsltTransform.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>

namespace {

using namespace storestest;

// The XHTML helpers as the built-in ones, with every call written down.
class RecordingXhtml : public XhtmlLibraryOutput
{
public:
    // The list is kept by reference, so it must outlive this object. The fixture passes
    // window.calls, which puts helper calls and window calls into one list in the order they
    // happen.
    explicit RecordingXhtml(QStringList& calls)
        : m_calls(calls)
    { }
    // The call is noted before the built-in work runs, so a wrap that fails is in the list as
    // well.
    bool WrapInHtmlBody(const DomNode& node, DomElement& html) override
    {
        m_calls << QStringLiteral("WrapInHtmlBody ") + node.nodeName();
        return XhtmlLibraryOutput::WrapInHtmlBody(node, html);
    }
    void RemoveCharsetMeta(const DomDocument& document) override
    {
        m_calls << QStringLiteral("RemoveCharsetMeta");
        XhtmlLibraryOutput::RemoveCharsetMeta(document);
    }
    bool WriteHtmlFile(const DomDocument& document, const QString& path, QString& reason) override
    {
        m_calls << QStringLiteral("WriteHtmlFile");
        return XhtmlLibraryOutput::WriteHtmlFile(document, path, reason);
    }

private:
    QStringList& m_calls;
};

// Despite its name this copies nothing: it writes the number of a elements in the whole document,
// then a comment. The fixture's document has two, so the result is <out>2</out><!--c-->. The count
// starts at the document root, so it is 2 for the node /r as well. The comment behind the root
// element shows whether an output keeps more than that element.
const char* const kIdentity =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:output method='xml' omit-xml-declaration='yes'/>"
    "<xsl:template match='/|*'><out><xsl:value-of select='count(//a)'/></out><xsl:comment>c</xsl:comment>"
    "</xsl:template>"
    "</xsl:stylesheet>";

class XsltTransformTest : public EngineTest
{
protected:
    // The tools object has to exist before its helpers can be replaced. Both replacements write
    // into members of the fixture, so a test can read afterwards what was delivered.
    void SetUp() override
    {
        EngineTest::SetUp();
        t = &Tools(QString());
        t->Transform().SetXhtmlHelpers(std::make_unique<RecordingXhtml>(window.calls));
        // Collects the texts and reports success, so a test can also prove that nothing was
        // copied.
        t->Transform().SetClipboardWriter([this](const QString& text) {
            clipboard << text;
            return true;
        });
        // Holds a processing instruction, comments on both sides of the root, an attribute, a text
        // and two a elements, so a test can pick the kind of node it needs.
        document = Open(QStringLiteral("<?pi x?><!--before--><r k='v'><a/><p>t</p><a/></r><!--after-->"));
    }

    // Transforms a node with no source file and with StandardWeb as the window name. The style
    // text comes before the style file here, the reverse of TransformXslt. When a file is given
    // too, the text is the XPath that selects the style sheet in it.
    QString Transform(const DomNode& node, qint32 mode, const QString& styleText = QString(),
                      const QString& styleFile = QString())
    {
        return t->TransformXslt(node, QString(), QString(), 0, styleFile, styleText, mode,
                                QStringLiteral("StandardWeb"), 1);
    }

    DomNode Node(const char* path) const { return document->DomDocument().selectSingleNode(QLatin1String(path)); }

    // The file that the last browser call showed, loaded.
    DomDocument Shown()
    {
        DomDocument shown = DomDocument::create();
        EXPECT_FALSE(window.browserUrls.isEmpty());
        // The expectation above does not stop the function, and last() must not be called on an
        // empty list. In that case an empty document is returned.
        if (!window.browserUrls.isEmpty()) {
            // The browser was handed a URL, so it is turned back into a path before loading.
            EXPECT_TRUE(shown.load(QUrl(window.browserUrls.last()).toLocalFile()));
        }
        return shown;
    }

    ManagerTools* t = nullptr;
    std::shared_ptr<Document> document;
    QStringList clipboard;
};

TEST_F(XsltTransformTest, ElementToTheNamedBrowserWindow)
{
    // Mode 34 wraps the element for display: p ends up inside html and body in the XHTML
    // namespace, in a file ending in .htm.
    EXPECT_EQ(Transform(Node("/r/p"), 34), QStringLiteral("StandardWeb"));
    const DomDocument htm = Shown();
    EXPECT_TRUE(window.browserUrls.last().endsWith(QStringLiteral(".htm")));
    EXPECT_EQ(htm.documentElement().nodeName(), QStringLiteral("html"));
    EXPECT_EQ(htm.documentElement().namespaceURI(), QStringLiteral("http://www.w3.org/1999/xhtml"));
    EXPECT_EQ(htm.documentElement().firstChild().nodeName(), QStringLiteral("body"));
    EXPECT_EQ(htm.documentElement().firstChild().firstChild().nodeName(), QStringLiteral("p"));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("OpenUrlInBrowser 3 1 StandardWeb")));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("RemoveCharsetMeta")));
    // The file is also entered in the controller's list of temporary files.
    EXPECT_TRUE(Controller().TempFiles().contains(QUrl(window.browserUrls.last()).toLocalFile()));

    // 42 is 34 plus 8. The window stays the same, but the file ends in .xml and holds the bare
    // element.
    EXPECT_EQ(Transform(Node("/r/p"), 42), QStringLiteral("StandardWeb"));
    EXPECT_TRUE(window.browserUrls.last().endsWith(QStringLiteral(".xml")));
    EXPECT_EQ(Shown().documentElement().xml(), QStringLiteral("<p>t</p>"));
    // Still the one wrap from mode 34, so mode 42 did not go through WrapInHtmlBody.
    EXPECT_EQ(window.calls.filter(QStringLiteral("WrapInHtmlBody")).size(), 1);
}

TEST_F(XsltTransformTest, WindowChoiceByTheLowBits)
{
    // Above 32 the low three bits choose the window: 0, 1 and 2 arrive as 1, 2 and 3 in the call.
    // Higher values open nothing, and 47, which is 32 + 8 + 7, shows that the bit for 8 does not
    // change that. The given name is passed on and returned in row 34; rows 32 and 33 return b1
    // instead.
    const struct
    {
        qint32 mode;
        const char* call;
        const char* result;
    } rows[] = {
        {32, "OpenUrlInBrowser 1 1 ", "b1"},
        {33, "OpenUrlInBrowser 2 1 ", "b1"},
        {34, "OpenUrlInBrowser 3 1 StandardWeb", "StandardWeb"},
        {35, nullptr, ""},
        {36, nullptr, ""},
        {47, nullptr, ""},
    };
    for (const auto& r : rows) {
        window.calls.clear();
        // The calls are cleared for each row but the list of temporary files keeps growing, so its
        // size is taken before the transform.
        const qsizetype temporary = Controller().TempFiles().size();
        EXPECT_EQ(Transform(Node("/r/p"), r.mode), QLatin1String(r.result)) << r.mode;
        EXPECT_EQ(window.calls.filter(QStringLiteral("OpenUrlInBrowser")),
                  r.call ? QStringList{QLatin1String(r.call)} : QStringList())
            << r.mode;
        // The file is written either way.
        ASSERT_EQ(Controller().TempFiles().size(), temporary + 1);
        EXPECT_TRUE(QFileInfo::exists(Controller().TempFiles().last())) << r.mode;
    }
}

TEST_F(XsltTransformTest, TextOutputsWithoutAStyleSheet)
{
    // An attribute is written as name and quoted value, here k="v".
    Transform(Node("/r/@k"), 2);
    EXPECT_EQ(clipboard, QStringList{QStringLiteral("k=\"v\"")});
    // A whole document: its root alone, without the nodes around it.
    EXPECT_EQ(Transform(document->DomDocument(), 1), QStringLiteral("<r k=\"v\"><a/><p>t</p><a/></r>"));
    // A text node gives its bare text, with no element around it.
    EXPECT_EQ(Transform(Node("/r/p/text()"), 1), QStringLiteral("t"));
}

TEST_F(XsltTransformTest, StyleSheetOutputs)
{
    // With a style sheet the text keeps the nodes behind the root element: the comment and a line
    // end follow out, unlike the plain copy of a document.
    EXPECT_EQ(Transform(document->DomDocument(), 1, QLatin1String(kIdentity)),
              QStringLiteral("<out>2</out><!--c-->\n"));

    // Success in this mode also returns an empty string. The result is in the scratch palette
    // item, and the window is asked to show that item by its id.
    EXPECT_EQ(Transform(document->DomDocument(), 64, QLatin1String(kIdentity)), QString());
    const DomElement item = t->GetScratchPaletteItem();
    EXPECT_EQ(item.getAttribute(QStringLiteral("type")), QStringLiteral("11"));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("ShowPaletteItem ") + item.getAttribute(QStringLiteral("id"))));

    // The result is handed over as a document, so the returned string is empty again.
    EXPECT_EQ(Transform(Node("/r"), 128, QLatin1String(kIdentity)), QString());
    ASSERT_EQ(window.openedDoms.size(), 1);
    EXPECT_EQ(window.openedDoms[0].documentElement().xml(), QStringLiteral("<out>2</out>"));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("OpenDomInNewWindow ")));

    // From a file, the style sheet that an XPath selects in it.
    const QString sheet = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("sheets.xml"));
    WriteFile(sheet, QByteArray("<sheets>") + kIdentity + "</sheets>");
    EXPECT_EQ(
        t->TransformXslt(Node("/r"), QString(), QString(), 0, sheet, QStringLiteral("/sheets/*"), 1, QString(), 0),
        QStringLiteral("<out>2</out><!--c-->\n"));
}

TEST_F(XsltTransformTest, SourcesFromAFileAndFromTheActiveView)
{
    const QString source = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("source.xml"));
    WriteFile(source, "<s><a>1</a><a>2</a></s>");
    // The XPath runs over the loaded file, and the selected node, not the document, becomes the
    // source: the second a alone is copied.
    EXPECT_EQ(t->TransformXslt(DomNode(), source, QStringLiteral("/s/a[2]"), 0, QString(), QString(), 1, QString(), 0),
              QStringLiteral("<a>2</a>"));
    EXPECT_EQ(t->TransformXslt(DomNode(), source, QString(), 0, QString(), QString(), 1, QString(), 0),
              QStringLiteral("<s><a>1</a><a>2</a></s>"));
    // The rows are an XPath that finds nothing, one that does not parse, and the empty entry,
    // which stands for a missing file: it gets the name source.xml.missing and no XPath.
    for (const char* bad : {"/s/b", "/s/[", ""}) {
        const QString file = *bad ? source : source + QStringLiteral(".missing");
        EXPECT_EQ(t->TransformXslt(DomNode(), file, QLatin1String(bad), 0, QString(), QString(), 1, QString(), 0),
                  QString())
            << bad;
    }

    // No active view, then a view with a selection.
    EXPECT_EQ(t->TransformXslt(DomNode(), QString(), QString(), 0, QString(), QString(), 1, QString(), 0), QString());
    // With neither a node nor a file the source comes from the window. Without an XPath that is
    // the selected node p.
    window.activeDocument = document;
    window.selectedNode = Node("/r/p");
    EXPECT_EQ(t->TransformXslt(DomNode(), QString(), QString(), 0, QString(), QString(), 1, QString(), 0),
              QStringLiteral("<p>t</p>"));
    // With an XPath the view is asked through GetViewNode, so the result is an a although p is
    // still selected.
    EXPECT_EQ(t->TransformXslt(DomNode(), QString(), QStringLiteral("/r/a"), 1, QString(), QString(), 1, QString(), 0),
              QStringLiteral("<a/>"));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("GetViewNode /r/a 1 0")));
}

// A source file loads as an open loads it: entities its DTD declares come through a DTD named on
// the web, read from the system's catalog. One that cannot be loaded is a failure with its reason.
TEST_F(XsltTransformTest, SourceFilesLoadAsAnOpenDoesOrFailWithTheReason)
{
    const QDir root(qrx::test::TempRoot());
    // The DTD and the catalog lie side by side in the test folder. The catalog maps the public id
    // to docbookx.dtd, so the web address in the article need not be reached.
    WriteFile(root.filePath(QStringLiteral("docbookx.dtd")), "<!ENTITY mdash \"&#x2014;\">");
    WriteFile(root.filePath(QStringLiteral("catalog.xml")),
              "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>"
              "<public publicId='-//OASIS//DTD DocBook XML V4.5//EN' uri='docbookx.dtd'/></catalog>");
    // This must be set before the article is loaded, because the entity is found through the
    // catalog.
    qputenv("XML_CATALOG_FILES", QFile::encodeName(root.filePath(QStringLiteral("catalog.xml"))));
    const QString article = root.filePath(QStringLiteral("article.xml"));
    WriteFile(article, "<?xml version='1.0'?>\n<!DOCTYPE article PUBLIC '-//OASIS//DTD DocBook XML V4.5//EN' "
                       "'http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd'>\n<article>a&mdash;b</article>");
    // The brackets mark where the text begins and ends, so a source that lost its content would
    // show as [] and not as an empty answer.
    const QString sheet =
        QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                       "<xsl:output method='text'/><xsl:template match='/'>[<xsl:value-of "
                       "select='article'/>]</xsl:template></xsl:stylesheet>");
    // The entity mdash has become U+2014 between a and b, which shows that the DTD was read.
    EXPECT_EQ(t->TransformXslt(DomNode(), article, QString(), 0, QString(), sheet, 1, QString(), 0),
              QString::fromUtf8("[a\u2014b]"));

    const QString undeclared = root.filePath(QStringLiteral("undeclared.xml"));
    // XML itself predefines just amp, lt, gt, apos and quot, so nbsp needs a declaration, and this
    // file has none.
    WriteFile(undeclared, "<article>a&nbsp;b</article>");
    const QString broken = root.filePath(QStringLiteral("broken.xml"));
    WriteFile(broken, "<article>");
    const QString missing = root.filePath(QStringLiteral("missing.xml"));
    const struct
    {
        const char* what;
        QString file;
        // The parts the status message must contain. For the undeclared entity that is the file
        // and the name of the entity.
        QStringList named;
    } rows[] = {
        {"an entity nobody declares", undeclared, {undeclared, "nbsp"}},
        {"a file that is not well-formed", broken, {broken}},
        {"a missing file", missing, {missing}},
    };
    for (const auto& r : rows) {
        // One mode each for the returned text, the clipboard and the browser.
        for (qint32 mode : {1, 2, 34}) {
            SCOPED_TRACE(testing::Message() << r.what << ", mode " << mode);
            // Cleared for each pass, since the message of an earlier failure could otherwise
            // satisfy the checks.
            Controller().ClearStatus();
            window.calls.clear();
            EXPECT_EQ(t->TransformXslt(DomNode(), r.file, QString(), 0, QString(), sheet, mode, QString(), 0),
                      QString());
            EXPECT_FALSE(Controller().StatusOk());
            for (const QString& name : r.named)
                EXPECT_TRUE(Controller().StatusMessage().contains(name)) << Controller().StatusMessage().toStdString();
            // Counts the calls that open or show something. Other recorded calls, such as
            // RemoveCharsetMeta, would not match.
            EXPECT_TRUE(window.calls.filter(QRegularExpression(QStringLiteral("Open|Show"))).isEmpty());
        }
    }
    // Mode 2 ran for each row, so an empty list shows that no failed source reached the clipboard.
    EXPECT_TRUE(clipboard.isEmpty());
}

// A style sheet asked for and not had is a failure, never the plain copy.
TEST_F(XsltTransformTest, StyleSheetFailuresAreReported)
{
    const QString missing = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("missing.xsl"));
    const QString broken = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("broken.xsl"));
    const QString sheets = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("sheets.xsl"));
    WriteFile(broken, "<xsl:stylesheet");
    WriteFile(sheets, "<sheets/>");
    // The rows fail at successive stages: getting the file, selecting in it, parsing the text,
    // accepting it as a style sheet, and running it. The last one is a valid style sheet that
    // stops itself with a terminating message.
    const struct
    {
        const char* name;
        QString file;
        QString text;
    } rows[] = {
        {"missing file", missing, QString()},
        {"file that does not load", broken, QString()},
        {"file where nothing is selected", sheets, QStringLiteral("/none")},
        {"text that does not parse", QString(), QStringLiteral("<xsl:stylesheet")},
        {"not a style sheet", QString(), QStringLiteral("<x/>")},
        {"a transform that fails", QString(),
         QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                        "<xsl:template match='/|*'><xsl:message terminate='yes'>no</xsl:message></xsl:template>"
                        "</xsl:stylesheet>")},
    };
    for (const auto& r : rows) {
        // The modes cover the text, the clipboard, the browser, the palette and the new document,
        // so none of them may fall back to copying the source.
        for (qint32 mode : {1, 2, 34, 64, 128}) {
            Controller().ClearStatus();
            window.calls.clear();
            EXPECT_EQ(Transform(Node("/r"), mode, r.text, r.file), QString()) << r.name << mode;
            EXPECT_FALSE(Controller().StatusOk()) << r.name << mode;
            EXPECT_FALSE(Controller().StatusMessage().isEmpty()) << r.name << mode;
            EXPECT_TRUE(window.calls.filter(QRegularExpression(QStringLiteral("Open|Show"))).isEmpty()) << r.name;
        }
    }
    EXPECT_TRUE(clipboard.isEmpty());
}

// A style sheet or source path that names no regular file is refused at once (a pipe
// would never end), named as what it is.
TEST_F(XsltTransformTest, FilesThatAreNoRegularFileAreNamedAsWhatTheyAre)
{
    const QString folder = qrx::test::TempRoot();
    const QString pipe = QDir(folder).filePath(QStringLiteral("pipe.xsl"));
    // Opening a pipe to read waits for a writer, and none ever comes here. If the path were opened
    // before its kind is checked, the test would hang and not fail.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString missing = QDir(folder).filePath(QStringLiteral("missing.xsl"));
    const struct
    {
        // What the path is, as the message begins. It is empty for the missing file, whose wording
        // differs between a style sheet and a source and is filled in at the comparison.
        QString file;
        QString what;
    } rows[] = {
        {pipe, QStringLiteral("This is not a regular file. ")},
        {folder, QStringLiteral("This is a folder, not a file. ")},
        {missing, QString()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file.toStdString());
        EXPECT_EQ(Transform(Node("/r"), 1, QString(), r.file), QString());
        EXPECT_EQ(Controller().StatusMessage(),
                  (r.what.isEmpty() ? QStringLiteral("The style sheet does not exist: ") : r.what) + r.file);
        // The same path again, now as the source file and without a style sheet.
        EXPECT_EQ(t->TransformXslt(DomNode(), r.file, QString(), 0, QString(), QString(), 1, QString(), 0), QString());
        EXPECT_EQ(Controller().StatusMessage(),
                  (r.what.isEmpty() ? QStringLiteral("The source file does not exist: ") : r.what) + r.file);
    }
}

// The XPath into a source file runs under the please-wait watch: a Cancel pressed as its
// window shows ends the transform with nothing delivered.
TEST_F(XsltTransformTest, TheSourceFilesXPathAnswersTheCancel)
{
    const QString source = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("many.xml"));
    QByteArray xml = "<s>";
    // The many elements and the last() in the XPath give the selection enough work for the watch
    // to step in.
    for (int i = 0; i < 5000; ++i)
        xml += "<a/>";
    WriteFile(source, xml + "</s>");
    // Zero makes the window due at once, so the test does not depend on how fast the selection
    // runs. The setting is static and outlives this test's objects, which is why it is set to 400
    // at the end.
    SelectionWatch::SetShowAfter(0);
    // Presses Cancel as soon as the window is given its handler, so the press falls inside the
    // running selection.
    window.onCancelSet = [this] { window.pleaseWaitCancel(); };
    const QString last = QStringLiteral("//a[last()]");
    // A cancel is a failure with its reason in every mode, one without an output too: never the
    // empty answer of a selection that found nothing.
    for (const qint32 mode : {0, 1, 2, 3, 34, 64, 128}) {
        SCOPED_TRACE(mode);
        Controller().ClearStatus();
        window.calls.clear();
        EXPECT_EQ(t->TransformXslt(DomNode(), source, last, 0, QString(), QString(), mode, QString(), 0), QString());
        EXPECT_FALSE(Controller().StatusOk());
        EXPECT_EQ(Controller().StatusMessage(), QStringLiteral("The selection was cancelled."));
        // The order matters: the window is shown, gets its Cancel, loses it again and is then
        // hidden. After a cancelled run no handler is left in the window.
        EXPECT_EQ(window.calls.filter(QStringLiteral("PleaseWait")),
                  (QStringList{QStringLiteral("ShowPleaseWait"), QStringLiteral("SetPleaseWaitCancel"),
                               QStringLiteral("SetPleaseWaitCancel none"), QStringLiteral("HidePleaseWait")}));
    }
    // The style sheet's XPath likewise.
    Controller().ClearStatus();
    // The file is no style sheet, but the cancel comes first: the message speaks of the selection
    // and not of a bad style sheet.
    EXPECT_EQ(t->TransformXslt(Node("/r"), QString(), QString(), 0, source, last, 1, QString(), 0), QString());
    EXPECT_EQ(Controller().StatusMessage(), QStringLiteral("The selection was cancelled."));
    // From here on nobody presses Cancel, so the selections below run to their end.
    window.onCancelSet = nullptr;
    // A selection that runs to its end and finds nothing is the one empty answer without a reason.
    Controller().ClearStatus();
    EXPECT_EQ(t->TransformXslt(DomNode(), source, QStringLiteral("//none"), 0, QString(), QString(), 1, QString(), 0),
              QString());
    EXPECT_TRUE(Controller().StatusOk());
    // The same XPath that was cancelled above finds the last a when it is left to finish.
    EXPECT_EQ(t->TransformXslt(DomNode(), source, last, 0, QString(), QString(), 1, QString(), 0),
              QStringLiteral("<a/>"));
    SelectionWatch::SetShowAfter(400);
}

// A source file that cannot be read (missing, a pipe, a folder) is a failure naming it in every
// mode, the modes without an output included: the caller asked for that file.
TEST_F(XsltTransformTest, AnUnreadableSourceIsAFailureInEveryMode)
{
    const QString folder = qrx::test::TempRoot();
    const QString pipe = QDir(folder).filePath(QStringLiteral("source.xml"));
    // No process writes to this pipe, so a transform that tried to read it would never return.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString missing = QDir(folder).filePath(QStringLiteral("missing.xml"));
    const struct
    {
        QString file;
        QString message;
    } rows[] = {
        {missing, QStringLiteral("The source file does not exist: ") + missing},
        {pipe, QStringLiteral("This is not a regular file. ") + pipe},
        {folder, QStringLiteral("This is a folder, not a file. ") + folder},
    };
    for (const auto& r : rows) {
        // 0, 3, 5, 16 and 129 have no output. They are listed because the file is looked at before
        // the mode decides that there is nothing to deliver.
        for (const qint32 mode : {0, 1, 2, 3, 5, 16, 34, 64, 128, 129}) {
            SCOPED_TRACE(testing::Message() << r.file.toStdString() << ", mode " << mode);
            Controller().ClearStatus();
            EXPECT_EQ(t->TransformXslt(DomNode(), r.file, QString(), 0, QString(), QString(), mode, QString(), 0),
                      QString());
            EXPECT_FALSE(Controller().StatusOk());
            EXPECT_EQ(Controller().StatusMessage(), r.message);
        }
    }
    // The list is empty altogether, so not even the please-wait window came up for a file that
    // cannot be read.
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(clipboard.isEmpty());
}

// The DOM layer's rules hold inside a transform: no file is written.
TEST_F(XsltTransformTest, StyleSheetsCannotWriteFiles)
{
    const QString target = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("written.txt"));
    // The EXSLT element exsl:document asks the processor to write a second result to the file
    // named in href. The element y is the ordinary result beside it.
    const QString sheet =
        QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                       "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
                       "<xsl:template match='/|*'><exsl:document href='%1'><x/></exsl:document><y/></xsl:template>"
                       "</xsl:stylesheet>")
            .arg(QUrl::fromLocalFile(target).toString());
    // The refused write fails the whole transform. The y that could have been returned is not
    // delivered either.
    EXPECT_EQ(Transform(Node("/r"), 1, sheet), QString());
    EXPECT_FALSE(Controller().StatusOk());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(XsltTransformTest, ModesWithoutAnOutputDoNothing)
{
    // 65 is 64 + 1 and 129 is 128 + 1: output modes cannot be added together to get two outputs,
    // and such a sum delivers nothing.
    for (qint32 mode : {0, 5, 16, 31, 65, 129}) {
        Controller().ClearStatus();
        EXPECT_EQ(Transform(Node("/r"), mode), QString()) << mode;
        // The text <x/> is an error in the modes that deliver. Here the status stays good, so a
        // style sheet is not judged when there is no output.
        EXPECT_EQ(Transform(Node("/r"), mode, QStringLiteral("<x/>")), QString()) << mode;
        EXPECT_TRUE(Controller().StatusOk()) << mode;
    }
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(clipboard.isEmpty());
    EXPECT_TRUE(Controller().TempFiles().isEmpty());
}

TEST_F(XsltTransformTest, CopiesOfOtherNodesGoIntoAnHtmlElement)
{
    // An attribute or a text cannot be the root of a document, so each is put into an html
    // element: the attribute is set on it, the text goes inside. Unlike the browser output there
    // is no body. A document needs no such element.
    Transform(Node("/r/@k"), 128);
    Transform(Node("/r/p/text()"), 128);
    Transform(document->DomDocument(), 128);
    ASSERT_EQ(window.openedDoms.size(), 3);
    EXPECT_EQ(window.openedDoms[0].documentElement().xml(),
              QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" k=\"v\"/>"));
    EXPECT_EQ(window.openedDoms[1].documentElement().xml(),
              QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">t</html>"));
    // The copy keeps the nodes around the root, each on a line ended by CR and LF.
    EXPECT_EQ(window.openedDoms[2].xml(),
              QStringLiteral("<?pi x?>\r\n<!--before-->\r\n<r k=\"v\"><a/><p>t</p><a/></r>\r\n<!--after-->\r\n"));
}

// A transform that runs long shows the please-wait window with a Cancel; the
// Cancel stops it, nothing is delivered, the status says it was cancelled and
// the window goes. A transform that ends by itself delivers as usual.
TEST_F(XsltTransformTest, TheCancelOfThePleaseWaitWindowStopsARunawayTransform)
{
    // With zero the window is due at once, without waiting for the transform to have run for a
    // while.
    TransformWatch::SetShowAfter(0);
    QString nodes;
    // The style sheet below walks these nodes in a loop within a loop, so 3000 of them mean 3000 *
    // 3000, or nine million, x elements. That leaves ample time for the cancel to fall into the
    // middle of the run.
    for (int i = 0; i < 3000; ++i)
        nodes += QStringLiteral("<n/>");
    const DomNode many = Open(QStringLiteral("<r>") + nodes + QStringLiteral("</r>"))->DomDocument();
    const QString runaway = QStringLiteral(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='/'><out><xsl:for-each select='//n'><xsl:for-each select='//n'><x/></xsl:for-each>"
        "</xsl:for-each></out></xsl:template></xsl:stylesheet>");
    window.onCancelSet = [this] { window.pleaseWaitCancel(); };
    // A text result and a document result: neither may arrive in part.
    for (const qint32 mode : {1, 128}) {
        window.calls.clear();
        window.openedDoms.clear();
        EXPECT_EQ(Transform(many, mode, runaway), QString()) << mode;
        EXPECT_EQ(Controller().StatusMessage(), QStringLiteral("The transform was cancelled.")) << mode;
        EXPECT_TRUE(window.openedDoms.isEmpty());
        EXPECT_EQ(window.calls.filter(QStringLiteral("PleaseWait")),
                  (QStringList{QStringLiteral("ShowPleaseWait"), QStringLiteral("SetPleaseWaitCancel"),
                               QStringLiteral("SetPleaseWaitCancel none"), QStringLiteral("HidePleaseWait")}))
            << mode;
    }
    window.onCancelSet = nullptr;
    // The window is still due at once, but with the hook gone nobody cancels, so the result comes
    // back complete.
    EXPECT_EQ(Transform(document->DomDocument(), 1, QLatin1String(kIdentity)),
              QStringLiteral("<out>2</out><!--c-->\n"));
}

} // namespace
