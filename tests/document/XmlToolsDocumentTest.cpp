/*
 * Tests the parts of XmlTools that make, load and save whole documents: new documents with a
 * DOCTYPE or a declaration, temporary files, fragments, loads with retries, and saves. Most work
 * on real files in temporary folders, so that relative DTD names, leftover files and replaced
 * files can be observed. Failures are read from two places: the toolkit's last error for its own
 * operations, and the document's parse error after a load. The network test listens on a local
 * port to show that no retry connects to it.
 */
#include "XmlToolsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace xmltools_test;

namespace {

// Returns void because the ASSERT macros need that. A failure here marks the test as failed but
// returns only from this helper, not from the test that called it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Folders and hidden entries are listed too, so anything left behind makes the list non-empty.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

// The toolkit writes its scratch files into a folder the test can watch.
struct Toolkit
{
    // Declared before tools, so the folder still exists while the toolkit is being destroyed.
    QTemporaryDir scratch;
    XmlTools tools;
    Toolkit()
    {
        const QString path = scratch.path();
        tools.SetTempFolderProvider([path] { return path; });
    }
};

} // namespace

// --- documents with a document type declaration ----------------------------------

struct DoctypeCase
{
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    // Empty means that no encoding is declared, and the loaded document must then report an empty
    // one.
    QString encoding;
    QString root;
    // Chooses between the PUBLIC and the SYSTEM form. The public identifier is left out of the
    // SYSTEM form, yet it still counts when the root's namespace is chosen.
    bool publicForm;
    QString publicId;
    QString systemId;
    // When given, it overrides the namespace that the public identifier would imply.
    QString namespaceUri;
    QString expectedDoctype;   // the DOCTYPE as the loaded document has it
    QString expectedNamespace; // of the root element
};

class CreateDoctype : public ::testing::TestWithParam<DoctypeCase>
{
};

// The document is built through a temporary file and a load, so these checks see what the parser
// read back and not what was passed in.
TEST_P(CreateDoctype, LoadsWithTheDeclaredIdentifiersAndRootNamespace)
{
    const DoctypeCase& c = GetParam();
    Toolkit k;
    DomDocument dom = k.tools.CreateDocumentWithDoctype("1.0", c.encoding, "", c.root, c.publicForm, c.publicId,
                                                        c.systemId, c.namespaceUri);
    ASSERT_FALSE(dom.isNull()) << S(k.tools.LastErrorDescription());
    ASSERT_FALSE(dom.doctype().isNull());
    // The expected text puts identifiers in single quotes and turns to double quotes where an
    // identifier contains an apostrophe.
    EXPECT_EQ(dom.doctype().xml(), c.expectedDoctype);
    ASSERT_FALSE(dom.documentElement().isNull());
    EXPECT_EQ(dom.documentElement().nodeName(), c.root);
    EXPECT_EQ(dom.documentElement().namespaceURI(), c.expectedNamespace);
    EXPECT_FALSE(dom.documentElement().hasChildNodes());
    EXPECT_EQ(k.tools.GetDeclaredEncoding(dom), c.encoding);
    EXPECT_TRUE(Entries(k.scratch.path()).isEmpty()) << "the temporary file must be gone";
}

// An XHTML public identifier gives the root the XHTML namespace; other identifiers give it none.
// The rows with accented and Japanese characters would fail to load, or come back changed, if the
// bytes written did not match the declared encoding.
INSTANTIATE_TEST_SUITE_P(
    XmlTools, CreateDoctype,
    ::testing::Values(
        DoctypeCase{"PublicXhtmlGetsItsNamespace", "UTF-8", "html", true, "-//W3C//DTD XHTML 1.0 Strict//EN",
                    "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd", "",
                    "<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Strict//EN' "
                    "'http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd'>",
                    "http://www.w3.org/1999/xhtml"},
        DoctypeCase{"SystemFormLooksAtThePublicIdentifierToo", "", "html", false, "-//W3C//DTD XHTML 1.0 Frameset//EN",
                    "frames.dtd", "", "<!DOCTYPE html SYSTEM 'frames.dtd'>", "http://www.w3.org/1999/xhtml"},
        DoctypeCase{"NamespaceArgumentWins", "UTF-8", "html", true, "-//W3C//DTD XHTML 1.0 Transitional//EN", "t.dtd",
                    "urn:mine", "<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Transitional//EN' 't.dtd'>", "urn:mine"},
        DoctypeCase{"OtherPublicIdentifierHasNoNamespace", "UTF-8", "book", true, "-//OASIS//DTD DocBook XML V4.5//EN",
                    "docbookx.dtd", "", "<!DOCTYPE book PUBLIC '-//OASIS//DTD DocBook XML V4.5//EN' 'docbookx.dtd'>",
                    ""},
        DoctypeCase{"ApostropheInPublicIdentifierIsQuotedWithDoubleQuotes", "UTF-8", "r", true,
                    "-//Me//DTD Bob's Notes//EN", "notes.dtd", "",
                    "<!DOCTYPE r PUBLIC \"-//Me//DTD Bob's Notes//EN\" 'notes.dtd'>", ""},
        DoctypeCase{"ApostropheInSystemIdentifier", "UTF-8", "r", false, "", "bob's.dtd", "",
                    "<!DOCTYPE r SYSTEM \"bob's.dtd\">", ""},
        DoctypeCase{"Utf16IsWrittenAsUtf16", "UTF-16", "r\u00e9", false, "", "\u65e5.dtd", "",
                    "<!DOCTYPE r\u00e9 SYSTEM '\u65e5.dtd'>", ""},
        DoctypeCase{"LowerCaseUtf16IsWrittenAsUtf16Too", "utf-16", "r", false, "", "r.dtd", "",
                    "<!DOCTYPE r SYSTEM 'r.dtd'>", ""},
        DoctypeCase{"LegacyEncodingKeepsItsCharacters", "ISO-8859-1", "r\u00e9", false, "", "caf\u00e9.dtd", "",
                    "<!DOCTYPE r\u00e9 SYSTEM 'caf\u00e9.dtd'>", ""},
        DoctypeCase{"NamespaceWithAnApostropheStaysAValue", "UTF-8", "r", false, "", "r.dtd", "urn:it's-mine",
                    "<!DOCTYPE r SYSTEM 'r.dtd'>", "urn:it's-mine"}),
    [](const ::testing::TestParamInfo<DoctypeCase>& instance) { return std::string(instance.param.name); });

TEST(XmlToolsDoctype, IdentifiersThatCannotBeWrittenSafelyAreRefused)
{
    struct Row
    {
        const char* why;
        QString encoding, root;
        bool pub;
        QString publicId, systemId;
    };
    // Each row has a value that would break or change the markup it is placed in. A system
    // identifier with both kinds of quotes cannot be quoted at all, XML allows no double quote in
    // a public identifier, and ISO-8859-1 cannot hold the character U+65E5.
    const Row rows[] = {
        {"both quotes in the system identifier", "UTF-8", "r", false, "", "a'b\"c.dtd"},
        {"a double quote in the public identifier", "UTF-8", "r", true, "-//A\"B//EN", "x.dtd"},
        {"markup in the root name", "UTF-8", "r [<!ENTITY x 'y'>]", false, "", "x.dtd"},
        {"a character the encoding lacks", "ISO-8859-1", "r", false, "", "\u65e5.dtd"},
        {"an encoding name that is no name", "UTF-8\"?><x", "r", false, "", "x.dtd"},
    };
    for (const Row& row : rows) {
        Toolkit k;
        const DomDocument dom = k.tools.CreateDocumentWithDoctype("1.0", row.encoding, "", row.root, row.pub,
                                                                  row.publicId, row.systemId, "");
        // A refusal has to show in each way a caller might look: a null document, the success
        // flag, the error number and the description.
        EXPECT_TRUE(dom.isNull()) << row.why;
        EXPECT_FALSE(k.tools.LastSucceeded()) << row.why;
        EXPECT_NE(k.tools.LastErrorNumber(), 0) << row.why;
        EXPECT_FALSE(k.tools.LastErrorDescription().isEmpty()) << row.why;
        // A refusal must leave no file behind either.
        EXPECT_TRUE(Entries(k.scratch.path()).isEmpty()) << row.why;
    }
}

TEST(XmlToolsDoctype, DocumentTextHasNoLineBreaksAndAnEmptyRoot)
{
    Toolkit k;
    const DomDocument dom = k.tools.CreateDocumentWithDoctype("1.0", "UTF-8", "yes", "r", false, "", "r.dtd", "");
    ASSERT_FALSE(dom.isNull());
    const DomNode decl = XmlTools::GetXmlDeclaration(dom);
    ASSERT_FALSE(decl.isNull());
    EXPECT_EQ(decl.nodeValue(), "version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"");
    // Declaration, DOCTYPE and root element only, with no text node between them.
    ASSERT_EQ(dom.childNodes().length(), 3);
    EXPECT_EQ(dom.childNodes().item(1).nodeType(), DomNodeType::DocumentType);
    EXPECT_EQ(dom.documentElement().xml(), "<r/>");
}

// --- temporary files ---------------------------------------------------------

TEST(XmlToolsTempFiles, DefaultFolderIsPrivateToTheProcessAndFilesAreNew)
{
    // No folder provider is set here, so the toolkit falls back on its own default folder.
    XmlTools tools;
    const QString a = tools.CreateTempFile();
    const QString b = tools.CreateTempFile();
    ASSERT_FALSE(a.isEmpty());
    ASSERT_NE(a, b);
    const QFileInfo info(a);
    EXPECT_TRUE(info.exists());
    // The file already exists and is empty, so its name is taken and the second call has to find
    // another.
    EXPECT_EQ(info.size(), 0);
    const QFileInfo folder(info.absolutePath());
    EXPECT_TRUE(folder.absoluteFilePath().startsWith(QDir(QDir::tempPath()).absolutePath() + "/"));
    // The files lie in a folder below the system's temporary folder, not in that shared folder
    // itself.
    EXPECT_NE(folder.absoluteFilePath(), QDir(QDir::tempPath()).absolutePath());
    // The mask keeps only the bits for group and others, and none of them may be set. The owner's
    // bits are not looked at.
    EXPECT_EQ(folder.permissions()
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                     | QFile::ExeOther),
              QFile::Permissions());
    // Files from CreateTempFile stay until the caller removes them.
    QFile::remove(a);
    QFile::remove(b);
}

TEST(XmlToolsTempFiles, NoFolderMeansNoDocumentAndACapturedError)
{
    XmlTools tools;
    // An empty path from the provider stands for having no folder at all.
    tools.SetTempFolderProvider([] { return QString(); });
    EXPECT_TRUE(tools.CreateTempFile().isEmpty());
    // This document is built through a temporary file, so without a folder it fails too, and the
    // error must be recorded.
    EXPECT_TRUE(tools.CreateDocumentWithDoctype("1.0", "", "", "r", false, "", "r.dtd", "").isNull());
    EXPECT_FALSE(tools.LastSucceeded());
    EXPECT_FALSE(tools.LastErrorDescription().isEmpty());
}

// --- fragments ------------------------------------------------------------------

TEST(XmlToolsParseFragment, MovesEveryTopNodeIntoAFragmentInOrder)
{
    XmlTools tools;
    DomNode fragment;
    // Text and several nodes at the top level are not allowed in a document, but they are in a
    // fragment. The input yields five nodes: text, element, text, comment and processing
    // instruction.
    ASSERT_TRUE(tools.ParseFragment("one<b/>two<!--c--><?p d?>", fragment, false));
    ASSERT_EQ(fragment.nodeType(), DomNodeType::DocumentFragment);
    const DomNodeList kids = fragment.childNodes();
    ASSERT_EQ(kids.length(), 5);
    EXPECT_EQ(kids.item(0).nodeValue(), "one");
    EXPECT_EQ(kids.item(1).nodeName(), "b");
    EXPECT_EQ(kids.item(2).nodeValue(), "two");
    EXPECT_EQ(kids.item(3).nodeType(), DomNodeType::Comment);
    EXPECT_EQ(kids.item(4).nodeType(), DomNodeType::ProcessingInstruction);
}

TEST(XmlToolsParseFragment, WhiteSpaceFollowsTheFlag)
{
    XmlTools tools;
    DomNode kept, dropped;
    // The flag decides indentation; a run on one line between two elements is content either way.
    ASSERT_TRUE(tools.ParseFragment("<a/>\n  <b/>", kept, true));
    ASSERT_TRUE(tools.ParseFragment("<a/>\n  <b/>", dropped, false));
    // The line break with its indentation counts as the third node when it is kept, between a and
    // b.
    EXPECT_EQ(kept.childNodes().length(), 3);
    EXPECT_EQ(dropped.childNodes().length(), 2);
    DomNode spaced;
    ASSERT_TRUE(tools.ParseFragment("<a/> <b/>", spaced, false));
    EXPECT_EQ(spaced.childNodes().length(), 3);
}

TEST(XmlToolsParseFragment, FailureGivesTheReasonAndLeavesTheFragmentAlone)
{
    XmlTools tools;
    DomNode fragment;
    // Starts with a fragment filled by a successful parse, so a failure that cleared or replaced
    // it would be noticed.
    ASSERT_TRUE(tools.ParseFragment("<x/>", fragment, false));
    const DomNode before = fragment;
    // "</a><a>" is the subtle one: put inside an element named a it would balance, although it is
    // not well formed on its own.
    for (const char* bad : {"<b>", "</a><a>", "a & b", "<x></y>"}) {
        EXPECT_FALSE(tools.ParseFragment(bad, fragment, false)) << bad;
        EXPECT_EQ(fragment, before) << bad;
        EXPECT_FALSE(tools.LastSucceeded()) << bad;
        EXPECT_FALSE(tools.LastErrorDescription().isEmpty()) << bad;
    }
}

// A fragment typed for a document is parsed with that document's entities: those of its
// internal subset and of its external DTD (named relative to the document's file, and read
// even when the document was loaded without resolving externals, as its open retries).
TEST(XmlToolsParseFragment, TakesTheEntitiesOfTheDocumentsDtd)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A "[" in a literal is no internal subset.
    const QString dtdFolder = QDir(folder.path()).filePath(QStringLiteral("d[1]"));
    ASSERT_TRUE(QDir().mkpath(dtdFolder));
    // The entity "both" is declared here and again in one row's internal subset. XML reads the
    // internal subset first and the first declaration binds, so that row expects "subset".
    WriteFile(QDir(dtdFolder).filePath(QStringLiteral("e.dtd")), "<!ENTITY ext 'outside'><!ENTITY both 'dtd'>");
    const QString documentPath = QDir(folder.path()).filePath(QStringLiteral("doc.xml"));
    const struct
    {
        const char* what;
        const char* doctype;
        // Passed to ParseFragment only. The entity ext must be found with either value.
        bool resolveExternals;
        const char* markup;
        const char* text; // the text of the fragment's element, "" when the parse fails
    } rows[] = {
        {"no DOCTYPE", "", false, "<p>&amp;</p>", "&"},
        {"no DOCTYPE, an entity", "", false, "<p>&in;</p>", ""},
        {"the internal subset", "<!DOCTYPE r [<!ENTITY in 'inside'>]>", false, "<p>&in;</p>", "inside"},
        {"the external DTD", "<!DOCTYPE r SYSTEM 'd[1]/e.dtd'>", false, "<p>&ext;</p>", "outside"},
        {"the external DTD, resolved", "<!DOCTYPE r SYSTEM 'd[1]/e.dtd'>", true, "<p>&ext;</p>", "outside"},
        {"both", "<!DOCTYPE r PUBLIC '-//Q//none//EN' \"d[1]/e.dtd\" [<!ENTITY in \"]'\">]>", false, "<p>&in;&ext;</p>",
         "]'outside"},
        {"the subset comes first", "<!DOCTYPE r SYSTEM 'd[1]/e.dtd' [<!ENTITY both 'subset'>]>", false, "<p>&both;</p>",
         "subset"},
        {"undefined still", "<!DOCTYPE r [<!ENTITY in 'inside'>]>", false, "<p>&out;</p>", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh toolkit for each row, so the error description printed below cannot stem from an
        // earlier row.
        XmlTools tools;
        DomDocument context = DomDocument::create();
        // Switched on for each row, whatever its own flag says, since this concerns only the
        // loading of the context document.
        context.setResolveExternals(true);
        // Each row overwrites the same file, which stays beside the folder "d[1]" so that the
        // relative system identifier resolves.
        WriteFile(documentPath, QByteArray(row.doctype) + "<r/>");
        ASSERT_TRUE(context.load(documentPath)) << context.parseError().reason.toStdString();
        DomNode fragment;
        const bool parsed = tools.ParseFragment(QString::fromUtf8(row.markup), fragment, false, context, documentPath,
                                                row.resolveExternals);
        // An empty expected text marks a row whose parse must fail.
        EXPECT_EQ(parsed, *row.text != '\0') << tools.LastErrorDescription().toStdString();
        if (!parsed)
            continue;
        ASSERT_EQ(fragment.childNodes().length(), 1);
        EXPECT_EQ(fragment.firstChild().nodeName(), QStringLiteral("p"));
        EXPECT_EQ(fragment.firstChild().text(), QString::fromUtf8(row.text));
        EXPECT_TRUE(fragment.firstChild().toElement().attributes().length() == 0) << "nothing of the wrapper";
    }
}

// --- declarations on new documents --------------------------------------------------

TEST(XmlToolsCreate, DocumentWithDeclarationHoldsOnlyTheDeclaration)
{
    XmlTools tools;
    // An empty version becomes "1.0", while an empty standalone value is left out of the
    // declaration.
    const DomDocument dom = tools.CreateDocumentWithDeclaration("", "UTF-16", "");
    ASSERT_EQ(dom.childNodes().length(), 1);
    EXPECT_EQ(dom.firstChild().nodeName(), "xml");
    EXPECT_EQ(dom.firstChild().nodeValue(), "version=\"1.0\" encoding=\"UTF-16\"");
}

TEST(XmlToolsCreate, DomDocumentsCarryTheirOptionsAndXPath)
{
    XmlTools tools;
    // The arguments set external resolution, validation and white space, in that order, as the
    // checks below confirm.
    DomDocument dom = tools.CreateDomDocument(true, false, true);
    EXPECT_FALSE(dom.async());
    EXPECT_TRUE(dom.resolveExternals());
    EXPECT_FALSE(dom.validateOnParse());
    EXPECT_TRUE(dom.preserveWhiteSpace());
    EXPECT_EQ(dom.getProperty("SelectionLanguage"), "XPath");

    // As the checks show, 1 as the second argument addresses the selection language; a third
    // argument of 2 then gives XSLPattern, and 1 gives XPath.
    tools.SetSelectionLanguage(dom, 1, 2);
    EXPECT_EQ(dom.getProperty("SelectionLanguage"), "XSLPattern");
    tools.SetSelectionLanguage(dom, 2, 1); // other kinds change nothing
    tools.SetSelectionLanguage(dom, 1, 3); // other languages change nothing
    // XSLPattern is not what a new document starts with, so a reset by one of the two ignored
    // calls would show.
    EXPECT_EQ(dom.getProperty("SelectionLanguage"), "XSLPattern");
    tools.SetSelectionLanguage(dom, 1, 1);
    EXPECT_EQ(dom.getProperty("SelectionLanguage"), "XPath");
}

// --- load with retries -----------------------------------------------------------

class XmlToolsLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Declares only the entity e, so the entity in undefined.xml stays undefined even when
        // this DTD is read.
        WriteFile(dir.filePath("ext.dtd"), "<!ENTITY e 'from the DTD'>");
        // Entities declared only in an external DTD.
        WriteFile(dir.filePath("external.xml"), "<?xml version='1.0'?><!DOCTYPE r SYSTEM 'ext.dtd'><r>&e;</r>");
        // An entity that no DTD declares.
        WriteFile(dir.filePath("undefined.xml"), "<?xml version='1.0'?><!DOCTYPE r SYSTEM 'ext.dtd'><r>&nope;</r>");
    }
    QTemporaryDir dir;
    XmlTools tools;
};

TEST_F(XmlToolsLoad, RetryModesDecideOnTheUndefinedEntity)
{
    struct Row
    {
        int mode;
        // The value passed to LoadDocument. The document itself is created with resolution off, so
        // the load has to apply the setting.
        bool resolveFirst;
        const char* file;
        bool loads;
        bool resolveAfter;
    };
    // In the first row the load stops at &e;, the reload with resolution reads the DTD and
    // succeeds, and resolution is off again afterwards. Modes 4 and -1 behave like 0 and do not
    // retry. In mode 1 a setting that was on from the start stays on.
    const Row rows[] = {
        {1, false, "external.xml", true, false}, // reloaded with resolution, which is switched off again
        {2, false, "external.xml", true, false},  {3, false, "external.xml", true, false},
        {0, false, "external.xml", false, false}, // no retry
        {4, false, "external.xml", false, false}, {-1, false, "external.xml", false, false},
        {1, true, "undefined.xml", false, true},  // resolution was on already: no reload
        {3, true, "undefined.xml", false, false}, // mode 3 reloads anyway, then switches it off
        {1, true, "external.xml", true, true},
    };
    for (const Row& row : rows) {
        DomDocument dom = tools.CreateDomDocument(false, false, false);
        const bool loaded = tools.LoadDocument(dir.filePath(row.file), dom, row.resolveFirst, false, false, row.mode);
        EXPECT_EQ(loaded, row.loads) << row.file << " mode " << row.mode;
        EXPECT_EQ(dom.resolveExternals(), row.resolveAfter) << row.file << " mode " << row.mode;
        // Where no retry helps, the document must still carry the undefined entity as its error.
        if (!row.loads)
            EXPECT_EQ(dom.parseError().errorCode, XmlTools::ErrorUndefinedEntity) << row.mode;
        else
            EXPECT_EQ(dom.documentElement().text(), "from the DTD");
    }
}

TEST_F(XmlToolsLoad, LoadSetsTheOptionsAndTheSelectionLanguage)
{
    DomDocument dom = tools.CreateDomDocument(false, false, false);
    // Moves away from XPath first, so the check further down shows that the load itself sets it
    // back.
    tools.SetSelectionLanguage(dom, 1, 2);
    WriteFile(dir.filePath("plain.xml"), "<r> <a/> </r>");
    ASSERT_TRUE(tools.LoadDocument(dir.filePath("plain.xml"), dom, false, false, true, 0));
    EXPECT_TRUE(dom.preserveWhiteSpace());
    EXPECT_EQ(dom.getProperty("SelectionLanguage"), "XPath");
    // The two spaces around the empty element count as text nodes, because the load asked to keep
    // white space although the document was created without it.
    EXPECT_EQ(dom.documentElement().childNodes().length(), 3);
}

// No catalog entry for the public identifier: no repair, whatever the mode.
TEST_F(XmlToolsLoad, UnreachableDtdOfAnUnknownPublicIdentifierFails)
{
    WriteFile(dir.filePath("missing.xml"),
              "<!DOCTYPE r PUBLIC '-//Nobody//DTD Nothing At All//EN' 'nowhere/x.dtd'><r/>");
    // These modes do retry in other cases, so the failure here comes from the missing catalog
    // entry and not from the mode.
    for (int mode : {1, 2, 3}) {
        DomDocument dom = tools.CreateDomDocument(false, false, false);
        EXPECT_FALSE(tools.LoadDocument(dir.filePath("missing.xml"), dom, true, false, false, mode));
        // The error must still name the DTD that was not found, not some later step.
        EXPECT_EQ(dom.parseError().errorCode, XmlTools::ErrorObjectNotFound);
    }
}

// The retry switches on external resolution; it must stay within local files.
TEST_F(XmlToolsLoad, RetryNeverReachesTheNetwork)
{
    // A listening socket is enough to catch a request. The system completes connections into the
    // queue without an accept, so an attempt made during the loads would still be waiting
    // afterwards.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is left at zero, so the system picks a free one, and getsockname reads it back for
    // the document's address.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int port = ntohs(addr.sin_port);

    WriteFile(dir.filePath("remote.xml"),
              QStringLiteral("<!DOCTYPE r SYSTEM 'http://127.0.0.1:%1/e.dtd'><r>&e;</r>").arg(port).toUtf8());
    for (int mode : {1, 2, 3}) {
        // External resolution starts off, so the first load stops at the undefined &e; and only a
        // retry could lead to the address in the DOCTYPE.
        DomDocument dom = tools.CreateDomDocument(false, false, false);
        EXPECT_FALSE(tools.LoadDocument(dir.filePath("remote.xml"), dom, false, false, false, mode));
    }
    ::fcntl(server, F_SETFL, O_NONBLOCK);
    // The socket no longer blocks, so accept returns at once with a negative value when nobody has
    // connected, instead of waiting forever.
    const int client = ::accept(server, nullptr, nullptr);
    EXPECT_LT(client, 0) << "the DTD was requested over the network";
    if (client >= 0)
        ::close(client);
    ::close(server);
}

// --- save ------------------------------------------------------------------------

TEST(XmlToolsSave, SavedFileReadsBackAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r><a>x</a></r>");
    const QString path = dir.filePath("out.xml");
    ASSERT_TRUE(tools.SaveDocument(dom, path));
    // Reading back through a second document proves what is in the file, not what the first one
    // holds in memory.
    DomDocument back = tools.CreateDomDocument(false, false, false);
    ASSERT_TRUE(tools.LoadDocument(path, back, false, false, false, 0));
    EXPECT_EQ(back.documentElement().xml(), "<r><a>x</a></r>");

    // A declaration naming an encoding the writer does not know fails the save.
    DomDocument bad = Parse(tools, "<r/>");
    DomNode added, old;
    bool hadOld = true;
    // The encoding name is well formed, so the declaration itself is accepted and the problem
    // first appears when the document is written.
    ASSERT_TRUE(tools.SetXmlDeclaration("1.0", "no-such-encoding", "", bad, added, hadOld, old));
    EXPECT_FALSE(tools.SaveDocument(bad, path));
    EXPECT_FALSE(tools.LastSucceeded());
    // The failed save was aimed at the same path, so this load shows that the old content was
    // neither cut short nor replaced.
    ASSERT_TRUE(tools.LoadDocument(path, back, false, false, false, 0));
    EXPECT_EQ(back.documentElement().xml(), "<r><a>x</a></r>");
}

TEST(XmlToolsScratch, ResetLeavesTheScratchUsableForFactories)
{
    XmlTools tools;
    const DomDocument dom = Parse(tools, "<?xml version='1.0' encoding='UTF-8'?><r/>");
    EXPECT_EQ(tools.GetDeclaredEncoding(dom), "UTF-8");
    // The factory below is given no document, so it has to work with what the toolkit holds after
    // the reset.
    tools.ResetScratchDocument();
    DomNode text;
    ASSERT_TRUE(tools.CreateTextNode("t", text));
    EXPECT_EQ(text.nodeValue(), "t");
}
