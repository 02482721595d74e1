#pragma once

#include "core/QuorixWindowType.h"
#include "scripting/SCKeys.h"
#include "scripting/ShortcutKeyInputs.h"

#include <QDialog>
#include <QList>

#include <functional>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ShortcutKeyDispatch;

// Tools > Customize: binds key sequences to jobs of script packages in the
// live shortcut-key table, and adds, removes and reloads script files. Every
// change takes effect at once; the prefix entries are derived again when the
// dialog closes, and the caller saves the settings afterwards.
class frmCustomize : public QDialog
{
    Q_OBJECT
public:
    // What the dialog asks of the user outside itself.
    struct Prompts
    {
        // The chosen file's path; "" when cancelled.
        std::function<QString(const QString& initialFolder)> openScriptFile;
        // The answer; cancelled set when the user cancelled.
        std::function<QString(const QString& title, const QString& prompt, const QString& text, bool& cancelled)>
            inputBox;
        std::function<void(const QString& text)> message;
    };

    frmCustomize(ShortcutKeyDispatch& keys, QList<QuorixWindowType> windowTypes, Prompts prompts,
                 QWidget* parent = nullptr);

    // Records one pressed key with the modifiers held (Shift 1, Ctrl 2, Alt 4).
    void RecordKey(int keyCode, int modifiers);
    const ShortcutKeyInputs& RecordedKeys() const { return m_recorded; }
    void ClearRecordedKeys();
    // The job node "package.job" to select; false when there is none.
    bool SelectJob(const QString& packageId, const QString& jobId);
    void SelectWindowKind(int position);
    // Add (or Replace) This Shortcut Key to Setting.
    void AssignShortcutKey();
    // Loads the binding of a list row into the editing controls.
    void LoadBinding(const QString& id);
    // Selects the row of a binding; false when it is not listed.
    bool SelectBinding(const QString& id);
    void DeleteBinding();
    void AddScriptFile();
    void RemoveScriptFile();
    void ReloadScripts();
    void ShowPage(int index);
    void UpdateButtons();

    const SCKeys& Rows() const { return m_rows; }
    QTreeWidget* BindingList() const { return m_bindings; }
    QTreeWidget* JobTree() const { return m_jobs; }
    QTreeWidget* ScriptFileTree() const { return m_files; }
    QComboBox* WindowList() const { return m_window; }
    QLineEdit* KeyBox() const { return m_keyBox; }
    QPushButton* AssignButton() const { return m_assign; }
    QPushButton* RemoveFileButton() const { return m_removeFile; }
    QTabWidget* Tabs() const { return m_tabs; }

    // The default file dialog, input box and message box.
    static Prompts DefaultPrompts(QWidget* owner);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // A key pressed in the key box: true when the box took it.
    bool RecorderKeyPress(QKeyEvent& key);
    void FillWindowList();
    void FillLists(bool withScripts, const QString& selectPath);
    void FillScriptFiles(const QString& selectPath);
    void FillJobTree();
    void FillBindingList();
    // The selected job node's package and job ids; false for none.
    bool SelectedJob(QString& packageId, QString& jobId) const;
    QTreeWidgetItem* BindingItem(const QString& id) const;
    void FinishEditing();

    ShortcutKeyDispatch& m_keys;
    QList<QuorixWindowType> m_windowTypes;
    Prompts m_prompts;
    ShortcutKeyInputs m_recorded;
    SCKeys m_rows;
    QString m_scriptFolder;
    bool m_finished = false;

    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_bindings = nullptr;
    QPushButton* m_delete = nullptr;
    QTreeWidget* m_jobs = nullptr;
    QComboBox* m_window = nullptr;
    QLineEdit* m_keyBox = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_assign = nullptr;
    QTreeWidget* m_files = nullptr;
    QPushButton* m_addFile = nullptr;
    QPushButton* m_removeFile = nullptr;
    QPushButton* m_reload = nullptr;
    QPushButton* m_close = nullptr;
};
