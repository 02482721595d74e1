#pragma once

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class FileExtSetting;
class KeyedTree;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;

// Tools > Options: ten pages of controls bound to the options through their
// tags, and the file-extension sets, edited on a working copy of the shared
// model. Apply, OK and closing from the title bar hand the values over;
// Cancel drops what was not applied. The dialog writes no file: the main
// window saves the settings once it has closed.
class frmOptions : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PageCount = 10;

    explicit frmOptions(QWidget* parent = nullptr);
    ~frmOptions() override;

    // Position, texts, the remembered tab and the values (runs when the
    // window is first shown, at the latest).
    void Load();
    void LoadValues();
    // False, with a message and nothing applied, while a number on the
    // Editing page is empty or out of its range.
    bool ApplyChanges();
    void ShowPage(int index);
    void LayoutControls();
    void MarkDirty();
    void ClearDirty();
    bool Dirty() const { return m_dirty; }

    // The File Extensions page.
    std::shared_ptr<FileExtSetting> WorkingFileExtSetting() const { return m_working; }
    void AddSet();
    void RemoveSet();
    void ManageExtensions();
    void SelectFont();

    // Runs a nested dialog modally (the caller's own runner in the editor;
    // tests drive the dialog instead).
    std::function<int(QDialog&)> DialogRunner;
    // Shows a message (prompt, buttons, title → answer).
    std::function<int(const QString&, int, const QString&)> MessageBox;

    QTabBar* Tabs() const { return m_tabs; }
    QWidget* Page(int index) const { return m_panes.value(index); }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ApplyButton() const { return m_apply; }
    KeyedTree* ExtensionSets() const { return m_sets; }
    KeyedTree* AvailableExtensions() const { return m_available; }
    QLineEdit* SetNameBox() const { return m_setName; }
    QPushButton* AddSetButton() const { return m_addSet; }
    QPushButton* RemoveSetButton() const { return m_removeSet; }
    QPushButton* ManageButton() const { return m_manage; }
    QPushButton* SelectFontButton() const { return m_selectFont; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    void ShowSetExtensions(const QString& setId);
    void ShowSelectedTreeSet();
    void FillAvailableExtensions();
    bool CheckNumbers();

    QTabBar* m_tabs;
    QFrame* m_tabClient;
    QList<QWidget*> m_panes;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_apply;
    QList<QLineEdit*> m_numberBoxes;
    QLabel* m_fontName = nullptr;
    QLabel* m_fontSize = nullptr;
    QPushButton* m_selectFont = nullptr;
    KeyedTree* m_sets = nullptr;
    KeyedTree* m_available = nullptr;
    QLineEdit* m_setName = nullptr;
    QPushButton* m_addSet = nullptr;
    QPushButton* m_removeSet = nullptr;
    QPushButton* m_manage = nullptr;

    std::shared_ptr<FileExtSetting> m_working;
    bool m_dirty = false;
    bool m_loading = false;
    bool m_loaded = false;
};
