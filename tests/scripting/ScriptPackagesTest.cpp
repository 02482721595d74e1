/*
 * Checks how the script registry loads its list of plain scripts and packages, and how it saves,
 * extends, shrinks and reloads that list. A test writes files, hands list elements to LoadList,
 * then examines the entries in packages, the answers of functions called in the loaded modules and
 * the messages gathered in window.boxes. NewRegistry acts out a new start on the same files. Where
 * a test needs a known id, it calls SetRandomSource before the step that draws it.
 */
#include "ScriptFixture.h"

#include "platform/script/ScriptModule.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <sys/stat.h>

using namespace scripttest;

namespace {

// %2 stands twice, as the module name and inside the alert, so the text shown tells which module's
// code ran. The reload test runs the job by its id, a.
const char* const kPackage = R"(<?xml version="1.0" encoding="UTF-8"?>
<package publicId="%1" name="Tools" moduleName="%2">
  <script><![CDATA[function hello() { qrx.alert("hello from %2"); }]]></script>
  <job id="a" name="Say hello" onExec="hello"/>
</package>
)";

QByteArray Package(const QString& id, const QString& module)
{
    // arg() with both values fills the places in one pass, so an id that itself held %2 would stay
    // as it is. Nothing is escaped for XML: the values must not hold quotes, < or &.
    return QString::fromLatin1(kPackage).arg(id, module).toUtf8();
}

} // namespace

// Five of the six elements are script elements and become entries 0 to 4 in list order; the one
// named other is passed over. After the checks on the entries, the list is saved to see which
// missing attributes were filled in.
TEST_F(ScriptTest, ListEntriesAreReadWithTheirDefaultsWrittenBack)
{
    // b() calls a() and a() looks for b, so the answer a:function needs both files in one global
    // scope. The list names b.js before a.js, which works because the names are looked up when the
    // call is made.
    Write(QStringLiteral("Script/a.js"), "function a() { return 'a:' + typeof b; }");
    Write(QStringLiteral("Script/b.js"), "function b() { return a(); }");
    Write(QStringLiteral("Script/c.js"), "function c() { return 'c'; }");
    Write(QStringLiteral("Script/p.xml"), Package(QStringLiteral("pk"), QStringLiteral("M")));
    LoadList(QStringLiteral("<script fileName=\"a.js\"/>"
                            "<script type=\"plain\" module=\"Shared\" folder=\"\" fileName=\"b.js\"/>"
                            "<script type=\"Package\" module=\"\" folder=\"\" fileName=\"c.js\"/>"
                            "<other fileName=\"x.js\"/>"
                            "<script type=\"package\" folder=\"\" fileName=\"p.xml\"/>"
                            "<script type=\"plain\" module=\"Shared\" folder=\"\" fileName=\"a.js\"/>"));
    ASSERT_EQ(packages->Packages().Count(), 5);
    const struct
    {
        const char* what;
        QString module;
        ScriptPackage::Type type;
    } cases[] = {
        {"no type or module: plain in Global", QStringLiteral("Global"), ScriptPackage::Type::Plain},
        {"named module", QStringLiteral("Shared"), ScriptPackage::Type::Plain},
        {"\"Package\" in another case is plain; an empty module is Global", QStringLiteral("Global"),
         ScriptPackage::Type::Plain},
        {"package", QStringLiteral("M"), ScriptPackage::Type::Package},
        {"a file listed again in another module", QStringLiteral("Shared"), ScriptPackage::Type::Plain},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(Entry(i)->ModuleName(), cases[i].module);
        EXPECT_EQ(Entry(i)->EntryType(), cases[i].type);
    }
    // Two plain files of one module share it, in list order.
    EXPECT_EQ(Call(QStringLiteral("Shared"), QStringLiteral("b")), QStringLiteral("a:function"));
    EXPECT_TRUE(packages->IsModuleLoaded(QStringLiteral("Shared")));
    // Module names are told apart by letter case, unlike public ids and job ids.
    EXPECT_FALSE(packages->IsModuleLoaded(QStringLiteral("shared")));
    EXPECT_TRUE(packages->IsFileLoaded(QDir(scripts).filePath(QStringLiteral("b.js"))));

    ASSERT_TRUE(packages->Save());
    const QString saved = QString::fromUtf8(ReadBytes(packages->FilePath()));
    EXPECT_TRUE(saved.contains(QStringLiteral("fileName=\"a.js\" folder=\"\" type=\"plain\" module=\"Global\"")))
        << saved.toStdString();
    // Values that were given stay as written, although the entry itself was treated as plain and
    // put in Global.
    EXPECT_TRUE(saved.contains(QStringLiteral("type=\"Package\" module=\"\"")));
    // fileName is the last attribute of the package's element, so a module added by the load would
    // follow it directly. A package's module comes from its own moduleName and is not written into
    // the list.
    EXPECT_FALSE(saved.contains(QStringLiteral("fileName=\"p.xml\" module")));
    EXPECT_TRUE(window.boxes.isEmpty()) << window.boxes.join(QLatin1Char('\n')).toStdString();
}

// Four of the five entries fail, each in another way, and the good one stands last to show that
// loading goes on. The file that does not exist is left out without a message, which is why three
// boxes are expected and not four.
TEST_F(ScriptTest, UnreadableListsAndFilesLeaveTheRestLoaded)
{
    Write(QStringLiteral("Script/bad.js"), "function (");
    Write(QStringLiteral("Script/good.js"), "function good() { return 1; }");
    Write(QStringLiteral("Script/broken.xml"), "<package><job></package>");
    Write(QStringLiteral("Script/other.xml"), "<notAPackage/>");
    LoadList(QStringLiteral("<script fileName=\"missing.js\"/><script fileName=\"bad.js\"/>"
                            "<script type=\"package\" fileName=\"broken.xml\"/>"
                            "<script type=\"package\" fileName=\"other.xml\"/>"
                            "<script fileName=\"good.js\"/>"));
    ASSERT_EQ(packages->Packages().Count(), 1);
    EXPECT_EQ(Entry()->FileName(), QStringLiteral("good.js"));
    // The syntax error names the file and its line; the parse error the
    // package; the other root element the file that has it.
    ASSERT_EQ(window.boxes.size(), 3) << window.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window.boxes[0].startsWith(QStringLiteral("Error|File Path : ")
                                           + QDir(scripts).filePath(QStringLiteral("bad.js"))));
    EXPECT_TRUE(window.boxes[0].endsWith(QStringLiteral("\r\nLine in the file or script element : 1")));
    EXPECT_TRUE(window.boxes[1].contains(QDir(scripts).filePath(QStringLiteral("broken.xml"))));
    EXPECT_TRUE(window.boxes[2].endsWith(QDir(scripts).filePath(QStringLiteral("other.xml"))
                                         + QStringLiteral(": its root element is notAPackage, not package")))
        << window.boxes[2].toStdString();

    // A list that does not parse: an empty registry, no message.
    window.boxes.clear();
    NewRegistry();
    // The text breaks off inside a tag, so it is not well-formed XML. The path has to be set
    // before Load, which takes no argument.
    packages->SetFilePath(Write(QStringLiteral("script.xml"), "<scriptSetting><script"));
    packages->Load();
    EXPECT_EQ(packages->Packages().Count(), 0);
    EXPECT_TRUE(window.boxes.isEmpty());
}

// A script or a package named in the list that is a pipe, a device or a folder (or a link to
// one) is refused at once with a message naming it; the rest of the list loads.
TEST_F(ScriptTest, ScriptsThatAreNoRegularFilesAreRefusedNamingThem)
{
    Write(QStringLiteral("Script/good.js"), "function good() { return 1; }");
    const QString pipe = QDir(scripts).filePath(QStringLiteral("pipe.js"));
    // Opening a pipe for reading normally blocks until a writer comes, so a loader that opened it
    // before checking its kind would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString pipePackage = QDir(scripts).filePath(QStringLiteral("pipe.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipePackage).constData(), 0600), 0);
    ASSERT_TRUE(QDir(scripts).mkpath(QStringLiteral("folder.js")));
    // Reading /dev/zero reaches no end, so the kind of the link's target has to be known before
    // any reading starts.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QDir(scripts).filePath(QStringLiteral("zero.js"))));
    ASSERT_TRUE(QFile::link(pipe, QDir(scripts).filePath(QStringLiteral("link.js"))));
    // Same order as in the list, because the loop at the end pairs box i with name i.
    const QStringList refused = {QStringLiteral("pipe.js"), QStringLiteral("pipe.xml"), QStringLiteral("folder.js"),
                                 QStringLiteral("zero.js"), QStringLiteral("link.js")};
    LoadList(QStringLiteral("<script fileName=\"pipe.js\"/><script type=\"package\" fileName=\"pipe.xml\"/>"
                            "<script fileName=\"folder.js\"/><script fileName=\"zero.js\"/>"
                            "<script fileName=\"link.js\"/><script fileName=\"good.js\"/>"));
    ASSERT_EQ(packages->Packages().Count(), 1);
    EXPECT_EQ(Entry()->FileName(), QStringLiteral("good.js"));
    ASSERT_EQ(window.boxes.size(), refused.size()) << window.boxes.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(window.boxes[i].contains(QDir(scripts).filePath(refused[i]))) << window.boxes[i].toStdString();
}

TEST_F(ScriptTest, FilesAreReadWithoutFetchingAnythingExternal)
{
    const QString secret = Write(QStringLiteral("secret.txt"), "SECRET");
    // A parser that read this DTD would give the package the default id pFromDtd, as if the file
    // had one, and no id would be drawn.
    const QString dtd = Write(QStringLiteral("ids.dtd"), "<!ATTLIST package publicId CDATA \"pFromDtd\">");
    const QString prolog = QStringLiteral("<!DOCTYPE package SYSTEM \"%1\" [<!ENTITY s SYSTEM \"%2\">]>")
                               .arg(QUrl::fromLocalFile(dtd).toString(), QUrl::fromLocalFile(secret).toString());
    Write(QStringLiteral("Script/p.xml"),
          (QStringLiteral("<?xml version=\"1.0\"?>") + prolog
           + QStringLiteral("<package name=\"n\"><job id=\"j\" name=\"x\" onExec=\"f\"><script>&s;</script></job>"
                            "<script>function f() {}</script></package>"))
              .toUtf8());
    LoadList(QStringLiteral("<script type=\"package\" fileName=\"p.xml\"/>"));
    ASSERT_EQ(packages->Packages().Count(), 1) << window.boxes.join(QLatin1Char('\n')).toStdString();
    // The DTD's default id was not read: the package got an id of its own.
    EXPECT_NE(Entry()->PublicId(), QStringLiteral("pFromDtd"));
    // The package has no publicId, so the load writes one into p.xml. The file is read back to see
    // that this rewrite did not put the entity's text in place of its reference.
    EXPECT_FALSE(QString::fromUtf8(ReadBytes(QDir(scripts).filePath(QStringLiteral("p.xml"))))
                     .contains(QStringLiteral("SECRET")));
    // The job whose code would have come from the entity has none.
    EXPECT_EQ(Entry()->Jobs().Count(), 0);
}

// An id is p and seven digits: the draw is multiplied by 9999990, cut to a whole number and padded
// with zeros. For 0.99999999 the product is about 9999989.9, which gives p9999989.
TEST_F(ScriptTest, NewPublicIdsAreEightCharactersAndFree)
{
    const struct
    {
        // The half in 123.5 keeps the product away from a whole number, so a tiny rounding error
        // cannot turn 123 into 122.
        double random;
        const char* id;
    } cases[] = {{0.0, "p0000000"}, {123.5 / 9999990.0, "p0000123"}, {0.5, "p4999995"}, {0.99999999, "p9999989"}};
    for (const auto& c : cases) {
        packages->SetRandomSource([&] { return c.random; });
        EXPECT_EQ(packages->NewPublicId(), QLatin1String(c.id));
    }
    // A taken id (in any letter case) is drawn again.
    Write(QStringLiteral("Script/p.xml"), Package(QStringLiteral("P0000001"), QStringLiteral("M")));
    LoadList(QStringLiteral("<script type=\"package\" fileName=\"p.xml\"/>"));
    // The first draw gives p0000001, which the loaded package holds as P0000001; the second gives
    // p0000002. takeFirst needs a list that is not empty, so the search has to end at the second
    // draw.
    QList<double> draws{1.5 / 9999990.0, 2.5 / 9999990.0};
    packages->SetRandomSource([&] { return draws.takeFirst(); });
    EXPECT_EQ(packages->NewPublicId(), QStringLiteral("p0000002"));
}

TEST_F(ScriptTest, MissingPublicIdIsWrittenOnceKeepingTheFileAsItWas)
{
    // Latin-1 with a comment, indentation and a character outside ASCII.
    const QByteArray original = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                "<!-- my tools -->\n"
                                "<package name=\"Caf\xe9\">\n"
                                "    <job name=\"x\" onExec=\"f\"/>\n"
                                "    <script>function f() {}</script>\n"
                                "</package>\n";
    const QString path = Write(QStringLiteral("Script/p.xml"), original);
    // This gives the number 42. The source has to be in place before LoadList, because the missing
    // id is drawn during the load.
    packages->SetRandomSource([] { return 42.5 / 9999990.0; });
    LoadList(QStringLiteral("<script type=\"package\" fileName=\"p.xml\"/>"));
    ASSERT_EQ(packages->Packages().Count(), 1);
    EXPECT_EQ(Entry()->PublicId(), QStringLiteral("p0000042"));
    // The name shows that the byte E9 was decoded by the declared encoding; the search for that
    // byte below shows that it was written back the same way and not as the two bytes of UTF-8.
    EXPECT_EQ(Entry()->Name(), QStringLiteral("Caf\u00e9"));
    const QByteArray rewritten = ReadBytes(path);
    EXPECT_TRUE(rewritten.contains("encoding=\"ISO-8859-1\"")) << rewritten.toStdString();
    EXPECT_TRUE(rewritten.contains("<!-- my tools -->"));
    EXPECT_TRUE(rewritten.contains("Caf\xe9\""));
    EXPECT_TRUE(rewritten.contains("publicId=\"p0000042\""));
    EXPECT_TRUE(
        rewritten.contains(">\n    <job name=\"x\" onExec=\"f\"/>\n    <script>function f() {}</script>\n</package>"));

    // The next start reads the id and leaves the file alone.
    NewRegistry();
    // A new draw would now give p4999995, so keeping p0000042 proves that the id came out of the
    // file.
    packages->SetRandomSource([] { return 0.5; });
    LoadList(QStringLiteral("<script type=\"package\" fileName=\"p.xml\"/>"));
    EXPECT_EQ(Entry()->PublicId(), QStringLiteral("p0000042"));
    EXPECT_EQ(ReadBytes(path), rewritten);
}

// shared and SHARED collide because ids are compared without regard to case. The package listed
// first keeps its id and the later one takes a new one.
TEST_F(ScriptTest, DuplicatePublicIds)
{
    const QString first = Write(QStringLiteral("Script/a.xml"), Package(QStringLiteral("shared"), QStringLiteral("A")));
    const QString second =
        Write(QStringLiteral("Script/b.xml"), Package(QStringLiteral("SHARED"), QStringLiteral("B")));
    // a.xml comes again after b.xml: the repeated line must not count as a clash of the file with
    // its own id.
    const QString list = QStringLiteral("<script type=\"package\" fileName=\"a.xml\"/>"
                                        "<script type=\"package\" fileName=\"b.xml\"/>"
                                        "<script type=\"package\" fileName=\"a.xml\"/>");
    packages->SetRandomSource([] { return 7.5 / 9999990.0; });
    LoadList(list);
    // The second file gets an id of its own in its file; the file listed
    // twice is one package.
    ASSERT_EQ(packages->Packages().Count(), 2);
    EXPECT_EQ(Entry(0)->PublicId(), QStringLiteral("shared"));
    EXPECT_EQ(Entry(1)->PublicId(), QStringLiteral("p0000007"));
    EXPECT_TRUE(ReadBytes(second).contains("publicId=\"p0000007\""));
    // Taken when b.xml already has its new id, so the second start is compared with the files as
    // the first one left them.
    const QByteArray a = ReadBytes(first), b = ReadBytes(second);

    // Across starts every id stays.
    NewRegistry();
    packages->SetRandomSource([] { return 0.9; });
    LoadList(list);
    ASSERT_EQ(packages->Packages().Count(), 2);
    EXPECT_EQ(Entry(0)->PublicId(), QStringLiteral("shared"));
    EXPECT_EQ(Entry(1)->PublicId(), QStringLiteral("p0000007"));
    EXPECT_EQ(ReadBytes(first), a);
    EXPECT_EQ(ReadBytes(second), b);
}

// Eight jobs go in and five come out. Left out are bad, for its syntax error, and comment and
// empty, whose script elements do not start with code. A job without any script element is kept,
// since it can name a function of the package.
TEST_F(ScriptTest, JobsOfAPackage)
{
    Write(QStringLiteral("Script/p.xml"), R"(<package publicId="p1" moduleName="M">
  <script><![CDATA[function shared() {}]]></script>
  <job name="first" onExec="shared"/>
  <job id="J1" name="upper j1" onExec="shared"/>
  <job id="x" name="x" onExec="shared" type="" match="//a"/>
  <job id="X" name="x again" onExec="shared"/>
  <job id="bad" name="syntax error"><script>function (</script></job>
  <job id="comment" name="comment first"><script><!-- c --><![CDATA[function c() {}]]></script></job>
  <job id="empty" name="empty script"><script/></job>
  <job id="own" name="own code" onExec="own"><script><![CDATA[function own() { return 1; }]]></script></job>
  <other/>
</package>)");
    LoadList(QStringLiteral("<script type=\"package\" fileName=\"p.xml\"/>"));
    ASSERT_EQ(packages->Packages().Count(), 1);
    const ScriptPackage& p = *Entry();
    QStringList ids, names;
    for (int i = 0; i < p.Jobs().Count(); ++i) {
        ids << p.Jobs().ItemAt(i)->Id;
        names << p.Jobs().ItemAt(i)->Name;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("first"), QStringLiteral("upper j1"), QStringLiteral("x"),
                                  QStringLiteral("x again"), QStringLiteral("own code")}));
    // The job without id took "j1"; "J1" repeats it in another case and is
    // renumbered to the next free generated id; "X" repeats "x".
    EXPECT_EQ(ids, (QStringList{QStringLiteral("j1"), QStringLiteral("j2"), QStringLiteral("x"), QStringLiteral("j3"),
                                QStringLiteral("own")}));
    // Looking up X finds the job written as x, as its match proves: the lookup ignores case, and
    // the job written as X now goes by j3.
    EXPECT_EQ(p.Job(QStringLiteral("X"))->MatchXPath, QStringLiteral("//a"));
    // An empty type attribute and a missing one are told apart: the first gives -1, the second 0.
    EXPECT_EQ(p.Job(QStringLiteral("x"))->ScriptType, -1);
    EXPECT_EQ(p.Job(QStringLiteral("j1"))->ScriptType, 0);
    EXPECT_EQ(p.Job(QStringLiteral("j1"))->ModuleName, QStringLiteral("M"));
    // The rejected code shows a message, and so does each job left out for
    // want of code at the start of its script element.
    ASSERT_EQ(window.boxes.size(), 3) << window.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window.boxes[0].contains(QStringLiteral("p.xml")));
    for (const char* job : {"comment", "empty"})
        EXPECT_TRUE(std::any_of(window.boxes.begin(), window.boxes.end(), [job](const QString& box) {
            return box.endsWith(QStringLiteral("p.xml: the job %1 has an empty script (no code at the start of its "
                                               "script element) and is left out")
                                    .arg(QLatin1String(job)));
        })) << job;
}

// Job a has a langOption as its first child and takes the German values. In b another element
// stands before it, so it is not used, and c offers ja alone. The functions named by onExec are
// not defined in the package, which does not keep the jobs from loading.
TEST_F(ScriptTest, LocalisedNamesOnlyFromAFirstLangOptionAndOnlyWithUiLoad)
{
    Write(QStringLiteral("Script/p.xml"), R"(<package publicId="p1" name="Tools">
  <langOption><attribute name="name" lang="de" value="Werkzeuge"/></langOption>
  <job id="a" name="Run" onExec="f">
    <langOption><attribute name="name" lang="de" value="Starten"/><attribute name="onExec" lang="de" value="g"/></langOption>
  </job>
  <job id="b" name="Later"><x/><langOption><attribute name="name" lang="de" value="Nie"/></langOption></job>
  <job id="c" name="Other language"><langOption><attribute name="name" lang="ja" value="J"/></langOption></job>
</package>)");
    for (const bool uiLoad : {true, false}) {
        SCOPED_TRACE(uiLoad ? "UiLoad on" : "UiLoad off");
        // A new dictionary drops the options of the round before. Both options are set before
        // LoadUiLanguage, so that the language is in place when LoadList reads the package.
        GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
        GlobalModule::gOptions->Set(QStringLiteral("UiLoad"), uiLoad ? 1 : 0);
        GlobalModule::gOptions->Set(QStringLiteral("UiLang"), QStringLiteral("de"));
        GlobalModule::gManager->LoadUiLanguage();
        NewRegistry();
        LoadList(QStringLiteral("<script type=\"package\" fileName=\"p.xml\"/>"));
        ASSERT_EQ(packages->Packages().Count(), 1);
        const ScriptPackage& p = *Entry();
        EXPECT_EQ(p.Name(), uiLoad ? QStringLiteral("Werkzeuge") : QStringLiteral("Tools"));
        EXPECT_EQ(p.Job(QStringLiteral("a"))->Name, uiLoad ? QStringLiteral("Starten") : QStringLiteral("Run"));
        EXPECT_EQ(p.Job(QStringLiteral("a"))->OnExec, uiLoad ? QStringLiteral("g") : QStringLiteral("f"));
        EXPECT_EQ(p.Job(QStringLiteral("b"))->Name, QStringLiteral("Later"));
        // A langOption without this language gives the attribute's own value.
        EXPECT_EQ(p.Job(QStringLiteral("c"))->Name, QStringLiteral("Other language"));
    }
}

TEST_F(ScriptTest, PlainScriptsAreDecodedByMarkOrContent)
{
    const QString text = QStringLiteral("function t() { return '\u00e9\u65e5\U0001F600'; }");
    // Puts the low byte of each UTF-16 unit first, so f, which is 0x0066, becomes 66 00. The loop
    // runs over units, not characters, so the last character of the text is written as its two
    // surrogates. Without the mark, the content has to tell the encoding.
    auto utf16le = [](const QString& s, bool mark) {
        QByteArray b = mark ? QByteArray("\xff\xfe") : QByteArray();
        for (QChar c : s)
            b.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        return b;
    };
    auto utf16be = [](const QString& s) {
        QByteArray b("\xfe\xff");
        for (QChar c : s)
            b.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        return b;
    };
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 with a mark", QByteArray("\xef\xbb\xbf") + text.toUtf8()},
        {"UTF-16LE with a mark", utf16le(text, true)},
        {"UTF-16BE with a mark", utf16be(text)},
        {"UTF-16LE without a mark", utf16le(text, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round uses the same file and module name. Without a new registry, t() from the
        // round before could give the expected answer and hide a failure.
        NewRegistry();
        Write(QStringLiteral("Script/t.js"), c.bytes);
        LoadList(QStringLiteral("<script module=\"T\" fileName=\"t.js\"/>"));
        EXPECT_EQ(Call(QStringLiteral("T"), QStringLiteral("t")), QStringLiteral("\u00e9\u65e5\U0001F600"));
    }
}

TEST_F(ScriptTest, AddAndRemoveEntries)
{
    LoadList(QString());
    const QString plain = Write(QStringLiteral("Script/a.js"), "function a() { return 'a'; }");
    // The suffix is in capitals and still marks a package. The file lies outside the scripts
    // folder, so its entry must carry a folder, while that of a.js stays empty.
    const QString outside =
        Write(QStringLiteral("elsewhere/p.XML"), Package(QStringLiteral("pp"), QStringLiteral("P")));
    EXPECT_FALSE(packages->AddScriptFile(QDir(program).filePath(QStringLiteral("none.js")), QStringLiteral("M")));
    ASSERT_TRUE(packages->AddScriptFile(plain, QStringLiteral("M")));
    // The module name passed in counts for the plain file above; the package brings its own, so
    // this entry ends up in P.
    ASSERT_TRUE(packages->AddScriptFile(outside, QStringLiteral("ignored")));
    ASSERT_EQ(packages->Packages().Count(), 2);
    EXPECT_EQ(Entry(0)->Folder(), QString());
    EXPECT_EQ(Entry(1)->Folder(), QFileInfo(outside).path());
    EXPECT_EQ(Entry(1)->EntryType(), ScriptPackage::Type::Package);
    EXPECT_EQ(Entry(1)->ModuleName(), QStringLiteral("P"));
    EXPECT_TRUE(packages->IsFileLoaded(outside));
    const QString list = packages->ListDocument().xml();
    // New elements are made without a namespace, under a root that has one.
    EXPECT_TRUE(
        list.contains(QStringLiteral("<script xmlns=\"\" type=\"plain\" module=\"M\" folder=\"\" fileName=\"a.js\"")))
        << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("<script xmlns=\"\" type=\"package\" folder=\"%1\" fileName=\"p.XML\"")
                                  .arg(QFileInfo(outside).path())));

    // A list element changed by hand no longer matches its entry.
    const QString plainId = Entry(0)->PublicId();
    // Changing the element changes the registry's own list, while entry 0 still says a.js. Remove
    // then finds no element that fits the entry and must return false with both entries left in
    // place.
    qrx::xml::DomElement root = packages->ListDocument().documentElement();
    root.firstChild().toElement().setAttribute(QStringLiteral("fileName"), QStringLiteral("renamed.js"));
    EXPECT_FALSE(packages->Remove(plainId));
    EXPECT_EQ(packages->Packages().Count(), 2);
    EXPECT_FALSE(packages->Remove(QStringLiteral("unknown")));

    // Removing reloads all: the package's code is there, the plain file's not.
    EXPECT_TRUE(packages->Remove(QStringLiteral("PP")));
    EXPECT_EQ(packages->Packages().Count(), 0); // renamed.js does not exist
    EXPECT_FALSE(packages->ListDocument().xml().contains(QStringLiteral("p.XML")));
    EXPECT_EQ(host->Module(QStringLiteral("P"), false), nullptr);
}

TEST_F(ScriptTest, ReloadReadsTheListInMemoryAgain)
{
    Write(QStringLiteral("Script/a.js"), "function a() { return 'first'; }");
    Write(QStringLiteral("Script/p.xml"), Package(QStringLiteral("pk"), QStringLiteral("M")));
    LoadList(QStringLiteral("<script fileName=\"a.js\"/><script type=\"package\" fileName=\"p.xml\"/>"));
    // A plain file gets a new id with the reload, whereas a package keeps the one in its file; the
    // first id is kept here for that comparison.
    const QString plainId = Entry(0)->PublicId();
    packages->SetRandomSource([] { return 0.25; });
    Write(QStringLiteral("Script/a.js"), "function a() { return 'second'; }");
    // script.xml changed on disk is not read again.
    Write(QStringLiteral("script.xml"), "<scriptSetting/>");
    // The disk now holds new code and an empty list. The reload has to take the code from disk and
    // the list from memory, so two entries remain and a() answers second.
    packages->ReloadAll();
    ASSERT_EQ(packages->Packages().Count(), 2);
    EXPECT_NE(Entry(0)->PublicId(), plainId);
    EXPECT_EQ(Entry(1)->PublicId(), QStringLiteral("pk"));
    EXPECT_EQ(Call(QStringLiteral("Global"), QStringLiteral("a")), QStringLiteral("second"));
    // "qrx" is there again.
    EXPECT_TRUE(packages->RunShortcut(QStringLiteral("pk"), QStringLiteral("a")));
    EXPECT_EQ(window.boxes.size(), 1);
}

TEST_F(ScriptTest, APackageListedTwiceIsRemovedWithEveryLine)
{
    Write(QStringLiteral("Script/a.xml"), Package(QStringLiteral("pa"), QStringLiteral("A")));
    Write(QStringLiteral("Script/b.xml"), Package(QStringLiteral("pb"), QStringLiteral("B")));
    // The first line reaches a.xml through the default folder and the third through the folder's
    // full path. Comparing the attributes as written would miss that both mean one file.
    LoadList(QStringLiteral("<script type=\"package\" fileName=\"a.xml\"/>"
                            "<script type=\"package\" fileName=\"b.xml\"/>"
                            "<script type=\"package\" folder=\"%1\" fileName=\"a.xml\"/>")
                 .arg(scripts));
    ASSERT_EQ(packages->Packages().Count(), 2);
    // Both lines have to go: one left behind would bring pa back when Remove loads the list again.
    EXPECT_TRUE(packages->Remove(QStringLiteral("pa")));
    ASSERT_EQ(packages->Packages().Count(), 1);
    EXPECT_EQ(Entry()->PublicId(), QStringLiteral("pb"));
    EXPECT_FALSE(packages->ListDocument().xml().contains(QStringLiteral("a.xml")));
}

// A package without an id gets one written into its file; the file's line
// ends stay as they were, whatever its encoding.
TEST_F(ScriptTest, ANewPublicIdKeepsTheFilesLineEnds)
{
    // The eight line ends stand between elements, inside CDATA and inside a comment. An XML parser
    // passes CR LF on as a single LF, so the CR has to be restored when the file is written back.
    const QString crLf = QStringLiteral("<?xml version=\"1.0\"?>\r\n<package name=\"T\">\r\n"
                                        "  <script><![CDATA[function f() {\r\n  return 1;\r\n}]]></script>\r\n"
                                        "  <!-- a\r\n  b -->\r\n</package>\r\n");
    QString lf = crLf;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The XML declaration names no encoding, so the mark from WriteBom is what identifies the text
    // as UTF-16. The encoder puts it before its first output and is used once.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool crLf;
    } cases[] = {
        {"UTF-8 with CR LF", crLf.toUtf8(), true},
        {"UTF-16 with CR LF", utf16(crLf), true},
        {"UTF-8 with LF", lf.toUtf8(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewRegistry();
        const QString path = Write(QStringLiteral("Script/p.xml"), c.bytes);
        LoadList(QStringLiteral("<script type=\"package\" fileName=\"p.xml\"/>"));
        ASSERT_EQ(packages->Packages().Count(), 1);
        const QByteArray bytes = ReadBytes(path);
        const QString text = bytes.startsWith("\xFF\xFE") ? QString(QStringDecoder(QStringConverter::Utf16LE)(bytes))
                                                          : QString::fromUtf8(bytes);
        EXPECT_TRUE(text.contains(QStringLiteral("publicId=\"") + Entry()->PublicId())) << text.toStdString();
        // Counts each LF, with or without a CR before it. For CR LF files the second count must be
        // 8 as well, so a mixture fails; for LF files it must be 0.
        const qsizetype lines = text.count(u'\n');
        EXPECT_EQ(lines, 8);
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), c.crLf ? lines : 0) << text.toStdString();
    }
}
