#include "browser/frmXhtmlConv.h"

#include "browser/TaggedControl.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/SettingsXml.h"
#include "core/UiTextNames.h"
#include "platform/ui/Twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using qrx::xml::DomElement;
using qrx::xml::DomNode;

namespace {

const QString kSettings = QStringLiteral("FormXhtmlConv");

// The filter list's entries in mode order: caption and the description shown
// under the list.
struct FilterChoice
{
    XhtmlFilterMode mode;
    UiTextId caption;
    UiTextId description;
};
constexpr FilterChoice kFilterChoices[] = {
    {XhtmlFilterMode::None, UiTextId::NoFiltering_6260, UiTextId::NoFiltering_6270},
    {XhtmlFilterMode::Little, UiTextId::LittleFiltering, UiTextId::FilterOutScriptFontObjectEmbed},
    {XhtmlFilterMode::More, UiTextId::MoreFiltering, UiTextId::FilterOutCommentsElementsRelatedTo},
};

// The metadata list's entries in mode order.
constexpr UiTextId kMetadataCaptions[] = {
    UiTextId::NoMetadataAdded,
    UiTextId::AddDublinCoreMetadataAsMeta,
    UiTextId::AddDublinCoreMetadataAsRDF,
};

const FilterChoice& ChoiceOf(XhtmlFilterMode mode)
{
    for (const FilterChoice& c : kFilterChoices) {
        if (c.mode == mode)
            return c;
    }
    return kFilterChoices[0];
}

} // namespace

frmXhtmlConv::frmXhtmlConv(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    BuildControls();
    FormLoad();
}

frmXhtmlConv::~frmXhtmlConv()
{
    FormUnload();
}

void frmXhtmlConv::BuildControls()
{
    setObjectName(QStringLiteral("frmXhtmlConv"));
    setProperty("tag", QStringLiteral("c=6200"));
    setWindowTitle(QStringLiteral("XHTML Conversion"));
    setModal(true);

    fraWizard0 = TaggedControl(new QGroupBox(QStringLiteral("Step 1/2 Output")), "fraWizard0", "c=6211");
    auto* step0 = new QVBoxLayout(fraWizard0);
    m_outputGroup = new QButtonGroup(this);
    const char* captions[3] = {"C&reate New Document", "Save to &File", "&Append to Document:"};
    const char* tags[3] = {"c=6213", "c=6215", "c=6217"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "optOutput" + QByteArray::number(i);
        auto* option = TaggedControl(new QRadioButton(QString::fromLatin1(captions[i])), name.constData(), tags[i]);
        m_outputGroup->addButton(option, i);
        step0->addWidget(option);
    }
    auto* targetRow = new QHBoxLayout;
    cboOutput = TaggedControl(new QComboBox, "cboOutput", nullptr);
    cboOutput->setEditable(true);
    cboOutput->setInsertPolicy(QComboBox::NoInsert);
    cboOutput->setMinimumWidth(320);
    cmdBrowse = TaggedControl(new QPushButton(QStringLiteral("&Browse")), "cmdBrowse", "c=6219");
    targetRow->addWidget(cboOutput, 1);
    targetRow->addWidget(cmdBrowse);
    step0->addLayout(targetRow);
    auto* lblXPath = TaggedControl(new QLabel(QStringLiteral("Append nodes below the node specified by this &XPath:")),
                                   "lblOutputXPath", "c=6221");
    txtOutputXPath = TaggedControl(new QLineEdit(QStringLiteral("/*")), "txtOutputXPath", nullptr);
    lblXPath->setBuddy(txtOutputXPath);
    step0->addWidget(lblXPath);
    step0->addWidget(txtOutputXPath);
    step0->addStretch(1);

    fraWizard1 = TaggedControl(new QGroupBox(QStringLiteral("Step 2/2 Format")), "fraWizard1", "c=6231");
    auto* step1 = new QVBoxLayout(fraWizard1);
    chkUrlToAbsolute = TaggedControl(new QCheckBox(QStringLiteral("Resolve relative &URL to absolute URL")),
                                     "chkUrlToAbsolute", "c=6233");
    step1->addWidget(chkUrlToAbsolute);
    auto* filterFrame = TaggedControl(new QGroupBox(QStringLiteral("&Filtering")), "fraFilter", "c=6235");
    auto* filterLayout = new QVBoxLayout(filterFrame);
    cboFilter = TaggedControl(new QComboBox, "cboFilter", nullptr);
    lblFilterDesc = TaggedControl(new QLabel, "lblFilterDesc", nullptr);
    lblFilterDesc->setWordWrap(true);
    lblFilterDesc->setMinimumHeight(60);
    filterLayout->addWidget(cboFilter);
    filterLayout->addWidget(lblFilterDesc);
    step1->addWidget(filterFrame);
    auto* metadataFrame = TaggedControl(new QGroupBox(QStringLiteral("&Metadata")), "fraMetadata", "c=6241");
    auto* metadataLayout = new QVBoxLayout(metadataFrame);
    cboMetadata = TaggedControl(new QComboBox, "cboMetadata", nullptr);
    metadataLayout->addWidget(cboMetadata);
    step1->addWidget(metadataFrame);

    m_steps = new QStackedWidget;
    m_steps->addWidget(fraWizard0);
    m_steps->addWidget(fraWizard1);

    cmdOk = TaggedControl(new QPushButton(QStringLiteral("&Next")), "cmdOk", "c=621");
    cmdOk->setDefault(true);
    cmdCancel = TaggedControl(new QPushButton(QStringLiteral("&Cancel")), "cmdCancel", "c=602");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_steps);
    layout->addLayout(buttons);

    connect(m_outputGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (const std::optional<XhtmlOutputMode> mode = XhtmlOutputModeOf(id); mode && !m_loading)
            m_outputMode = *mode;
    });
    connect(cboOutput, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            PutOutputFirst(cboOutput->itemText(index));
    });
    connect(cboFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::optional<XhtmlFilterMode> mode = XhtmlFilterModeOf(index);
        if (m_loading || !mode)
            return;
        m_filterMode = *mode;
        lblFilterDesc->setText(UiText(ChoiceOf(*mode).description));
    });
    connect(cboMetadata, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (const std::optional<XhtmlMetadataMode> mode = XhtmlMetadataModeOf(index); mode && !m_loading)
            m_metadataMode = *mode;
    });
    connect(cmdBrowse, &QPushButton::clicked, this, &frmXhtmlConv::BrowseClicked);
    connect(cmdOk, &QPushButton::clicked, this, &frmXhtmlConv::OkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &frmXhtmlConv::reject);
}

void frmXhtmlConv::FormLoad()
{
    m_loading = true;
    Manager* m = GlobalModule::gManager.get();
    const DomElement form = m ? m->GetSettingsObject(kSettings, true) : DomElement();
    auto number = [&](const char* name, qint32 fallback) {
        return m && !form.isNull() ? m->GetParamLong(form, QLatin1String(name), fallback) : fallback;
    };
    move(Twips::ToPixels(number("Left", 1000)), Twips::ToPixels(number("Top", 1000)));
    if (m)
        m->LocalizeForm(this, nullptr, false);

    // A stored mode outside the buttons creates a new document.
    m_outputMode = XhtmlOutputModeOf(number("OutputMode", 0)).value_or(XhtmlOutputMode::NewDocument);
    m_step = 0;
    chkUrlToAbsolute->setChecked(m && !form.isNull()
                                 && m->GetParamCheckValue(form, QStringLiteral("FormatResolveRelativeUrl"), 0) != 0);
    txtOutputXPath->setText(m && !form.isNull()
                                ? m->GetParamString(form, QStringLiteral("OutputXPath"), QStringLiteral("/*"))
                                : QStringLiteral("/*"));

    for (const FilterChoice& c : kFilterChoices)
        cboFilter->addItem(UiText(c.caption));
    // A stored mode outside the list takes its nearest end.
    m_filterMode = XhtmlFilterModeOf(qBound(0, number("FormatFilterMode", 0), cboFilter->count() - 1))
                       .value_or(XhtmlFilterMode::None);
    cboFilter->setCurrentIndex(int(m_filterMode));
    lblFilterDesc->setText(UiText(ChoiceOf(m_filterMode).description));
    for (UiTextId caption : kMetadataCaptions)
        cboMetadata->addItem(UiText(caption));
    // A stored mode outside the list takes its nearest end.
    m_metadataMode = XhtmlMetadataModeOf(qBound(0, number("FormatMetadataMode", 0), cboMetadata->count() - 1))
                         .value_or(XhtmlMetadataMode::None);
    cboMetadata->setCurrentIndex(int(m_metadataMode));

    if (m && !form.isNull()) {
        const DomElement files = m->GetChildSettingsObject(form, QStringLiteral("OutputFiles"), false);
        for (DomNode n = files.isNull() ? DomNode() : files.firstChild();
             !n.isNull() && cboOutput->count() < kMaxOutputFiles; n = n.nextSibling()) {
            if (n.nodeName() != QLatin1String("param"))
                continue;
            const QString path = m->ParamElementValue(n.toElement(), QString());
            if (!path.isEmpty() && QFileInfo(path).isFile())
                cboOutput->addItem(path);
        }
        if (cboOutput->count() > 0)
            cboOutput->setCurrentIndex(0);
    }
    if (QAbstractButton* option = m_outputGroup->button(int(m_outputMode)))
        option->setChecked(true);
    ShowStep();
    m_accepted = false;
    m_loading = false;
}

void frmXhtmlConv::FormUnload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    Manager* m = GlobalModule::gManager.get();
    if (!m)
        return;
    DomElement form = m->GetSettingsObject(kSettings, true);
    if (form.isNull())
        return;
    if (!isMinimized() && !isMaximized()) {
        m->SetParamLong(form, QStringLiteral("Left"), Twips::FromPixels(x(), 1000));
        m->SetParamLong(form, QStringLiteral("Top"), Twips::FromPixels(y(), 1000));
    }
    m->SetParamLong(form, QStringLiteral("OutputMode"), int(m_outputMode));
    m->SetParamLong(form, QStringLiteral("FormatFilterMode"), int(m_filterMode));
    m->SetParamLong(form, QStringLiteral("FormatResolveRelativeUrl"), chkUrlToAbsolute->isChecked() ? 1 : 0);
    m->SetParamLong(form, QStringLiteral("FormatMetadataMode"), int(m_metadataMode));
    m->SetParamString(form, QStringLiteral("OutputXPath"), txtOutputXPath->text());
    DomElement files = m->GetChildSettingsObject(form, QStringLiteral("OutputFiles"), true);
    if (files.isNull())
        return;
    SettingsXml::RemoveAllChildren(files);
    for (int i = 0; i < cboOutput->count(); ++i)
        files.appendChild(m->CreateParamElement(QString(), cboOutput->itemText(i)));
}

QString frmXhtmlConv::OutputPath() const
{
    return cboOutput->currentText();
}
QString frmXhtmlConv::OutputXPath() const
{
    return txtOutputXPath->text();
}
bool frmXhtmlConv::ResolveUrls() const
{
    return chkUrlToAbsolute->isChecked();
}

void frmXhtmlConv::SelectOutputMode(XhtmlOutputMode mode)
{
    if (QAbstractButton* option = m_outputGroup->button(int(mode))) {
        option->setChecked(true);
        m_outputMode = mode;
    }
}

void frmXhtmlConv::ShowStep()
{
    m_steps->setCurrentIndex(m_step);
    cmdOk->setText(m_step == 0 ? QStringLiteral("&Next") : UiText(UiTextId::OK_601));
}

void frmXhtmlConv::PutOutputFirst(const QString& path)
{
    const bool loading = m_loading;
    m_loading = true;
    if (!path.isEmpty()) {
        const int found = cboOutput->findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            cboOutput->removeItem(found);
        if (QFileInfo(path).isFile()) {
            cboOutput->insertItem(0, path);
            cboOutput->setCurrentIndex(0);
        }
    }
    m_loading = loading;
}

bool frmXhtmlConv::ValidateOutput()
{
    if (m_outputMode != XhtmlOutputMode::AppendToDocument)
        return true;
    const QString path = cboOutput->currentText();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return true;
    if (ShowMessage)
        ShowMessage(UiText(UiTextId::FileDoesntExist));
    else
        QMessageBox::information(this, UiText(UiTextId::QuorixXMLEditor), UiText(UiTextId::FileDoesntExist));
    return false;
}

void frmXhtmlConv::BrowseClicked()
{
    QString path;
    if (!ShowSaveFileDialog || !ShowSaveFileDialog(cboOutput->currentText(), path) || path.isEmpty())
        return;
    PutOutputFirst(path);
    SelectOutputMode(XhtmlOutputMode::AppendToDocument);
}

void frmXhtmlConv::OkClicked()
{
    if (m_step == 0) {
        if (!ValidateOutput())
            return;
        m_step = 1;
        ShowStep();
        return;
    }
    const QString typed = cboOutput->currentText();
    PutOutputFirst(typed);
    if (cboOutput->currentText() != typed)
        cboOutput->setEditText(typed);
    m_accepted = ValidateOutput();
    if (m_accepted)
        accept();
}

void frmXhtmlConv::reject()
{
    m_accepted = false;
    QDialog::reject();
}
