/*
 * Drives the common dialogs from setting properties through showing to reading the answer back.
 * The first test puts a double in the user's place and looks at the calls it recorded; the others
 * open the real Qt dialogs. There OnModal is given a callback before the Show call, because that
 * call returns only once the dialog has closed, and the callback reads what the dialog offers,
 * makes a choice and closes it. Each accepted choice has to reach the properties, and a cancelled
 * one has to leave them alone.
 */
#include "platform/ui/CommonDialog.h"
#include "platform/ui/FontChooserDialog.h"

#include "CommonDialogDouble.h"
#include "ModalDialog.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTemporaryDir>

using qrx::test::OnModal;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// It returns void because a fatal gtest assertion may only be used in such a function. A failure
// ends this helper but not the test that called it.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Types a file name as a user would: selectFile leaves a focused name field alone.
void typeName(QFileDialog* d, const QString& name)
{
    // This is the object name Qt gives the name field of its own file dialog. If there is no such
    // child, nothing is typed.
    if (auto* edit = d->findChild<QLineEdit*>(q("fileNameEdit")))
        edit->setText(name);
}

} // namespace

TEST(CommonDialog, ADoubleStandsForTheUserAtEveryDialog)
{
    qrx::test::CommonDialogDouble user;
    CommonDialog dialog;
    dialog.Filter = q("XML|*.xml");
    dialog.InitDir = q("/srv");
    // The answer is queued before the dialog is shown, and each Show call below uses up one.
    user.ChooseFile(q("/srv/x/../doc.xml"));
    ASSERT_TRUE(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName, q("/srv/doc.xml")) << "made absolute and clean, as the real dialog gives it";
    EXPECT_EQ(dialog.FileTitle, q("doc.xml"));

    user.Cancel();
    dialog.FileName = q("kept");
    EXPECT_FALSE(dialog.ShowSave());
    EXPECT_EQ(dialog.FileName, q("kept"));

    // The callback acts on the dialog's own properties, and its return value becomes the result of
    // ShowFont.
    user.Then([](CommonDialog& d) {
        d.FontSize = 10.5;
        return true;
    });
    dialog.Flags = CommonDialog::CFScreenFonts | CommonDialog::CFLimitSize;
    dialog.Min = 8;
    dialog.Max = 14;
    EXPECT_TRUE(dialog.ShowFont());
    EXPECT_DOUBLE_EQ(dialog.FontSize, 10.5);

    // The cancelled save is recorded like the accepted calls, which makes three. The assertion is
    // fatal because the lines below index into the list.
    ASSERT_EQ(user.calls.size(), 3);
    EXPECT_EQ(user.calls[0].kind, CommonDialog::Kind::Open);
    EXPECT_EQ(user.calls[0].initDir, q("/srv"));
    EXPECT_EQ(user.calls[1].kind, CommonDialog::Kind::Save);
    // The two font flags set above, combined.
    EXPECT_EQ(user.calls[2].flags, 0x2001);
}

TEST(CommonDialog, OpenOffersTheFiltersAndReportsTheChosenFileAndFilter)
{
    QTemporaryDir dir;
    // The file has to exist, since the dialog opens in ExistingFile mode. Its upper-case extension
    // goes with the filter patterns that ignore case.
    touch(dir.filePath(q("a.XML")));
    CommonDialog dialog;
    dialog.Filter = q("XML|*.xml|Style sheets|*.xsl;*.xslt|All|*.*");
    // Filters are counted from 1, so 2 is "Style sheets". The callback then picks filters.at(0),
    // which comes back as 1.
    dialog.FilterIndex = 2;
    dialog.InitDir = dir.path();
    dialog.DialogTitle = q("Open");

    QStringList filters;
    QString shownFilter, folder, title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    OnModal<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        shownFilter = d->selectedNameFilter();
        folder = d->directory().absolutePath();
        title = d->windowTitle();
        mode = d->fileMode();
        d->selectNameFilter(filters.at(0));
        typeName(d, q("a.XML"));
        // QFileDialog makes done protected while QDialog has it public, hence the cast. The call
        // is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(d)->done(QDialog::Accepted);
    });
    ASSERT_TRUE(dialog.ShowOpen());
    EXPECT_EQ(filters, (QStringList{q("XML (*.[xX][mM][lL])"), q("Style sheets (*.[xX][sS][lL] *.[xX][sS][lL][tT])"),
                                    q("All (*)")}));
    EXPECT_EQ(shownFilter, q("Style sheets")) << "the description alone, as the user sees it";
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(title, q("Open"));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.FileName, dir.filePath(q("a.XML")));
    EXPECT_EQ(dialog.FileTitle, q("a.XML"));
    EXPECT_EQ(dialog.FilterIndex, 1) << "the filter the user chose";

    OnModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName, dir.filePath(q("a.XML"))) << "cancel leaves the properties alone";
    EXPECT_EQ(dialog.FilterIndex, 1);
}

TEST(CommonDialog, SaveAddsTheDefaultExtensionAndAsksAboutOverwritingOnlyWhenTold)
{
    QTemporaryDir dir;
    CommonDialog dialog;
    dialog.Filter = q("XML|*.xml");
    // The dot in front is accepted and not doubled: the typed "out" comes back as "out.xml".
    dialog.DefaultExt = q(".xml");
    // A full path goes in, but the name field shows only its last part; the folder part decides
    // where "out" ends up.
    dialog.FileName = dir.filePath(q("proposed.xml"));

    bool confirms = true;
    QString proposed;
    OnModal<QFileDialog>([&](QFileDialog* d) {
        // Qt's option is the negative one, so it is turned round to say whether the dialog asks.
        confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
        if (auto* edit = d->findChild<QLineEdit*>(q("fileNameEdit")))
            proposed = edit->text();
        typeName(d, q("out"));
        static_cast<QDialog*>(d)->done(QDialog::Accepted);
    });
    ASSERT_TRUE(dialog.ShowSave());
    EXPECT_FALSE(confirms) << "callers ask about overwriting themselves";
    EXPECT_EQ(proposed, q("proposed.xml"));
    EXPECT_EQ(dialog.FileName, dir.filePath(q("out.xml")));

    dialog.Flags = CommonDialog::OFNOverwritePrompt;
    OnModal<QFileDialog>([&](QFileDialog* d) {
        confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
        d->reject();
    });
    EXPECT_FALSE(dialog.ShowSave());
    EXPECT_TRUE(confirms);
}

TEST(CommonDialog, ColorStartsAtTheLastColourAndReturnsTheChosenOne)
{
    CommonDialog dialog;
    // Red sits in the lowest byte: 0x12 is red, 0x34 green and 0x56 blue.
    dialog.Color = 0x563412; // #123456
    QColor shown;
    // Starts as true, so that only the callback can make the check below pass.
    bool native = true;
    OnModal<QColorDialog>([&](QColorDialog* d) {
        shown = d->currentColor();
        native = !d->testOption(QColorDialog::DontUseNativeDialog);
        d->setCurrentColor(QColor(255, 128, 0));
        d->accept();
    });
    ASSERT_TRUE(dialog.ShowColor());
    EXPECT_EQ(shown, QColor(0x12, 0x34, 0x56));
    EXPECT_FALSE(native);
    // Red 255 is FF in the lowest byte, green 128 is 80 in the next, and blue is 0.
    EXPECT_EQ(dialog.Color, 0x0080FFu);

    OnModal<QColorDialog>([](QColorDialog* d) {
        // Another colour is picked before the cancel, so a dialog that copied its current colour
        // regardless would be caught.
        d->setCurrentColor(Qt::green);
        d->reject();
    });
    EXPECT_FALSE(dialog.ShowColor());
    EXPECT_EQ(dialog.Color, 0x0080FFu);
}

TEST(CommonDialog, FontKeepsHalfPointsWithinTheLimits)
{
    CommonDialog dialog;
    dialog.Flags = CommonDialog::CFScreenFonts | CommonDialog::CFLimitSize;
    dialog.Min = 8;
    dialog.Max = 14;
    dialog.FontName = q("DejaVu Sans");
    dialog.FontSize = 10.5;

    double minimum = 0, maximum = 0, step = 0, shownSize = 0;
    QString shownFace;
    OnModal<FontChooserDialog>([&](FontChooserDialog* d) {
        minimum = d->SizeBox()->minimum();
        maximum = d->SizeBox()->maximum();
        step = d->SizeBox()->singleStep();
        shownSize = d->SizeBox()->value();
        shownFace = d->FaceBox()->currentFont().family();
        d->FaceBox()->setCurrentFont(QFont(q("DejaVu Serif")));
        // Three steps of 0.5 take 10.5 to 12, still under the limit of 14.
        d->SizeBox()->stepBy(3);
        d->accept();
    });
    ASSERT_TRUE(dialog.ShowFont());
    EXPECT_DOUBLE_EQ(minimum, 8);
    EXPECT_DOUBLE_EQ(maximum, 14);
    EXPECT_DOUBLE_EQ(step, 0.5);
    EXPECT_DOUBLE_EQ(shownSize, 10.5) << "a half point is not rounded away";
    EXPECT_EQ(shownFace, q("DejaVu Sans"));
    EXPECT_EQ(dialog.FontName, q("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(dialog.FontSize, 12);

    // Out of range starts at the limit; a typed size ends on a half point.
    dialog.FontSize = 20;
    OnModal<FontChooserDialog>([&](FontChooserDialog* d) {
        shownSize = d->SizeBox()->value();
        // Sizes go to the nearest half point: 11.3 lies between 11 and 11.5 and is closer to 11.5.
        d->SetFontSize(11.3);
        d->accept();
    });
    ASSERT_TRUE(dialog.ShowFont());
    EXPECT_DOUBLE_EQ(shownSize, 14);
    EXPECT_DOUBLE_EQ(dialog.FontSize, 11.5);

    OnModal<FontChooserDialog>([](FontChooserDialog* d) { d->reject(); });
    EXPECT_FALSE(dialog.ShowFont());
    EXPECT_DOUBLE_EQ(dialog.FontSize, 11.5);
}

TEST(CommonDialog, PrinterDialogCarriesTheTitleAndTheCancel)
{
    CommonDialog dialog;
    dialog.DialogTitle = q("Page Setup");
    QString title;
    OnModal<QPrintDialog>([&](QPrintDialog* d) {
        title = d->windowTitle();
        d->accept();
    });
    EXPECT_TRUE(dialog.ShowPrinter());
    EXPECT_EQ(title, q("Page Setup"));
    OnModal<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
    EXPECT_FALSE(dialog.ShowPrinter());
}
