/*
 * Tests the list of external programs that the controller keeps in its settings document: adding,
 * reading, changing, moving and copying entries. The fixture loads the settings with a program
 * finder that finds nothing, so the list starts out empty, and keeps a handle on the list element.
 * Tests change the list through the controller and compare it as short "id:caption" texts in
 * document order. Ids come from a running counter in the controller, so a test that expects fixed
 * ids resets it first.
 */
#include "CoreFixture.h"

namespace {

using namespace coretest;
using qrx::xml::DomElement;
using qrx::xml::DomNode;

class ExternalProgramListTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        Manager& m = NewManager();
        // Must be set before the settings load, since a new list is filled with the default
        // programs the finder locates. Those would shift the ids and counts expected below.
        m.SetProgramFinder([](const QString&) { return QString(); });
        ASSERT_TRUE(m.PrepareSettings());
        ASSERT_TRUE(m.LoadAllSettings());
        list = m.ExternalProgramList();
        ASSERT_FALSE(list.isNull());
    }
    // Looks the manager up through the global on each call, so no reference is kept in the
    // fixture.
    Manager& m() { return *GlobalModule::gManager; }
    // The entries as "id:caption" in list order.
    QStringList Entries()
    {
        QStringList out;
        for (DomNode c = list.firstChild(); !c.isNull(); c = c.nextSibling()) {
            QString caption, program, argument;
            m().GetExternalProgram(c.toElement(), caption, program, argument);
            out << m().SettingsObjectName(c.toElement()) + QLatin1Char(':') + caption;
        }
        return out;
    }
    // A handle on the node inside the manager's document, so changes made through the manager show
    // up here.
    DomElement list;
};

TEST_F(ExternalProgramListTest, EntriesTakeRunningIdsAndReadBackTheirParams)
{
    // Restarts the numbering, so the next two entries become p1 and p2.
    m().ResetExternalProgramIds();
    const DomElement first =
        m().AddExternalProgram(list, QStringLiteral("&Edit"), QStringLiteral("/bin/ed"), QStringLiteral("%1"));
    m().AddExternalProgram(list, QStringLiteral("Two"), QString(), QString());
    EXPECT_EQ(Entries(), (QStringList{"p1:&Edit", "p2:Two"}));
    QString caption, program, argument;
    ASSERT_TRUE(m().GetExternalProgram(first, caption, program, argument));
    EXPECT_EQ(program, QStringLiteral("/bin/ed"));
    EXPECT_EQ(argument, QStringLiteral("%1"));
    // The setters work on the element handed out earlier; reading it again needs no new lookup.
    m().SetExternalProgramArgument(first, QStringLiteral("-x"));
    m().SetExternalProgramPath(first, QStringLiteral("/bin/vi"));
    m().SetExternalProgramCaption(first, QStringLiteral("Vi"));
    m().GetExternalProgram(first, caption, program, argument);
    // Joined without separators: "Vi", "/bin/vi" and "-x".
    EXPECT_EQ(caption + program + argument, QStringLiteral("Vi/bin/vi-x"));

    // A hand-written entry without params gets them, empty.
    DomElement bare = m().GetChildSettingsObject(list, QStringLiteral("p9"), true);
    // Reading writes here: the getter adds the three missing params to the bare entry, which the
    // child count below confirms.
    ASSERT_TRUE(m().GetExternalProgram(bare, caption, program, argument));
    EXPECT_TRUE(caption.isEmpty() && program.isEmpty() && argument.isEmpty());
    EXPECT_EQ(bare.childNodes().length(), 3);
    EXPECT_TRUE(m().GetExternalProgramById(list, QStringLiteral("p7")).isNull());
    // The three children are p1, p2 and the hand-made p9; looking up p7 added none.
    EXPECT_EQ(list.childNodes().length(), 3) << "a lookup never creates an entry";
}

TEST_F(ExternalProgramListTest, MoveAndCopyPlaceTheEntryBeforeTheTarget)
{
    // The rows cover a move to the front, an empty target that means the end, a move onto itself
    // that changes nothing, a copy that gets the next free number p4, and an unknown id that
    // returns an empty text. An empty entries list stands for "same as before the call".
    const struct
    {
        const char* id;
        const char* before;
        bool move;
        const char* result;
        QStringList entries;
    } cases[] = {
        {"p3", "p1", true, "p3", {"p3:C", "p1:A", "p2:B"}},
        {"p3", "", true, "p3", {"p1:A", "p2:B", "p3:C"}},
        {"p2", "p2", true, "p2", {"p1:A", "p2:B", "p3:C"}},
        {"p1", "p3", false, "p4", {"p1:A", "p2:B", "p4:A", "p3:C"}},
        {"p9", "p1", true, "", {}},
    };
    for (const auto& c : cases) {
        // Each case starts from A, B, C.
        while (!list.firstChild().isNull())
            list.removeChild(list.firstChild());
        // Emptying the list doesn't restart the counter. Without this call the second row would
        // start at a later id than p1.
        m().ResetExternalProgramIds();
        for (const char* caption : {"A", "B", "C"})
            m().AddExternalProgram(list, QString::fromLatin1(caption), QString(), QString());
        // Taken before the call, for the row that expects no change.
        const QStringList before = Entries();
        EXPECT_EQ(m().MoveOrCopyExternalProgram(list, QLatin1String(c.id), QLatin1String(c.before), c.move),
                  QLatin1String(c.result))
            << c.id << " before " << c.before;
        EXPECT_EQ(Entries(), c.entries.isEmpty() ? before : c.entries) << c.id << " before " << c.before;
    }
}

TEST_F(ExternalProgramListTest, ACopyIsDeepAndIndependent)
{
    m().ResetExternalProgramIds();
    m().AddExternalProgram(list, QStringLiteral("A"), QStringLiteral("/bin/a"), QStringLiteral("-v %1"));
    m().AddExternalProgram(list, QStringLiteral("B"), QString(), QString());
    const QString copy = m().MoveOrCopyExternalProgram(list, QStringLiteral("p1"), QStringLiteral("p2"), false);
    ASSERT_EQ(copy, QStringLiteral("p3"));
    EXPECT_EQ(Entries(), (QStringList{"p1:A", "p3:A", "p2:B"}));
    // The copy is fetched by its new id and must carry program and argument too, which Entries()
    // doesn't show.
    const DomElement c = m().GetExternalProgramById(list, copy);
    QString caption, program, argument;
    m().GetExternalProgram(c, caption, program, argument);
    EXPECT_EQ(program, QStringLiteral("/bin/a"));
    EXPECT_EQ(argument, QStringLiteral("-v %1"));
    // Changing the copy's caption must leave p1 at "A"; a shared param node would change both.
    m().SetExternalProgramCaption(c, QStringLiteral("Copy"));
    EXPECT_EQ(Entries(), (QStringList{"p1:A", "p3:Copy", "p2:B"}));
}

} // namespace
