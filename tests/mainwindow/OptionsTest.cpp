/*
 * Drives the options dialog, and the extensions dialog it opens, against the global options and
 * the shared file extension model. A test stores the values it relies on first, then builds a
 * dialog, which takes them in through Load() or show(), changes controls, and commits with OK,
 * Apply, ApplyChanges() or the close box, or drops the changes with Cancel. Options are written
 * one by one into the global dictionary, while extension sets are edited in a working copy that
 * becomes the shared model on commit. Nested dialogs and message boxes are answered through
 * replaceable runners and doubles, so the tests run unattended.
 */
#include "MainWindowFixture.h"

#include "core/FileExtSetting.h"
#include "core/OptionsDictionary.h"
#include "mainwindow/frmOptionExt.h"
#include "mainwindow/frmOptions.h"
#include "platform/ui/KeyedTree.h"
#include "CommonDialogDouble.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>

namespace {

// Gives a reference to the live dictionary, not a copy, so a value set through it is what the next
// dialog loads, and a dialog's commit can be read back through it.
OptionsDictionary& Options()
{
    return GlobalModule::Options();
}

// A control's value as text, the way the table below writes it.
QString Shown(QWidget* w)
{
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // Option buttons read as "on" and "off" rather than "1" and "0", which keeps them apart from
    // check boxes in the table.
    if (auto* r = qobject_cast<QRadioButton*>(w))
        return r->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentText();
    if (auto* s = qobject_cast<QSlider*>(w))
        return QString::number(s->value());
    // A null pointer ends here too, since qobject_cast gives null for null; "?" matches no row of
    // the table, so a control of another type fails its check.
    return QStringLiteral("?");
}

// The counterpart of Shown(), except that an option button ignores the value and is simply chosen,
// which is why those rows leave their changed text empty. A control of another type is left as it
// is.
void Change(QWidget* w, const QString& value)
{
    if (auto* c = qobject_cast<QCheckBox*>(w))
        c->setChecked(value == QLatin1String("1"));
    else if (auto* r = qobject_cast<QRadioButton*>(w))
        r->setChecked(true);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(value);
    else if (auto* cb = qobject_cast<QComboBox*>(w))
        cb->setCurrentText(value);
    else if (auto* s = qobject_cast<QSlider*>(w))
        s->setValue(value.toInt());
}

class OptionsDialog : public MainWindowFixture
{
protected:
    // Finds a control by its object name and type. The check is an EXPECT because gtest's ASSERT
    // macros need a function returning void; a caller can therefore receive null and must assert
    // for itself where it would go on to use the pointer.
    template <class T = QWidget>
    static T* Control(const frmOptions& d, const char* name)
    {
        T* w = d.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Asks for the shared model on each call. A commit puts the dialog's working copy in its
    // place, so a reference kept from before the commit would not show the result.
    FileExtSetting& Shared() { return m().FileExtSetting(); }
};

// Every bound control: what a stored value shows, and what a changed control stores.
TEST_F(OptionsDialog, EachControlShowsAndStoresItsOption)
{
    // Rows also cover stored values a control cannot show as they are: style 9 falls back to the
    // first entry, "Cool 1", from which "Cool 2" is stored as 1; a file count of 2 shows as 3 and
    // a folder count of 12 as 9, the nearest the sliders allow; the text "x" leaves a check box
    // clear.
    const struct
    {
        const char* control;
        const char* option;
        // A variant, because the dictionary may hold a number or a text for the same option, and
        // both have to load.
        QVariant stored;
        const char* shown;
        const char* changed;
        // What the dictionary holds after the change; only its text form counts.
        QVariant expected;
    } cases[] = {
        {"optDocumentWindowTitle(1)", "DocumentWindowTitle", 1, "on", "", "1"},
        {"optDocumentWindowTitle(0)", "DocumentWindowTitle", 1, "off", "", "0"},
        {"chkWindowMaximize", "DocumentWindowMax", 1, "1", "0", 0},
        {"txtEditTextAreaLines", "EditTextAreaMaxLines", 6, "6", "12", "12"},
        {"txtEditTextAreaColumns", "EditTextAreaColumns", 40, "40", "80", "80"},
        {"txtEditViewSelectionPosition", "ViewSelectionPositionRatio", 30, "30", "100", "100"},
        {"cboViewColorStyle", "ViewStyleNumber", 2, "Warm 1", "Contrast 2", "5"},
        {"cboViewColorStyle", "ViewStyleNumber", 9, "Cool 1", "Cool 2", "1"},
        {"chkValidateUponOpeningFile", "validateOnParse", 0, "0", "1", 1},
        {"chkResolveExternals", "resolveExternals", 1, "1", "0", 0},
        {"chkDoctypeModification", "modifyDoctypeSystemId", "x", "0", "1", 1},
        {"chkPreserveWhiteSpace", "preserveWhiteSpace", 1, "1", "0", 0},
        {"chkReplaceEntity", "replaceEntity", 0, "0", "1", 1},
        {"chkXmlSaveHtmlCompatibility", "XmlSaveHtmlCompatibility", 1, "1", "0", 0},
        {"chkXmlSaveBackup", "XmlSaveBackup", 0, "0", "1", 1},
        {"txtHtmlEncoding", "HtmlToXhtmlEncoding", "UTF-8", "UTF-8", "Shift_JIS", "Shift_JIS"},
        {"chkHtmlHrefAbs", "HtmlToXhtmlAnchorAbs", 1, "1", "0", 0},
        {"lblFontName", "ApplicationFontName", "DejaVu Sans", "DejaVu Sans", "DejaVu Serif", "DejaVu Serif"},
        {"lblFontSize", "ApplicationFontSize", 9, "9", "10.5", "10.5"},
        {"chkLangLoad", "UiLoad", 0, "0", "1", 1},
        {"txtUiLang", "UiLang", "ja", "ja", "es", "es"},
        {"txtEntityCatalogFile", "EntityCatalogFile", "", "", "/etc/xml/my catalog.xml", "/etc/xml/my catalog.xml"},
        {"sldMruFile", "MruMaxFiles", 2, "3", "9", "9"},
        {"sldMruFolder", "MruMaxFolder", 12, "9", "5", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        Options().Set(QLatin1String(c.option), c.stored);
        // A new dialog for each row, built after the option is set, so that no earlier row's
        // control state carries over.
        frmOptions d;
        d.Load();
        QWidget* w = Control(d, c.control);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Shown(w), QLatin1String(c.shown));
        Change(w, QLatin1String(c.changed));
        // ApplyChanges() returns false when a number is refused, and then nothing is stored, so
        // the comparison below would mean nothing.
        ASSERT_TRUE(d.ApplyChanges());
        // Both sides pass through ToText(), so a number 12 and a text "12" count as equal and the
        // row does not depend on the variant type the dialog stores.
        EXPECT_EQ(OptionsDictionary::ToText(Options().Value(QLatin1String(c.option))),
                  OptionsDictionary::ToText(c.expected));
    }
}

// Apply is enabled by some controls only, while OK stores them all. Both halves are checked: two
// controls that leave the button alone, then one or more edits on several pages that enable it.
TEST_F(OptionsDialog, ApplyFollowsTheChangesThatCount)
{
    Options().Set(QStringLiteral("ViewStyleNumber"), 0);
    Options().Set(QStringLiteral("replaceEntity"), 0);
    frmOptions d;
    d.show();
    EXPECT_FALSE(d.ApplyButton()->isEnabled()) << "loading the values changes nothing";

    // The colour style and the entity check box leave Apply alone, yet are stored.
    Control<QComboBox>(d, "cboViewColorStyle")->setCurrentIndex(3);
    // A page that is not current is disabled, and click() does nothing on a disabled button, so
    // the page has to be opened before its check box is clicked.
    d.Tabs()->setCurrentIndex(2);
    Control<QCheckBox>(d, "chkReplaceEntity")->click();
    EXPECT_TRUE(Control<QCheckBox>(d, "chkReplaceEntity")->isChecked());
    EXPECT_FALSE(d.ApplyButton()->isEnabled());
    // OK commits although Apply was never enabled; storing must not depend on the state of that
    // button.
    d.OkButton()->click();
    EXPECT_EQ(Options().Text(QStringLiteral("ViewStyleNumber")), QStringLiteral("3"));
    EXPECT_EQ(Options().Long(QStringLiteral("replaceEntity")), 1);

    const struct
    {
        int tab;
        const char* control;
        // Edits come as clicks and key presses, the way a user makes them. The columns box gets a
        // 5 because it refuses letters, and a refused key would change nothing.
        std::function<void(QWidget*)> act;
    } marking[] = {
        {0, "chkWindowMaximize", [](QWidget* w) { static_cast<QAbstractButton*>(w)->click(); }},
        {0, "optDocumentWindowTitle(1)", [](QWidget* w) { static_cast<QAbstractButton*>(w)->click(); }},
        {1, "txtEditTextAreaColumns", [](QWidget* w) { QTest::keyClick(w, Qt::Key_5); }},
        {4, "txtHtmlEncoding", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {7, "txtUiLang", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {8, "txtEntityCatalogFile", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {9, "sldMruFile", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Right); }},
    };
    for (const auto& c : marking) {
        SCOPED_TRACE(c.control);
        // Each row starts from a dialog whose Apply is still disabled, so the enabled button below
        // is the work of this one edit.
        frmOptions e;
        e.show();
        e.Tabs()->setCurrentIndex(c.tab);
        QWidget* w = Control(e, c.control);
        w->setFocus();
        c.act(w);
        EXPECT_TRUE(e.ApplyButton()->isEnabled());
        e.ApplyButton()->click();
        EXPECT_FALSE(e.ApplyButton()->isEnabled());
    }
}

TEST_F(OptionsDialog, CancelDropsTheChangesAndTheCloseBoxKeepsThem)
{
    Options().Set(QStringLiteral("UiLang"), QStringLiteral("en"));
    // Keys are copied before the dialog exists, to compare with the shared model after Cancel.
    const QStringList setsBefore = Shared().FileExtensionSets().Keys();
    {
        frmOptions d;
        d.show();
        Control<QLineEdit>(d, "txtUiLang")->setText(QStringLiteral("ja"));
        d.SetNameBox()->setText(QStringLiteral("Web"));
        // Adds the set to the working copy only; the shared model must not see it until a commit.
        d.AddSet();
        d.CancelButton()->click();
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(Options().Text(QStringLiteral("UiLang")), QStringLiteral("en"));
    EXPECT_EQ(Shared().FileExtensionSets().Keys(), setsBefore);

    frmOptions d;
    d.show();
    Control<QLineEdit>(d, "txtUiLang")->setText(QStringLiteral("ja"));
    d.SetNameBox()->setText(QStringLiteral("Web"));
    d.AddSet();
    // Closing the window commits as OK does, so the same edits that Cancel dropped above are kept
    // here.
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Options().Text(QStringLiteral("UiLang")), QStringLiteral("ja"));
    EXPECT_TRUE(m().FileExtSetting().FindSetByName(QStringLiteral("Web")));
    // Compares the two pointers: the working copy itself has become the shared model, not a copy
    // of its contents.
    EXPECT_EQ(m().SharedFileExtSetting(), d.WorkingFileExtSetting());
}

// A refused number blocks both OK and the close box, and blocks the whole commit, not just its own
// option. The rows try values below the range, an empty box, a number too large for 32 bits and
// one just past the upper limit of 100.
TEST_F(OptionsDialog, NumbersOutOfRangeAreRefusedAndTheDialogStaysOpen)
{
    Options().Set(QStringLiteral("EditTextAreaColumns"), 40);
    Options().Set(QStringLiteral("EditTextAreaMaxLines"), 6);
    Options().Set(QStringLiteral("UiLang"), QStringLiteral("en"));
    QStringList shown;
    const struct
    {
        const char* control;
        const char* text;
    } refused[] = {{"txtEditTextAreaColumns", "1"},
                   {"txtEditTextAreaColumns", ""},
                   {"txtEditTextAreaLines", "0"},
                   {"txtEditTextAreaLines", "99999999999"},
                   {"txtEditViewSelectionPosition", "101"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.control) + " = " + c.text);
        frmOptions d;
        // Stands in for the message box, which would otherwise wait for a user; it notes the
        // prompt and returns at once.
        d.MessageBox = [&](const QString& prompt, int, const QString&) {
            shown << prompt;
            return 1;
        };
        d.show();
        // Starts on another page than the faulty box, so that finding page 1 current afterwards
        // proves the dialog went there by itself.
        d.Tabs()->setCurrentIndex(9);
        Control<QLineEdit>(d, c.control)->setText(QLatin1String(c.text));
        // A valid change on another page. If values were stored while the numbers were still being
        // checked, this one would slip through and the check on UiLang would fail.
        Control<QLineEdit>(d, "txtUiLang")->setText(QStringLiteral("xx"));
        shown.clear();
        d.OkButton()->click();
        EXPECT_TRUE(d.isVisible());
        d.close();
        EXPECT_TRUE(d.isVisible());
        // One prompt from OK and one from close(): each attempt is checked afresh and reported
        // once.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Please enter a whole number from "))) << shown[0].toStdString();
        EXPECT_EQ(d.Tabs()->currentIndex(), 1) << "the Editing page is shown";
        EXPECT_EQ(Options().Text(QStringLiteral("UiLang")), QStringLiteral("en")) << "nothing was applied";
        EXPECT_EQ(Options().Long(QStringLiteral("EditTextAreaColumns")), 40);
        // Cancel does not check the numbers, so it closes the dialog even while a box holds a
        // refused value.
        d.CancelButton()->click();
    }
}

TEST_F(OptionsDialog, NumberBoxesTakeDigitsOnly)
{
    frmOptions d;
    d.show();
    d.Tabs()->setCurrentIndex(1);
    auto* columns = Control<QLineEdit>(d, "txtEditTextAreaColumns");
    columns->setFocus();
    columns->setText(QStringLiteral("4"));
    // Typed after the "4": only the 0 is accepted, giving "40". The letter, the signs and the
    // space are dropped one by one without stopping the keys that follow.
    QTest::keyClicks(columns, QStringLiteral("a0-+ "));
    EXPECT_EQ(columns->text(), QStringLiteral("40"));
    QTest::keyClick(columns, Qt::Key_Backspace);
    EXPECT_EQ(columns->text(), QStringLiteral("4"));
    columns->selectAll();
    // insert() puts the text in without key events, as a paste does, so a filter on key presses
    // alone would let "12x" through.
    columns->insert(QStringLiteral("12x"));
    EXPECT_NE(columns->text(), QStringLiteral("12x")) << "pasted letters are refused too";
    // Other boxes take any text.
    d.Tabs()->setCurrentIndex(7);
    auto* lang = Control<QLineEdit>(d, "txtUiLang");
    QTest::keyClicks(lang, QStringLiteral("zh-tw"));
    // Only the last five characters are compared, because the box already holds the stored
    // language and the typed text follows it.
    EXPECT_EQ(lang->text().right(5), QStringLiteral("zh-tw"));
}

TEST_F(OptionsDialog, TheLastTabComesBackAndCtrlTabCycles)
{
    // The pages run from 0 to 9, so 7 opens as stored while 10 and -1 fall back to the first page.
    for (const auto& [stored, opened] : std::vector<std::pair<int, int>>{{7, 7}, {10, 0}, {-1, 0}}) {
        m().SetParamLong(m().GetSettingsObject(QStringLiteral("FormOptions"), true), QStringLiteral("PaneTabIndex"),
                         stored);
        frmOptions d;
        d.show();
        EXPECT_EQ(d.Tabs()->currentIndex(), opened) << stored;
        EXPECT_TRUE(d.Page(opened)->isVisible());
        // Checks the following page, wrapping at the end: for 7 it is page 8, for 0 it is page 1.
        EXPECT_FALSE(d.Page((opened + 1) % 10)->isVisible());
    }
    frmOptions d;
    d.show();
    d.Tabs()->setCurrentIndex(9);
    // Ctrl+Tab from the last page wraps round to the first.
    QTest::keyClick(d.Tabs(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d.Tabs()->currentIndex(), 0);
    EXPECT_TRUE(d.Page(0)->isVisible() && d.Page(0)->isEnabled());
    // A page left behind is disabled as well as hidden. Tests that click controls rely on this and
    // select the page first.
    EXPECT_FALSE(d.Page(9)->isVisible() || d.Page(9)->isEnabled());
    // Sent to a control on the page rather than to the tab bar, so the shortcut must work from
    // inside a page too. Qt reports Shift+Tab as Key_Backtab; from page 0 it wraps back to 9.
    QTest::keyClick(Control(d, "chkWindowMaximize"), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.Tabs()->currentIndex(), 9);
    d.Tabs()->setCurrentIndex(4);
    // Cancel drops option changes but still records the page. The default read below is 0, so a 4
    // can only come from what the dialog wrote.
    d.CancelButton()->click();
    EXPECT_EQ(m().GetParamLong(m().GetSettingsObject(QStringLiteral("FormOptions"), false),
                               QStringLiteral("PaneTabIndex"), 0),
              4);
}

// The long caption of the HTML-compatible save stands right beside its check box.
TEST_F(OptionsDialog, TheSavingCheckBoxStandsBesideItsCaption)
{
    frmOptions d;
    d.show();
    auto* box = Control<QCheckBox>(d, "chkXmlSaveHtmlCompatibility");
    auto* caption = Control<QLabel>(d, "lblXmlSaveHtmlCompatibility");
    // Opens each page in turn until the box shows, so the test does not depend on which page holds
    // it.
    for (int i = 0; i < d.Tabs()->count(); ++i) {
        d.Tabs()->setCurrentIndex(i);
        if (box->isVisible())
            break;
    }
    ASSERT_TRUE(box->isVisible());
    // Lets pending layout work finish; positions read before that could be those from before the
    // page was laid out.
    QCoreApplication::processEvents();
    // Both edges are converted to the dialog's coordinates, as the box and its caption need not
    // share a parent. The gap between them may be 0 to 12 pixels.
    const int boxRight = box->mapTo(&d, QPoint(box->width(), 0)).x();
    const int captionLeft = caption->mapTo(&d, QPoint(0, 0)).x();
    EXPECT_GE(captionLeft, boxRight);
    EXPECT_LE(captionLeft - boxRight, 12);
}

TEST_F(OptionsDialog, TheApplicationFontStaysWithinItsSizes)
{
    // Sizes are held within 8 to 14, so 16 becomes 14 and 7 becomes 8. The option keeps a half
    // size as text, but the font takes whole points and halves go to the even neighbour: 10.5
    // gives 10 and 11.5 gives 12. Rounding halves up would give 11 for the first.
    const struct
    {
        QVariant stored;
        const char* option;
        int points;
    } cases[] = {{16, "14", 14}, {7, "8", 8}, {"10.5", "10.5", 10}, {"11.5", "11.5", 12}};
    for (const auto& c : cases) {
        Options().Set(QStringLiteral("ApplicationFontSize"), c.stored);
        Options().Set(QStringLiteral("ApplicationFontName"), QStringLiteral("DejaVu Serif"));
        frmOptions d;
        d.Load();
        ASSERT_TRUE(d.ApplyChanges());
        EXPECT_EQ(Options().Text(QStringLiteral("ApplicationFontSize")), QLatin1String(c.option));
        EXPECT_EQ(GlobalModule::gAppFont.pointSize(), c.points) << c.option;
        EXPECT_EQ(GlobalModule::gAppFont.family(), QStringLiteral("DejaVu Serif"));
    }

    Options().Set(QStringLiteral("ApplicationFontSize"), 9);
    frmOptions d;
    d.show();
    d.Tabs()->setCurrentIndex(6);
    // Answers the font dialog in place of the user and records each call. The first answer is
    // Cancel, which must leave the options dialog unmarked.
    qrx::test::CommonDialogDouble dialogs;
    dialogs.Cancel();
    d.SelectFontButton()->click();
    EXPECT_FALSE(d.Dirty());
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].kind, CommonDialog::Kind::Font);
    EXPECT_EQ(dialogs.calls[0].flags, 0x2001);
    EXPECT_EQ(dialogs.calls[0].min, 8);
    EXPECT_EQ(dialogs.calls[0].max, 14);
    // The family was stored by the last row of the loop above and the size just after it, so the
    // font dialog starts from the current options.
    EXPECT_EQ(dialogs.calls[0].fontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(dialogs.calls[0].fontSize, 9);
    // The next answer chooses a font. Returning true accepts it, and both labels must then take
    // the values set here.
    dialogs.Then([](CommonDialog& f) {
        f.FontName = QStringLiteral("DejaVu Sans");
        f.FontSize = 13.5;
        return true;
    });
    d.SelectFontButton()->click();
    EXPECT_TRUE(d.Dirty());
    EXPECT_EQ(Control<QLabel>(d, "lblFontName")->text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Control<QLabel>(d, "lblFontSize")->text(), QStringLiteral("13.5"));
    d.OkButton()->click();
    // The chosen 13.5 reaches the application font as 14 points, while the label above keeps the
    // half.
    EXPECT_EQ(GlobalModule::gAppFont.pointSize(), 14);
}

// Adds a "Web" set holding htm and html beside the "XML" set, so that switching between sets has a
// visible effect on the ticked extensions.
class ExtensionSets : public OptionsDialog
{
protected:
    void SetUp() override
    {
        OptionsDialog::SetUp();
        FileExtSetting& s = Shared();
        xmlSet = s.FindSetByName(QStringLiteral("XML"))->Id;
        web = s.AddSet(QStringLiteral("Web"))->Id;
        // AddExtensionToSelectedSet() works on the selected set, so the new one is selected before
        // the loop and the XML set again after it. The dialog is expected to open on that last
        // selection.
        s.SelectSet(web);
        for (const char* e : {"htm", "html"})
            s.AddExtensionToSelectedSet(s.FindExtensionByText(QLatin1String(e))->Id);
        s.SelectSet(xmlSet);
    }
    // Items without a key (added in the Extensions dialog) included.
    static QStringList Texts(const KeyedTree* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            // A ticked item gets a trailing star, as in "htm*". A tree without check boxes gives
            // plain texts.
            out << item->text(0)
                       + (tree->Checkboxes() && item->checkState(0) == Qt::Checked ? QStringLiteral("*") : QString());
        }
        return out;
    }
    static QStringList ExtensionTexts(const FileExtSetting& s)
    {
        QStringList out;
        // Each entry reads id, colon, text, for example "e4:htm", so a test sees a changed id even
        // where the text is the same.
        for (int i = 0; i < s.FileExtensions().Count(); ++i)
            out << s.FileExtensions().ItemAt(i)->Id + QLatin1Char(':') + s.FileExtensions().ItemAt(i)->extension;
        return out;
    }
    // Ids of the two sets, not their names; the tree uses them as keys and they stay the same
    // through a rename.
    QString web, xmlSet;
};

TEST_F(ExtensionSets, SetsAreAddedSelectedCheckedRenamedAndRemoved)
{
    frmOptions d;
    d.show();
    d.Tabs()->setCurrentIndex(5);
    KeyedTree* sets = d.ExtensionSets();
    KeyedTree* available = d.AvailableExtensions();
    EXPECT_EQ(sets->SelectedKey(), xmlSet);

    d.SetNameBox()->setText(QStringLiteral("Web"));
    d.AddSetButton()->click();
    EXPECT_EQ(sets->SelectedKey(), web) << "an existing name selects its set";
    // Still two sets: the existing name added none, yet the dialog counts as changed from here on.
    EXPECT_EQ(sets->Count(), 2);
    EXPECT_EQ(Texts(available), (QStringList{"xml", "xsl", "xsd", "htm*", "html*"}));
    EXPECT_TRUE(d.Dirty());

    d.SetNameBox()->setText(QStringLiteral("Schemas"));
    d.AddSetButton()->click();
    EXPECT_EQ(Texts(sets).last(), QStringLiteral("Schemas"));
    // The new set is selected as soon as it is added, so the tree's selected key is its id. It
    // starts with no extension ticked.
    const QString schemas = sets->SelectedKey();
    EXPECT_EQ(Texts(available), (QStringList{"xml", "xsl", "xsd", "htm", "html"}));
    const QString xsd = d.WorkingFileExtSetting()->FindExtensionByText(QStringLiteral("xsd"))->Id;
    available->SetChecked(xsd, true);
    emit available->NodeCheck(xsd, true); // as the user's click reports it
    EXPECT_TRUE(d.WorkingFileExtSetting()->GetSetById(schemas)->HasIdref(xsd));

    // A rename to another set's name is refused; to a new name it is taken.
    const auto rename = [&](const QString& key, const QString& text) {
        sets->StartLabelEdit(key);
        // The tree places its label editor inside the viewport, where it exists only during an
        // edit.
        auto* editor = sets->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The edit is committed on a queued call; then the editor goes.
        QCoreApplication::processEvents();
        // processEvents() alone does not carry out a deleteLater() made outside a running event
        // loop. Without this line the next rename could find the old editor and type into that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    rename(schemas, QStringLiteral("XML"));
    EXPECT_EQ(sets->Text(schemas), QStringLiteral("Schemas"));
    rename(schemas, QStringLiteral("XSD"));
    EXPECT_EQ(sets->Text(schemas), QStringLiteral("XSD"));
    EXPECT_EQ(d.WorkingFileExtSetting()->GetSetById(schemas)->Name, QStringLiteral("XSD"));

    // Removing the selected set shows the set the tree selects next.
    d.RemoveSetButton()->click();
    EXPECT_FALSE(sets->Exists(schemas));
    EXPECT_FALSE(d.WorkingFileExtSetting()->GetSetById(schemas));

    d.ApplyButton()->click();
    // From here the dialog and the program share one model object, so there is no separate copy
    // left for Cancel to throw away.
    EXPECT_EQ(m().SharedFileExtSetting(), d.WorkingFileExtSetting());
    EXPECT_FALSE(Shared().FindSetByName(QStringLiteral("XSD")));
    // After Apply the edits act on the shared model itself: Cancel keeps them.
    d.SetNameBox()->setText(QStringLiteral("Later"));
    d.AddSet();
    d.CancelButton()->click();
    EXPECT_TRUE(Shared().FindSetByName(QStringLiteral("Later")));
}

TEST_F(ExtensionSets, TheExtensionsDialogValidatesAndReportsItsChanges)
{
    frmOptions d;
    d.Load();
    frmOptionExt e;
    e.SetOptionsDialog(&d);
    e.Load();
    // The length limit lies between 215 and 216 characters. A dot inside is allowed, as in
    // "tar.gz", while an empty text, a leading space, "?" and "/" are refused.
    const struct
    {
        QString text;
        bool enabled;
    } validity[] = {
        {QStringLiteral("xml"), true},
        {QStringLiteral(" xml"), false},
        {QString(216, QLatin1Char('a')), false},
        {QString(215, QLatin1Char('a')), true},
        {QStringLiteral("x?l"), false},
        {QStringLiteral("tar.gz"), true},
        {QString(), false},
        {QStringLiteral("a/b"), false},
    };
    for (const auto& v : validity) {
        e.ExtensionBox()->setText(v.text);
        EXPECT_EQ(e.AddButton()->isEnabled(), v.enabled) << v.text.left(20).toStdString();
    }
    EXPECT_FALSE(e.Changed());
    // Extensions are told apart by case: "XML" is added beside "xml", while the second "xml" just
    // below is a duplicate and adds nothing.
    e.ExtensionBox()->setText(QStringLiteral("XML"));
    e.AddButton()->click();
    e.ExtensionBox()->setText(QStringLiteral("xml"));
    e.AddExtension();
    EXPECT_EQ(Texts(e.Extensions()), (QStringList{"xml", "xsl", "xsd", "htm", "html", "XML"}));
    EXPECT_TRUE(e.Changed());
    EXPECT_FALSE(e.RemoveButton()->isEnabled());
    e.CancelButton()->click();
    EXPECT_FALSE(e.Changed());
    EXPECT_EQ(d.WorkingFileExtSetting()->FileExtensions().Count(), 5) << "Cancel leaves the working copy";

    // Through the Options dialog: Cancel clears Apply, OK without edits too.
    for (int run = 0; run < 2; ++run) {
        // Marks the dialog first, so that the clean state expected after ManageExtensions() is its
        // doing and not just the starting state.
        d.MarkDirty();
        d.DialogRunner = [run](QDialog& dialog) {
            // Casting to a reference throws if any other dialog is run, so the test fails instead
            // of driving the wrong one.
            auto& ext = dynamic_cast<frmOptionExt&>(dialog);
            ext.ExtensionBox()->setText(QStringLiteral("svg"));
            if (run == 0) {
                ext.AddButton()->click();
                ext.CancelButton()->click();
            } else {
                // The text was typed but never added, so OK has no change to commit and the count
                // stays at five.
                ext.OkButton()->click();
            }
            return ext.result();
        };
        d.ManageExtensions();
        EXPECT_FALSE(d.Dirty()) << run;
        EXPECT_EQ(d.WorkingFileExtSetting()->FileExtensions().Count(), 5) << run;
    }
}

TEST_F(ExtensionSets, CommittedExtensionsKeepTheirIdsAndNewOnesGetUnusedIds)
{
    frmOptions d;
    d.Load();
    auto working = d.WorkingFileExtSetting();
    const QStringList before = ExtensionTexts(*working);
    ASSERT_EQ(before, (QStringList{"e1:xml", "e2:xsl", "e3:xsd", "e4:htm", "e5:html"}));
    // Looks the set up again for each check, so no pointer to it is held while the extensions
    // dialog commits.
    const auto webSet = [&] { return working->GetSetById(web); };
    ASSERT_TRUE(webSet()->HasIdref(QStringLiteral("e4")));

    // Remove htm and xsd, add svg and htm again, close from the title bar:
    // the old ids do not come back on other extensions.
    d.DialogRunner = [](QDialog& dialog) {
        auto& ext = dynamic_cast<frmOptionExt&>(dialog);
        ext.show();
        ext.Extensions()->Select(QStringLiteral("e4"));
        ext.RemoveButton()->click();
        ext.Extensions()->Select(QStringLiteral("e3"));
        ext.RemoveExtension();
        for (const char* text : {"svg", "htm"}) {
            ext.ExtensionBox()->setText(QLatin1String(text));
            ext.AddButton()->click();
        }
        ext.close();
        return ext.result();
    };
    // Ids continue from the highest one used: with e1 to e5 taken, svg gets e6, the new htm e7 and
    // the restored xsd e8. If svg were given the freed e4, the Web set, which refers to extensions
    // by id, could end up holding svg.
    d.ManageExtensions();
    EXPECT_TRUE(d.Dirty());
    // xsd, a default, is put back at the end by the normalisation.
    EXPECT_EQ(ExtensionTexts(*working), (QStringList{"e1:xml", "e2:xsl", "e5:html", "e6:svg", "e7:htm", "e8:xsd"}));
    // The new htm has the same text but another id, so Web does not get it back; html, which was
    // not touched, stays in the set.
    EXPECT_FALSE(webSet()->HasIdref(QStringLiteral("e4"))) << "the set lost the removed htm";
    EXPECT_TRUE(webSet()->HasIdref(QStringLiteral("e5")));
    EXPECT_EQ(Texts(d.AvailableExtensions()).size(), 6);
}

TEST_F(OptionsDialog, TheMenuOpensTheDialogAndSavesTheSettingsAfterwards)
{
    Start();
    const QString app = QDir(m().SettingsFolder()).filePath(QStringLiteral("app.xml"));
    // Removes any settings file already there, so that opening it later proves the menu command
    // wrote it.
    QFile::remove(app);
    // Takes the place of running the dialog modally: it makes one change, presses OK and hands the
    // result back to the window.
    frmMainTestAccess::SetDialogRunner(*window, [](QDialog& dialog) {
        auto& d = dynamic_cast<frmOptions&>(dialog);
        d.show();
        d.findChild<QLineEdit*>(QStringLiteral("txtUiLang"))->setText(QStringLiteral("es"));
        d.OkButton()->click();
        return d.result();
    });
    Item(QStringLiteral("mnuToolsOptions"))->trigger();
    EXPECT_EQ(Options().Text(QStringLiteral("UiLang")), QStringLiteral("es"));
    QFile file(app);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the settings were written";
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 2);
    // The file is read as UTF-16 after a two-byte mark. The mark is skipped and the remaining
    // bytes are halved to count code units, so 102 bytes give 50; the size check above keeps that
    // count from being zero or negative.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("name=\"UiLang\" value=\"es\""))) << text.toStdString();
}

} // namespace
