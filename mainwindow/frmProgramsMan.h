#pragma once

#include "platform/xml/DomDocumentFragment.h"
#include "platform/xml/DomElement.h"

#include <QDialog>

class KeyedTree;
class QLabel;
class QLineEdit;
class QPushButton;

// Tools > Manage Programs on Menu: edits the list of programs that the Tools
// menu offers (at most nine), each with a caption, a program path and an
// argument. It works on a detached copy of the stored list and writes it
// back only on OK; the caller rebuilds the menu afterwards.
class frmProgramsMan : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxPrograms = 9;

    explicit frmProgramsMan(QWidget* parent = nullptr);

    // Position, texts, the working copy and its tree (runs when the window
    // is first shown, at the latest).
    void Load();
    // Copies the stored list into the working copy, renumbering its entries
    // p1, p2, ... and dropping those without a caption.
    void LoadPrograms();
    void UpdateControls();
    // OK: the stored list becomes the working copy.
    void CommitPrograms();

    void Add();
    void Remove();
    void Browse();
    // A dragged item dropped on another: moved, or copied under a new id when
    // copy is set, to just before the target.
    void DropItem(const QString& sourceKey, const QString& targetKey, bool copy);

    qrx::xml::DomDocumentFragment WorkingList() const { return m_working; }

    KeyedTree* Programs() const { return m_programs; }
    QLineEdit* CaptionBox() const { return m_caption; }
    QLineEdit* ProgramBox() const { return m_program; }
    QLineEdit* ArgumentBox() const { return m_argument; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    qrx::xml::DomElement SelectedEntry() const;
    void AfterLabelEdit(const QString& key, const QString& newText);

    KeyedTree* m_programs;
    QLineEdit* m_caption;
    QLineEdit* m_program;
    QLineEdit* m_argument;
    QList<QWidget*> m_entryControls;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_browse;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    qrx::xml::DomDocumentFragment m_working;
    bool m_loaded = false;
    bool m_filling = false;
};
