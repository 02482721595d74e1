/*
 * Covers the queue that carries file names from the command line and from automation to the main
 * window, then first-run help, the built-in tables and the entity catalog hook.
 * CaptureCommandLine() separates paths from switches, QueueFileOpen() adds paths behind them, and
 * OpenQueuedFiles() hands them over in order and empties the queue. A RecordingMainWindow stands
 * in for the real window and notes what it is asked to open or show. The open gate,
 * GlobalModule::gFileOpenAllowed, is global and has to be reset between cases.
 */
#include "CoreFixture.h"

#include "platform/automation/AutomationNames.h"

namespace {

using namespace coretest;

TEST_F(CoreTest, QueuedFilesOpenInOrderSwitchesSkippedGateOpened)
{
    Manager& m = NewManager();
    RecordingMainWindow window;
    m.SetMainWindow(&window);
    const QString sw = qrx::automation::AutomationSwitch;
    const struct
    {
        QStringList args;
        QStringList queued; // added by automation before the window is ready
        QStringList opened;
        // True only where the exact automation switch came on the command line; the same text
        // queued by automation is opened as a path and leaves the gate shut.
        bool gate;
    } cases[] = {
        {{"-x", "/y", "a.xml"}, {}, {"/y", "a.xml"}, false}, // "/" starts a path here
        {{"a.xml", sw, "b.xml"}, {}, {"a.xml", "b.xml"}, true},
        {{sw.toUpper()}, {}, {}, false}, // compared exactly
        {{sw + QStringLiteral("x")}, {}, {}, false},
        {{"-embedding", "C:\\My Files\\a b.xml"},
         {"q1.xml", "q2.xml"},
         {"C:\\My Files\\a b.xml", "q1.xml", "q2.xml"},
         false},
        {{}, {"q.xml"}, {"q.xml"}, false},
        // What automation queued is a path, never a switch: its caller waits for the answer.
        {{"-x"}, {"-notes.xml", sw}, {"-notes.xml", sw}, false},
    };
    for (const auto& c : cases) {
        // One manager and one window serve all cases, so the gate and the record must be cleared
        // or a case would see results of the one before.
        GlobalModule::gFileOpenAllowed = false;
        window.opened.clear();
        // The command line goes in before the queued files, so its paths open first: in the
        // -embedding case the path with spaces comes ahead of q1.xml and q2.xml, and -embedding
        // itself is skipped.
        m.CaptureCommandLine(c.args);
        for (const QString& q : c.queued)
            m.QueueFileOpen(q);
        m.OpenQueuedFiles();
        EXPECT_EQ(window.opened, c.opened) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(GlobalModule::gFileOpenAllowed, c.gate) << c.args.join(QLatin1Char(' ')).toStdString();
        // Names left behind would be opened again by the next case.
        EXPECT_TRUE(m.QueuedFiles().isEmpty());
    }
}

// A file queued by automation while an earlier one is being opened (its
// message box runs events) is opened too, after the others.
TEST_F(CoreTest, FileQueuedDuringOpeningIsNotLost)
{
    Manager& m = NewManager();
    RecordingMainWindow window;
    // Runs inside OpenQueuedFiles(), so the queue grows while it is being worked through. late.xml
    // joins behind b.xml, which gives a, b, late.
    window.onOpen = [&m](const QString& path) {
        // Only a.xml queues another file; doing so for every file would keep the queue from ever
        // running empty.
        if (path == QLatin1String("a.xml"))
            m.QueueFileOpen(QStringLiteral("late.xml"));
    };
    m.SetMainWindow(&window);
    m.CaptureCommandLine({QStringLiteral("a.xml"), QStringLiteral("b.xml")});
    m.OpenQueuedFiles();
    EXPECT_EQ(window.opened, (QStringList{"a.xml", "b.xml", "late.xml"}));
}

TEST_F(CoreTest, FirstRunHelpOnlyInTheFirstRun)
{
    {
        Manager& m = NewManager();
        RecordingMainWindow window;
        m.SetMainWindow(&window);
        ASSERT_TRUE(m.PrepareSettings());
        ASSERT_TRUE(m.LoadAllSettings());
        // The result is true in both runs, so it does not tell whether help was shown; the
        // window's record does.
        EXPECT_TRUE(m.ShowFirstRunHelp());
        // ASSERT, because the lines below index the first entry.
        ASSERT_EQ(window.help.size(), 1);
        EXPECT_EQ(window.help[0].second, 3901);
        EXPECT_EQ(window.help[0].first, m.HelpFilePath());
    }
    GlobalModule::Shutdown();
    // The folders left by the first block make this an ordinary run.
    Manager& m = NewManager();
    RecordingMainWindow window;
    m.SetMainWindow(&window);
    ASSERT_TRUE(m.PrepareSettings());
    EXPECT_TRUE(m.ShowFirstRunHelp());
    EXPECT_TRUE(window.help.isEmpty());
}

TEST_F(CoreTest, FixedTables)
{
    // Constructed directly instead of through NewManager(), so no folder step has run and the
    // status is still the initial one.
    Manager m(programFolder);
    EXPECT_FALSE(m.StatusOk()); // until the folders step clears it
    ASSERT_EQ(m.WindowTypes().size(), 2);
    EXPECT_EQ(m.WindowTypes()[0].ShortName, QStringLiteral("g"));
    EXPECT_EQ(m.WindowTypes()[0].LongName, QStringLiteral("General"));
    EXPECT_EQ(m.WindowTypes()[0].FormTypeName, QString());
    EXPECT_EQ(m.WindowTypes()[1].ShortName, QStringLiteral("d"));
    EXPECT_EQ(m.WindowTypes()[1].LongName, QStringLiteral("Xml Document"));
    EXPECT_EQ(m.WindowTypes()[1].FormTypeName, QStringLiteral("frmView"));

    // The kind ignores letter case; a method of no kind is 10.
    const struct
    {
        const char* name;
        // Names are matched whole apart from letter case: "Break" gives 9, but "break " with its
        // trailing space gives 10.
        int kind;
    } kinds[] = {{"remove", 0},     {"copy", 1},          {"addElement", 5}, {"setAttribute", 4}, {"addText", 6},
                 {"substitute", 2}, {"replaceRegExp", 3}, {"case", 7},       {"textFilter", 8},   {"break", 9},
                 {"Break", 9},      {"REMOVE", 0},        {"", 10},          {"unknown", 10},     {"break ", 10}};
    for (const auto& k : kinds)
        EXPECT_EQ(m.GetOperationKind(QString::fromLatin1(k.name)), k.kind) << k.name;

    // Fills the list that OperationDisplayNames() returns and that the lookups below are checked
    // against.
    m.FillOperationDisplayNames();
    // The position in this list is not the operation kind: addElement stands at index 2 but has
    // kind 5.
    const QList<QPair<QString, QString>> expected = {{"remove", "Remove Node"},
                                                     {"copy", "Copy Node"},
                                                     {"addElement", "Add Element"},
                                                     {"setAttribute", "Set Attribute"},
                                                     {"addText", "Add Text"},
                                                     {"substitute", "Substitute"},
                                                     {"replaceRegExp", "Replace by Regular Expression"},
                                                     {"case", "Case"},
                                                     {"textFilter", "Text Filter"},
                                                     {"break", "Break and Continue Next"}};
    EXPECT_EQ(m.OperationDisplayNames(), expected);
    // The display name needs the exact method name.
    EXPECT_EQ(m.GetOperationDisplayName(QStringLiteral("replaceRegExp")),
              QStringLiteral("Replace by Regular Expression"));
    // Unlike the kind, where "REMOVE" is found, a name in another case gives an empty string here.
    EXPECT_EQ(m.GetOperationDisplayName(QStringLiteral("Remove")), QString());
}

} // namespace

namespace {

using namespace coretest;

TEST_F(CoreTest, EntityCatalogLoadsFromTheOptionAndMayReplaceIt)
{
    Manager& m = NewManager();
    QStringList seen;
    // The loader receives the file name by reference, and what it leaves there ends up in the
    // EntityCatalogFile option. It must be installed before the settings are loaded, since loading
    // calls it.
    m.SetEntityCatalogLoader([&seen](QString& file, const QString& program) {
        // Noted before file is overwritten, so the record shows the name that was passed in.
        seen << file << program;
        file = program + QStringLiteral("/AppData/other.xml");
    });
    ASSERT_TRUE(m.PrepareSettings());
    ASSERT_TRUE(m.LoadAllSettings());
    // Two entries mean exactly one call, with the default catalog path and the program folder.
    EXPECT_EQ(seen, (QStringList{programFolder + QStringLiteral("/AppData/entity.xml"), programFolder}));
    EXPECT_EQ(GlobalModule::gOptions->Text(QStringLiteral("EntityCatalogFile")),
              programFolder + QStringLiteral("/AppData/other.xml"));
}

} // namespace
