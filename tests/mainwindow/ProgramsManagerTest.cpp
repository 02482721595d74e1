/*
 * Tests the dialog in which the user edits the list of external programs kept in the settings. A
 * test fills the stored list, lets the dialog load its own copy into a tree, changes that copy
 * through the boxes, buttons, keys or drops, and then compares the tree with the stored list. The
 * copy reaches the settings through OK, while Cancel drops it. The last two tests open the dialog
 * from the main window's menu instead, with a runner standing in for the user, to check its
 * placing on the screen and the menu items made from the list.
 */
#include "MainWindowFixture.h"

#include "mainwindow/frmProgramsMan.h"
#include "platform/ui/KeyedTree.h"
#include "CommonDialogDouble.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

using qrx::xml::DomElement;
using qrx::xml::DomNode;

// Gives each test an empty program list whose ids start again at p1, so the tests can name entries
// by literal ids. Stored() reads the settings and Items() the dialog's tree; a difference between
// them is an edit not yet accepted.
class ProgramsManager : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        list = m().ExternalProgramList();
        // Taking the first child until there is none empties the list without stepping on from a
        // node that was just removed.
        while (!list.firstChild().isNull())
            list.removeChild(list.firstChild());
        // Without this the numbering could carry on from entries added earlier, and the ids
        // written out in the tests would not match.
        m().ResetExternalProgramIds();
    }
    // Adds one entry for each caption, numbered in turn: Store({"A", "B"}) makes p1 with /bin/A
    // and p2 with /bin/B, both with the argument %1. An empty caption still makes an entry and
    // uses up an id.
    void Store(std::initializer_list<const char*> captions)
    {
        for (const char* c : captions)
            m().AddExternalProgram(list, QString::fromUtf8(c), QStringLiteral("/bin/") + QString::fromUtf8(c),
                                   QStringLiteral("%1"));
    }
    // "id:caption" of the stored entries, in order.
    QStringList Stored()
    {
        QStringList out;
        for (DomNode c = list.firstChild(); !c.isNull(); c = c.nextSibling()) {
            QString caption, program, argument;
            m().GetExternalProgram(c.toElement(), caption, program, argument);
            out << m().SettingsObjectName(c.toElement()) + QLatin1Char(':') + caption;
        }
        return out;
    }
    // "key:text" of the tree items, in order.
    static QStringList Items(const frmProgramsMan& d)
    {
        QStringList out;
        for (const QString& k : d.Programs()->Children(QString()))
            out << k + QLatin1Char(':') + d.Programs()->Text(k);
        return out;
    }
    // Refers to the settings' own list rather than a snapshot, so what OK writes shows up in
    // Stored() without fetching the list again.
    DomElement list;
};

TEST_F(ProgramsManager, LoadsARenumberedCopyWithoutEntriesLackingACaption)
{
    Store({"A", "", "B"});
    // Puts a gap in the stored ids. B can then show up as p3 in the dialog only if loading
    // renumbers the entries; a dialog that kept the ids would show p17.
    m().SetSettingsObjectName(m().GetExternalProgramById(list, QStringLiteral("p3")), QStringLiteral("p17"));
    frmProgramsMan d;
    d.Load();
    // Every entry is numbered in turn, also the one then dropped.
    EXPECT_EQ(Items(d), (QStringList{"p1:A", "p3:B"}));
    EXPECT_EQ(d.Programs()->SelectedKey(), QStringLiteral("p1"));
    EXPECT_EQ(d.CaptionBox()->text(), QStringLiteral("A"));
    EXPECT_EQ(d.ProgramBox()->text(), QStringLiteral("/bin/A"));
    EXPECT_EQ(d.ArgumentBox()->text(), QStringLiteral("%1"));
    EXPECT_EQ(Stored(), (QStringList{"p1:A", "p2:", "p17:B"})) << "the stored list is untouched until OK";

    // OK stores the renumbered copy as it stands: the entry without a caption is gone and p17 has
    // become p3.
    d.OkButton()->click();
    EXPECT_EQ(Stored(), (QStringList{"p1:A", "p3:B"}));
}

TEST_F(ProgramsManager, EditsGoIntoTheSelectedEntryAndOnlyOkStoresThem)
{
    Store({"A", "B"});
    // Cancel has to come first: it leaves B stored, so the second round starts from the same list.
    // The other way round, "&Bee" would already be stored when the cancelled round expects B.
    for (bool ok : {false, true}) {
        frmProgramsMan d;
        d.Load();
        d.Programs()->Select(QStringLiteral("p2"));
        d.UpdateControls();
        d.CaptionBox()->setText(QStringLiteral("&Bee"));
        d.ProgramBox()->setText(QStringLiteral("/usr/bin/bee"));
        d.ArgumentBox()->setText(QStringLiteral("-x %1"));
        EXPECT_EQ(d.Programs()->Text(QStringLiteral("p2")), QStringLiteral("&Bee"));
        // Add selects the entry it makes, so Remove takes away that new p3 and not the edited p2.
        // The edits must also outlast the selection moving away from p2.
        d.Add();
        d.Remove();
        (ok ? d.OkButton() : d.CancelButton())->click();
        EXPECT_EQ(Stored(), ok ? (QStringList{"p1:A", "p2:&Bee"}) : (QStringList{"p1:A", "p2:B"}));
    }
    QString caption, program, argument;
    m().GetExternalProgram(m().GetExternalProgramById(list, QStringLiteral("p2")), caption, program, argument);
    EXPECT_EQ(program, QStringLiteral("/usr/bin/bee"));
    EXPECT_EQ(argument, QStringLiteral("-x %1"));
}

TEST_F(ProgramsManager, AddStopsAtNineAndTheBoxesFollowTheSelection)
{
    frmProgramsMan d;
    d.Load();
    // Nothing is stored, so there is no entry for the boxes to show or for Remove and Browse to
    // work on.
    EXPECT_TRUE(d.Programs()->SelectedKey().isEmpty());
    EXPECT_FALSE(d.CaptionBox()->isVisibleTo(&d));
    EXPECT_FALSE(d.RemoveButton()->isEnabled());
    EXPECT_FALSE(d.BrowseButton()->isEnabled());
    EXPECT_TRUE(d.AddButton()->isEnabled());

    d.Add();
    d.Add();
    EXPECT_EQ(Items(d), (QStringList{"p1:New Program", "p2:New Program"}));
    EXPECT_EQ(d.Programs()->SelectedKey(), QStringLiteral("p2"));
    EXPECT_TRUE(d.CaptionBox()->isVisibleTo(&d));
    EXPECT_TRUE(d.RemoveButton()->isEnabled());
    // Two entries exist already, so the seven clicks from 3 to 9 fill the list exactly to its
    // limit.
    for (int i = 3; i <= 9; ++i)
        d.AddButton()->click();
    EXPECT_EQ(d.Programs()->Count(), 9);
    EXPECT_FALSE(d.AddButton()->isEnabled());
    d.Add();
    EXPECT_EQ(d.Programs()->Count(), 9) << "Add is refused at nine even when called";
    d.RemoveButton()->click();
    EXPECT_TRUE(d.AddButton()->isEnabled());
}

// The dialog's access keys act on their controls, from whichever text box has
// the keys; an Alt key that is none of them types nothing there either.
TEST_F(ProgramsManager, AccessKeysActAndNeverType)
{
    Store({"A"});
    frmProgramsMan d;
    d.Load();
    d.show();
    QApplication::setActiveWindow(&d);
    // Without an active window there is no focus widget, and the key clicks below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Reads all three boxes, so a stray character is noticed even if it lands in a box other than
    // the one that was sent the key.
    const auto typed = [&] {
        return QStringList{d.CaptionBox()->text(), d.ProgramBox()->text(), d.ArgumentBox()->text()};
    };
    const QStringList before = typed();
    for (QLineEdit* box : {d.CaptionBox(), d.ProgramBox(), d.ArgumentBox()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        box->setCursorPosition(1);
        for (const Qt::Key key : {Qt::Key_U, Qt::Key_Z, Qt::Key_1})
            QTest::keyClick(box, key, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_U, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(typed(), before);
        // The labels' keys lead to their boxes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), d.ProgramBox());
        // Sent to the box the previous key led to, so the access keys are also tried away from the
        // box this round started in.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), d.ArgumentBox());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), d.CaptionBox());
        EXPECT_EQ(typed(), before);
    }
    // A button's key presses it (as a click shows, a moment later); plain typing still types.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.Programs()->Count() == 2; }));
    // The added entry is now the selected one and has no program yet, so the box ends up with just
    // the typed text. It includes a plain u, the key that typed nothing with Alt.
    d.ProgramBox()->setFocus();
    QTest::keyClicks(d.ProgramBox(), QStringLiteral("/bin/u"));
    EXPECT_EQ(d.ProgramBox()->text(), QStringLiteral("/bin/u"));
}

TEST_F(ProgramsManager, DraggingMovesOrCopiesBeforeTheTarget)
{
    Store({"A", "B", "C"});
    frmProgramsMan d;
    d.Load();
    // The arguments are the dragged entry, the entry it is dropped on, and whether to copy. Moving
    // p3 onto p1 puts it before p1, and every entry keeps its id.
    d.DropItem(QStringLiteral("p3"), QStringLiteral("p1"), false);
    EXPECT_EQ(Items(d), (QStringList{"p3:C", "p1:A", "p2:B"}));
    EXPECT_EQ(d.Programs()->SelectedKey(), QStringLiteral("p3"));

    // Onto itself, onto nothing, from nothing: no change.
    d.DropItem(QStringLiteral("p1"), QStringLiteral("p1"), false);
    d.DropItem(QStringLiteral("p1"), QStringLiteral("p1"), true);
    d.DropItem(QStringLiteral("p1"), QString(), false);
    d.DropItem(QStringLiteral("p9"), QStringLiteral("p1"), true);
    EXPECT_EQ(Items(d), (QStringList{"p3:C", "p1:A", "p2:B"}));

    // Ctrl: a copy under the next id; its caption is its own.
    d.DropItem(QStringLiteral("p1"), QStringLiteral("p3"), true);
    EXPECT_EQ(Items(d), (QStringList{"p4:A", "p3:C", "p1:A", "p2:B"}));
    EXPECT_EQ(d.Programs()->SelectedKey(), QStringLiteral("p4"));
    d.CaptionBox()->setText(QStringLiteral("A2"));
    // The copy is made from the entry as edited, so p5 gets the caption A2 while p1, the first
    // source, still has A.
    d.DropItem(QStringLiteral("p4"), QStringLiteral("p2"), true);
    EXPECT_EQ(Items(d), (QStringList{"p4:A2", "p3:C", "p1:A", "p5:A2", "p2:B"}));

    // Saving does not renumber: order and ids go into the settings as the tree shows them, and p4
    // may come before p1.
    d.OkButton()->click();
    EXPECT_EQ(Stored(), (QStringList{"p4:A2", "p3:C", "p1:A", "p5:A2", "p2:B"}));
}

TEST_F(ProgramsManager, CopyingNeverMakesMoreThanNine)
{
    Store({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    frmProgramsMan d;
    d.Load();
    // A copy would be the tenth entry, so the drop does nothing. The move after it still works,
    // because it leaves the count at nine.
    d.DropItem(QStringLiteral("p1"), QStringLiteral("p2"), true);
    EXPECT_EQ(d.Programs()->Count(), 9);
    d.DropItem(QStringLiteral("p9"), QStringLiteral("p1"), false);
    EXPECT_EQ(d.Programs()->Children(QString()).first(), QStringLiteral("p9"));
    d.OkButton()->click();
    EXPECT_EQ(Stored().size(), 9);
}

TEST_F(ProgramsManager, RenamingInPlaceChangesTheCaption)
{
    Store({"A"});
    frmProgramsMan d;
    // Load is not called here: showing the dialog has to be enough to bring p1 into the tree.
    d.show();
    d.Programs()->StartLabelEdit(QStringLiteral("p1"));
    // The line edit exists in the viewport only while a label is being edited, so finding it shows
    // that the renaming has begun.
    auto* editor = d.Programs()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the edit is committed on a queued call
    EXPECT_EQ(d.Programs()->Text(QStringLiteral("p1")), QStringLiteral("Renamed"));
    EXPECT_EQ(d.CaptionBox()->text(), QStringLiteral("Renamed"));
    d.OkButton()->click();
    EXPECT_EQ(Stored(), QStringList{"p1:Renamed"});
}

TEST_F(ProgramsManager, BrowseTakesTheChosenFileAsTheProgram)
{
    Store({"A"});
    frmProgramsMan d;
    d.Load();
    qrx::test::CommonDialogDouble dialogs;
    // A cancelled choice must leave the program alone. The recorded call shows that the file
    // dialog was offered the current program as its starting file name.
    dialogs.Cancel();
    d.BrowseButton()->click();
    EXPECT_EQ(d.ProgramBox()->text(), QStringLiteral("/bin/A"));
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].kind, CommonDialog::Kind::Open);
    EXPECT_EQ(dialogs.calls[0].fileName, QStringLiteral("/bin/A"));
    EXPECT_EQ(dialogs.calls[0].filterIndex, 1);
    // The path is tidied before it goes into the box: "bin/.." cancels out, leaving /usr/bin/env.
    dialogs.ChooseFile(QStringLiteral("/usr/bin/../bin/env"));
    d.BrowseButton()->click();
    EXPECT_EQ(d.ProgramBox()->text(), QStringLiteral("/usr/bin/env"));
}

// A place stored while another screen was there comes back on a screen that is.
TEST_F(ProgramsManager, AStoredPlaceOffEveryScreenComesBackOnTheScreen)
{
    Store({"A"});
    const DomElement form = m().GetSettingsObject(QStringLiteral("FormProgramsMan"), true);
    // Stored places count 15 units to a pixel, so these stand for 20000 pixels to the right and
    // 6000 above the top. They must be set before the menu item opens the dialog.
    m().SetParamLong(form, QStringLiteral("Left"), 300000);
    m().SetParamLong(form, QStringLiteral("Top"), -90000);
    Start();
    QRect placed;
    // Runs in place of the modal loop, so the geometry seen here is the one the main window has
    // already given the dialog.
    frmMainTestAccess::SetDialogRunner(*window, [&](QDialog& dialog) {
        placed = dialog.geometry();
        return int(QDialog::Rejected);
    });
    Item(QStringLiteral("mnuToolsProgramsMan"))->trigger();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Only the top left corner has to be on the screen; the dialog's size is not checked.
    EXPECT_TRUE(screen.contains(placed.topLeft())) << placed.x() << "," << placed.y();
}

TEST_F(ProgramsManager, TheMenuFollowsTheDialogAndItsPositionIsKept)
{
    Store({"A"});
    Start();
    QPoint inside;
    frmMainTestAccess::SetDialogRunner(*window, [&](QDialog& dialog) {
        // The cast to a reference throws if the menu item opened some other dialog, so the test
        // cannot pass on the wrong one.
        auto& d = dynamic_cast<frmProgramsMan&>(dialog);
        d.show();
        d.move(300, 200);
        inside = d.geometry().topLeft(); // what is stored: the place of the inside, frame or not
        d.Add();
        d.OkButton()->click();
        return d.result();
    });
    Item(QStringLiteral("mnuToolsProgramsMan"))->trigger();
    // A is the first program in the menu, so the added entry becomes item 2.
    EXPECT_EQ(Item(QStringLiteral("mnuToolsProgram(2)"))->text(), QStringLiteral("New Program"));
    EXPECT_TRUE(Item(QStringLiteral("mnuToolsProgram(2)"))->isVisible());
    const DomElement form = m().GetSettingsObject(QStringLiteral("FormProgramsMan"), false);
    // The place is stored at 15 units to a pixel: an inside edge at x = 300 is kept as 4500.
    EXPECT_EQ(m().GetParamLong(form, QStringLiteral("Left"), 0), inside.x() * 15);
    EXPECT_EQ(m().GetParamLong(form, QStringLiteral("Top"), 0), inside.y() * 15);

    // Cancel leaves the menu as it was.
    frmMainTestAccess::SetDialogRunner(*window, [](QDialog& dialog) {
        auto& d = dynamic_cast<frmProgramsMan&>(dialog);
        // Both entries are removed from the dialog's copy, so item 2 would vanish from the menu if
        // Cancel let the change through.
        d.Remove();
        d.Remove();
        d.CancelButton()->click();
        return d.result();
    });
    Item(QStringLiteral("mnuToolsProgramsMan"))->trigger();
    EXPECT_TRUE(Item(QStringLiteral("mnuToolsProgram(2)"))->isVisible());
}

} // namespace
