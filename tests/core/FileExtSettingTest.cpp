/*
 * Tests the model of file extensions and of the named sets that refer to them by id. Most cases
 * load XML text or start from an empty model that is normalised, then compare extensions and sets
 * as short texts in their stored order. Normalising adds the default extensions and gives free
 * ids, and much of what is checked follows from the order in which those ids are handed out. The
 * last two cases go through the controller to check what a restart and an unreadable file do.
 */
#include "CoreFixture.h"

#include "core/FileExtSetting.h"

namespace {

using namespace coretest;

class FileExtSettingTest : public CoreTest
{
protected:
    // A model loaded from file.xml text.
    std::shared_ptr<FileExtSetting> Loaded(const QByteArray& xml)
    {
        // Each call rewrites the same file, so a model keeps its content but not a file of its
        // own.
        const QString path = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("file.xml"));
        WriteFile(path, xml);
        auto model = std::make_shared<FileExtSetting>();
        model->SetFilePath(path);
        // An EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(model->Load());
        return model;
    }

    // "id=text" of every extension, in order.
    static QStringList Extensions(const FileExtSetting& m)
    {
        QStringList out;
        for (const auto& e : m.FileExtensions().Items())
            out << e->Id + QLatin1Char('=') + e->extension;
        return out;
    }

    // "id name: idrefs" of every set, in order.
    static QStringList Sets(const FileExtSetting& m)
    {
        QStringList out;
        for (const auto& s : m.FileExtensionSets().Items())
            out << s->Id + QLatin1Char(' ') + s->Name + QStringLiteral(": ") + s->idrefs().join(QLatin1Char(' '));
        return out;
    }
};

TEST_F(FileExtSettingTest, LoadAddsTheDefaultsAroundWhatTheFileHolds)
{
    // The file already has xml and xsl, so only xsd, htm and html are added, with the next ids e3
    // to e5. With no set in the file, an "XML" set that refers to e1 is made and becomes the
    // selected one.
    const auto m = Loaded("<fileSetting><extensions><extension id='e1' extension='xml'/>"
                          "<extension id='e2' extension='xsl'/></extensions></fileSetting>");
    EXPECT_EQ(Extensions(*m), (QStringList{"e1=xml", "e2=xsl", "e3=xsd", "e4=htm", "e5=html"}));
    EXPECT_EQ(Sets(*m), QStringList{"s1 XML: e1"});
    EXPECT_EQ(m->SelectedSetId(), QStringLiteral("s1"));
}

TEST_F(FileExtSettingTest, LoadNormalisesIdsAndReferences)
{
    // The root name plays no part. The second e1 becomes e2 and the empty id e3. The missing
    // defaults then take e4, e5, e6 and e8, skipping e7, which the file uses. Among the sets, the
    // first s5 keeps its id, the second becomes s1 and the one with an empty id s2, while s9 goes
    // because it has no name. The Alpha set's e2 now means foo, whose id was only just given out.
    const auto m = Loaded("<anyRoot><extensions>"
                          "<extension id='e1' extension='xml'/><extension id='e1' extension='foo'/>"
                          "<extension id='' extension='bar'/><extension extension='noid'/><extension id='e9'/>"
                          "<other id='e8' extension='x'/><extension id='e7' extension='XML'/>"
                          "</extensions><extensionSets select='s5'>"
                          "<extensionSet id='s5' name='beta' idrefs='e1 e404  e7 e1'/>"
                          "<extensionSet id='s5' name='Alpha' idrefs='e2'/>"
                          "<extensionSet id='' name='gamma'/>"
                          "<extensionSet id='s9' idrefs='e1'/>"
                          "</extensionSets></anyRoot>");
    // A repeated or empty id gets a free one; entries without both parts are
    // skipped; "XML" does not stand in for "xml".
    EXPECT_EQ(Extensions(*m),
              (QStringList{"e1=xml", "e2=foo", "e3=bar", "e7=XML", "e4=xsl", "e5=xsd", "e6=htm", "e8=html"}));
    // Sorted by name without regard to case; idrefs that name nothing dropped.
    EXPECT_EQ(Sets(*m), (QStringList{"s1 Alpha: e2", "s5 beta: e1 e7", "s2 gamma: "}));
    // The first set with the id s5 kept it, so the selection means beta and not Alpha.
    EXPECT_EQ(m->SelectedSetId(), QStringLiteral("s5"));
    EXPECT_TRUE(m->SelectedSetHasExtension(QStringLiteral("XML")));
    // Asking the selected set ignores case, although adding the defaults told "XML" and "xml"
    // apart.
    EXPECT_TRUE(m->SelectedSetHasExtension(QStringLiteral("Xml")));
    EXPECT_FALSE(m->SelectedSetHasExtension(QStringLiteral("foo")));
}

TEST_F(FileExtSettingTest, SelectionThatNamesNoSetFallsToTheFirstByName)
{
    const auto m = Loaded("<fileSetting><extensions/><extensionSets select='s7'>"
                          "<extensionSet id='s1' name='zeta'/><extensionSet id='s2' name='Eta'/>"
                          "</extensionSets></fileSetting>");
    // s7 doesn't exist. Ignoring case, "Eta" sorts before "zeta", so s2 is chosen although s1
    // stands first in the file.
    EXPECT_EQ(m->SelectedSetId(), QStringLiteral("s2"));
}

TEST_F(FileExtSettingTest, AFileThatDoesNotLoadLeavesTheModel)
{
    auto m = std::make_shared<FileExtSetting>();
    EXPECT_FALSE(m->Load()); // no path
    const QString path = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("broken.xml"));
    // Neither element is closed, so the text is not well-formed XML.
    WriteFile(path, "<fileSetting><extensions>");
    m->SetFilePath(path);
    EXPECT_FALSE(m->Load());
    m->SetFilePath(path + QStringLiteral(".missing"));
    EXPECT_FALSE(m->Load());
    // Three failed loads, with no path, a broken file and a missing one, have put nothing into the
    // model, not even defaults.
    EXPECT_EQ(m->FileExtensions().Count(), 0);
    m->Normalize();
    EXPECT_EQ(Extensions(*m), (QStringList{"e1=xml", "e2=xsl", "e3=xsd", "e4=htm", "e5=html"}));
    EXPECT_EQ(Sets(*m), QStringList{"s1 XML: e1"});
    // Normalising alone selects nothing; the tests that load a file do end up with a selected set.
    EXPECT_EQ(m->SelectedSetId(), QString());
}

TEST_F(FileExtSettingTest, FilterOfTheSetsWithExtensions)
{
    auto m = std::make_shared<FileExtSetting>();
    m->Normalize();
    const auto html = m->AddSet(QStringLiteral("HTML"));
    html->AddIdref(m->FindExtensionByText(QStringLiteral("htm"))->Id);
    html->AddIdref(m->FindExtensionByText(QStringLiteral("html"))->Id);
    // A set without extensions, which must leave no trace in the filter text.
    m->AddSet(QStringLiteral("empty"));
    const auto xml = m->FindSetByName(QStringLiteral("XML"));
    xml->AddIdref(m->FindExtensionByText(QStringLiteral("xsl"))->Id);
    // The filter follows the order of the sets, so they are sorted before it is built: HTML comes
    // before XML although XML was there first.
    m->SortSets();
    m->SelectSet(xml->Id);

    // Counting filter entries from 1, HTML is 1 and XML is 2, the selected one; the "All" entry
    // comes last. The long form repeats the patterns in the visible name.
    const struct
    {
        bool longForm;
        const char* filter;
        int index;
    } rows[] = {
        {true, "HTML (*.htm;*.html)|*.htm;*.html|XML (*.xml;*.xsl)|*.xml;*.xsl|All (*.*)|*.*", 2},
        {false, "HTML|*.htm;*.html|XML|*.xml;*.xsl|All|*.*", 2},
    };
    for (const auto& r : rows) {
        QString filter;
        // Starts at -1, a value no row expects, so the call has to write the index.
        qint32 index = -1;
        m->GetFilterString(filter, index, r.longForm);
        EXPECT_EQ(filter, QLatin1String(r.filter));
        EXPECT_EQ(index, r.index);
    }
    // The selected set removed: nothing selected, index 0.
    m->RemoveSet(xml->Id);
    // Removing the selected set clears the selection instead of passing it to another set.
    EXPECT_FALSE(m->SelectedSet());
    QString filter;
    qint32 index = -1;
    m->GetFilterString(filter, index, true);
    EXPECT_EQ(index, 0);
    // No set contributing.
    m->RemoveSet(html->Id);
    for (const bool longForm : {true, false}) {
        // Only the set without extensions is left. Both forms then give the same text, with the
        // pattern in the name even in the short form.
        m->GetFilterString(filter, index, longForm);
        EXPECT_EQ(filter, QStringLiteral("All (*.*)|*.*"));
        EXPECT_EQ(index, 0);
    }
}

TEST_F(FileExtSettingTest, SelectedSetOperationsNeedASelection)
{
    auto m = std::make_shared<FileExtSetting>();
    m->Normalize();
    // Nothing is selected yet, so this call must change no set.
    m->AddExtensionToSelectedSet(QStringLiteral("e2"));
    EXPECT_EQ(Sets(*m), QStringList{"s1 XML: e1"});
    m->SelectSet(QStringLiteral("s1"));
    m->AddExtensionToSelectedSet(QStringLiteral("e2"));
    // Adding e2 twice stores it once, and removing e9, which the set doesn't hold, does nothing.
    // The set goes from "e1" to "e1 e2" to "e2".
    m->AddExtensionToSelectedSet(QStringLiteral("e2"));
    m->RemoveExtensionFromSelectedSet(QStringLiteral("e1"));
    m->RemoveExtensionFromSelectedSet(QStringLiteral("e9"));
    EXPECT_EQ(Sets(*m), QStringList{"s1 XML: e2"});
    // Extensions removed in the dialog leave their idrefs until normalised.
    m->ClearExtensions();
    // Clearing also restarts the numbering, so the new extension gets e1. The set still refers to
    // e2, which no longer exists.
    EXPECT_EQ(m->AddExtension(QStringLiteral("x"))->Id, QStringLiteral("e1"));
    EXPECT_EQ(Sets(*m), QStringList{"s1 XML: e2"});
    // Only e1 exists now, so the reference to e2 goes and the set stays, empty.
    m->DropDanglingIdrefs();
    EXPECT_EQ(Sets(*m), QStringList{"s1 XML: "});
}

TEST_F(FileExtSettingTest, CloneIsIndependentAndRestartsItsCounters)
{
    auto m = std::make_shared<FileExtSetting>();
    // The path needs no real file, since this test neither loads nor saves.
    m->SetFilePath(QStringLiteral("/somewhere/file.xml"));
    m->Normalize();
    m->AddSet(QStringLiteral("Other"));
    m->SelectSet(QStringLiteral("s2"));
    const auto copy = m->Clone();
    EXPECT_EQ(copy->FilePath(), m->FilePath());
    EXPECT_EQ(copy->SelectedSetId(), QStringLiteral("s2"));
    EXPECT_EQ(Extensions(*copy), Extensions(*m));
    EXPECT_EQ(Sets(*copy), Sets(*m));
    // New ids in the copy skip the ones it holds.
    EXPECT_EQ(copy->AddExtension(QStringLiteral("svg"))->Id, QStringLiteral("e6"));
    // The copy holds s1 and s2, so its counter moves on to s3.
    EXPECT_EQ(copy->AddSet(QStringLiteral("third"))->Id, QStringLiteral("s3"));
    // Changes a set inside the copy; the original's s1 must still read "e1", which shows that the
    // sets are copied and not shared.
    copy->GetSetById(QStringLiteral("s1"))->AddIdref(QStringLiteral("e6"));
    EXPECT_EQ(m->FileExtensions().Count(), 5);
    EXPECT_EQ(Sets(*m), (QStringList{"s1 XML: e1", "s2 Other: "}));
    EXPECT_LT(m->FileExtensionSets().Count(), copy->FileExtensionSets().Count());
}

TEST_F(FileExtSettingTest, SaveWritesWhatLoadReadsBack)
{
    const QString path = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("out.xml"));
    auto m = std::make_shared<FileExtSetting>();
    m->SetFilePath(path);
    m->Normalize();
    // The quote forces escaping in the attribute. The five defaults hold e1 to e5, so this one
    // gets e6, the id used in the next line.
    m->AddExtension(QStringLiteral("a\"b"));
    m->FindSetByName(QStringLiteral("XML"))->AddIdref(QStringLiteral("e6"));
    m->SelectSet(QStringLiteral("s1"));
    ASSERT_TRUE(m->Save());
    const QByteArray first = ReadFile(path);
    // Compared byte for byte: no XML declaration, no line breaks between elements, and one CRLF at
    // the end.
    EXPECT_EQ(first, QByteArray("<fileSetting><extensions><extension id=\"e1\" extension=\"xml\"/>"
                                "<extension id=\"e2\" extension=\"xsl\"/><extension id=\"e3\" extension=\"xsd\"/>"
                                "<extension id=\"e4\" extension=\"htm\"/><extension id=\"e5\" extension=\"html\"/>"
                                "<extension id=\"e6\" extension=\"a&quot;b\"/></extensions>"
                                "<extensionSets select=\"s1\"><extensionSet id=\"s1\" name=\"XML\" idrefs=\"e1 e6\"/>"
                                "</extensionSets></fileSetting>\r\n"));
    // Loaded() reads from a file of its own, so the path is set back before saving; the comparison
    // then covers what the second save wrote.
    const auto again = Loaded(first);
    again->SetFilePath(path);
    ASSERT_TRUE(again->Save());
    EXPECT_EQ(ReadFile(path), first);
    // A file that cannot be written is reported, not thrown.
    again->SetFilePath(qrx::test::TempRoot());
    EXPECT_FALSE(again->Save());
}

TEST_F(FileExtSettingTest, TheSelectedSetSurvivesARestart)
{
    {
        // The reference lives in this block only, because the Shutdown() after it ends the manager
        // it refers to.
        Manager& m = NewManager();
        ASSERT_TRUE(m.PrepareSettings());
        ASSERT_TRUE(m.LoadAllSettings());
        FileExtSetting& model = m.FileExtSetting();
        EXPECT_EQ(model.SelectedSetId(), QStringLiteral("s1"));
        // The Options dialog adds a set sorting before "XML" and hands its copy back.
        auto edited = model.Clone();
        // "Aardvark" sorts first. If the stored selection were lost, the fallback to the first set
        // by name would pick it, and the check after the restart would fail.
        edited->AddSet(QStringLiteral("Aardvark"))->AddIdref(QStringLiteral("e2"));
        edited->SortSets();
        m.SetFileExtSetting(edited);
        // The manager takes over the handed-in model itself and not a copy, so later changes
        // through either are seen by both.
        EXPECT_EQ(&m.FileExtSetting(), edited.get());
        EXPECT_TRUE(m.SaveAllSettings().isEmpty());
    }
    // Drops the manager, so what the next one shows has come from disk.
    GlobalModule::Shutdown();
    Manager& m = NewManager();
    ASSERT_TRUE(m.PrepareSettings());
    ASSERT_TRUE(m.LoadAllSettings());
    EXPECT_EQ(m.FileExtSetting().SelectedSet()->Name, QStringLiteral("XML"));
    EXPECT_EQ(m.FileExtSetting().FileExtensionSets().ItemAt(0)->Name, QStringLiteral("Aardvark"));
}

TEST_F(FileExtSettingTest, AnUnreadableFileIsNamedLeftAsItIsAndTheDefaultsApply)
{
    WriteFile(SettingsPath("file.xml"), "<fileSetting>");
    Manager& m = NewManager();
    ASSERT_TRUE(m.PrepareSettings());
    ASSERT_TRUE(m.LoadAllSettings());
    // A report starts with the path in native separators, then a colon, a blank and the reason.
    EXPECT_TRUE(m.TakeUnusableFileReports().contains(QDir::toNativeSeparators(SettingsPath("file.xml")) + ": "));
    EXPECT_EQ(Sets(m.FileExtSetting()), QStringList{"s1 XML: e1"});
    // Saving reports no failure although this file is passed over; the byte comparison below
    // proves that it was not rewritten.
    EXPECT_TRUE(m.SaveAllSettings().isEmpty());
    EXPECT_EQ(ReadFile(SettingsPath("file.xml")), QByteArray("<fileSetting>"));
}

} // namespace
