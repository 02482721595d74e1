#pragma once

#include <QDialog>

class KeyedTree;
class QLineEdit;
class QPushButton;
class frmOptions;

// The Manage... dialog of the Options dialog's File Extensions page: adds
// and removes known file extensions of the Options dialog's working copy.
// The sets are not touched here; the Options dialog repairs them afterwards.
class frmOptionExt : public QDialog
{
    Q_OBJECT
public:
    explicit frmOptionExt(QWidget* parent = nullptr);

    // The Options dialog whose working copy is edited; set before Load.
    void SetOptionsDialog(frmOptions* options) { m_options = options; }
    // Read after the dialog closed: an extension was added or removed (even
    // to no effect), unless the dialog was cancelled.
    bool Changed() const { return m_changed; }

    void Load();
    void AddExtension();
    void RemoveExtension();
    // Rebuilds the working copy's extension list from the tree: the
    // extensions that were there keep their ids, so the sets that name them
    // stay valid; new ones get ids no earlier extension had.
    void CommitExtensions();

    QLineEdit* ExtensionBox() const { return m_text; }
    QPushButton* AddButton() const { return m_add; }
    KeyedTree* Extensions() const { return m_extensions; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    frmOptions* m_options = nullptr;
    QLineEdit* m_text;
    QPushButton* m_add;
    KeyedTree* m_extensions;
    QPushButton* m_remove;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_changed = false;
    bool m_loaded = false;
};
