#pragma once

#include "browser/xhtml/ParamXhtmlSourceCopy.h"
#include "core/UiTextNames.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The two-step wizard "Copy XHTML Source on Clipboard": step 1 asks which
// node and which format, step 2 the options of that format. It remembers
// every choice in app.xml ("FormXhtmlSourceCopy"). The caller shows it
// modally, reads Confirmed() and Param() once it is hidden, and destroys it,
// which writes the settings (after OK and Cancel alike).
class frmXhtmlSourceCopy : public QDialog
{
    Q_OBJECT

public:
    explicit frmXhtmlSourceCopy(QWidget* owner = nullptr);
    ~frmXhtmlSourceCopy() override;

    // True when closed with OK and valid input.
    bool Confirmed() const { return m_confirmed; }
    // Filled from the controls when OK was pressed.
    const ParamXhtmlSourceCopy& Param() const { return m_param; }
    // 0 or 1.
    int Step() const { return m_step; }

    // Writes the settings; the destructor does it when nobody did.
    void FormUnload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void FormLoad();
    void ClampParam();
    void SelectInputNode(int index);
    void SelectFormatMode(int index);
    void ParamToControls();
    void ControlsToParam();
    void ShowStep();
    bool ValidateInput();
    void ShowMessage(UiTextId uiText);
    void OkClicked();
    void CancelClicked();

    ParamXhtmlSourceCopy m_param;
    bool m_confirmed = false;
    bool m_unloaded = false;
    int m_step = 0;
    const QString m_settingsName = QStringLiteral("FormXhtmlSourceCopy");
    int m_lastInputNodeIndex = 2;
    int m_lastFormatIndex = 3;
    bool m_selectingInputNode = false;
    bool m_selectingFormat = false;
    QRect m_storedPlace;

    QStackedWidget* m_frames = nullptr;
    QGroupBox* fraWizard0 = nullptr;
    QGroupBox* fraWizard1 = nullptr;
    QComboBox* cboInputNode = nullptr;
    QButtonGroup* m_formatGroup = nullptr;
    QRadioButton* optFormatMode[4] = {};
    QStackedWidget* m_panes = nullptr;
    QCheckBox* chkAddLineEnds = nullptr;
    QCheckBox* chkPreserveSpaces = nullptr;
    QCheckBox* chkXhtmlEntityRef = nullptr;
    QCheckBox* chkCharacterRef = nullptr;
    QCheckBox* chkBbcode = nullptr;
    QLabel* lblBbcodeNamespace = nullptr;
    QLineEdit* txtBbcodeNamespace = nullptr;
    QLineEdit* txtWordWrap = nullptr;
    QLineEdit* txtElementUl = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
};
