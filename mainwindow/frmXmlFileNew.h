#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// File > New: asks for what a new, empty XML document needs (the encoding of
// its declaration, the name of its document element, optionally a document
// type declaration with a PUBLIC or SYSTEM identifier), checks it, and
// remembers everything typed for the next time in "FormXmlFileNew". It builds
// nothing itself: the caller reads the members after the modal show returns
// and before Unload.
class frmXmlFileNew : public QDialog
{
    Q_OBJECT
public:
    explicit frmXmlFileNew(QWidget* parent = nullptr);
    ~frmXmlFileNew() override;

    // Position, localisation and the remembered values.
    void Load();
    // Stores the values (whatever closed the dialog); runs once.
    void Unload();

    bool Confirmed() const { return m_confirmed; }
    QString Encoding() const;
    QString DocumentElementName() const;
    bool IncludeDocType() const;
    bool IsPublicId() const;
    QString PublicId() const;
    // Without line breaks.
    QString SystemId();

    // The checks of OK: one message listing every failure; false when there
    // was one.
    bool ValidateInput();
    void StripSystemIdLineBreaks();
    // A public identifier picked from the catalog's list: its recorded
    // location, when there is one, becomes the system identifier.
    void PublicIdPicked(const QString& publicId);
    void OkClick();
    void CancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_txtEncName;
    QLineEdit* m_txtDocumentElementName;
    QCheckBox* m_chkIncludeDocType;
    QGroupBox* m_fraDocTypeId;
    QRadioButton* m_optPublic;
    QRadioButton* m_optSystem;
    QComboBox* m_cboPublicId;
    QPlainTextEdit* m_txtSystemId;
    QPushButton* m_cmdOk;
    QPushButton* m_cmdCancel;
    bool m_confirmed = false;
    bool m_loaded = false;
};
