#pragma once

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QListWidget;
class QPushButton;

// Edit > Clipboard > Copy Date and Time: the user picks a moment (now at
// first) and one of five renderings of it. The caller reads Confirmed and
// ResultText after the dialog closed; the renderings follow the picker.
// Remembers its place and the chosen rendering in "FormDateTime".
class frmDateTime : public QDialog
{
    Q_OBJECT
public:
    // The renderings in the order of the list.
    enum class Format {
        IsoExtended = 0,    // 2003-04-08T21:05:09+09:00
        IsoBasic = 1,       // 20030408T210509+0900
        IsoWithBlanks = 2,  // 2003-04-08 21:05:09 +09:00
        IsoDate = 3,        // 2003-04-08
        LocaleLongDate = 4, // the locale's long date
    };
    static constexpr int FormatCount = int(Format::LocaleLongDate) + 1;

    explicit frmDateTime(QWidget* parent = nullptr);

    // Position, texts, the present moment, the renderings and the remembered
    // choice (runs when the window is first shown, at the latest).
    void Load();
    // Refills the list from the picker's value, keeping the chosen position.
    void FillFormats();

    // True when the dialog was closed with OK.
    bool Confirmed() const { return m_confirmed; }
    // The rendering at the chosen position, computed from the picker now;
    // rendering 0 when nothing is chosen.
    QString ResultText() const;
    // A rendering of a moment.
    static QString Rendering(const QDateTime& moment, Format position);

    QDateTimeEdit* DTPicker1() const { return m_picker; }
    QListWidget* lstFormat() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateTimeEdit* m_picker;
    QListWidget* m_list;
    QLabel* m_usage;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_confirmed = false;
    bool m_loaded = false;
    bool m_unloaded = false;
};
