/*
 * Drives the two-step wizard for copying XHTML source through its child widgets, found by object
 * name, and checks what it shows, the record it hands over and the settings it leaves behind. A
 * wizard reads its settings and the hidden-features flag as it is built, so tests set both
 * beforehand. One button serves both steps: the first click goes on to step 2, the second checks
 * the input and confirms. Settings are read back only after the wizard's scope has ended.
 */
#include "browser/frmXhtmlSourceCopy.h"
#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "SettingsFixture.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using qrx::xml::DomElement;

class SourceCopyWizard : public SettingsFixture
{
protected:
    void TearDown() override
    {
        // The flag is a global that outlives the fixture; left on, it would show the hidden
        // controls in later tests that expect them off.
        GlobalModule::gHiddenFeatures = false;
        SettingsFixture::TearDown();
    }
    static DomElement Form() { return m().GetSettingsObject(QStringLiteral("FormXhtmlSourceCopy"), true); }
    static void Store(const char* name, qint32 value) { m().SetParamLong(Form(), QLatin1String(name), value); }
    // The default of -99 is a value no test stores, so a setting that was not written cannot pass
    // for a real 0 or -1.
    static qint32 Stored(const char* name) { return m().GetParamLong(Form(), QLatin1String(name), -99); }

    template <class W>
    static W* Child(frmXhtmlSourceCopy& w, const char* name)
    {
        W* child = w.findChild<W*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The wizard is not shown on screen here, so isVisible() would be false for its children;
    // isVisibleTo() tells whether the widget would appear if the wizard did, hidden parent frames
    // included.
    static bool Shown(frmXhtmlSourceCopy& w, const char* name) { return Child<QWidget>(w, name)->isVisibleTo(&w); }
    static void Next(frmXhtmlSourceCopy& w) { Child<QPushButton>(w, "cmdOk")->click(); }
    // The format is the number at the end of the button's name, 0 to 3. A click, unlike
    // setChecked(), also emits clicked(), as a user's choice does.
    static void PickFormat(frmXhtmlSourceCopy& w, int format)
    {
        Child<QRadioButton>(w, QByteArray("optFormatMode" + QByteArray::number(format)).constData())->click();
    }
};

// With nothing stored, the wizard starts from its defaults: the second of three input nodes,
// format 0, a width of 60 and every option off.
TEST_F(SourceCopyWizard, FirstUse)
{
    frmXhtmlSourceCopy w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Copy XHTML Source on Clipboard"));
    EXPECT_EQ(w.Step(), 0);
    EXPECT_TRUE(Shown(w, "fraWizard0"));
    EXPECT_FALSE(Shown(w, "fraWizard1"));
    auto* nodes = Child<QComboBox>(w, "cboInputNode");
    EXPECT_EQ(nodes->count(), 3);
    EXPECT_EQ(nodes->currentIndex(), 1);
    EXPECT_EQ(nodes->currentText(), QStringLiteral("Selected Node's Outer XML"));
    EXPECT_TRUE(Child<QRadioButton>(w, "optFormatMode0")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(w, "txtWordWrap")->text(), QStringLiteral("60"));
    for (const char* name :
         {"chkAddLineEnds", "chkPreserveSpaces", "chkXhtmlEntityRef", "chkCharacterRef", "chkBbcode"})
        EXPECT_FALSE(Child<QCheckBox>(w, name)->isChecked()) << name;
    EXPECT_FALSE(Shown(w, "optFormatMode3")); // hidden features are off
    Next(w);
    // Checked only after going on: on step 1 the frame around step 2 is hidden, which would make
    // these count as hidden whatever the flag says.
    for (const char* name : {"chkBbcode", "lblBbcodeNamespace", "txtBbcodeNamespace"})
        EXPECT_FALSE(Shown(w, name)) << name;
    EXPECT_EQ(w.Step(), 1);
    EXPECT_TRUE(Shown(w, "fraWizard1"));
    EXPECT_FALSE(Shown(w, "fraWizard0"));
    EXPECT_EQ(Child<QPushButton>(w, "cmdOk")->text(), QStringLiteral("&OK"));
}

TEST_F(SourceCopyWizard, HiddenFeaturesShowWordWrapAndBBCode)
{
    GlobalModule::gHiddenFeatures = true;
    frmXhtmlSourceCopy w;
    EXPECT_TRUE(Shown(w, "optFormatMode3"));
    Next(w);
    for (const char* name : {"chkBbcode", "lblBbcodeNamespace", "txtBbcodeNamespace"})
        EXPECT_TRUE(Shown(w, name)) << name;
}

// Stored values out of range are brought back in range at load.
TEST_F(SourceCopyWizard, StoredValuesAreClamped)
{
    // An input or format outside its list falls back to the default, not to the nearest entry:
    // input 3 gives 1, and format 7 gives 0. The width is raised to its minimum instead: 5 becomes
    // 8, while 8 and 200 stay as they are.
    const struct
    {
        qint32 input, format, width;
        int shownInput, shownFormat;
        const char* shownWidth;
    } cases[] = {
        {-1, 7, 5, 1, 0, "8"},
        {3, -1, 8, 1, 0, "8"},
        {0, 2, 200, 0, 2, "200"},
    };
    for (const auto& c : cases) {
        Store("InputNodeMode", c.input);
        Store("FormatMode", c.format);
        Store("WordWrapChr", c.width);
        frmXhtmlSourceCopy w;
        EXPECT_EQ(Child<QComboBox>(w, "cboInputNode")->currentIndex(), c.shownInput) << c.input;
        EXPECT_TRUE(Child<QRadioButton>(w, QByteArray("optFormatMode" + QByteArray::number(c.shownFormat)).constData())
                        ->isChecked())
            << c.format;
        EXPECT_EQ(Child<QLineEdit>(w, "txtWordWrap")->text(), QLatin1String(c.shownWidth)) << c.width;
    }
}

// Step 2 offers what the chosen format can use.
TEST_F(SourceCopyWizard, StepTwoByFormat)
{
    GlobalModule::gHiddenFeatures = true;
    const char* options[] = {"chkAddLineEnds", "chkPreserveSpaces", "chkXhtmlEntityRef", "chkCharacterRef"};
    const char* bbCode[] = {"chkBbcode", "lblBbcodeNamespace", "txtBbcodeNamespace"};
    // Format 0 can use everything, format 1 everything but BBCode. Format 2 leaves only the line
    // ends to choose, and reaches step 2 with that box already ticked.
    const struct
    {
        int format;
        bool optionsOn, bbCodeOn, lineEndsChecked;
    } cases[] = {
        {0, true, true, false},
        {1, true, false, false},
        {2, false, false, true},
    };
    for (const auto& c : cases) {
        frmXhtmlSourceCopy w;
        PickFormat(w, c.format);
        Next(w);
        EXPECT_TRUE(Shown(w, "picPaneFormat0")) << c.format;
        EXPECT_FALSE(Shown(w, "picPaneFormat1")) << c.format;
        for (const char* name : options) {
            // The line-ends box stays enabled for all three formats; the other options follow the
            // table.
            const bool expected = c.optionsOn || QLatin1String(name) == QLatin1String("chkAddLineEnds");
            EXPECT_EQ(Child<QWidget>(w, name)->isEnabled(), expected) << c.format << name;
        }
        for (const char* name : bbCode)
            EXPECT_EQ(Child<QWidget>(w, name)->isEnabled(), c.bbCodeOn) << c.format << name;
        EXPECT_EQ(Child<QCheckBox>(w, "chkAddLineEnds")->isChecked(), c.lineEndsChecked) << c.format;
    }
    // Format 3 has a pane of its own, which takes the place of the one with the options.
    frmXhtmlSourceCopy w;
    PickFormat(w, 3);
    Next(w);
    EXPECT_TRUE(Shown(w, "picPaneFormat1"));
    EXPECT_FALSE(Shown(w, "picPaneFormat0"));
}

// A stored word-wrap format is kept, and its pane shown, even while the
// hidden features (and so its option button) are off.
TEST_F(SourceCopyWizard, StoredWordWrapWithoutHiddenFeatures)
{
    // The flag stays off in this test, so the format can come only from the settings, not from a
    // visible button.
    Store("FormatMode", 3);
    frmXhtmlSourceCopy w;
    EXPECT_TRUE(Child<QRadioButton>(w, "optFormatMode3")->isChecked());
    Next(w);
    EXPECT_TRUE(Shown(w, "picPaneFormat1"));
}

TEST_F(SourceCopyWizard, InputIsChecked)
{
    GlobalModule::gHiddenFeatures = true;
    // The width counts only for format 3: 7 is refused and 8 is the smallest accepted, while an
    // empty text and a number too large for 32 bits get the same message as 7. The namespace
    // counts only for format 0 with BBCode ticked, which is why a width of 7 passes there once
    // "urn:bb" is given.
    const struct
    {
        int format;
        const char* width;
        bool bbCode;
        const char* ns;
        std::optional<UiTextId> message; // none: accepted
    } cases[] = {
        {3, "7", false, "", UiTextId::WordWrappingCharactersMustBeGreater},
        {3, "8", false, "", std::nullopt},
        {3, "", false, "", UiTextId::WordWrappingCharactersMustBeGreater},
        {3, "99999999999", false, "", UiTextId::WordWrappingCharactersMustBeGreater},
        {0, "7", true, "", UiTextId::NamespaceForBBCodeMustNotBe},
        {0, "7", true, "urn:bb", std::nullopt},
        {1, "7", true, "", std::nullopt},
    };
    for (const auto& c : cases) {
        // The recorded messages belong to the fixture and would otherwise add up from case to
        // case.
        mainWindow.messages.clear();
        frmXhtmlSourceCopy w;
        PickFormat(w, c.format);
        Next(w);
        Child<QLineEdit>(w, "txtWordWrap")->setText(QLatin1String(c.width));
        if (c.format == 0)
            Child<QCheckBox>(w, "chkBbcode")->setChecked(c.bbCode);
        Child<QLineEdit>(w, "txtBbcodeNamespace")->setText(QLatin1String(c.ns));
        Next(w);
        EXPECT_EQ(w.Confirmed(), !c.message) << c.format << " " << c.width;
        // Holds either way: a refused OK leaves the user on step 2 to correct the input, and an
        // accepted one does not move the step on.
        EXPECT_EQ(w.Step(), 1);
        if (!c.message) {
            EXPECT_TRUE(mainWindow.messages.isEmpty());
            continue;
        }
        ASSERT_EQ(mainWindow.messages.size(), 1) << c.format << " " << c.width;
        EXPECT_EQ(mainWindow.messages.first(),
                  m().GetUiText(UiTextId::QuorixXMLEditor) + "|" + m().GetUiText(*c.message));
    }
}

// What OK hands over: the options a format offers, fixed values for the rest.
TEST_F(SourceCopyWizard, OkFillsTheRecordByFormat)
{
    GlobalModule::gHiddenFeatures = true;
    // Every box is ticked below, so a false in this table shows that OK overrides the box for that
    // format. Format 1, for example, reports BBCode off although its box is ticked, and is the one
    // format that sets HtmlFormat.
    const struct
    {
        int format;
        bool lineEnd, preserve, entityRef, characterRef, html, bbCode;
    } cases[] = {
        {0, true, true, true, true, false, true},
        {1, true, true, true, true, true, false},
        {2, true, false, false, false, false, false},
        {3, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        frmXhtmlSourceCopy w;
        Child<QComboBox>(w, "cboInputNode")->setCurrentIndex(2);
        PickFormat(w, c.format);
        Next(w);
        // setChecked() works on disabled boxes too, so options the format does not offer are
        // ticked as well.
        for (const char* name :
             {"chkAddLineEnds", "chkPreserveSpaces", "chkXhtmlEntityRef", "chkCharacterRef", "chkBbcode"})
            Child<QCheckBox>(w, name)->setChecked(true);
        Child<QLineEdit>(w, "txtBbcodeNamespace")->setText(QStringLiteral("urn:bb"));
        Child<QLineEdit>(w, "txtWordWrap")->setText(QStringLiteral("30"));
        Child<QLineEdit>(w, "txtElementUl")->setText(QStringLiteral("*+"));
        Next(w);
        ASSERT_TRUE(w.Confirmed()) << c.format;
        const ParamXhtmlSourceCopy& p = w.Param();
        EXPECT_EQ(p.InputNodeMode(), 2);
        EXPECT_EQ(p.FormatMode(), c.format);
        EXPECT_EQ(p.AddLineEnd(), c.lineEnd) << c.format;
        EXPECT_EQ(p.PreserveSpace(), c.preserve) << c.format;
        EXPECT_EQ(p.XhtmlEntityRef(), c.entityRef) << c.format;
        EXPECT_EQ(p.CharacterRef(), c.characterRef) << c.format;
        EXPECT_EQ(p.HtmlFormat(), c.html) << c.format;
        EXPECT_EQ(p.BBCode(), c.bbCode) << c.format;
        // The width, namespace and list marker are handed over as typed for all four formats, even
        // those that do not use them.
        EXPECT_EQ(p.WordWrapChr(), 30);
        EXPECT_EQ(p.BBCodeNamespace(), QStringLiteral("urn:bb"));
        EXPECT_EQ(p.ElementUlMarker(), QStringLiteral("*+"));
    }
}

// The settings are written on unload after Cancel too; the width comes from
// the record, which only OK updates.
TEST_F(SourceCopyWizard, SettingsPersist)
{
    // Below the minimum, so the wizard loads it as 8. The 30 typed later is dropped by Cancel, and
    // 8 is what gets written back.
    Store("WordWrapChr", 5);
    {
        frmXhtmlSourceCopy w;
        Child<QComboBox>(w, "cboInputNode")->setCurrentIndex(0);
        PickFormat(w, 2);
        Next(w);
        Child<QCheckBox>(w, "chkAddLineEnds")->setChecked(false); // the user may clear it again
        Child<QCheckBox>(w, "chkCharacterRef")->setChecked(true);
        Child<QLineEdit>(w, "txtWordWrap")->setText(QStringLiteral("30"));
        Child<QLineEdit>(w, "txtElementUl")->setText(QStringLiteral("*"));
        Child<QPushButton>(w, "cmdCancel")->click();
        EXPECT_FALSE(w.Confirmed());
    }
    // These come from the controls as they stood at Cancel, unlike the width.
    EXPECT_EQ(Stored("InputNodeMode"), 0);
    EXPECT_EQ(Stored("FormatMode"), 2);
    EXPECT_EQ(Stored("WordWrapChr"), 8);
    EXPECT_EQ(Stored("AddLineEnd"), 0);
    EXPECT_EQ(Stored("CharacterRef"), 1);
    EXPECT_EQ(m().GetParamString(Form(), QStringLiteral("ElementUlMarker"), QString()), QStringLiteral("*"));
    EXPECT_EQ(Stored("Left"), 1000);

    // After OK the next wizard shows the same choices.
    {
        // Starts from what the cancelled wizard wrote, so format 2 is already chosen and one click
        // reaches step 2.
        frmXhtmlSourceCopy w;
        Next(w);
        // Cleared on step 2, after format 2 has had its chance to tick it, so that both the record
        // and the setting end up off.
        Child<QCheckBox>(w, "chkAddLineEnds")->setChecked(false);
        Child<QLineEdit>(w, "txtWordWrap")->setText(QStringLiteral("30"));
        Next(w);
        ASSERT_TRUE(w.Confirmed());
        EXPECT_FALSE(w.Param().AddLineEnd());
    }
    frmXhtmlSourceCopy again;
    EXPECT_EQ(Child<QComboBox>(again, "cboInputNode")->currentIndex(), 0);
    EXPECT_TRUE(Child<QRadioButton>(again, "optFormatMode2")->isChecked());
    // This time OK took the 30 into the record, so the setting follows.
    EXPECT_EQ(Child<QLineEdit>(again, "txtWordWrap")->text(), QStringLiteral("30"));
    // The record has this option off for format 2, yet the tick made before Cancel is still there:
    // the setting keeps the user's choice for formats that can use it.
    EXPECT_TRUE(Child<QCheckBox>(again, "chkCharacterRef")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(again, "chkAddLineEnds")->isChecked());
}

TEST_F(SourceCopyWizard, WidthTakesDigitsOnly)
{
    frmXhtmlSourceCopy w;
    auto* width = Child<QLineEdit>(w, "txtWordWrap");
    width->clear();
    // Real key events, because the rule is about typing: of "4x2 -" only 4 and 2 get in, the minus
    // sign being refused too. Backspace must still work although it is no digit.
    QTest::keyClicks(width, QStringLiteral("4x2 -"));
    EXPECT_EQ(width->text(), QStringLiteral("42"));
    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_EQ(width->text(), QStringLiteral("4"));
}

} // namespace
