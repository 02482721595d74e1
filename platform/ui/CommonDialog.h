#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// The common dialog control of a window: file open and save, printer, colour
// and font dialogs, set up through properties before each Show and read back
// after it. Every Show answers false when the user cancelled (where the
// control would raise its cancel error), and the properties then stay as they
// were. Tests replace the dialogs with a double, so no test waits on one.
class CommonDialog
{
public:
    enum class Kind { Open, Save, Printer, Color, Font };

    // Flags of the file dialogs.
    static constexpr int OFNOverwritePrompt = 0x2;
    // Flags of the font dialog.
    static constexpr int CFScreenFonts = 0x1;
    static constexpr int CFLimitSize = 0x2000;

    // Stands for the user: may change the properties (FileName, FilterIndex,
    // Color, FontName, FontSize...) and answers whether the dialog was accepted.
    using Double = std::function<bool(CommonDialog& dialog, Kind kind)>;
    // Replaces every dialog of every control; an empty function restores them.
    static void SetDouble(Double replacement);

    explicit CommonDialog(QWidget* owner = nullptr);
    ~CommonDialog();

    QWidget* Owner() const { return m_owner; }
    void SetOwner(QWidget* owner) { m_owner = owner; }

    // "description|patterns|description|patterns", patterns separated by ";".
    QString Filter;
    // 1-based; after a file dialog the filter that was chosen.
    int FilterIndex = 1;
    QString InitDir;
    // In: the name proposed; out: the chosen file as a clean absolute path.
    QString FileName;
    // Out: the chosen file's name without its folder.
    QString FileTitle;
    // Appended, with a dot, to a saved name that has no extension.
    QString DefaultExt;
    // Kept for callers that test it; cancelling always answers false.
    bool CancelError = false;
    int Flags = 0;
    QString DialogTitle;
    // red | green << 8 | blue << 16
    quint32 Color = 0;
    QString FontName;
    double FontSize = 0;
    // Size limits of the font dialog, used with CFLimitSize.
    double Min = 0;
    double Max = 0;

    bool ShowOpen();
    bool ShowSave();
    bool ShowPrinter();
    bool ShowColor();
    bool ShowFont();

    // The printer as the printer dialog left it.
    QPrinter& Printer();

private:
    bool Show(Kind kind);
    bool RunFileDialog(bool save);
    bool RunPrinterDialog();
    bool RunColorDialog();
    bool RunFontDialog();

    QWidget* m_owner;
    std::unique_ptr<QPrinter> m_printer;
};
