/*
 * Runs a two-step dialog that picks a node and a text format, then that format's options, and
 * gathers the answers in m_param. The constructor builds the controls, then loads the settings
 * into m_param and from there into the controls. Step 1's widgets write to m_param as they change,
 * while step 2's are read only after OK passes validation. One button drives both steps and
 * nothing leads back, so the format is settled once its options appear. Cancelling by any route
 * ends in CancelClicked, and the settings are written once, at the latest by the destructor.
 */
#include "browser/frmXhtmlSourceCopy.h"

#include "browser/TaggedControl.h"
#include "browser/xhtml/XmlSerializerCompact.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "platform/ui/Twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using qrx::xml::DomElement;

frmXhtmlSourceCopy::frmXhtmlSourceCopy(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    // The controls must exist before FormLoad, which fills them and dereferences their pointers
    // without checks.
    BuildControls();
    FormLoad();
}

frmXhtmlSourceCopy::~frmXhtmlSourceCopy()
{
    // The child widgets are still alive here, since QWidget's destructor deletes them only after
    // this body, so FormUnload can read the check boxes and text fields.
    FormUnload();
}

void frmXhtmlSourceCopy::BuildControls()
{
    setObjectName(QStringLiteral("frmXhtmlSourceCopy"));
    setProperty("tag", QStringLiteral("c=6100"));
    setWindowTitle(QStringLiteral("Copy XHTML Source on Clipboard"));
    setModal(true);

    // Step 1: which node, which format.
    fraWizard0 = TaggedControl(new QGroupBox(QStringLiteral("Step 1/2")), "fraWizard0", nullptr);
    auto* lblInputNode = TaggedControl(new QLabel(QStringLiteral("&Which Node to Copy (It must be XHTML node):")),
                                       "lblInputNode", "c=6101");
    cboInputNode = TaggedControl(new QComboBox, "cboInputNode", nullptr);
    lblInputNode->setBuddy(cboInputNode);
    auto* lblFormatMode = TaggedControl(new QLabel(QStringLiteral("Select the format used in copy operation.")),
                                        "lblFormatMode", "c=6171");
    const char* formatCaptions[4] = {"&XHTML Source in Plain Text Format", "Rich Text in &HTML Format",
                                     "Plain &Text, Removing All Tags",
                                     "&Formatted Plain Text with Word Wrapping, Removing All Tags"};
    const char* formatTags[4] = {"c=6173", "c=6123;t=6124", "c=6113", "c=6175"};
    m_formatGroup = new QButtonGroup(this);
    auto* step1 = new QVBoxLayout(fraWizard0);
    // Widgets made without a parent are adopted by the group box once its layout takes them, so
    // nothing here needs an explicit delete.
    step1->addWidget(lblInputNode);
    step1->addWidget(cboInputNode);
    step1->addWidget(lblFormatMode);
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "optFormatMode" + QByteArray::number(i);
        optFormatMode[i] =
            TaggedControl(new QRadioButton(QString::fromLatin1(formatCaptions[i])), name.constData(), formatTags[i]);
        // The button's id is the format number itself: 0 markup source, 1 HTML format, 2 text
        // without tags, 3 wrapped text. The idToggled handler, ShowStep and ControlsToParam depend
        // on this order.
        m_formatGroup->addButton(optFormatMode[i], i);
        step1->addWidget(optFormatMode[i]);
    }
    optFormatMode[1]->setToolTip(
        QStringLiteral("This enables the paste operation in MS Outlook Express or MS Office XP Word/Excel."));
    // Stays hidden unless FormLoad finds gHiddenFeatures set.
    optFormatMode[3]->setVisible(false);

    // Step 2: the options of the chosen format, on one of two panes.
    fraWizard1 = TaggedControl(new QGroupBox(QStringLiteral("Step 2/2: Format Options")), "fraWizard1", "c=6111");
    m_panes = new QStackedWidget;
    auto* pane0 = TaggedControl(new QWidget, "picPaneFormat0", nullptr);
    chkAddLineEnds =
        TaggedControl(new QCheckBox(QStringLiteral("Automatically Add &Line Ends")), "chkAddLineEnds", "c=6115");
    chkPreserveSpaces = TaggedControl(new QCheckBox(QStringLiteral("Preserve &Spaces")), "chkPreserveSpaces", "c=6117");
    chkXhtmlEntityRef = TaggedControl(new QCheckBox(QStringLiteral("Substitute X&HTML Entity Reference")),
                                      "chkXhtmlEntityRef", "c=6119;t=6120");
    chkXhtmlEntityRef->setToolTip(QStringLiteral("e.g. &nbsp;"));
    chkCharacterRef = TaggedControl(new QCheckBox(QStringLiteral("Substitute Character &Reference")), "chkCharacterRef",
                                    "c=6121;t=6122");
    chkCharacterRef->setToolTip(QStringLiteral("e.g. &#x3042;"));
    chkBbcode = TaggedControl(new QCheckBox(QStringLiteral("Use &BBCode")), "chkBbcode", "c=6181");
    lblBbcodeNamespace =
        TaggedControl(new QLabel(QStringLiteral("BBCode &Namespace:")), "lblBbcodeNamespace", "c=6183;t=6184");
    lblBbcodeNamespace->setToolTip(QStringLiteral("Elements with this namespace in output have [ ] instead of < >"));
    txtBbcodeNamespace = TaggedControl(new QLineEdit, "txtBbcodeNamespace", nullptr);
    lblBbcodeNamespace->setBuddy(txtBbcodeNamespace);
    auto* options = new QVBoxLayout(pane0);
    options->setContentsMargins(0, 0, 0, 0);
    // The casts give the braced list a single element type; without them the range-based for could
    // not deduce one from the mixed pointer types.
    for (QWidget* w : {static_cast<QWidget*>(chkAddLineEnds), static_cast<QWidget*>(chkPreserveSpaces),
                       static_cast<QWidget*>(chkXhtmlEntityRef), static_cast<QWidget*>(chkCharacterRef),
                       static_cast<QWidget*>(chkBbcode), static_cast<QWidget*>(lblBbcodeNamespace),
                       static_cast<QWidget*>(txtBbcodeNamespace)})
        options->addWidget(w);
    options->addStretch();
    // The BBCode controls start hidden as well, and FormLoad shows them under the same switch as
    // the fourth format.
    for (QWidget* w : {static_cast<QWidget*>(chkBbcode), static_cast<QWidget*>(lblBbcodeNamespace),
                       static_cast<QWidget*>(txtBbcodeNamespace)})
        w->setVisible(false);

    auto* pane1 = TaggedControl(new QWidget, "picPaneFormat1", nullptr);
    auto* lblWordWrap = TaggedControl(new QLabel(QStringLiteral("&Word Wrap at")), "lblWordWrap", "c=6125");
    txtWordWrap = TaggedControl(new QLineEdit, "txtWordWrap", nullptr);
    // Routes the box's key presses through eventFilter, which keeps out characters that are not
    // digits.
    txtWordWrap->installEventFilter(this);
    lblWordWrap->setBuddy(txtWordWrap);
    auto* lblWordWrapChr = TaggedControl(new QLabel(QStringLiteral("Characters")), "lblWordWrapChr", "c=6127");
    auto* lblElementUl = TaggedControl(new QLabel(QStringLiteral("&ul Element Marker:")), "lbllElementUl", nullptr);
    txtElementUl = TaggedControl(new QLineEdit, "txtElementUl", nullptr);
    lblElementUl->setBuddy(txtElementUl);
    auto* wrap = new QGridLayout(pane1);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(lblWordWrap, 0, 0);
    wrap->addWidget(txtWordWrap, 0, 1);
    wrap->addWidget(lblWordWrapChr, 0, 2);
    wrap->addWidget(lblElementUl, 1, 0);
    wrap->addWidget(txtElementUl, 1, 1, 1, 2);
    wrap->setRowStretch(2, 1);

    // The order sets the page numbers ShowStep uses: page 0 serves formats 0 to 2, page 1 only
    // format 3.
    m_panes->addWidget(pane0);
    m_panes->addWidget(pane1);
    auto* step2 = new QVBoxLayout(fraWizard1);
    step2->addWidget(m_panes);

    // The two step frames lie on top of each other.
    m_frames = new QStackedWidget;
    // Page numbers equal m_step, so the frames must be added in step order.
    m_frames->addWidget(fraWizard0);
    m_frames->addWidget(fraWizard1);

    // The caption fits step 1 only; OkClicked replaces it on entering step 2.
    cmdOk = TaggedControl(new QPushButton(QStringLiteral("&Next")), "cmdOk", "c=621");
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCancel = TaggedControl(new QPushButton(QStringLiteral("&Cancel")), "cmdCancel", "c=602");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_frames);
    layout->addLayout(buttons);
    // A fixed border: the form keeps the size of its content.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Stores the user's choice at once. The flag mutes changes made by SelectInputNode, and the
    // index test drops the -1 that a combo box reports when nothing is selected.
    connect(cboInputNode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_selectingInputNode && index >= 0)
            m_param.LetInputNodeMode(index);
    });
    // Switching radio buttons emits this twice, once for the button going off and once for the one
    // going on. Only the latter carries the new format, hence the test on checked.
    connect(m_formatGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !m_selectingFormat)
            m_param.LetFormatMode(id);
    });
    connect(cmdOk, &QPushButton::clicked, this, &frmXhtmlSourceCopy::OkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &frmXhtmlSourceCopy::CancelClicked);
}

// Loads in a fixed order: position, localized texts, list items, then m_param, and last the
// controls. Without a Manager or a settings node the fallbacks apply, for example node mode 1 and
// format 0.
void frmXhtmlSourceCopy::FormLoad()
{
    Manager* m = GlobalModule::gManager.get();
    const DomElement form = m ? m->GetSettingsObject(m_settingsName, true) : DomElement();
    auto number = [&](const char* name, qint32 fallback) {
        return m && !form.isNull() ? m->GetParamLong(form, QLatin1String(name), fallback) : fallback;
    };
    auto flag = [&](const char* name) {
        return m && !form.isNull() ? m->GetParamBoolean(form, QLatin1String(name), false) : false;
    };
    auto text = [&](const char* name) {
        return m && !form.isNull() ? m->GetParamString(form, QLatin1String(name), QString()) : QString();
    };

    // Left and Top are stored in twips. The loaded values are kept because FormUnload passes them
    // to Twips::FromPixels along with the pixel position.
    m_storedPlace = QRect(number("Left", 1000), number("Top", 1000), 0, 0);
    move(Twips::ToPixels(m_storedPlace.x()), Twips::ToPixels(m_storedPlace.y()));
    if (m)
        m->LocalizeForm(this, nullptr, false);

    // Filling an empty combo box selects its first item and fires currentIndexChanged, which puts
    // 0 into m_param. The items must therefore be added before m_param is reset and loaded below.
    cboInputNode->addItems({UiText(UiTextId::WholeXMLDocument), UiText(UiTextId::SelectedNodesOuterXML),
                            UiText(UiTextId::SelectedNodesInnerXML)});
    // Highest valid indexes for three list items and four formats; ClampParam checks against them.
    m_lastInputNodeIndex = 2;
    m_lastFormatIndex = 3;
    m_step = 0;

    m_param = ParamXhtmlSourceCopy();
    m_param.LetInputNodeMode(number("InputNodeMode", 1));
    m_param.LetFormatMode(number("FormatMode", 0));
    m_param.LetWordWrapChr(number("WordWrapChr", ParamXhtmlSourceCopy::kDefaultWordWrapChr));
    // Must come before the two Select calls: SelectFormatMode indexes a four-element array without
    // a check, so a stored format of 7 has to become 0 first.
    ClampParam();
    SelectInputNode(m_param.InputNodeMode());
    SelectFormatMode(m_param.FormatMode());

    m_param.LetAddLineEnd(flag("AddLineEnd"));
    m_param.LetCharacterRef(flag("CharacterRef"));
    m_param.LetPreserveSpace(flag("PreserveSpace"));
    m_param.LetXhtmlEntityRef(flag("XhtmlEntityRef"));
    m_param.LetBBCode(flag("BBCode"));
    m_param.LetBBCodeNamespace(text("BBCodeNamespace"));
    m_param.LetElementUlMarker(text("ElementUlMarker"));

    if (GlobalModule::gHiddenFeatures) {
        optFormatMode[3]->setVisible(true);
        chkBbcode->setVisible(true);
        lblBbcodeNamespace->setVisible(true);
        txtBbcodeNamespace->setVisible(true);
    }
    ParamToControls();
    // With m_step at 0 this only brings the first frame to the front; the format-dependent setup
    // waits for OkClicked.
    ShowStep();
    m_confirmed = false;
}

void frmXhtmlSourceCopy::FormUnload()
{
    // An explicit call followed by the destructor's call writes only once. The flag is set before
    // the Manager is looked up, so a call that finds no Manager is not repeated either.
    if (m_unloaded)
        return;
    m_unloaded = true;
    Manager* m = GlobalModule::gManager.get();
    if (!m)
        return;
    const DomElement form = m->GetSettingsObject(m_settingsName, true);
    if (form.isNull())
        return;
    // A minimized or maximized window has no useful normal position in x() and y(), so the stored
    // one is left alone.
    if (!isMinimized() && !isMaximized()) {
        m->SetParamLong(form, QStringLiteral("Left"), Twips::FromPixels(x(), m_storedPlace.x()));
        m->SetParamLong(form, QStringLiteral("Top"), Twips::FromPixels(y(), m_storedPlace.y()));
    }
    // Node and format follow the step 1 widgets immediately, so even a cancelled dialog remembers
    // them. The width reaches m_param only through ControlsToParam, so a typed width is remembered
    // only after OK.
    m->SetParamLong(form, QStringLiteral("InputNodeMode"), m_param.InputNodeMode());
    m->SetParamLong(form, QStringLiteral("FormatMode"), m_param.FormatMode());
    m->SetParamLong(form, QStringLiteral("WordWrapChr"), m_param.WordWrapChr());
    // The options are read from the controls, not from m_param, because ControlsToParam turns off
    // what the format does not offer. With "Preserve Spaces" ticked and format 2 confirmed,
    // m_param holds false but 1 is stored, so the tick is back next time.
    m->SetParamLong(form, QStringLiteral("AddLineEnd"), chkAddLineEnds->isChecked() ? 1 : 0);
    m->SetParamLong(form, QStringLiteral("CharacterRef"), chkCharacterRef->isChecked() ? 1 : 0);
    m->SetParamLong(form, QStringLiteral("PreserveSpace"), chkPreserveSpaces->isChecked() ? 1 : 0);
    m->SetParamLong(form, QStringLiteral("XhtmlEntityRef"), chkXhtmlEntityRef->isChecked() ? 1 : 0);
    m->SetParamLong(form, QStringLiteral("BBCode"), chkBbcode->isChecked() ? 1 : 0);
    m->SetParamString(form, QStringLiteral("BBCodeNamespace"), txtBbcodeNamespace->text());
    m->SetParamString(form, QStringLiteral("ElementUlMarker"), txtElementUl->text());
}

// Brings loaded values into range: an unknown node mode becomes 1, an unknown format becomes 0,
// and the width is held between 8 and kMaxWordWrapChr. A stored width of 5 loads as 8.
void frmXhtmlSourceCopy::ClampParam()
{
    if (m_param.InputNodeMode() < 0 || m_param.InputNodeMode() > m_lastInputNodeIndex)
        m_param.LetInputNodeMode(1);
    if (m_param.FormatMode() < 0 || m_param.FormatMode() > m_lastFormatIndex)
        m_param.LetFormatMode(0);
    // The same lower limit that ValidateInput enforces for format 3.
    if (m_param.WordWrapChr() < 8)
        m_param.LetWordWrapChr(8);
    if (m_param.WordWrapChr() > XmlSerializerCompact::kMaxWordWrapChr)
        m_param.LetWordWrapChr(XmlSerializerCompact::kMaxWordWrapChr);
}

void frmXhtmlSourceCopy::SelectInputNode(int index)
{
    // The flag is up only while the index is set, so the signal handler does not write the value
    // back to m_param.
    m_selectingInputNode = true;
    cboInputNode->setCurrentIndex(index);
    m_selectingInputNode = false;
}

void frmXhtmlSourceCopy::SelectFormatMode(int index)
{
    m_selectingFormat = true;
    // The index must be 0 to 3; FormLoad ensures this by clamping first. The exclusive button
    // group unchecks the previous button.
    optFormatMode[index]->setChecked(true);
    m_selectingFormat = false;
}

void frmXhtmlSourceCopy::ParamToControls()
{
    chkAddLineEnds->setChecked(m_param.AddLineEnd());
    chkCharacterRef->setChecked(m_param.CharacterRef());
    chkPreserveSpaces->setChecked(m_param.PreserveSpace());
    chkXhtmlEntityRef->setChecked(m_param.XhtmlEntityRef());
    chkBbcode->setChecked(m_param.BBCode());
    txtBbcodeNamespace->setText(m_param.BBCodeNamespace());
    txtWordWrap->setText(QString::number(m_param.WordWrapChr()));
    txtElementUl->setText(m_param.ElementUlMarker());
}

// What a format does not offer is fixed: HTML format never uses BBCode,
// plain text keeps only the line-end choice, wrapped text always has line ends.
void frmXhtmlSourceCopy::ControlsToParam()
{
    // The format comes from m_param, where the radio buttons put it in step 1. For format 2 with
    // all boxes ticked, AddLineEnd ends up true while spaces, entity references, character
    // references and BBCode are false.
    const int format = m_param.FormatMode();
    const bool markup = format == 0 || format == 1;
    m_param.LetAddLineEnd(format == 3 || chkAddLineEnds->isChecked());
    m_param.LetPreserveSpace(markup && chkPreserveSpaces->isChecked());
    m_param.LetXhtmlEntityRef(markup && chkXhtmlEntityRef->isChecked());
    m_param.LetCharacterRef(markup && chkCharacterRef->isChecked());
    m_param.LetHtmlFormat(format == 1);
    m_param.LetBBCode(format == 0 && chkBbcode->isChecked());
    // Only the upper limit is applied here. ValidateInput checks the lower one for format 3 alone,
    // so with another format a smaller width can be kept and stored, and ClampParam raises it on
    // the next load.
    m_param.LetWordWrapChr(
        qMin(ManagerUtil::ParseLong(txtWordWrap->text(), 60), XmlSerializerCompact::kMaxWordWrapChr));
    m_param.LetBBCodeNamespace(txtBbcodeNamespace->text());
    m_param.LetElementUlMarker(txtElementUl->text());
}

void frmXhtmlSourceCopy::ShowStep()
{
    m_frames->setCurrentIndex(m_step);
    // Everything below depends on the chosen format, which is final only when step 2 opens.
    if (m_step != 1)
        return;
    const int format = m_param.FormatMode();
    m_panes->setCurrentIndex(format == 3 ? 1 : 0);
    auto enableOptions = [&](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(chkAddLineEnds), static_cast<QWidget*>(chkPreserveSpaces),
                           static_cast<QWidget*>(chkXhtmlEntityRef), static_cast<QWidget*>(chkCharacterRef)})
            w->setEnabled(on);
    };
    auto enableBbCode = [&](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(chkBbcode), static_cast<QWidget*>(lblBbcodeNamespace),
                           static_cast<QWidget*>(txtBbcodeNamespace)})
            w->setEnabled(on);
    };
    switch (format) {
    case 0:
        enableOptions(true);
        enableBbCode(true);
        break;
    case 1:
        enableOptions(true);
        enableBbCode(false);
        break;
    case 2:
        // All four boxes are disabled first and the line-end box is then enabled again, so this
        // order matters. It starts ticked whatever was loaded, but the user can still clear it.
        enableOptions(false);
        chkAddLineEnds->setEnabled(true);
        chkAddLineEnds->setChecked(true);
        enableBbCode(false);
        break;
    // Format 3 has its own pane, whose fields are always enabled.
    default:
        break;
    }
}

// Reports the first problem found and returns false, which keeps the dialog open in step 2. Fields
// the chosen format does not use are not checked.
bool frmXhtmlSourceCopy::ValidateInput()
{
    const int format = m_param.FormatMode();
    // A width of 7 is refused and 8 is accepted, but only for wrapped text.
    if (format == 3 && ManagerUtil::ParseLong(txtWordWrap->text(), 0) <= 7) {
        ShowMessage(UiTextId::WordWrappingCharactersMustBeGreater);
        return false;
    }
    if (format == 0 && chkBbcode->isChecked() && txtBbcodeNamespace->text().isEmpty()) {
        ShowMessage(UiTextId::NamespaceForBBCodeMustNotBe);
        return false;
    }
    return true;
}

void frmXhtmlSourceCopy::ShowMessage(UiTextId uiText)
{
    Manager* m = GlobalModule::gManager.get();
    // The main window owns every message box; without one there is nobody
    // to show it to, and the wizard simply stays in step 2.
    if (m && m->MainWindow())
        m->MainWindow()->ShowMessage(UiText(uiText), UiText(UiTextId::QuorixXMLEditor));
}

// The first press moves to step 2; later presses validate and, on success, close the dialog.
void frmXhtmlSourceCopy::OkClicked()
{
    if (m_step == 0) {
        cmdOk->setText(UiText(UiTextId::OK_601));
        m_step = 1;
        ShowStep();
        return;
    }
    // A refused input leaves this false, so closing the dialog afterwards still counts as not
    // confirmed.
    m_confirmed = ValidateInput();
    if (m_confirmed) {
        // Must run before accept(), which hides the dialog and lets a modal caller go on to read
        // Param().
        ControlsToParam();
        accept();
    }
}

void frmXhtmlSourceCopy::CancelClicked()
{
    m_confirmed = false;
    // The qualified call is needed: a plain reject() would reach this class's override, which
    // calls CancelClicked again without end.
    QDialog::reject();
}

// Escape and the title bar's close button cancel.
void frmXhtmlSourceCopy::reject()
{
    CancelClicked();
}

// The width box takes digits only; control keys (editing, Enter, Escape)
// still do their work.
bool frmXhtmlSourceCopy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtWordWrap && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, and characters below 0x20, such as Backspace
        // (0x08) or Enter (0x0D), pass through. For a printable character, a result of 0 from
        // FilterDigitKey means it is unwanted, and returning true swallows the key before the box
        // sees it.
        if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && ManagerUtil::FilterDigitKey(text.at(0).unicode()) == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
