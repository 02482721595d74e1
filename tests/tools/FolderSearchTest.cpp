#include "EngineFixture.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace storestest;

// A folder of files with hostile ones among them, searched through a query
// of the location "folder".
class FolderSearchTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("folder"));
        QDir().mkpath(folder + QStringLiteral("/sub"));
        Put("a.xml", "<r><a>x</a></r>");
        Put("b.XML", "<r>\n  <a>y</a>\n</r>\n");
        Put("c.xml", "<?xml version=\"1.0\"?>\n<r>  <b/>\n</r>\n");
        Put("d.txt", "<r><a/></r>");
        Put("sub/e.xml", "<r><a/></r>");
        Put("bad.xml", "<r><a>");
        Put("bin.xml", QByteArray("\x00\x01\xff\xfe<r>", 7));
        Put("huge.xml", "<r><a>" + QByteArray(4096, 'x') + "</a></r>");
        Put("odd\nname 'x'.xml", "<r><a/></r>");
        QDir().mkpath(Path("dir.xml"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.xml")).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.xml")));
        // A name that is not valid UTF-8.
        badName = QFile::encodeName(folder) + "/bad\xff\xfe.xml";
        const int fd = ::open(badName.constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "<r><a/></r>", 11), 11);
        ::close(fd);
    }

    void TearDown() override
    {
        // The temporary folder's removal cannot name this file.
        ::unlink(badName.constData());
        EngineTest::TearDown();
    }

    QString Path(const char* name) const { return QDir(folder).filePath(QString::fromUtf8(name)); }
    void Put(const char* name, const QByteArray& content) { WriteFile(Path(name), content); }

    // The stores with one folder query over the folder (extension set by
    // name) and a procedure that marks every `a` element.
    ManagerTools& FolderQuery(const QString& onResult, const QString& extensionSet = QStringLiteral("XML"))
    {
        ManagerTools& t = Tools(QStringLiteral("<search><location type='folder' fileExtension='%1'>"
                                               "<folder path='%2'/><folder path='%2/missing'/></location>"
                                               "<searchNode pattern='//a'/>%3</search>")
                                    .arg(extensionSet, folder.toHtmlEscaped(), onResult),
                                QStringLiteral("<procedure id='p1'><operations>"
                                               "<operation method='setAttribute' nodeName='x' nodeValue='1'/>"
                                               "</operations></procedure>"));
        t.Controller().LoadFileExtSetting();
        t.Search().SetMaximumFileSize(1024);
        return t;
    }

    QStringList Skipped(ManagerTools& t) const
    {
        QStringList out;
        for (const auto& s : t.Search().SkippedFiles())
            out << QFileInfo(s.path).fileName();
        out.sort();
        return out;
    }

    QString folder;
    QByteArray badName;
};

TEST_F(FolderSearchTest, ShowListsHitsOfTheSetsFilesAndReportsTheRest)
{
    ManagerTools& t = FolderQuery(QString());
    t.RunSearch(QStringLiteral("s1"), DomNode());

    QStringList files;
    for (DomNode c = t.SearchResultsRoot().firstChild(); !c.isNull(); c = c.nextSibling()) {
        const DomElement hit = c.toElement();
        EXPECT_EQ(hit.getAttribute(QStringLiteral("type")), QStringLiteral("file"));
        EXPECT_TRUE(hit.getAttributeNode(QStringLiteral("document")).isNull());
        files << QFileInfo(hit.getAttribute(QStringLiteral("filepath"))).fileName();
    }
    // The extension matches without regard to case; the subfolder is not
    // entered; other sets' files are not read.
    files.sort();
    EXPECT_EQ(files, (QStringList{"a.xml", "b.XML", QStringLiteral("odd\nname 'x'.xml")}));

    EXPECT_EQ(Skipped(t), (QStringList{"bad.xml", QString::fromUtf8("bad\ufffd\ufffd.xml"), "bin.xml", "huge.xml",
                                       "missing", "pipe.xml", "zero.xml"}));
    EXPECT_FALSE(Controller().StatusOk());
    EXPECT_TRUE(Controller().StatusMessage().startsWith(QStringLiteral("Skipped: ")))
        << Controller().StatusMessage().toStdString();
    EXPECT_TRUE(Controller().StatusMessage().endsWith(QStringLiteral("and 4 more.")));
}

TEST_F(FolderSearchTest, ExecuteWritesOnlyChangedFilesWithTheirBackup)
{
    GlobalModule::Options().Set(QStringLiteral("XmlSaveBackup"), 1);
    const QByteArray untouched = ReadFile(Path("c.xml"));
    const QByteArray bad = ReadFile(Path("bad.xml"));
    const QByteArray b = ReadFile(Path("b.XML"));
    ManagerTools& t = FolderQuery(QStringLiteral("<onResult type='execute' idref='p1'/>"));
    t.RunSearch(QStringLiteral("s1"), DomNode());

    EXPECT_TRUE(HitPaths().isEmpty());
    EXPECT_EQ(FromUtf16File(ReadFile(Path("a.xml"))).simplified(), QStringLiteral("<r><a x=\"1\">x</a></r>"));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(Path("b.XML"))).contains(QStringLiteral("<a x=\"1\">y</a>")));
    EXPECT_EQ(ReadFile(Path("b.bak")), b);
    EXPECT_EQ(ReadFile(Path("c.xml")), untouched);
    EXPECT_FALSE(QFileInfo::exists(Path("c.bak")));
    EXPECT_EQ(ReadFile(Path("bad.xml")), bad);
    EXPECT_EQ(ReadFile(Path("d.txt")), QByteArray("<r><a/></r>"));
    EXPECT_EQ(ReadFile(Path("sub/e.xml")), QByteArray("<r><a/></r>"));
    EXPECT_TRUE(QFileInfo(Path("pipe.xml")).exists());
    // No temporary file of the atomic writes is left behind.
    EXPECT_TRUE(QDir(folder)
                    .entryList({QStringLiteral(".*.xml.*"), QStringLiteral(".*.XML.*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(FolderSearchTest, ExtensionSetByNameAndTheSelectionItLeaves)
{
    ManagerTools& t = FolderQuery(QString(), QStringLiteral("Text"));
    FileExtSetting& sets = Controller().FileExtSetting();
    const QString xmlSet = sets.SelectedSetId();
    const auto text = sets.AddSet(QStringLiteral("Text"));
    const auto txt = sets.AddExtension(QStringLiteral("txt"));
    sets.SelectSet(text->Id);
    sets.AddExtensionToSelectedSet(txt->Id);
    sets.SelectSet(xmlSet);

    t.RunSearch(QStringLiteral("s1"), DomNode());
    EXPECT_EQ(sets.SelectedSetId(), text->Id);
    ASSERT_EQ(HitPaths().size(), 1);
    EXPECT_TRUE(t.SearchResultsRoot()
                    .firstChild()
                    .toElement()
                    .getAttribute(QStringLiteral("filepath"))
                    .endsWith(QStringLiteral("d.txt")));

    // A name that no set has: the selected set stays and is used.
    t.SetSearchChildAttribute(QStringLiteral("s1"), QStringLiteral("location"), QStringLiteral("fileExtension"),
                              QStringLiteral("Nothing"));
    t.RunSearch(QStringLiteral("s1"), DomNode());
    EXPECT_EQ(sets.SelectedSetId(), text->Id);
    EXPECT_EQ(HitPaths().size(), 1);
}

// A keyword search of a folder passes over files whose bytes cannot hold
// the keyword, and finds it however a file spells it: in another encoding,
// through a reference, or in another case.
TEST_F(FolderSearchTest, KeywordPrefilterMissesNoHit)
{
    const QString kw = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("kw"));
    QDir().mkpath(kw);
    const struct
    {
        const char* name;
        QByteArray content;
        bool hit;
    } files[] = {
        {"plain.xml", "<r><a>a Word here</a></r>", true},
        {"none.xml", "<r><a>nothing</a></r>", false},
        {"broken.xml", "<r><a>nothing", false},
        {"charref.xml", "<r><a>&#119;ord</a></r>", true},
        // Parsed (a document type may define anything); the loader keeps
        // the reference as a node of its own, so its text is no hit.
        {"entity.xml", "<!DOCTYPE r [<!ENTITY e 'WORD'>]><r><a>&e;</a></r>", false},
        {"latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><r><a>\xe9word</a></r>", true},
        {"utf16.xml",
         QByteArray("\xff\xfe", 2) + QByteArray::fromRawData(reinterpret_cast<const char*>(u"<r><a>word</a></r>"), 36),
         true},
        {"cdata.xml", "<r><a><![CDATA[word]]></a></r>", true},
        {"attribute.xml", "<r><a k='word'/></r>", false},
        {"split.xml", "<r><a>wo<b/>rd</a></r>", false},
    };
    for (const auto& f : files)
        WriteFile(QDir(kw).filePath(QLatin1String(f.name)), f.content);
    ManagerTools& t =
        Tools(QStringLiteral("<search><location type='folder' fileExtension='XML'><folder path='%1'/></location>"
                             "<searchNode method='simple' node='e' textPattern='word' textType='text' "
                             "textIC='True'/></search>")
                  .arg(kw.toHtmlEscaped()));
    t.Controller().LoadFileExtSetting();
    t.RunSearch(QStringLiteral("s1"), DomNode());
    QStringList found;
    for (DomNode c = t.SearchResultsRoot().firstChild(); !c.isNull(); c = c.nextSibling())
        found << QFileInfo(c.toElement().getAttribute(QStringLiteral("filepath"))).fileName();
    found.sort();
    QStringList expected;
    for (const auto& f : files)
        if (f.hit)
            expected << QLatin1String(f.name);
    expected.sort();
    EXPECT_EQ(found, expected);
    // Files without the keyword are not read as XML, so a broken one among them is not reported.
    EXPECT_TRUE(Skipped(t).isEmpty()) << Skipped(t).join(u' ').toStdString();
}

} // namespace
