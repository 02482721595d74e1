/*
 * Tests how the "tag" property of Qt widgets drives the localization of a form and the exchange of
 * its values with an OptionsDictionary. In a tag, "c=" carries the number of a caption, "t=" that
 * of a tooltip and "o=" the name of an option, separated by semicolons. The localization tests
 * prepare a text file, the options and the application font, then call LocalizeForm on a form
 * built in code. The binding tests load a form from options, and some then change the controls and
 * save them back. The options and font in GlobalModule are shared state, so tests that depend on
 * them set them up first.
 */
#include "tests/core/CoreFixture.h"

#include "core/CommonGeneral.h"
#include "core/forms/ControlBinding.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {

using namespace coretest;

class LocalizeTest : public CoreTest
{
protected:
    // Puts the text file and both options in place before LoadUiLanguage runs, since a later
    // change would not be part of that load. The file is written even when uiLoad is false, so
    // that case shows the switch at work and not a missing file.
    Manager& WithTexts(bool uiLoad)
    {
        WriteFile(programFolder + QStringLiteral("/AppData/ui.xml"),
                  QByteArrayLiteral("<uiSetting>"
                                    "<item lang=\"ja\" name=\"3310\" text=\"項目\"/>"
                                    "<item lang=\"ja\" name=\"3311\" text=\"説明\"/>"
                                    "<item lang=\"ja\" name=\"5000\" text=\"設定\"/>"
                                    "</uiSetting>"));
        Manager& m = NewManager();
        GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
        GlobalModule::gOptions->Set(QStringLiteral("UiLoad"), uiLoad ? 1 : 0);
        GlobalModule::gOptions->Set(QStringLiteral("UiLang"), QStringLiteral("ja"));
        m.LoadUiLanguage();
        // Size 13 differs from the 8 and 9 points used in the tests, so a size check tells which
        // font was applied.
        GlobalModule::gAppFont = QFont(QStringLiteral("DejaVu Serif"), 13);
        return m;
    }
};

// Creates a control that its parent owns, so callers never delete the returned pointer.
template <typename W>
W* Tagged(QWidget* parent, const char* tag, const QString& text = QStringLiteral("designed"))
{
    auto* w = new W(parent);
    w->setProperty("tag", QString::fromLatin1(tag));
    // Decided at compile time, because types such as QComboBox and QSlider have no setText. A
    // QLineEdit has one but is left empty on purpose of the type test, and the tests expect it to
    // start that way.
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>)
        w->setText(text);
    return w;
}

TEST_F(LocalizeTest, CaptionsTooltipsAndFontFromTags)
{
    Manager& m = WithTexts(true);
    QDialog form;
    form.setProperty("tag", QStringLiteral("c=5000"));
    form.setWindowTitle(QStringLiteral("Options"));
    QFont own(QStringLiteral("DejaVu Sans"), 8);
    form.setFont(own);
    auto* check = Tagged<QCheckBox>(&form, "o=replaceEntity;c=3310;t=3311");
    // No text has the number 9999, yet the tooltip must still arrive: caption and tooltip are
    // looked up independently.
    auto* label = Tagged<QLabel>(&form, "c=9999;t=3311");
    auto* box = Tagged<QGroupBox>(&form, "c=3310");
    auto* edit = Tagged<QLineEdit>(&form, "c=3310;t=3311");
    auto* tabs = new QTabBar(&form);
    tabs->addTab(QStringLiteral("General"));
    // A single tab is not a widget and has no properties, so its tag travels in the tab data.
    tabs->setTabData(0, QStringLiteral("c=3310;t=3311"));
    auto* list = new QTreeWidget(&form);
    list->setHeaderLabels({QStringLiteral("Name")});
    // A header column likewise keeps its tag in the item's user-role data.
    list->headerItem()->setData(0, Qt::UserRole, QStringLiteral("c=3310"));
    auto* menu = new QMenu(&form);
    QAction* item = menu->addAction(QStringLiteral("&Open"));
    item->setProperty("tag", QStringLiteral("c=3310;t=3311"));
    auto* untagged = new QPushButton(QStringLiteral("plain"), &form);

    // With no font passed, the application font is used. The form takes only its family, while the
    // controls take its size as well.
    m.LocalizeForm(&form, nullptr, false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("設定"));
    EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(form.font().pointSize(), 8); // the form keeps its size
    EXPECT_EQ(check->text(), QStringLiteral("項目"));
    EXPECT_EQ(check->toolTip(), QStringLiteral("説明"));
    EXPECT_EQ(check->font().pointSize(), 13);
    EXPECT_EQ(label->text(), QStringLiteral("designed")); // 9999 has no text
    EXPECT_EQ(label->toolTip(), QStringLiteral("説明"));
    EXPECT_EQ(box->title(), QStringLiteral("項目"));
    EXPECT_EQ(edit->text(), QString()); // a text box has no caption
    EXPECT_EQ(edit->toolTip(), QStringLiteral("説明"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("項目"));
    EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("説明"));
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("項目"));
    EXPECT_EQ(item->text(), QStringLiteral("項目"));
    // QAction falls back to its own text when no tooltip is set, so the tooltip is not empty here
    // and can only be compared for inequality.
    EXPECT_NE(item->toolTip(), QStringLiteral("説明")); // menu items take no tooltip
    EXPECT_EQ(untagged->text(), QStringLiteral("plain"));
    EXPECT_EQ(untagged->font().family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(LocalizeTest, WithoutUiLoadFormsKeepTheirDesignedTextsAndGetTheFont)
{
    Manager& m = WithTexts(false);
    QDialog form;
    auto* check = Tagged<QCheckBox>(&form, "c=3310;t=3311");
    m.LocalizeForm(&form, nullptr, false);
    EXPECT_EQ(check->text(), QStringLiteral("designed"));
    EXPECT_EQ(check->toolTip(), QString());
    EXPECT_EQ(check->font().family(), QStringLiteral("DejaVu Serif"));

    // The About window reads the built-in table with a font of its own.
    QDialog about;
    about.setProperty("tag", QStringLiteral("c=9001"));
    auto* ok = Tagged<QPushButton>(&about, "c=601");
    const QFont aboutFont(QStringLiteral("DejaVu Sans Mono"), 9);
    // UiLoad is still off, so captions 9001 and 601 can only appear because the last argument
    // selects the built-in table. The font passed in takes the place of the application font.
    m.LocalizeForm(&about, &aboutFont, true);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Quorix"));
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(ok->font().family(), QStringLiteral("DejaVu Sans Mono"));
}

TEST_F(CoreTest, ControlsSaveToAndLoadFromOptions)
{
    QDialog form;
    auto* check = Tagged<QCheckBox>(&form, "o=XmlSaveBackup");
    check->setTristate(true);
    auto* r0 = Tagged<QRadioButton>(&form, "o=DocumentWindowTitle");
    // Both radio buttons are bound to one option, and "index" is the value each stands for: a
    // stored "1" checks r1 and leaves r0 clear.
    r0->setProperty("index", 0);
    auto* r1 = Tagged<QRadioButton>(&form, "o=DocumentWindowTitle");
    r1->setProperty("index", 1);
    auto* text = Tagged<QLineEdit>(&form, "o=ApplicationFontName");
    auto* label = Tagged<QLabel>(&form, "o=EntityCatalogFile");
    auto* combo = Tagged<QComboBox>(&form, "o=ViewStyleNumber");
    combo->addItems({QStringLiteral("Cool 1"), QStringLiteral("Cool 2"), QStringLiteral("Warm 1")});
    auto* named = Tagged<QComboBox>(&form, "o=HtmlToXhtmlEncoding");
    // The repeated entry makes the choice between equal matches visible: index 1 or index 2.
    named->addItems({QStringLiteral("UTF-8"), QStringLiteral("UTF-16"), QStringLiteral("UTF-16")});
    auto* editable = Tagged<QComboBox>(&form, "o=Editable");
    editable->setEditable(true);
    auto* slider = Tagged<QSlider>(&form, "o=MruMaxFiles");
    slider->setRange(1, 9);
    auto* notBound = Tagged<QCheckBox>(&form, "c=3310");

    OptionsDictionary o;
    // Option values do not follow Qt's numbering: here 1 means checked and 2 partially checked,
    // whereas Qt::Checked is 2 and Qt::PartiallyChecked is 1.
    o.Set(QStringLiteral("XmlSaveBackup"), 2);
    o.Set(QStringLiteral("DocumentWindowTitle"), QStringLiteral("1"));
    o.Set(QStringLiteral("ApplicationFontName"), QStringLiteral("DejaVu Sans"));
    o.Set(QStringLiteral("EntityCatalogFile"), QStringLiteral("/x/entity.xml"));
    // A number selects by position, so 2 picks "Warm 1"; the text "UTF-16" below is matched
    // against the entries instead.
    o.Set(QStringLiteral("ViewStyleNumber"), 2);
    o.Set(QStringLiteral("HtmlToXhtmlEncoding"), QStringLiteral("UTF-16"));
    o.Set(QStringLiteral("Editable"), 12.5);
    o.Set(QStringLiteral("MruMaxFiles"), QStringLiteral("many"));
    ControlBinding::LoadControlsFromOptions(&form, o);
    EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(r0->isChecked());
    EXPECT_TRUE(r1->isChecked());
    EXPECT_EQ(text->text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(label->text(), QStringLiteral("/x/entity.xml"));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(named->currentIndex(), 2); // the last exact match
    EXPECT_EQ(editable->currentText(), QStringLiteral("12.5"));
    EXPECT_EQ(slider->value(), 1); // no number: the minimum, stored back
    EXPECT_EQ(o.Value(QStringLiteral("MruMaxFiles")), QVariant(1));
    EXPECT_FALSE(o.Exists(QStringLiteral("c")));
    (void)notBound;

    check->setCheckState(Qt::Checked);
    // Radio buttons with the same parent exclude each other, so this also clears r1 and the option
    // is saved as "0".
    r0->setChecked(true);
    text->setText(QStringLiteral("Other"));
    // No selection is a value of its own and is saved as "-1".
    combo->setCurrentIndex(-1);
    slider->setValue(7);
    ControlBinding::SaveControlsToOptions(&form, o);
    // The check box saves a number, while the radio button, combo box and slider save text.
    EXPECT_EQ(o.Value(QStringLiteral("XmlSaveBackup")), QVariant(1));
    EXPECT_EQ(o.Value(QStringLiteral("DocumentWindowTitle")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(o.Text(QStringLiteral("ApplicationFontName")), QStringLiteral("Other"));
    EXPECT_EQ(o.Value(QStringLiteral("ViewStyleNumber")), QVariant(QStringLiteral("-1")));
    EXPECT_EQ(o.Value(QStringLiteral("MruMaxFiles")), QVariant(QStringLiteral("7")));
}

TEST_F(CoreTest, ComboAndCheckBoxEdgeCases)
{
    QDialog form;
    auto* check = Tagged<QCheckBox>(&form, "o=Missing");
    check->setChecked(true);
    auto* combo = Tagged<QComboBox>(&form, "o=Style");
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    auto* empty = Tagged<QComboBox>(&form, "o=Style2");
    OptionsDictionary o;
    o.Set(QStringLiteral("Style"), 9); // out of range: the first item
    o.Set(QStringLiteral("Style2"), QStringLiteral("zzz"));
    ControlBinding::LoadControlsFromOptions(&form, o);
    // The option does not exist, so loading clears the box that was checked above and also stores
    // "0" under that name.
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
    EXPECT_EQ(o.Value(QStringLiteral("Missing")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(combo->currentIndex(), 0);
    // An empty list has no first item to fall back to, so the selection stays at -1.
    EXPECT_EQ(empty->currentIndex(), -1);
    o.Set(QStringLiteral("Style"), QStringLiteral("nothing like it"));
    // Index 1 is chosen because a fallback to the first item would then show up as a change to 0.
    combo->setCurrentIndex(1);
    ControlBinding::LoadControlsFromOptions(&form, o);
    EXPECT_EQ(combo->currentIndex(), 1); // something is selected already
}

TEST(CommonGeneral, ControlsBindToTheSharedOptions)
{
    // Starting without a dictionary shows that Options() creates one on demand, the same one
    // gOptions points to afterwards.
    GlobalModule::gOptions.reset();
    QWidget form;
    auto* box = new QCheckBox(&form);
    box->setProperty("tag", QStringLiteral("o=XmlSaveBackup"));
    auto* edit = new QLineEdit(&form);
    edit->setProperty("tag", QStringLiteral("o=UiLang"));
    GlobalModule::Options().Set(QStringLiteral("XmlSaveBackup"), 1);
    GlobalModule::Options().Set(QStringLiteral("UiLang"), QStringLiteral("ja"));
    CommonGeneral::LoadControlsFromOptions(&form);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(edit->text(), QStringLiteral("ja"));
    box->setChecked(false);
    edit->setText(QStringLiteral("de"));
    CommonGeneral::SaveControlsToOptions(&form);
    // The default of -1 differs from the expected 0, so a missing option could not pass for a
    // saved one.
    EXPECT_EQ(GlobalModule::gOptions->Long(QStringLiteral("XmlSaveBackup"), -1), 0);
    EXPECT_EQ(GlobalModule::gOptions->Text(QStringLiteral("UiLang")), QStringLiteral("de"));
    GlobalModule::gOptions.reset();
}

} // namespace
