/*
 * Runs the file, printer, colour and font dialogs from one set of properties and writes the user's
 * choice back into them. The five public calls meet in Show, which holds off window closes, lets
 * an installed double answer in place of the user, and otherwise picks the function for the kind
 * of dialog. Each of those sets up its dialog from the properties, runs it, and writes to them
 * only after acceptance. The double is shared by the whole process; the printer belongs to one
 * object.
 */
#include "platform/ui/CommonDialog.h"

#include "platform/ui/CloseDeferral.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/FontChooserDialog.h"
#include "platform/ui/OleColor.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace {

CommonDialog::Double& installedDouble()
{
    static CommonDialog::Double replacement;
    return replacement;
}

} // namespace

void CommonDialog::SetDouble(Double replacement)
{
    installedDouble() = std::move(replacement);
}

CommonDialog::CommonDialog(QWidget* owner)
    : m_owner(owner)
{ }

CommonDialog::~CommonDialog() = default;

bool CommonDialog::ShowOpen()
{
    return Show(Kind::Open);
}
bool CommonDialog::ShowSave()
{
    return Show(Kind::Save);
}
bool CommonDialog::ShowPrinter()
{
    return Show(Kind::Printer);
}
bool CommonDialog::ShowColor()
{
    return Show(Kind::Color);
}
bool CommonDialog::ShowFont()
{
    return Show(Kind::Font);
}

QPrinter& CommonDialog::Printer()
{
    // Made on first use and then kept, because the print dialog works on this very object: what
    // the user accepts is still there for the next dialog and for printing.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool CommonDialog::Show(Kind kind)
{
    // The caller goes on with the answer: no window closes under it meanwhile.
    const CloseDeferral::Hold hold;
    if (const Double& replacement = installedDouble()) {
        const bool accepted = replacement(*this, kind);
        // A double may leave a relative name; it gets the same form as one from the real dialog.
        // In the folder /home/u, "a/../b.txt" becomes /home/u/b.txt with the title b.txt.
        if (accepted && (kind == Kind::Open || kind == Kind::Save) && !FileName.isEmpty()) {
            FileName = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
            FileTitle = QFileInfo(FileName).fileName();
        }
        return accepted;
    }
    switch (kind) {
    case Kind::Open:
        return RunFileDialog(false);
    case Kind::Save:
        return RunFileDialog(true);
    case Kind::Printer:
        return RunPrinterDialog();
    case Kind::Color:
        return RunColorDialog();
    case Kind::Font:
        return RunFontDialog();
    }
    return false;
}

bool CommonDialog::RunFileDialog(bool save)
{
    QFileDialog dialog(m_owner);
    // The same dialog everywhere, which tests can find and drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!DialogTitle.isEmpty())
        dialog.setWindowTitle(DialogTitle);
    if (!InitDir.isEmpty())
        dialog.setDirectory(InitDir);
    // An empty Filter gives an empty list; FilterIndex then stays as it was, since both lookups
    // after the dialog find nothing.
    const QStringList filters = FileFilter::NameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // With three filters a FilterIndex of 3 selects filters.at(2), while 0 or 4 falls back to
        // the first.
        const int index = FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex : 1;
        dialog.selectNameFilter(filters.at(index - 1));
    }
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!(Flags & OFNOverwritePrompt))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        QString ext = DefaultExt;
        // Both ".xml" and "xml" are accepted, since the dialog puts in the dot itself.
        while (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        if (!ext.isEmpty())
            dialog.setDefaultSuffix(ext);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return false;
    // Past the last cancel exit: only from here on may the properties change.
    FileName = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    FileTitle = QFileInfo(FileName).fileName();
    // With the details hidden the dialog names its filter by the description
    // alone, which two filters may share: ask its list for the position.
    if (const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types && types->currentIndex() >= 0 && types->currentIndex() < filters.size())
        FilterIndex = types->currentIndex() + 1;
    else if (const int index = FileFilter::IndexOf(filters, dialog.selectedNameFilter()))
        FilterIndex = index;
    return true;
}

bool CommonDialog::RunPrinterDialog()
{
    QPrintDialog dialog(&Printer(), m_owner);
    if (!DialogTitle.isEmpty())
        dialog.setWindowTitle(DialogTitle);
    return dialog.exec() == QDialog::Accepted;
}

bool CommonDialog::RunColorDialog()
{
    // Choose works on a copy, so a cancelled dialog leaves Color untouched.
    QColor color = OleColor::ToQColor(Color);
    if (!OleColor::Choose(m_owner, DialogTitle, color))
        return false;
    Color = OleColor::FromQColor(color);
    return true;
}

bool CommonDialog::RunFontDialog()
{
    FontChooserDialog dialog(m_owner);
    if (!DialogTitle.isEmpty())
        dialog.setWindowTitle(DialogTitle);
    // The dialog's own limits are those of the one caller; without the flag any size goes.
    if (Flags & CFLimitSize)
        dialog.SetSizeRange(Min, Max);
    else
        dialog.SetSizeRange(1, 1638);
    // The limits come before the size: the spin box clamps to the range in force, so 20 set under
    // the initial 8 to 14 would end as 14.
    dialog.SetFontName(FontName);
    if (FontSize > 0)
        dialog.SetFontSize(FontSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    FontName = dialog.FontName();
    FontSize = dialog.FontSize();
    return true;
}
