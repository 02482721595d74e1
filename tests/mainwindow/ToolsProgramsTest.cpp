/*
 * Stored program entries are carried from their text to a started process: argument text is split
 * into a vector, the list fills the Tools menu, and a run checks the program, settles an open form
 * and unsaved changes, then starts it. The window tests put a recording function in place of the
 * process start, so a run shows up in `started` and what the user was told in `messages`, with
 * `answer` set before a run that asks something. Entries are numbered from 1 in the order they
 * were added. The last two tests hand the real start back to see its error text and the arguments
 * a process receives.
 */
#include "MainWindowFixture.h"

#include "mainwindow/ExternalProgramCommand.h"
#include "CommonDialogDouble.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>

namespace {

using qrx::xml::DomElement;

// Argument vectors, not command lines: whatever a path holds reaches the
// program as one argument, and nothing in it is read by a shell.
TEST(ExternalProgramArguments, StoredTextBecomesAnArgumentVector)
{
    // Replacing "%1" before splitting would tear this path into three arguments at its blanks, so
    // the split has to come first.
    const QString blank = QStringLiteral("/home/u/My Documents/a b.xml");
    const QString shelly = QStringLiteral("/tmp/x;rm -rf $HOME`id`'q'.xml");
    // A view exists here but its document has no path, unlike a null pointer, which means no view
    // at all. Both drop a word holding "%1", while an empty argument written as "" is kept: `""
    // %1` gives one empty argument, not none.
    const QString unsaved;
    const struct
    {
        // Quotes group words and are removed, and runs of blanks separate once. Each "%1" inside a
        // word is replaced, so `--diff=%1:%1` stays one argument with the path in it twice. A
        // percent sign without the 1 is plain text.
        const char* stored;
        const QString* document; // null: no document view
        QStringList expected;
    } cases[] = {
        {"", &blank, {}},
        {"%1", &blank, {blank}},
        {"\"%1\"", &blank, {blank}},
        {"-n %1 --line 3", &blank, {"-n", blank, "--line", "3"}},
        {"%1 %1", &blank, {blank, blank}},
        {"--diff=%1:%1", &blank, {"--diff=" + blank + ":" + blank}},
        {"%1", &shelly, {shelly}},
        {"--open %1", &shelly, {"--open", shelly}},
        {"--flag   -x", &blank, {"--flag", "-x"}},
        {"--flag -x", nullptr, {"--flag", "-x"}},
        {"--new %1", nullptr, {"--new"}},
        {"%1", nullptr, {}},
        {"%1 -v", &unsaved, {"-v"}},
        {"\"\" %1", &unsaved, {""}},
        {"\"a b\" c", nullptr, {"a b", "c"}},
        {"100%", &blank, {"100%"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExternalProgramCommand::Arguments(QString::fromUtf8(c.stored), c.document), c.expected)
            << c.stored << (c.document ? " on " + c.document->toStdString() : std::string(" without a view"));
}

TEST(ExternalProgramArguments, QuotesAroundTheStoredProgramAreDropped)
{
    EXPECT_EQ(ExternalProgramCommand::ProgramPath(QStringLiteral("\"/opt/My App/run\"")),
              QStringLiteral("/opt/My App/run"));
    EXPECT_EQ(ExternalProgramCommand::ProgramPath(QStringLiteral("/opt/My App/run")),
              QStringLiteral("/opt/My App/run"));
    // A lone quote is both the first and the last character, yet it is no pair and must stay.
    EXPECT_EQ(ExternalProgramCommand::ProgramPath(QStringLiteral("\"")), QStringLiteral("\""));
}

// Gives each test an empty program list and a start that only records. Tests add their entries
// after Start() and can run them by number without rebuilding the menu.
class ToolsPrograms : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test works with paths in
        // a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        list = m().ExternalProgramList();
        // Entries already in the settings would shift the numbers the tests pass to
        // RunExternalProgram.
        while (!list.firstChild().isNull())
            list.removeChild(list.firstChild());
        // The ids have to count from the start again, as the menu test looks up the second entry
        // it adds as "p2".
        m().ResetExternalProgramIds();
        frmMainTestAccess::SetProcessStarter(
            *window, [this](const QString& program, const QStringList& arguments, QString& reason) {
                // The program goes in front of its arguments, so one comparison covers both.
                started << (QStringList{program} + arguments);
                reason = failReason;
                return failReason.isEmpty();
            });
    }
    // An existing file standing for a program.
    QString Program(const QString& name = QStringLiteral("tool"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // Opening for writing creates the file, or empties it on a second call with the same name,
        // so repeated calls give the same path. No execute permission is set: the recording start
        // does not need it, and the test of a failing start relies on its absence.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    // The text is stored as given, quotes and "%1" included; the menu follows only after
    // BuildToolsProgramsMenu.
    void Add(const QString& caption, const QString& program, const QString& argument)
    {
        m().AddExternalProgram(list, caption, program, argument);
    }
    // Hidden items are skipped and disabled ones marked, so the "(None)" placeholder cannot pass
    // for an entry that can be run.
    QStringList ShownItems()
    {
        QStringList out;
        for (int i = 1; i <= 9; ++i) {
            QAction* item = Item(QStringLiteral("mnuToolsProgram(%1)").arg(i));
            if (item && item->isVisible())
                out << item->text() + (item->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        }
        return out;
    }

    // Removed with its contents when the fixture is destroyed, so programs and documents last as
    // long as the test.
    QTemporaryDir dir;
    DomElement list;
    // Tests take entries out with takeFirst, so a later isEmpty() speaks of the latest run alone.
    QList<QStringList> started;
    // Handed back as the reason of a failed start; empty means the start succeeds.
    QString failReason;
};

TEST_F(ToolsPrograms, MenuShowsTheFirstNineProgramsAndDropsThoseWithoutCaption)
{
    Start();
    EXPECT_EQ(ShownItems(), QStringList{"(None) (disabled)"});
    // All nine items exist even while only the placeholder is visible; building the menu shows and
    // hides them.
    ASSERT_EQ(frmMainTestAccess::Menu(*window, QStringLiteral("mnuToolsPrograms"))->actions().size(), 9);

    Add(QStringLiteral("&Edit"), Program(), QStringLiteral("%1"));
    Add(QString(), Program(), QString());
    // A comment node among the entries must neither take a menu place nor stop the build.
    list.appendChild(m().AppSettings().createComment(QStringLiteral("not an entry")));
    for (int i = 2; i <= 10; ++i)
        Add(QStringLiteral("P%1").arg(i), Program(), QString());
    window->BuildToolsProgramsMenu();
    EXPECT_EQ(ShownItems(), (QStringList{"&Edit", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}));
    // The entry is removed from the list itself, not just left out of the menu. Ids follow the
    // order of adding, so "p2" is the entry without caption and not the one captioned "P2".
    EXPECT_TRUE(m().GetExternalProgramById(list, QStringLiteral("p2")).isNull()) << "the entry without caption is gone";

    // The tenth cannot be run from the menu: item 9 runs the ninth.
    Item(QStringLiteral("mnuToolsProgram(9)"))->trigger();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], QStringList{Program()});

    while (!list.firstChild().isNull())
        list.removeChild(list.firstChild());
    window->BuildToolsProgramsMenu();
    EXPECT_EQ(ShownItems(), QStringList{"(None) (disabled)"});
}

TEST_F(ToolsPrograms, RunningChecksTheProgramAndHandsTheDocumentPathOver)
{
    Start();
    const QString tool = Program(QStringLiteral("my tool"));
    Add(QStringLiteral("Missing"), dir.filePath(QStringLiteral("none")), QStringLiteral("%1"));
    // The program's own path holds a blank and is stored in quotes; these must go before the file
    // is looked up.
    Add(QStringLiteral("Quoted"), QLatin1Char('"') + tool + QLatin1Char('"'), QStringLiteral("--open %1 -x"));
    Add(QStringLiteral("Empty"), QString(), QString());
    Add(QStringLiteral("Folder"), dir.path(), QString());
    window->BuildToolsProgramsMenu();

    window->RunExternalProgram(1);
    EXPECT_EQ(messages,
              QStringList{"Quorix XML Editor|File doesn't exist.\rFile : " + dir.filePath(QStringLiteral("none"))});
    window->RunExternalProgram(4);
    EXPECT_EQ(messages.size(), 2) << "a folder is no program";
    // Entry 3 names no program and there is no entry 7; neither may reach the start.
    window->RunExternalProgram(3);
    window->RunExternalProgram(7);
    EXPECT_TRUE(started.isEmpty());

    // No document view: the arguments that name the document are left out.
    window->RunExternalProgram(2);
    ASSERT_EQ(started.size(), 1);
    // Only the word holding "%1" is dropped; the "--open" before it stays.
    EXPECT_EQ(started.takeFirst(), (QStringList{tool, "--open", "-x"}));

    // A saved document: its path, blanks, ";" and "$" as they are.
    frmView* view = OpenView();
    const QString path = dir.filePath(QStringLiteral("a b;$c.xml"));
    ASSERT_TRUE(view->Document()->SaveAs(path));
    messages.clear();
    window->RunExternalProgram(2);
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.takeFirst(), (QStringList{tool, "--open", path, "-x"}));
}

TEST_F(ToolsPrograms, AnUnsavedDocumentIsOfferedToBeSavedFirst)
{
    Start();
    const QString tool = Program();
    Add(QStringLiteral("Edit"), tool, QStringLiteral("%1"));
    Add(QStringLiteral("Plain"), tool, QStringLiteral("-v"));
    frmView* view = OpenView(QStringLiteral("<r/>"));
    const auto document = view->Document();
    const QString question = QStringLiteral("Quorix XML Editor|The XML Document file has not been saved yet.  "
                                            "Do you want to have it saved before executing the program?");

    // An argument without "%1" needs no document: no question.
    window->RunExternalProgram(2);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(started.takeFirst(), (QStringList{tool, "-v"}));

    // The answers are button numbers: 2 is Cancel, 6 is Yes and 7 is No.
    answer = 2; // Cancel: nothing runs
    window->RunExternalProgram(1);
    EXPECT_EQ(messages, QStringList{question});
    EXPECT_TRUE(started.isEmpty());

    answer = 7; // No: a document never saved has no path to pass
    window->RunExternalProgram(1);
    EXPECT_EQ(started.takeFirst(), QStringList{tool});

    // Yes on a document never saved: its name is asked for; cancelling stops.
    answer = 6;
    {
        qrx::test::CommonDialogDouble dialogs;
        dialogs.Cancel();
        window->RunExternalProgram(1);
        ASSERT_EQ(dialogs.calls.size(), 1);
        EXPECT_EQ(dialogs.calls[0].kind, CommonDialog::Kind::Save);
        EXPECT_TRUE(started.isEmpty());
        const QString path = dir.filePath(QStringLiteral("new.xml"));
        // The same run now gets a file name, so the document is saved there first and the program
        // receives the new path.
        dialogs.ChooseFile(path);
        window->RunExternalProgram(1);
        EXPECT_EQ(started.takeFirst(), (QStringList{tool, path}));
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(document->SavedToFile());
    }

    // A document with its file but changed since: saved in place, no dialog.
    document->DomDocument().documentElement().setAttribute(QStringLiteral("changed"), QStringLiteral("1"));
    document->MarkModified();
    messages.clear();
    {
        qrx::test::CommonDialogDouble dialogs; // any dialog fails the test
        window->RunExternalProgram(1);
        EXPECT_TRUE(dialogs.calls.isEmpty());
    }
    EXPECT_EQ(messages, QStringList{question});
    EXPECT_EQ(started.takeFirst(), (QStringList{tool, document->FilePath()}));
    // Reading the file back shows that the change was on disk, not just in the document.
    QFile saved(document->FilePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("changed=\"1\""));
}

TEST_F(ToolsPrograms, AFailedSaveRunsNothing)
{
    Start();
    Add(QStringLiteral("Edit"), Program(), QStringLiteral("%1"));
    frmView* view = OpenView(QStringLiteral("<r/>"));
    const QString folder = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Saving once gives the document a path, so Yes saves in place and asks for no name.
    ASSERT_TRUE(view->Document()->SaveAs(QDir(folder).filePath(QStringLiteral("a.xml"))));
    view->Document()->MarkModified();
    // The file's folder is gone: the save fails.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    answer = 6;
    window->RunExternalProgram(1);
    EXPECT_TRUE(started.isEmpty());
    // The question comes first, then the report of the failed save.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Quorix XML Editor|"))) << messages[1].toStdString();
}

// A form open on a saved document: its text goes into the document first, so
// the question counts it and Yes saves it into the file the program gets; a
// form left untouched changes nothing and nothing is asked; a refused text
// is told and nothing runs.
TEST_F(ToolsPrograms, AnOpenFormIsCommittedBeforeTheProgramRuns)
{
    Start();
    const QString tool = Program();
    Add(QStringLiteral("Edit"), tool, QStringLiteral("%1"));
    frmView* view = OpenView(QStringLiteral("<r><a>old</a></r>"));
    const auto document = view->Document();
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    ASSERT_TRUE(document->SaveAs(path));
    const auto openForm = [&] {
        ASSERT_TRUE(view->SelectXmlNode(document->DomDocument().selectSingleNode(QStringLiteral("/r/a/text()"))));
        ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
    };
    // Looked up anew at each call, because every openForm() makes a new form.
    const auto field = [&] { return view->HtmlBody()->getElementsByTagName(QStringLiteral("TEXTAREA")).value(0); };

    openForm();
    window->RunExternalProgram(1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(started.takeFirst(), (QStringList{tool, path}));
    EXPECT_TRUE(document->SavedToFile()) << "an untouched form is no change";
    EXPECT_FALSE(view->EditSession().IsOpen());

    openForm();
    ASSERT_NE(field(), nullptr);
    field()->setValue(QStringLiteral("new"));
    answer = 6;
    window->RunExternalProgram(1);
    EXPECT_EQ(messages.size(), 1) << "the question 726";
    EXPECT_EQ(started.takeFirst(), (QStringList{tool, path}));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<a>new</a>"));

    openForm();
    // XML 1.0 forbids the character U+0002, so the commit is refused. That happens before the
    // question about saving, which leaves one message.
    field()->setValue(QStringLiteral("bad\x02"));
    messages.clear();
    window->RunExternalProgram(1);
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("Quorix XML Editor|") + m().GetUiText(UiTextId::TextContainsSomeForbiddenCharacters));
    EXPECT_TRUE(view->EditSession().IsOpen()) << "the form stays with its text";
}

TEST_F(ToolsPrograms, AProgramThatCannotStartIsReportedWithItsReason)
{
    Start();
    frmMainTestAccess::SetProcessStarter(*window, {}); // the real start
    // The file exists and so passes the check for a missing program; the failure comes from the
    // start itself.
    const QString notExecutable = Program(QStringLiteral("plain.txt"));
    Add(QStringLiteral("Text"), notExecutable, QString());
    window->RunExternalProgram(1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Quorix XML Editor|The program could not be started.\n")
                                       + notExecutable + QStringLiteral("\n")))
        << messages[0].toStdString();
    // The wording of the reason depends on the system, so only its presence is checked: something
    // must follow the path and its line break.
    EXPECT_GT(messages[0].size(), QStringLiteral("Quorix XML Editor|The program could not be started.\n").size()
                                      + notExecutable.size() + 1);
}

// One real start: a small program writes down the arguments it was given.
TEST_F(ToolsPrograms, TheStartedProgramReceivesExactlyTheArguments)
{
    Start();
    frmMainTestAccess::SetProcessStarter(*window, {});
    const QString script = dir.filePath(QStringLiteral("echo args"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each argument is written with a closing zero byte, which no argument can contain. The
        // output gets its final name only once complete, so a reader that finds "argv" never sees
        // half of it.
        f.write("#!/bin/sh\n"
                "out=\"$(dirname \"$0\")/argv\"\n"
                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\"\n"
                "mv \"$out.tmp\" \"$out\"\n");
        // Linux refuses to execute a file that is still open for writing.
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    Add(QStringLiteral("Echo"), script, QStringLiteral("--open \"%1\" 'q' $HOME;x"));
    frmView* view = OpenView();
    const QString path = dir.filePath(QStringLiteral("a b;$(id) `x`.xml"));
    ASSERT_TRUE(view->Document()->SaveAs(path));
    window->RunExternalProgram(1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    const QString out = dir.filePath(QStringLiteral("argv"));
    // The run does not wait for the program to end, so the test looks for its output every 20 ms,
    // for about 20 seconds at most.
    for (int waited = 0; !QFile::exists(out) && waited < 20000; waited += 20)
        QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program did not run";
    QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.endsWith('\0'));
    // Without this the split would give an empty fifth entry after the four arguments.
    bytes.chop(1);
    QStringList received;
    for (const QByteArray& a : bytes.split('\0'))
        received << QString::fromUtf8(a);
    // The double quotes around "%1" are gone, while single quotes, "$HOME" and the semicolon
    // arrive as stored, as no shell reads them.
    EXPECT_EQ(received, (QStringList{"--open", path, "'q'", "$HOME;x"}));
}

} // namespace
