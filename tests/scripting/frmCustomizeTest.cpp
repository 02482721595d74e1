/*
 * Drives the shortcut key dialog over a live ShortcutKeyDispatch, with recorded script calls and
 * scripted answers in place of real file and message boxes. A test usually fills the key table
 * with Load, opens a dialog on it, and works through its controls or the methods behind them. The
 * outcome is read back from the rows shown, from the table through Table, and from the lists of
 * calls and prompts. The dialog edits the table directly, so changes show there at once, while
 * prefix entries are derived again when it closes.
 */
#include "scripting/frmCustomize.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/OptionsDictionary.h"
#include "core/QuorixWindowType.h"
#include "platform/ui/AccessKeyGuard.h"
#include "platform/xml/DomDocument.h"
#include "scripting/ShortcutKeyDispatch.h"

#include "QtPrinters.h"
#include "RecordingShortcutScripts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

using qrx::xml::DomDocument;

// The order counts: SelectWindowKind numbers the kinds from 1, so 1 is "g" and 2 is "d", and a new
// dialog starts with the first.
const QList<QuorixWindowType> kWindowTypes = {
    {QStringLiteral("g"), QStringLiteral("General"), QString()},
    {QStringLiteral("d"), QStringLiteral("Xml Document"), QStringLiteral("frmView")},
};

class CustomizeTest : public ::testing::Test
{
protected:
    RecordingShortcutScripts scripts;
    // Keeps a pointer to scripts, so it has to be declared after it, to be built later and
    // destroyed earlier.
    ShortcutKeyDispatch keys{&scripts};
    QStringList prompts;
    bool cancelPrompt = false;
    QString promptAnswer = QStringLiteral("Mod");
    // Left empty, it plays a file dialog that was cancelled.
    QString chosenFile;

    void SetUp() override
    {
        // The two kinds of entry: a package (1) with two jobs, and a plain file (0) that has no
        // name or jobs and goes by its path as id. The file tree shows the plain one by its
        // module, "Plain".
        scripts.packages = {
            {QStringLiteral("pA"),
             QStringLiteral("Pack"),
             QStringLiteral("M1"),
             QStringLiteral("/s/a.xml"),
             1,
             {{QStringLiteral("j1"), QStringLiteral("Save")}, {QStringLiteral("j2"), QStringLiteral("Undo")}}},
            {QStringLiteral("/s/plain.js"), QString(), QStringLiteral("Plain"), QStringLiteral("/s/plain.js"), 0, {}},
        };
    }

    // Loads through the dispatcher, so prefix entries come with the bindings: "2,75,2,67" for
    // window g gives g^K,^C and the prefix g^K.
    void Load(const QString& bindings)
    {
        DomDocument doc = DomDocument::create();
        doc.loadXML(QStringLiteral("<keyboard>") + bindings + QStringLiteral("</keyboard>"));
        keys.LoadKeyboardSettings(doc);
    }

    std::unique_ptr<frmCustomize> Open()
    {
        frmCustomize::Prompts p;
        // The callbacks capture the fixture and read its fields when they are called, so a test
        // can change the answers while the dialog is open. The dialog must not outlive the
        // fixture.
        p.openScriptFile = [this](const QString&) { return chosenFile; };
        p.inputBox = [this](const QString& title, const QString& prompt, const QString& text, bool& cancelled) {
            prompts << title + QLatin1Char('|') + prompt + QLatin1Char('|') + text;
            // Cancel is reported through the flag, which keeps it apart from an answer left empty.
            cancelled = cancelPrompt;
            return cancelPrompt ? QString() : promptAnswer;
        };
        // Messages go into the same list as the input prompts, marked by a prefix, so a test can
        // check the order of both.
        p.message = [this](const QString& text) { prompts << QStringLiteral("message ") + text; };
        return std::make_unique<frmCustomize>(keys, kWindowTypes, p);
    }

    // Top-level rows alone; the child lines of a package do not appear.
    static QStringList Lines(const QTreeWidget* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    }

    QStringList Table()
    {
        QStringList out;
        // Gives "g^A=j1" for a binding and "g^K=>" for a prefix entry, in table order, so a
        // replacement in place can be told from a removal followed by an append.
        for (const auto& e : keys.ShortcutKeyTable().Entries())
            out << e->Id() + (e->NonTerminal() ? QStringLiteral("=>") : QLatin1Char('=') + e->JobId());
        return out;
    }
};

QString Binding(const char* window, const char* key, const char* package, const char* job)
{
    // The key text is a run of pairs, modifier first and then key code: "2,65" is Ctrl+A, "1,65"
    // Alt+A, "4,65" Shift+A and "0,113" plain F2. Two pairs, as in "2,75,2,67", make the sequence
    // Ctrl+K,Ctrl+C.
    return QStringLiteral("<shortcutkey window='%1' key='%2' package='%3' job='%4'/>")
        .arg(QLatin1String(window), QLatin1String(key), QLatin1String(package), QLatin1String(job));
}

void Release(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The press carries the key's character as text, so a box that let the event through to
    // ordinary editing would show it. sendEvent delivers before it returns, which lets both events
    // live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(QChar(key)));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(box, &release);
}

// Rows by window kind, then key description as text ignoring case, then
// function; bindings of packages that are not loaded stay in the table
// unlisted.
TEST_F(CustomizeTest, ListsBindingsSorted)
{
    Load(Binding("d", "2,65", "pA", "j1") + Binding("g", "2,65", "pA", "j2") + Binding("g", "1,65", "pa", "J1")
         + Binding("g", "4,65", "pA", "j1") + Binding("g", "0,113", "pGone", "j1")
         + Binding("g", "2,75,2,67", "pA", "j2"));
    auto dialog = Open();
    // Five rows for seven table entries: gF2 belongs to a package that is not loaded, and the
    // prefix g^K has no job to show. The binding written as "pa" and "J1" is still listed as Pack
    // - Save, since ids match in any letter case.
    EXPECT_EQ(Lines(dialog->BindingList()),
              (QStringList{"General  Alt+A : Pack - Save", "General  Ctrl+A : Pack - Undo",
                           "General  Ctrl+K,Ctrl+C : Pack - Undo", "General  Shift+A : Pack - Save",
                           "Xml Document  Ctrl+A : Pack - Save"}));
    EXPECT_TRUE(keys.ShortcutKeyTable().Contains(QStringLiteral("gF2")));
    EXPECT_EQ(dialog->WindowList()->count(), 2);
    EXPECT_EQ(dialog->WindowList()->currentText(), QStringLiteral("General"));
    EXPECT_EQ(Lines(dialog->ScriptFileTree()), (QStringList{"Pack", "Plain"}));
    EXPECT_EQ(dialog->JobTree()->topLevelItemCount(), 1) << "a package without jobs has no node";
}

// Keys are recorded as they are released, with the modifiers held then;
// nothing is typed; keys that cannot be bound add nothing; Clear empties.
// Add stays disabled until a job and a key are chosen.
TEST_F(CustomizeTest, RecordsKeysAndEnablesAdd)
{
    auto dialog = Open();
    QLineEdit* box = dialog->KeyBox();
    EXPECT_FALSE(dialog->AssignButton()->isEnabled());
    Release(box, Qt::Key_K, Qt::ControlModifier);
    Release(box, Qt::Key_1, Qt::ControlModifier);
    Release(box, Qt::Key_Control, Qt::ControlModifier);
    Release(box, Qt::Key_C, Qt::ControlModifier);
    // Four combinations went in and two were kept: Ctrl+1 and Ctrl by itself cannot be bound.
    EXPECT_EQ(box->text(), QStringLiteral("Ctrl+K,Ctrl+C"));
    EXPECT_FALSE(dialog->AssignButton()->isEnabled()) << "no job yet";
    ASSERT_TRUE(dialog->SelectJob(QStringLiteral("pA"), QStringLiteral("j2")));
    EXPECT_TRUE(dialog->AssignButton()->isEnabled());
    dialog->findChild<QPushButton*>(QStringLiteral("cmdResetShortcutKeyCombination"))->click();
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(dialog->RecordedKeys().Count(), 0);
    EXPECT_FALSE(dialog->AssignButton()->isEnabled());
}

// The key box as the keyboard drives it: each combination is recorded when
// its key goes down, with the modifiers held then, whatever comes up first;
// Tab and Shift+Tab leave the box, Space is never recorded, Escape takes back
// what was recorded and, in an empty box, closes the dialog.
TEST_F(CustomizeTest, TheKeyBoxRecordsAtThePressAndLetsTheKeyboardOut)
{
    struct Key
    {
        bool down;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool autoRepeat = false;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, none = Qt::NoModifier;
    const Key ctrlDown{true, Qt::Key_Control, ctrl}, ctrlUp{false, Qt::Key_Control, none};
    // The release events carry the modifiers left at that moment, which is what tells recording at
    // the press from recording at the release. With Ctrl up first, K is released without modifiers
    // and would come out as "K"; with Shift up first, F5 is released with Alt alone and would come
    // out as "Alt+F5".
    const struct
    {
        const char* what;
        QList<Key> keys;
        const char* recorded;
        bool inBox; // the focus is still in the key box
        bool stillOpen;
    } cases[] = {
        {"Ctrl+K, Ctrl up first",
         {ctrlDown, {true, Qt::Key_K, ctrl}, ctrlUp, {false, Qt::Key_K}},
         "Ctrl+K",
         true,
         true},
        {"Ctrl+K, K up first",
         {ctrlDown, {true, Qt::Key_K, ctrl}, {false, Qt::Key_K, ctrl}, ctrlUp},
         "Ctrl+K",
         true,
         true},
        {"Ctrl held over two keys",
         {ctrlDown,
          {true, Qt::Key_K, ctrl},
          {false, Qt::Key_K, ctrl},
          {true, Qt::Key_C, ctrl},
          {false, Qt::Key_C, ctrl},
          ctrlUp},
         "Ctrl+K,Ctrl+C",
         true,
         true},
        {"Shift+Alt+F5",
         {{true, Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier},
          {false, Qt::Key_Shift, Qt::AltModifier},
          {false, Qt::Key_F5, Qt::AltModifier}},
         "Shift+Alt+F5",
         true,
         true},
        {"a key held down is one combination",
         {{true, Qt::Key_F2}, {true, Qt::Key_F2, none, true}, {true, Qt::Key_F2, none, true}, {false, Qt::Key_F2}},
         "F2",
         true,
         true},
        {"Space", {{true, Qt::Key_F2}, {true, Qt::Key_Space}, {false, Qt::Key_Space}}, "F2", true, true},
        {"Ctrl+Space", {{true, Qt::Key_Space, ctrl}}, "", true, true},
        {"Tab", {{true, Qt::Key_F2}, {true, Qt::Key_Tab}}, "F2", false, true},
        {"Shift+Tab", {{true, Qt::Key_Backtab, Qt::ShiftModifier}}, "", false, true},
        {"Escape after keys", {{true, Qt::Key_F2}, {true, Qt::Key_A}, {true, Qt::Key_Escape}}, "", true, true},
        {"Escape in an empty box", {{true, Qt::Key_Escape}}, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so recorded keys, focus and visibility do not carry over.
        auto dialog = Open();
        dialog->show();
        // Keyboard focus needs an active window, and a test run cannot count on the window system
        // to activate one.
        QApplication::setActiveWindow(dialog.get());
        QLineEdit* box = dialog->KeyBox();
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        for (const Key& k : c.keys) {
            QKeyEvent event(k.down ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.modifiers, QString(),
                            k.autoRepeat);
            // Goes to whichever widget has the focus, as real key events do, because Tab moves it
            // during a case. The box is the fallback when no widget has it.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QApplication::sendEvent(target, &event);
        }
        EXPECT_EQ(box->text(), QLatin1String(c.recorded));
        // The text shown and the keys that Add would bind are kept separately, so both are
        // checked.
        EXPECT_EQ(dialog->RecordedKeys().Description(), QLatin1String(c.recorded));
        EXPECT_EQ(box->hasFocus(), c.inBox);
        EXPECT_EQ(dialog->isVisible(), c.stillOpen);
    }
    // Alt with a letter types into no other text box of the editor; this box records it.
    const AccessKeyGuard guard;
    auto dialog = Open();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    dialog->KeyBox()->setFocus();
    // Carries the text "e", so a box that typed the key instead of recording it would show "e" and
    // not "Alt+E".
    QKeyEvent altE(QEvent::KeyPress, Qt::Key_E, Qt::AltModifier, QStringLiteral("e"));
    QApplication::sendEvent(dialog->KeyBox(), &altE);
    EXPECT_EQ(dialog->KeyBox()->text(), QStringLiteral("Alt+E"));
}

// Add makes a binding in the live table; the same keys again replace its job
// in place; keys that are the prefix of a longer binding turn that prefix
// entry into a binding; the prefixes are derived again at closing.
TEST_F(CustomizeTest, AddReplaceAndPrefixes)
{
    Load(Binding("g", "2,65", "pA", "j1") + Binding("g", "2,75,2,67", "pA", "j1"));
    auto dialog = Open();
    // RecordKey takes the key code first and the modifier second, the reverse of the pairs in the
    // key text: (75, 2) is "2,75", Ctrl+K.
    dialog->RecordKey(75, 2);
    dialog->RecordKey(68, 2);
    dialog->SelectJob(QStringLiteral("pA"), QStringLiteral("j2"));
    dialog->AssignButton()->click();
    // The new binding is appended after the prefix entry g^K, which already serves both sequences.
    EXPECT_EQ(Table(), (QStringList{"g^A=j1", "g^K,^C=j1", "g^K=>", "g^K,^D=j2"}));
    EXPECT_EQ(dialog->BindingList()->currentItem()->text(0), QStringLiteral("General  Ctrl+K,Ctrl+D : Pack - Undo"));

    // Replace in place, in the window kind chosen.
    dialog->ClearRecordedKeys();
    dialog->RecordKey(65, 2);
    dialog->SelectJob(QStringLiteral("pA"), QStringLiteral("j2"));
    dialog->AssignShortcutKey();
    // The recorded keys and the chosen job outlast an Add, so changing the window kind alone is
    // enough to bind Ctrl+A to j2 in window d as well.
    dialog->SelectWindowKind(2);
    dialog->AssignShortcutKey();
    EXPECT_EQ(Table(), (QStringList{"g^A=j2", "g^K,^C=j1", "g^K=>", "g^K,^D=j2", "d^A=j2"}));

    // The prefix entry of Ctrl+K becomes a binding.
    dialog->ClearRecordedKeys();
    dialog->RecordKey(75, 2);
    dialog->SelectWindowKind(1);
    dialog->AssignShortcutKey();
    // g^K keeps its third place and turns from a prefix entry into a binding, which is why the
    // list now has five rows, one for each table entry.
    EXPECT_EQ(Table(), (QStringList{"g^A=j2", "g^K,^C=j1", "g^K=j2", "g^K,^D=j2", "d^A=j2"}));
    EXPECT_EQ(dialog->BindingList()->topLevelItemCount(), 5);

    // Closing derives the prefixes again. The two longer sequences need just g^K, and that id is
    // now a binding, so nothing is added and the binding is not overwritten.
    dialog->done(0);
    EXPECT_EQ(Table(), (QStringList{"g^A=j2", "g^K,^C=j1", "g^K=j2", "g^K,^D=j2", "d^A=j2"}));
    EXPECT_EQ(keys.ShortcutKeyTable().Count(), 5) << "no prefix for a bound key";
}

// Clicking a row loads it into the editing controls; Delete removes it from
// the table and selects the row after it.
TEST_F(CustomizeTest, LoadAndDeleteRows)
{
    Load(Binding("g", "2,65", "pA", "j1") + Binding("d", "2,66", "pA", "j2") + Binding("g", "2,67", "pA", "j2"));
    auto dialog = Open();
    ASSERT_TRUE(dialog->SelectBinding(QStringLiteral("d^B")));
    dialog->LoadBinding(QStringLiteral("d^B"));
    EXPECT_EQ(dialog->KeyBox()->text(), QStringLiteral("Ctrl+B"));
    EXPECT_EQ(dialog->WindowList()->currentText(), QStringLiteral("Xml Document"));
    EXPECT_EQ(dialog->JobTree()->currentItem()->text(0), QStringLiteral("Undo"));

    ASSERT_TRUE(dialog->SelectBinding(QStringLiteral("g^A")));
    dialog->DeleteBinding();
    EXPECT_EQ(Table(), (QStringList{"d^B=j2", "g^C=j2"}));
    // The next row follows the sorted list, not the table: after g^A the table has d^B, but the
    // list shows the General rows first, so g^C is selected.
    EXPECT_EQ(dialog->BindingList()->currentItem()->text(0), QStringLiteral("General  Ctrl+C : Pack - Undo"));
    // These two calls take g^C and then d^B, each selected by the deletion before it.
    dialog->DeleteBinding();
    dialog->DeleteBinding();
    EXPECT_EQ(Table(), QStringList{});
    // With no row left to delete, the call has to return quietly.
    dialog->DeleteBinding();
}

// Adding script files: a package goes in without a module; a plain file asks
// for its module with a proposal made of its base name; Cancel there adds
// nothing; a module in use and a file loaded already are told and added not.
TEST_F(CustomizeTest, AddScriptFiles)
{
    QTemporaryDir dir;
    // Creates an empty file and returns its full path. The content does not matter here, but the
    // file has to exist for the dialog to add it.
    const auto make = [&](const char* name) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    // Points the loaded package at a real file, so that choosing it later is turned down for being
    // loaded and not for being absent.
    scripts.packages[0].filePath = make("loaded.xml");
    auto dialog = Open();
    // The upper-case extension still counts as a package: it is added with an empty module and no
    // prompt.
    chosenFile = make("pkg.XML");
    dialog->AddScriptFile();
    chosenFile = make("my-tool 2.js");
    cancelPrompt = true;
    dialog->AddScriptFile();
    cancelPrompt = false;
    // "Plain" is the module of the fixture's second entry, so this answer leads to the message
    // about a module in use.
    promptAnswer = QStringLiteral("Plain");
    dialog->AddScriptFile();
    promptAnswer = QStringLiteral("Fresh");
    dialog->AddScriptFile();
    chosenFile = scripts.packages[0].filePath;
    dialog->AddScriptFile();
    // A path with no file behind it, and then an empty one, leave neither a call nor a prompt.
    chosenFile = dir.filePath(QStringLiteral("missing.js"));
    dialog->AddScriptFile();
    chosenFile.clear();
    dialog->AddScriptFile();

    // The proposal turns the hyphen and the space of "my-tool 2" into underscores. It comes up
    // three times, for Cancel, for "Plain" and for "Fresh", and the last alone leads to an add.
    const QString input = QStringLiteral("Module Name|Module Name?|my_tool_2");
    EXPECT_EQ(scripts.calls,
              (QStringList{QStringLiteral("add ") + dir.filePath(QStringLiteral("pkg.XML")) + " to ",
                           QStringLiteral("add ") + dir.filePath(QStringLiteral("my-tool 2.js")) + " to Fresh"}));
    EXPECT_EQ(prompts,
              (QStringList{input, input,
                           "message Can't read script to the module with that name, because the module with that "
                           "name exists.",
                           input, "message Since the script file has been loaded already, the file is not read now."}));
}

// Removing takes the package of a selected child line; Reload reloads;
// Ctrl+Tab and Ctrl+Shift+Tab cycle the pages from any control.
TEST_F(CustomizeTest, RemoveReloadAndPages)
{
    auto dialog = Open();
    QTabWidget* tabs = dialog->Tabs();
    QTreeWidget* files = dialog->ScriptFileTree();
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Sent to the key box, the file tree and the binding list in turn, so the dialog has to catch
    // the page keys before a control uses them itself.
    QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(dialog->KeyBox(), &next);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The page that is not shown is disabled, and showing it enables it again.
    EXPECT_FALSE(tabs->widget(0)->isEnabled());
    QApplication::sendEvent(files, &next);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Qt reports Tab with Shift held as Key_Backtab. Going back from page 0 wraps round to page 1.
    QKeyEvent previous(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(dialog->BindingList(), &previous);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(tabs->widget(1)->isEnabled());

    EXPECT_FALSE(dialog->RemoveFileButton()->isEnabled());
    // A child line, not the package row, is selected; the removal must still name its package, pA.
    files->setCurrentItem(files->topLevelItem(0)->child(1));
    EXPECT_TRUE(dialog->RemoveFileButton()->isEnabled());
    dialog->RemoveScriptFile();
    dialog->ReloadScripts();
    EXPECT_EQ(scripts.calls, (QStringList{"remove pA", "reload"}));
}

// The buttons whose captions the text table holds take them (ui.xml may
// replace them); the rest keep their designed captions.
TEST_F(CustomizeTest, ButtonsTakeTheirCaptionsFromTheTextTable)
{
    // Creates a controller if there is none and removes it at the end in that case alone, so one
    // set up elsewhere is left in place.
    const bool ownController = !GlobalModule::gManager;
    if (ownController)
        GlobalModule::gManager = std::make_unique<Manager>();
    // The options have to be set before LoadUiLanguage, and the overrides are loaded after it, on
    // top of that language's texts.
    GlobalModule::Options().Set(QStringLiteral("UiLoad"), 1);
    GlobalModule::Options().Set(QStringLiteral("UiLang"), QStringLiteral("de"));
    GlobalModule::gManager->LoadUiLanguage();
    DomDocument ui = DomDocument::create();
    ASSERT_TRUE(ui.loadXML(QStringLiteral(R"x(<uiSetting><item lang="de" name="610" text="&amp;Löschen"/>
        <item lang="de" name="606" text="&amp;Leeren"/><item lang="de" name="607" text="&amp;Schließen"/></uiSetting>)x")));
    GlobalModule::gManager->LoadUiTextOverrides(ui);
    // Outlives the dialog on purpose: the captions are copied out and the dialog is destroyed
    // before the language is switched back and the controller may go.
    QStringList captions;
    {
        auto dialog = Open();
        for (const QPushButton* b : dialog->findChildren<QPushButton*>())
            captions << b->text();
    }
    // Puts the text table back, since it belongs to the global controller and would otherwise show
    // German captions to later tests.
    GlobalModule::Options().Set(QStringLiteral("UiLoad"), 0);
    GlobalModule::gManager->LoadUiLanguage();
    if (ownController)
        GlobalModule::gManager.reset();
    // The first three come from the overrides, with the ampersand kept as the access key mark. The
    // reload button has no entry there and shows its designed caption.
    for (const char* caption : {"&Löschen", "&Leeren", "&Schließen", "Re&load Script Files"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption)))
            << caption << ": " << captions.join(u' ').toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("&Delete")));
}

// At its first size, and at its minimum, no control of either page is
// squeezed below what it needs to show itself.
TEST_F(CustomizeTest, FirstSizeAndMinimumShowEveryControl)
{
    const bool ownController = !GlobalModule::gManager;
    if (ownController)
        GlobalModule::gManager = std::make_unique<Manager>();
    {
        auto dialog = Open();
        dialog->show();
        EXPECT_GE(dialog->width(), dialog->minimumWidth());
        EXPECT_GE(dialog->height(), dialog->minimumHeight());
        // The first pass measures the size the dialog opens with, the second its minimum size.
        for (const bool atMinimum : {false, true}) {
            if (atMinimum)
                dialog->resize(dialog->minimumSize());
            for (int page = 0; page < dialog->Tabs()->count(); ++page) {
                dialog->Tabs()->setCurrentIndex(page);
                // Layouts are worked out when events are processed, so without this the sizes read
                // below could be those from before the resize or the page change.
                QApplication::processEvents();
                for (QWidget* w : dialog->Tabs()->widget(page)->findChildren<QWidget*>()) {
                    // Skips hidden widgets, the inner parts of scrolling views, whose size the
                    // view decides, and plain containers, leaving the kinds of control a user
                    // reads or operates.
                    if (!w->isVisible() || w->parentWidget()->inherits("QAbstractScrollArea")
                        || !(w->inherits("QGroupBox") || w->inherits("QAbstractButton") || w->inherits("QLineEdit")
                             || w->inherits("QComboBox") || w->inherits("QLabel") || w->inherits("QTreeView")))
                        continue;
                    SCOPED_TRACE(QStringLiteral("%1 %2 at %3 by %4, page %5, minimum %6")
                                     .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                                     .arg(w->width())
                                     .arg(w->height())
                                     .arg(page)
                                     .arg(atMinimum)
                                     .toStdString());
                    // A widget that has no hint reports -1 by -1, so it passes both checks.
                    const QSize needed = w->minimumSizeHint();
                    EXPECT_GE(w->height(), needed.height());
                    EXPECT_GE(w->width(), needed.width());
                }
            }
        }
    }
    // Runs after the block above has closed, so the dialog is gone before its controller.
    if (ownController)
        GlobalModule::gManager.reset();
}

} // namespace
