#pragma once

#include "browser/XhtmlFilterMode.h"
#include "browser/XhtmlMetadataMode.h"
#include "browser/XhtmlOutputMode.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The two-step wizard "XHTML Conversion": step 1 asks where the converted
// page goes (a new document, a file, or appended to a document below a node
// chosen by XPath), step 2 whether relative addresses become absolute, the
// filter level and the Dublin Core metadata. It keeps every choice in app.xml
// ("FormXhtmlConv"); the caller shows it modally, reads it once it is hidden
// and destroys it, which writes the settings (after OK and Cancel alike).
class frmXhtmlConv : public QDialog
{
    Q_OBJECT
public:
    explicit frmXhtmlConv(QWidget* owner = nullptr);
    ~frmXhtmlConv() override;

    bool Accepted() const { return m_accepted; }
    XhtmlOutputMode OutputMode() const { return m_outputMode; }
    QString OutputPath() const;
    QString OutputXPath() const;
    XhtmlFilterMode FilterMode() const { return m_filterMode; }
    XhtmlMetadataMode MetadataMode() const { return m_metadataMode; }
    bool ResolveUrls() const;
    int Step() const { return m_step; }

    // Writes the settings; the destructor does it when nobody did.
    void FormUnload();
    // The OK/Next button, for callers that drive the wizard without a user.
    void OkClicked();

    // Step 2's wrap of the button texts and lists, for tests.
    QComboBox* FilterList() const { return cboFilter; }
    QComboBox* MetadataList() const { return cboMetadata; }
    QComboBox* OutputList() const { return cboOutput; }
    void SelectOutputMode(XhtmlOutputMode mode);

    static constexpr int kMaxOutputFiles = 10;

    // Shows a message under the application title; a message box when unset.
    std::function<void(const QString&)> ShowMessage;
    // The main window's save dialog with the file-extension sets' filter, proposing a path;
    // false when cancelled. Browse does nothing when unset.
    std::function<bool(const QString& proposed, QString& path)> ShowSaveFileDialog;

protected:
    void reject() override;

private:
    void BuildControls();
    void FormLoad();
    void ShowStep();
    bool ValidateOutput();
    void PutOutputFirst(const QString& path);
    void BrowseClicked();

    QStackedWidget* m_steps = nullptr;
    QGroupBox* fraWizard0 = nullptr;
    QGroupBox* fraWizard1 = nullptr;
    QButtonGroup* m_outputGroup = nullptr;
    QComboBox* cboOutput = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLineEdit* txtOutputXPath = nullptr;
    QCheckBox* chkUrlToAbsolute = nullptr;
    QComboBox* cboFilter = nullptr;
    QLabel* lblFilterDesc = nullptr;
    QComboBox* cboMetadata = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    int m_step = 0;
    XhtmlOutputMode m_outputMode = XhtmlOutputMode::NewDocument;
    XhtmlFilterMode m_filterMode = XhtmlFilterMode::None;
    XhtmlMetadataMode m_metadataMode = XhtmlMetadataMode::None;
    bool m_accepted = false;
    bool m_unloaded = false;
    bool m_loading = true;
};
