/*
 * Asks for what a new XML document starts with: its encoding, the name of its document element
 * and, if wanted, a document type declaration with a public or system ID. Load fills the controls
 * from the settings, and Unload writes them back once for each Load. OK closes the dialog only
 * when ValidateInput finds nothing to object to, and m_confirmed records whether it was OK that
 * ended it. The getters read straight from the controls, so they give the current input whether or
 * not it has been checked.
 */
#include "mainwindow/frmXmlFileNew.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/XmlTools.h"
#include "platform/ui/Twips.h"
#include "prolog/EntityCatalog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using qrx::xml::DomElement;

namespace {

const QString kSettingsObject = QStringLiteral("FormXmlFileNew");
// In twips like the stored position, and used for both Left and Top when the settings hold none.
constexpr int kDefaultPosition = 1000;

// Ties the caption to its field: the letter marked with & moves the focus to the buddy. The number
// ends up in the tag, so 1802 gives c=1802.
QLabel* Caption(const QString& text, int number, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("tag", QStringLiteral("c=") + QString::number(number));
    label->setBuddy(buddy);
    return label;
}

// An encoding name as a declaration takes it: a Latin letter, then letters,
// digits, ".", "_" and "-".
bool IsEncodingName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // The first character needs a test of its own, because the loop below also lets digits and
    // signs through: ISO-8859-1 passes, while 8859-1 fails here.
    const char16_t first = name.at(0).unicode();
    if (!((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z')))
        return false;
    for (QChar c : name)
        if (!XmlTools::IsEncNameChar(c.unicode()))
            return false;
    return true;
}

} // namespace

// The group box is the parent of the radio buttons, the ID list and the system ID box, so it has
// to exist before them. Members are initialised in the order the class declares them, not in the
// order of this list, so keep the declarations in step.
frmXmlFileNew::frmXmlFileNew(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
    , m_txtEncName(new QLineEdit(this))
    , m_txtDocumentElementName(new QLineEdit(this))
    , m_chkIncludeDocType(new QCheckBox(QStringLiteral("&Include XML Document Type Declaration"), this))
    , m_fraDocTypeId(new QGroupBox(QStringLiteral("Document Type External ID"), this))
    , m_optPublic(new QRadioButton(QStringLiteral("&PUBLIC"), m_fraDocTypeId))
    , m_optSystem(new QRadioButton(QStringLiteral("&SYSTEM"), m_fraDocTypeId))
    , m_cboPublicId(new QComboBox(m_fraDocTypeId))
    , m_txtSystemId(new QPlainTextEdit(m_fraDocTypeId))
    , m_cmdOk(new QPushButton(QStringLiteral("&OK"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmXmlFileNew"));
    setWindowTitle(QStringLiteral("New XML Document"));
    setProperty("tag", QStringLiteral("c=1800"));
    m_txtEncName->setObjectName(QStringLiteral("txtEncName"));
    m_txtDocumentElementName->setObjectName(QStringLiteral("txtDocumentElementName"));
    m_chkIncludeDocType->setObjectName(QStringLiteral("chkIncludeDocType"));
    m_chkIncludeDocType->setProperty("tag", QStringLiteral("c=1806"));
    m_fraDocTypeId->setObjectName(QStringLiteral("fraDocTypeId"));
    m_fraDocTypeId->setProperty("tag", QStringLiteral("c=1810"));
    m_optPublic->setObjectName(QStringLiteral("optPublicOrSystem0"));
    m_optPublic->setProperty("tag", QStringLiteral("c=1812"));
    m_optSystem->setObjectName(QStringLiteral("optPublicOrSystem1"));
    m_optSystem->setProperty("tag", QStringLiteral("c=1814"));
    // Both buttons may stand unchosen, as a stored value may ask.
    auto* group = new QButtonGroup(this);
    // With exclusivity off, the two handlers below do the switching: checking one button clears
    // the other. The cleared button reports false, which its handler ignores, so they do not call
    // each other in circles.
    group->setExclusive(false);
    group->addButton(m_optPublic);
    group->addButton(m_optSystem);
    connect(m_optPublic, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_optSystem->setChecked(false);
    });
    connect(m_optSystem, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_optPublic->setChecked(false);
    });
    m_cboPublicId->setObjectName(QStringLiteral("cboPublicId"));
    m_cboPublicId->setEditable(true);
    // A typed public ID stays in the edit field and is not added to the list of catalog entries.
    m_cboPublicId->setInsertPolicy(QComboBox::NoInsert);
    m_cboPublicId->setMinimumContentsLength(40);
    // activated comes from a choice by the user, not from the calls in Load, so filling the list
    // does not replace the stored system ID.
    connect(m_cboPublicId, &QComboBox::activated, this,
            [this](int index) { PublicIdPicked(m_cboPublicId->itemText(index)); });
    m_txtSystemId->setObjectName(QStringLiteral("txtSystemId"));
    m_txtSystemId->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the ID.
    m_txtSystemId->setTabChangesFocus(true);
    m_txtSystemId->setFixedHeight(Twips::ToPixels(720));
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setProperty("tag", QStringLiteral("c=601"));
    m_cmdOk->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setProperty("tag", QStringLiteral("c=602"));
    connect(m_cmdOk, &QPushButton::clicked, this, &frmXmlFileNew::OkClick);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmXmlFileNew::CancelClick);

    auto* top = new QGridLayout;
    top->addWidget(Caption(QStringLiteral("Character &Encoding :"), 1802, m_txtEncName, this), 0, 0);
    top->addWidget(m_txtEncName, 0, 1);
    top->addWidget(Caption(QStringLiteral("Document Element &Name :"), 1804, m_txtDocumentElementName, this), 1, 0);
    top->addWidget(m_txtDocumentElementName, 1, 1);

    auto* frame = new QGridLayout(m_fraDocTypeId);
    auto* options = new QHBoxLayout;
    options->addWidget(m_optPublic);
    options->addWidget(m_optSystem);
    options->addStretch();
    frame->addLayout(options, 0, 0, 1, 2);
    frame->addWidget(Caption(QStringLiteral("Pu&blic ID :"), 1816, m_cboPublicId, m_fraDocTypeId), 1, 0);
    frame->addWidget(m_cboPublicId, 1, 1);
    frame->addWidget(Caption(QStringLiteral("Sys&tem ID :"), 1818, m_txtSystemId, m_fraDocTypeId), 2, 0, Qt::AlignTop);
    frame->addWidget(m_txtSystemId, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOk);
    buttons->addWidget(m_cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_chkIncludeDocType);
    layout->addWidget(m_fraDocTypeId);
    layout->addLayout(buttons);
    // Ties the window to the size hint of its layout, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

frmXmlFileNew::~frmXmlFileNew() = default;

void frmXmlFileNew::Load()
{
    // Set before the controller is looked up; without a controller the controls simply keep what
    // they hold.
    m_loaded = true;
    Manager* m = Controller();
    if (!m)
        return;
    const DomElement settings = m->GetSettingsObject(kSettingsObject, true);
    move(Twips::ToPixels(m->GetParamLong(settings, QStringLiteral("Left"), kDefaultPosition)),
         Twips::ToPixels(m->GetParamLong(settings, QStringLiteral("Top"), kDefaultPosition)));
    m->LocalizeForm(this, nullptr, false);
    m_txtEncName->setText(m->GetParamString(settings, QStringLiteral("Encoding"), QStringLiteral("UTF-16")));
    m_chkIncludeDocType->setChecked(m->GetParamCheckValue(settings, QStringLiteral("DocType"), 0) != 0);
    m_txtDocumentElementName->setText(m->GetParamString(settings, QStringLiteral("DocumentElementName"), QString()));
    m_cboPublicId->clear();
    for (const auto& entry : qrx::prolog::EntityCatalog::Shared().Entries())
        m_cboPublicId->addItem(entry.first);
    // Adding the first item to an empty list makes it the current one and puts its text in the
    // edit field. The selection is cleared first, then the stored ID is written, which need not be
    // in the catalog.
    m_cboPublicId->setCurrentIndex(-1);
    m_cboPublicId->setEditText(m->GetParamString(settings, QStringLiteral("PublicId"), QString()));
    m_txtSystemId->setPlainText(m->GetParamString(settings, QStringLiteral("SystemId"), QString()));
    // 0 means PUBLIC and 1 means SYSTEM, which is also the default. Another value, such as 2,
    // leaves both buttons unchosen.
    const int publicSystem = m->GetParamLong(settings, QStringLiteral("PublicSystem"), 1);
    m_optPublic->setChecked(publicSystem == 0);
    m_optSystem->setChecked(publicSystem == 1);
    m_confirmed = false;
}

void frmXmlFileNew::Unload()
{
    if (!m_loaded)
        return;
    // Cleared at once, so a second call without a new Load writes nothing.
    m_loaded = false;
    Manager* m = Controller();
    if (!m)
        return;
    const DomElement settings = m->GetSettingsObject(kSettingsObject, true);
    // A minimized or maximized window does not have its normal position, so the one stored before
    // is kept.
    if (!isMinimized() && !isMaximized()) {
        m->SetParamLong(settings, QStringLiteral("Left"), Twips::FromPixels(x()));
        m->SetParamLong(settings, QStringLiteral("Top"), Twips::FromPixels(y()));
    }
    // The input is saved whether the dialog ended with OK or not, so the line breaks have to go
    // here as well.
    StripSystemIdLineBreaks();
    // Only the PUBLIC button is asked: with neither button chosen, 1 is stored.
    m->SetParamLong(settings, QStringLiteral("PublicSystem"), m_optPublic->isChecked() ? 0 : 1);
    m->SetParamLong(settings, QStringLiteral("DocType"), m_chkIncludeDocType->isChecked() ? 1 : 0);
    m->SetParamString(settings, QStringLiteral("Encoding"), m_txtEncName->text());
    m->SetParamString(settings, QStringLiteral("DocumentElementName"), m_txtDocumentElementName->text());
    m->SetParamString(settings, QStringLiteral("PublicId"), m_cboPublicId->currentText());
    m->SetParamString(settings, QStringLiteral("SystemId"), m_txtSystemId->toPlainText());
}

QString frmXmlFileNew::Encoding() const
{
    return m_txtEncName->text();
}

QString frmXmlFileNew::DocumentElementName() const
{
    return m_txtDocumentElementName->text();
}

bool frmXmlFileNew::IncludeDocType() const
{
    return m_chkIncludeDocType->isChecked();
}

// False covers both SYSTEM and no choice at all, the same split that Unload stores.
bool frmXmlFileNew::IsPublicId() const
{
    return m_optPublic->isChecked();
}

QString frmXmlFileNew::PublicId() const
{
    return m_cboPublicId->currentText();
}

// Not const, because it may rewrite the box before reading it.
QString frmXmlFileNew::SystemId()
{
    StripSystemIdLineBreaks();
    return m_txtSystemId->toPlainText();
}

void frmXmlFileNew::StripSystemIdLineBreaks()
{
    QString text = m_txtSystemId->toPlainText();
    // The box hands pasted CR LF over as LF and any other break as a
    // paragraph separator.
    const qsizetype before = text.size();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QChar(QChar::ParagraphSeparator));
    text.remove(QChar(QChar::LineSeparator));
    // Characters are only ever removed, so an equal length means an unchanged text. "a.d", a line
    // feed and "td" shrink from 6 to 5 characters and are written back as "a.dtd". Unchanged text
    // is left alone, because setPlainText() would reset the cursor and the undo history.
    if (text.size() != before)
        m_txtSystemId->setPlainText(text);
}

// Gathers its objections in one message instead of stopping at the first: an empty element name
// together with the encoding 8859-1 gives a single box with both texts. Without a controller there
// are no texts to show, and the input passes.
bool frmXmlFileNew::ValidateInput()
{
    Manager* m = Controller();
    if (!m)
        return true;
    const QString blank = QStringLiteral(" ");
    QString message;
    const QString name = DocumentElementName();
    if (name.isEmpty())
        message = m->JoinUiText(message, UiTextId::DocumentElementNameIsEmpty, blank);
    else if (!XmlTools::IsQName(name))
        // A name the document element cannot take is said as such here,
        // not later as a bad document type declaration.
        message = m->JoinUiText(message, UiTextId::DocumentElementNameIsNotA, blank);
    // The IDs matter only when a declaration is wanted. The system ID box is read directly, so the
    // caller must have removed line breaks already; otherwise a box holding just a line feed would
    // count as filled.
    if (IncludeDocType()) {
        if (IsPublicId()) {
            if (PublicId().isEmpty())
                message = m->JoinUiText(message, UiTextId::PublicIDIsEmpty, blank);
        } else if (m_txtSystemId->toPlainText().isEmpty()) {
            message = m->JoinUiText(message, UiTextId::SystemIDIsEmpty, blank);
        }
    }
    // An empty encoding is accepted; only a name that was entered has to be well formed.
    if (!Encoding().isEmpty() && !IsEncodingName(Encoding()))
        message = m->JoinUiText(message, UiTextId::CharacterEncodingIsNotAValid, blank);
    if (message.isEmpty())
        return true;
    // Without a main window the message is not shown, but the input is still refused.
    if (MainWindowServices* window = m->MainWindow())
        window->ShowMessageBox(message, 0, m->GetUiText(UiTextId::QuorixXMLEditor));
    return false;
}

void frmXmlFileNew::PublicIdPicked(const QString& publicId)
{
    // An ID that the catalog cannot resolve gives an empty location, and the system ID typed so
    // far stays.
    const QString location = qrx::prolog::EntityCatalog::Shared().ResolvePublicId(publicId);
    if (!location.isEmpty())
        m_txtSystemId->setPlainText(location);
}

void frmXmlFileNew::OkClick()
{
    // Has to come before the check, which tests the raw content of the system ID box.
    StripSystemIdLineBreaks();
    if (!ValidateInput())
        return;
    // Set only after the check, so a refused OK leaves the dialog open and unconfirmed.
    m_confirmed = true;
    accept();
}

void frmXmlFileNew::CancelClick()
{
    m_confirmed = false;
    StripSystemIdLineBreaks();
    reject();
}

void frmXmlFileNew::closeEvent(QCloseEvent* event)
{
    // Closing the window from its title bar counts as Cancel.
    m_confirmed = false;
    QDialog::closeEvent(event);
}
