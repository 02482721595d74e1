/*
 * Builds the Options dialog's ten pages, fills them from the stored options and writes them back
 * on request. BuildPages gives controls object names and tags, and CommonGeneral's load and save
 * functions then move values between the options and the dialog, so most controls have no code of
 * their own. File extension sets go through m_working, a clone that LoadValues takes and
 * ApplyChanges hands to the Manager. Load must run before values are applied; showEvent sees to
 * that. Edits end in MarkDirty, which enables Apply and is muted by m_loading while values are
 * being filled in.
 */
#include "mainwindow/frmOptions.h"

#include "core/CommonGeneral.h"
#include "core/Controller.h"
#include "core/FileExtSetting.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/OptionsDictionary.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "mainwindow/DialogPlacement.h"
#include "mainwindow/frmOptionExt.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/KeyedTree.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Name of the settings object that holds both the window placement and the last open tab; Load
// reads them and done writes them.
const QString kSettingsObject = QStringLiteral("FormOptions");
// Margins of the layout, in twips.
constexpr int kEdge = 60;
// Taken off the window height together with the button height to size the tab area. As that area
// itself starts one kEdge down and the buttons end one kEdge above the bottom, the visible gap is
// 180 - 2 * 60 = 60 twips.
constexpr int kAboveButtons = 180;
// Range of both sliders on the General page.
constexpr int kMruMinimum = 3;
constexpr int kMruMaximum = 9;
// Points. The limits hold twice: SelectFont passes them to the font dialog, and ApplyChanges
// clamps the stored size to them, since that size may have come from elsewhere.
constexpr int kFontSizeMinimum = 8;
constexpr int kFontSizeMaximum = 14;

// The numbers of the Editing page and the values they may take.
struct NumberRange
{
    // Object name given to the box in BuildPages. CheckNumbers finds the box by it and uses the
    // result without a null check, so both places must be renamed together.
    const char* control;
    // Both limits are themselves allowed values.
    int minimum;
    int maximum;
};
// CheckNumbers goes through these in order and stops at the first bad one. All three boxes must be
// on the page with tab index 1, because that is the page it brings up.
constexpr NumberRange kNumberRanges[] = {
    {"txtEditTextAreaLines", 1, 9999},
    {"txtEditTextAreaColumns", 2, 9999},
    {"txtEditViewSelectionPosition", 0, 100},
};

// Pasted or dropped text can pass the key filter; digits only, all the same.
class DigitsOnly : public QValidator
{
public:
    using QValidator::QValidator;
    // Looks at the characters only. Empty text is Acceptable, so a box can be cleared before a new
    // number is typed; emptiness and range are left to CheckNumbers.
    State validate(QString& input, int&) const override
    {
        for (QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        return Acceptable;
    }
};

// Builds the tag that ties a control to its texts and its option. Tag(3302, "validateOnParse",
// 3303) gives "c=3302;t=3303;o=validateOnParse"; a tooltip of 0 or a null option leaves its part
// out.
QString Tag(int caption, const char* option = nullptr, int tooltip = 0)
{
    QString tag = QStringLiteral("c=") + QString::number(caption);
    if (tooltip)
        tag += QStringLiteral(";t=") + QString::number(tooltip);
    if (option)
        tag += QStringLiteral(";o=") + QLatin1String(option);
    return tag;
}

// Returns the widget with its own type, so that creating, naming and tagging fit in one
// expression. The name matters: findChild looks controls up by it. An empty tag leaves the
// property unset.
template <class W>
W* Named(W* widget, const char* name, const QString& tag = QString())
{
    widget->setObjectName(QLatin1String(name));
    if (!tag.isEmpty())
        widget->setProperty("tag", tag);
    return widget;
}

// With a buddy, the & letter in the text moves the focus to that control; without one the label is
// plain text.
QLabel* Label(const QString& text, int number, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text);
    label->setProperty("tag", Tag(number));
    label->setWordWrap(true);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The caption given here is the built-in text; the numbers in the tag refer to the texts used when
// the form is localized.
QCheckBox* Check(const char* name, const QString& text, int number, const char* option, int tooltip = 0,
                 const QString& tooltipText = QString())
{
    auto* box = Named(new QCheckBox(text), name, Tag(number, option, tooltip));
    if (!tooltipText.isEmpty())
        box->setToolTip(tooltipText);
    return box;
}

QPushButton* Button(const char* name, const QString& text, int number)
{
    auto* button = Named(new QPushButton(text), name, Tag(number));
    // Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus or
    // comes next. Turning that off leaves Enter to the default button, OK.
    button->setAutoDefault(false);
    return button;
}

// Adding the children to the layout also makes them children of the group box, which then owns
// them. They appear from top to bottom in list order.
QGroupBox* Group(const char* name, const QString& title, int number, const QList<QWidget*>& children)
{
    auto* group = Named(new QGroupBox(title), name, Tag(number));
    auto* layout = new QVBoxLayout(group);
    for (QWidget* w : children)
        layout->addWidget(w);
    return group;
}

// The page's own layout with its rows at the top.
QWidget* PageOf(QList<QWidget*> rows)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (QWidget* w : rows)
        layout->addWidget(w);
    layout->addStretch(1);
    return page;
}

// Puts the widgets side by side. The margins are zero so that a row lines up with the widgets
// above and below it on the page.
QWidget* Row(const QList<QWidget*>& widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return row;
}

// A check box whose caption is a label of its own: the box keeps its width and the label, right
// beside it, takes the rest of the row.
QWidget* CheckRow(QCheckBox* box, QLabel* caption)
{
    QWidget* row = Row({box, caption});
    // The cast holds because Row gives its widget a QHBoxLayout. Index 0 is the box and index 1
    // the caption, in the order passed above.
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    layout->setStretch(0, 0);
    layout->setStretch(1, 1);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Keeps the box beside the first line of a caption that wraps over several lines, instead of
    // centred on the whole text.
    layout->setAlignment(box, Qt::AlignTop);
    return row;
}

} // namespace

// The order of steps counts: the pages must exist before the window is measured, before the event
// filter is put on the child widgets, and before LayoutControls places the panes. Values are not
// read here but in Load.
frmOptions::frmOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
    , m_tabs(new QTabBar(this))
    , m_tabClient(new QFrame(this))
    , m_ok(Button("cmdOK", QStringLiteral("&OK"), 601))
    , m_cancel(Button("cmdCancel", QStringLiteral("&Cancel"), 602))
    , m_apply(Button("cmdApply", QStringLiteral("&Apply"), 605))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setProperty("tag", Tag(3000));
    m_tabs->setObjectName(QStringLiteral("tabOptions"));
    // Ten tabs may need more width than the widest page gives, so the strip can scroll.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    m_tabClient->setObjectName(QStringLiteral("tabOptionsClient"));
    m_tabClient->setFrameShape(QFrame::StyledPanel);
    // Button creates its widgets without a parent; from here on the dialog owns them.
    for (QPushButton* b : {m_ok, m_cancel, m_apply})
        b->setParent(this);
    m_ok->setDefault(true);
    m_apply->setEnabled(false);

    BuildPages();

    // The dialog is as large as its largest page.
    QSize page;
    // Hidden pages count as well, so changing tabs never needs a resize. The minimum of 7200 by
    // 3600 twips below applies if all pages are smaller.
    for (QWidget* pane : m_panes)
        page = page.expandedTo(pane->sizeHint());
    page = page.expandedTo(QSize(Twips::ToPixels(7200), Twips::ToPixels(3600)));
    const int edge = Twips::ToPixels(kEdge);
    const int buttons = m_ok->sizeHint().height();
    // Must agree with the arithmetic in LayoutControls, which takes the same parts off again:
    // edges, frame, tab strip, kAboveButtons and the button row.
    setFixedSize(page.width() + 2 * edge + 2 * m_tabClient->frameWidth(),
                 page.height() + m_tabs->sizeHint().height() + 2 * m_tabClient->frameWidth()
                     + Twips::ToPixels(kAboveButtons) + buttons + edge);

    // Connected after BuildPages on purpose or not, the effect is that the first addTab, which
    // makes tab 0 current, does not call ShowPage while panes are still being added.
    connect(m_tabs, &QTabBar::currentChanged, this, &frmOptions::ShowPage);
    // The dirty state is cleared only if the values were taken; after a refused number Apply stays
    // enabled.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (ApplyChanges())
            ClearDirty();
    });
    // A refused number keeps the dialog open with the faulty box selected.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (ApplyChanges())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Every key of the window passes here first (tab cycling, digit boxes).
    installEventFilter(this);
    // Covers the widgets that exist at this point. A control created later would need its own
    // installEventFilter call to take part in tab cycling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Called directly because a hidden window gets its resize event only when it is shown.
    LayoutControls();
}

frmOptions::~frmOptions() = default;

// The order of the add calls fixes the page numbers: tab i shows m_panes[i], the remembered tab is
// stored as that number, and CheckNumbers counts on Editing being 1. Inserting a page ahead of
// others shifts all of these.
void frmOptions::BuildPages()
{
    const auto add = [this](const QString& caption, int number, QWidget* pane) {
        const int index = m_tabs->addTab(caption);
        // A tab is not a widget and has no properties, so its tag is kept as tab data.
        m_tabs->setTabData(index, Tag(number));
        pane->setParent(m_tabClient);
        pane->setObjectName(QStringLiteral("picPane(%1)").arg(index));
        m_panes << pane;
    };

    // View
    auto* fullPath = Named(new QRadioButton(QStringLiteral("File's Full &Path")), "optDocumentWindowTitle(0)",
                           Tag(3402, "DocumentWindowTitle"));
    auto* fileName = Named(new QRadioButton(QStringLiteral("File &Name")), "optDocumentWindowTitle(1)",
                           Tag(3403, "DocumentWindowTitle"));
    // Both buttons carry the same option name; the index is what tells them apart.
    fullPath->setProperty("index", 0);
    fileName->setProperty("index", 1);
    add(QStringLiteral("View"), 3102,
        PageOf(
            {Group("fraDocumentWindowTitle", QStringLiteral("XML Document View Window's Title"), 3401,
                   {fullPath, fileName}),
             Check("chkWindowMaximize", QStringLiteral("Ma&ximize Window When Opened"), 3404, "DocumentWindowMax")}));

    // Editing
    auto* lines = Named(new QLineEdit, "txtEditTextAreaLines", QStringLiteral("o=EditTextAreaMaxLines"));
    auto* columns = Named(new QLineEdit, "txtEditTextAreaColumns", QStringLiteral("o=EditTextAreaColumns"));
    auto* position =
        Named(new QLineEdit, "txtEditViewSelectionPosition", QStringLiteral("o=ViewSelectionPositionRatio"));
    auto* style = Named(new QComboBox, "cboViewColorStyle", QStringLiteral("o=ViewStyleNumber"));
    // The validator loop below and the key filter in eventFilter both work from this list.
    m_numberBoxes = {lines, columns, position};
    auto* editing = new QWidget;
    auto* grid = new QGridLayout(editing);
    const QList<QPair<QLabel*, QWidget*>> editRows = {
        {Label(QStringLiteral("Ma&ximum Edit Box Lines :"), 3420, lines), lines},
        {Label(QStringLiteral("Edit Box &Columns :"), 3422, columns), columns},
        {Label(QStringLiteral("Selection Node's &Vertical Position (%) :"), 3421, position), position},
        {Label(QStringLiteral("Color &Style :"), 3425, style), style},
    };
    for (int r = 0; r < editRows.size(); ++r) {
        grid->addWidget(editRows[r].first, r, 0);
        grid->addWidget(editRows[r].second, r, 1);
    }
    // The empty row after the last one takes up the spare height and keeps the boxes together at
    // the top.
    grid->setRowStretch(editRows.size(), 1);
    for (QLineEdit* box : m_numberBoxes) {
        // The box is the validator's parent and deletes it along with itself.
        box->setValidator(new DigitsOnly(box));
        box->setMaximumWidth(Twips::ToPixels(1200));
    }
    add(QStringLiteral("Editing"), 3103, editing);

    // Opening XML
    add(QStringLiteral("Opening XML"), 3101,
        PageOf({Group(
            "fraOpening", QStringLiteral("Opening XML Document File"), 3301,
            {Check("chkValidateUponOpeningFile", QStringLiteral("&Validate upon opening file"), 3302, "validateOnParse",
                   3303, QStringLiteral("This option works independently of \"Resolve external data\".")),
             Check("chkResolveExternals", QStringLiteral("&Resolve external data"), 3304, "resolveExternals", 3305,
                   QStringLiteral("External DTD subsets and External Entity References are to be resolved.")),
             Check("chkDoctypeModification", QStringLiteral("Modify DOCTYPE's &SYSTEM ID if needed"), 3308,
                   "modifyDoctypeSystemId", 3309, QStringLiteral("Reduces error when external DTD file is not found.")),
             Check("chkPreserveWhiteSpace", QStringLiteral("&Preserve white spaces"), 3306, "preserveWhiteSpace", 3307,
                   QStringLiteral("If unchecked, xml:space attributes determine white space handling.")),
             Check("chkReplaceEntity", QStringLiteral("Replace &entity references with its contents"), 3310,
                   "replaceEntity", 3311,
                   QStringLiteral("When a document is about to be opened, entity references are replaced with "
                                  "its contents."))})}));

    // Saving XML
    auto* htmlCompatible = Check(
        "chkXmlSaveHtmlCompatibility",
        QStringLiteral("If the c&haracter encoding of XML document is UTF-16 or UTF-8, and the document is saved with "
                       "the extension of htm or html, then save the file in a format that will be better viewed with "
                       "Web browsers."),
        3323, "XmlSaveHtmlCompatibility", 3324, QStringLiteral("e.g. <br /> instead of <br/> is written to the file."));
    // A check box caption does not wrap: the long one stands beside its box.
    auto* htmlCompatibleText = new QLabel(htmlCompatible->text());
    htmlCompatibleText->setWordWrap(true);
    // Keeps the caption's & letter working: it now reaches the check box through the label.
    htmlCompatibleText->setBuddy(htmlCompatible);
    htmlCompatibleText->setObjectName(QStringLiteral("lblXmlSaveHtmlCompatibility"));
    // Only after the label has copied the text may it be cleared here.
    htmlCompatible->setText(QString());
    // The tag is split to match: option and tooltip number stay with the box, the caption number
    // goes to the label. Left on the box, it would still claim the caption that the label now
    // shows.
    htmlCompatible->setProperty("tag", QStringLiteral("o=XmlSaveHtmlCompatibility;t=3324"));
    htmlCompatibleText->setProperty("tag", Tag(3323));
    add(QStringLiteral("Saving XML"), 3110,
        PageOf({Group("fraSaving", QStringLiteral("Saving XML Document File"), 3321,
                      {CheckRow(htmlCompatible, htmlCompatibleText),
                       Check("chkXmlSaveBackup",
                             QStringLiteral("Save the original file to the &backup file (with the extension .bak)"),
                             3325, "XmlSaveBackup")})}));

    // XHTML Conversion
    auto* encoding = Named(new QLineEdit, "txtHtmlEncoding", QStringLiteral("o=HtmlToXhtmlEncoding"));
    add(QStringLiteral("XHTML Conversion"), 3107,
        PageOf({Group("fraXhtml", QStringLiteral("Converting HTML to XHTML"), 3501,
                      {Label(QStringLiteral("XML &Encoding of Output XHTML :"), 3502, encoding), encoding,
                       Check("chkHtmlHrefAbs", QStringLiteral("Resolve relative &URL in HTML to absolute URL"), 3503,
                             "HtmlToXhtmlAnchorAbs")})}));

    // File Extensions
    m_sets = Named(new KeyedTree, "treExtSet");
    m_sets->setRootIsDecorated(false);
    // Lets the user rename a set in place; the after-edit handler further down accepts or refuses
    // the new name.
    m_sets->SetLabelEdit(true);
    m_removeSet = Button("cmdExtSetRemove", QStringLiteral("&Remove"), 611);
    m_setName = Named(new QLineEdit, "txtExtSetName");
    m_addSet = Button("cmdExtSetAdd", QStringLiteral("Add to &Sets"), 3604);
    m_available = Named(new KeyedTree, "treAvailableExt");
    m_available->setRootIsDecorated(false);
    m_available->SetCheckboxes(true);
    m_manage = Button("cmdExtManage", QStringLiteral("&Manage..."), 3606);
    auto* available = Named(new QGroupBox(QStringLiteral("Available E&xtensions")), "fraAvailableExt", Tag(3605));
    auto* availableLayout = new QVBoxLayout(available);
    availableLayout->addWidget(m_available);
    availableLayout->addWidget(m_manage, 0, Qt::AlignRight);
    auto* extensions = new QWidget;
    auto* extGrid = new QGridLayout(extensions);
    extGrid->addWidget(Label(QStringLiteral("&Extension Sets :"), 3601, m_sets), 0, 0, 1, 2);
    extGrid->addWidget(m_sets, 1, 0);
    extGrid->addWidget(m_removeSet, 1, 1, Qt::AlignTop);
    extGrid->addWidget(Label(QStringLiteral("&New Name :"), 3603, m_setName), 2, 0, 1, 2);
    extGrid->addWidget(m_setName, 3, 0);
    extGrid->addWidget(m_addSet, 3, 1);
    extGrid->addWidget(available, 0, 2, 4, 1);
    // Eight text lines for both trees. A fixed height keeps their own size hints from enlarging
    // the page and, through it, the whole dialog.
    const int listHeight = fontMetrics().height() * 8;
    m_sets->setFixedHeight(listHeight);
    m_available->setFixedHeight(listHeight);
    add(QStringLiteral("File Extensions"), 3106, extensions);

    // Font
    m_fontName = Named(new QLabel, "lblFontName", QStringLiteral("o=ApplicationFontName"));
    m_fontSize = Named(new QLabel, "lblFontSize", QStringLiteral("o=ApplicationFontSize"));
    m_fontName->setFrameShape(QFrame::Panel);
    m_fontName->setFrameShadow(QFrame::Sunken);
    m_fontSize->setFrameShape(QFrame::Panel);
    m_fontSize->setFrameShadow(QFrame::Sunken);
    m_selectFont = Button("cmdSelectFont", QStringLiteral("Select &Font"), 3201);
    add(QStringLiteral("Font"), 3105,
        PageOf({Label(QStringLiteral("The font selected here is used by the windows of this application."), 3209),
                Label(QStringLiteral("Font Name"), 3202), m_fontName,
                Row({Label(QStringLiteral("Font Size"), 3203), m_fontSize}), Row({m_selectFont})}));

    // Language
    auto* lang = Named(new QLineEdit, "txtUiLang", QStringLiteral("o=UiLang"));
    add(QStringLiteral("Language"), 3108,
        PageOf(
            {Group("fraLanguage", QStringLiteral("Language shown in Quorix"), 3701,
                   {Label(QStringLiteral("This setting will not be in effect until you start Quorix next time."), 3709),
                    Check("chkLangLoad", QStringLiteral("Start Quorix with the specified &language."), 3702, "UiLoad"),
                    Row({Label(QStringLiteral("Language's &Symbol :"), 3703, lang), lang})})}));

    // Entity Catalog
    auto* catalog = Named(new QLineEdit, "txtEntityCatalogFile", QStringLiteral("o=EntityCatalogFile"));
    add(QStringLiteral("Entity Catalog"), 3109,
        PageOf({Label(QStringLiteral("Entity Catalog File Path (if this is left blank, default Entity Catalog file is "
                                     "used) :"),
                      3341, catalog),
                catalog,
                Label(QStringLiteral("The file is written in the XML Namespace Catalog format: each public identifier "
                                     "is mapped to the local file that stands for it."),
                      3342)}));

    // General
    auto* general = new QWidget;
    auto* generalGrid = new QGridLayout(general);
    const struct
    {
        const char* slider;
        const char* label;
        const char* option;
        const char* caption;
        int number;
    } sliders[] = {
        {"sldMruFile", "lblMruFile", "MruMaxFiles", "Number of Recently Used &Files on File Menu:", 3721},
        {"sldMruFolder", "lblMruFolder", "MruMaxFolder", "Number of Recently Used Fol&ders on File Menu:", 3722},
    };
    // Each slider takes two grid rows: its caption, then the slider with its value beside it. The
    // first uses rows 0 and 1, the second 2 and 3, which leaves row 4 for the stretch.
    int row = 0;
    for (const auto& s : sliders) {
        auto* slider = Named(new QSlider(Qt::Horizontal), s.slider, QStringLiteral("o=") + QLatin1String(s.option));
        slider->setRange(kMruMinimum, kMruMaximum);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->setTickPosition(QSlider::TicksBelow);
        auto* value = Named(new QLabel, s.label);
        generalGrid->addWidget(Label(QString::fromUtf8(s.caption), s.number, slider), row++, 0, 1, 2);
        generalGrid->addWidget(slider, row, 0);
        generalGrid->addWidget(value, row++, 1);
        // Connected after setRange, so moving the initial value up to the minimum does not count
        // as an edit.
        connect(slider, &QSlider::valueChanged, this, [this, value](int v) {
            value->setText(QString::number(v));
            MarkDirty();
        });
    }
    generalGrid->setRowStretch(row, 1);
    add(QStringLiteral("General"), 3111, general);

    // What marks the dialog dirty: every bound check box but one, the option
    // buttons, the text boxes and the sliders (above).
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box->objectName() != QLatin1String("chkReplaceEntity"))
            connect(box, &QCheckBox::clicked, this, &frmOptions::MarkDirty);
    // The clicked signal comes from the user's action, not from setChecked. The textChanged signal
    // of the boxes below also fires when code sets the text, which is why Load needs m_loading.
    for (QRadioButton* button : {fullPath, fileName})
        connect(button, &QRadioButton::clicked, this, &frmOptions::MarkDirty);
    for (QLineEdit* box : {lines, columns, position, encoding, lang, catalog})
        connect(box, &QLineEdit::textChanged, this, &frmOptions::MarkDirty);

    connect(m_selectFont, &QPushButton::clicked, this, &frmOptions::SelectFont);
    connect(m_addSet, &QPushButton::clicked, this, &frmOptions::AddSet);
    connect(m_removeSet, &QPushButton::clicked, this, &frmOptions::RemoveSet);
    connect(m_manage, &QPushButton::clicked, this, &frmOptions::ManageExtensions);
    // The model's selection has to follow the tree's, because checking an extension changes the
    // set selected in the model, not one named by the tree.
    connect(m_sets, &KeyedTree::NodeClick, this, [this](const QString& key) {
        if (!m_working)
            return;
        m_working->SelectSet(key);
        ShowSetExtensions(m_working->SelectedSetId());
    });
    m_sets->SetAfterLabelEdit([this](QTreeWidgetItem* item, const QString& newText, bool& cancel) {
        if (!m_working || !item)
            return;
        // The tree key of a row is the set's Id, so the set is found even while its name is
        // changing.
        const auto set = m_working->GetSetById(m_sets->Key(item));
        if (!set)
            return;
        // Two sets of one name could not be told apart in the file dialogs.
        if (m_working->FindSetByName(newText))
            cancel = true;
        else
            set->Name = newText;
    });
    // The key is the extension's Id. Checking adds it to the selected set of the working copy and
    // unchecking takes it out; the shared model is not reached from here until it has been handed
    // over.
    connect(m_available, &KeyedTree::NodeCheck, this, [this](const QString& key, bool checked) {
        if (m_working) {
            if (checked)
                m_working->AddExtensionToSelectedSet(key);
            else
                m_working->RemoveExtensionFromSelectedSet(key);
        }
        MarkDirty();
    });
    connect(m_available, &KeyedTree::NodeClick, this, &frmOptions::MarkDirty);
}

// Sets m_loaded first, so a Load called before the window is shown is not repeated by showEvent.
void frmOptions::Load()
{
    m_loaded = true;
    Manager* m = Controller();
    DialogPlacement::Restore(this, kSettingsObject);
    if (m)
        m->LocalizeForm(this, nullptr, false);

    // The styles must be listed before LoadValues, which can only choose among entries that exist.
    // GetViewStyle ends the loop by returning false, so an entry's position equals its style
    // number n.
    auto* style = findChild<QComboBox*>(QStringLiteral("cboViewColorStyle"));
    style->clear();
    QString name, path;
    for (int n = 0; m && m->GetViewStyle(n, name, path); ++n)
        style->addItem(name);

    int tab = 0;
    if (m)
        tab = m->GetParamLong(m->GetSettingsObject(kSettingsObject, true), QStringLiteral("PaneTabIndex"), 0);
    // A remembered number that fits no tab falls back to the first page.
    if (tab < 0 || tab >= m_tabs->count())
        tab = 0;
    m_tabs->setCurrentIndex(tab);
    // Called explicitly because setCurrentIndex sends no signal if the tab is already current, as
    // tab 0 is in a new dialog; all panes would then stay as they were built.
    ShowPage(tab);

    // Must come before m_loading is set, since ClearDirty does nothing while loading. From then
    // until the flag is dropped, text and slider changes made by LoadValues do not mark the dialog
    // dirty.
    ClearDirty();
    m_loading = true;
    LoadValues();
    m_loading = false;
}

// Does not set m_loading itself; called on its own, the changes it makes to boxes and sliders mark
// the dialog dirty.
void frmOptions::LoadValues()
{
    CommonGeneral::LoadControlsFromOptions(this);
    // The sliders update their labels only when the value changes. A stored 3 equals the value a
    // new slider already has, sends no signal and would leave the label empty without this loop.
    for (QSlider* slider : findChildren<QSlider*>()) {
        const QString label = slider->objectName() == QLatin1String("sldMruFile") ? QStringLiteral("lblMruFile")
                                                                                  : QStringLiteral("lblMruFolder");
        if (auto* value = findChild<QLabel*>(label))
            value->setText(QString::number(slider->value()));
    }

    Manager* m = Controller();
    // A clone, so edits can be dropped; with no Manager an empty model stands in, and m_working is
    // not null after this line.
    m_working = m ? m->FileExtSetting().Clone() : std::make_shared<FileExtSetting>();
    // The extension rows have to exist before ShowSetExtensions at the end can put check marks on
    // them.
    FillAvailableExtensions();
    m_sets->Clear();
    const auto& sets = m_working->FileExtensionSets();
    for (int i = 0; i < sets.Count(); ++i) {
        const auto set = sets.ItemAt(i);
        m_sets->Add(QString(), KeyedTree::Last, set->Id, set->Name);
        if (m_working->IsSelectedSet(set->Id))
            m_sets->Select(set->Id);
    }
    ShowSetExtensions(m_working->SelectedSetId());
}

// Rows are keyed by extension Id, the same key the sets refer to, which lets ShowSetExtensions ask
// a set about a row directly. Rebuilding loses the check marks, so callers show the set again
// afterwards.
void frmOptions::FillAvailableExtensions()
{
    m_available->Clear();
    const auto& extensions = m_working->FileExtensions();
    for (int i = 0; i < extensions.Count(); ++i)
        m_available->Add(QString(), KeyedTree::Last, extensions.ItemAt(i)->Id, extensions.ItemAt(i)->extension);
}

// Selects the set in the working copy and makes each check mark say whether the set holds that
// extension. An unknown Id changes nothing.
void frmOptions::ShowSetExtensions(const QString& setId)
{
    const auto set = m_working ? m_working->GetSetById(setId) : nullptr;
    // Without a set the check marks stay as they are.
    if (!set)
        return;
    m_working->SelectSet(set->Id);
    for (const QString& key : m_available->Children(QString()))
        m_available->SetChecked(key, set->HasIdref(key));
}

// Carries the tree's current selection over to the model and the check marks. Used after code has
// changed the tree, where no node click does it; with nothing selected it leaves both alone.
void frmOptions::ShowSelectedTreeSet()
{
    const QString key = m_sets->SelectedKey();
    if (key.isEmpty() || !m_working)
        return;
    m_working->SelectSet(key);
    ShowSetExtensions(key);
}

void frmOptions::MarkDirty()
{
    if (m_loading)
        return;
    m_dirty = true;
    m_apply->setEnabled(true);
}

void frmOptions::ClearDirty()
{
    if (m_loading)
        return;
    m_dirty = false;
    m_apply->setEnabled(false);
}

// An index that matches no pane, such as -1, hides them all.
void frmOptions::ShowPage(int index)
{
    for (int i = 0; i < m_panes.size(); ++i) {
        m_panes[i]->setVisible(i == index);
        m_panes[i]->setEnabled(i == index);
    }
}

// Places the buttons from the right edge inwards, then gives the rest to the tab strip and the
// panes. It depends on the window size alone and can be called at any time after the pages are
// built.
void frmOptions::LayoutControls()
{
    // A minimized window's size says nothing about the room the controls will have.
    if (isMinimized())
        return;
    const int edge = Twips::ToPixels(kEdge);
    // One common size, large enough for the widest of the three captions.
    const QSize button = m_apply->sizeHint().expandedTo(m_ok->sizeHint()).expandedTo(m_cancel->sizeHint());
    const int top = height() - edge - button.height();
    int right = width() - edge;
    // Listed from right to left, so on screen they read OK, Cancel, Apply.
    for (QPushButton* b : {m_apply, m_cancel, m_ok}) {
        b->setGeometry(right - button.width(), top, button.width(), button.height());
        right -= button.width() + edge;
    }
    const int stripHeight = height() - Twips::ToPixels(kAboveButtons) - button.height();
    const int tabHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(edge, edge, width() - 2 * edge, tabHeight);
    m_tabClient->setGeometry(edge, edge + tabHeight, width() - 2 * edge, stripHeight - tabHeight);
    // The area inside the frame, so the panes do not cover its border.
    const QRect client = m_tabClient->contentsRect();
    for (QWidget* pane : m_panes)
        pane->setGeometry(client);
}

// Checks the boxes' text before anything is saved. On the first bad number it shows the Editing
// page, reports the allowed range and selects the text, then returns false.
bool frmOptions::CheckNumbers()
{
    for (const NumberRange& range : kNumberRanges) {
        auto* box = findChild<QLineEdit*>(QLatin1String(range.control));
        bool ok = false;
        // Besides empty text, ok is false for digits too long for an int, so overflow is refused
        // like any other bad value.
        const int value = box->text().toInt(&ok);
        if (ok && value >= range.minimum && value <= range.maximum)
            continue;
        m_tabs->setCurrentIndex(1);
        // Needed if the tab is already current, as setCurrentIndex then sends no signal. The page
        // must be visible for the focus set below to take effect.
        ShowPage(1);
        const QString text = UiText(UiTextId::PleaseEnterAWholeNumberFrom)
                                 .replace(QStringLiteral("%1"), QString::number(range.minimum))
                                 .replace(QStringLiteral("%2"), QString::number(range.maximum));
        // The callback may be unset; the box is still focused and the value still refused.
        if (MessageBox)
            MessageBox(text, 0, UiText(UiTextId::QuorixXMLEditor));
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}

// The number check comes first, so a refusal leaves options, font and sets untouched. After that
// the controls are saved, the font size is clamped, the application font updated and the set model
// handed over.
bool frmOptions::ApplyChanges()
{
    if (!CheckNumbers())
        return false;
    CommonGeneral::SaveControlsToOptions(this);

    OptionsDictionary& options = GlobalModule::Options();
    const QString sizeKey = QStringLiteral("ApplicationFontSize");
    double size = 0;
    // Works on the option just saved: 20 becomes 14 and 6 becomes 8, while 11 stays. Text that is
    // not a number is left alone.
    if (OptionsDictionary::ParseNumber(options.Text(sizeKey), &size)) {
        if (size < kFontSizeMinimum)
            options.Set(sizeKey, kFontSizeMinimum);
        else if (size > kFontSizeMaximum)
            options.Set(sizeKey, kFontSizeMaximum);
    }
    const QString fontName = options.Text(QStringLiteral("ApplicationFontName"));
    if (!fontName.isEmpty())
        GlobalModule::gAppFont.setFamily(fontName);
    qint32 points = 0;
    // Reads the size again to pick up the clamped value: after a stored 20 the font gets 14
    // points. If the text does not parse or does not fit, the font keeps its size.
    if (OptionsDictionary::ParseNumber(options.Text(sizeKey), &size) && OptionsDictionary::ToLong(size, &points))
        GlobalModule::gAppFont.setPointSize(points);

    LayoutControls();

    // The names shown in the tree win; they are copied into the sets before the model is handed
    // over.
    for (const QString& key : m_sets->Children(QString()))
        if (const auto set = m_working->GetSetById(key))
            set->Name = m_sets->Text(key);
    // From here on the dialog's edits act on the shared model itself.
    if (Manager* m = Controller())
        m->SetFileExtSetting(m_working);
    return true;
}

// A name already in use selects the existing set instead of adding a second, so names stay unique
// here as they do in the rename handler.
void frmOptions::AddSet()
{
    if (!m_working)
        return;
    const QString name = m_setName->text();
    QString key;
    if (const auto existing = m_working->FindSetByName(name)) {
        key = existing->Id;
    } else {
        const auto set = m_working->AddSet(name);
        m_sets->Add(QString(), KeyedTree::Last, set->Id, set->Name);
        key = set->Id;
    }
    // The row must be selected first: ShowSelectedTreeSet reads the selection back from the tree
    // to choose the set in the model.
    m_sets->Select(key);
    m_sets->EnsureVisible(key);
    ShowSelectedTreeSet();
    MarkDirty();
}

void frmOptions::RemoveSet()
{
    const QString key = m_sets->SelectedKey();
    if (!key.isEmpty() && m_working) {
        m_working->RemoveSet(key);
        m_sets->Remove(key);
        // Shows whichever set the tree has selected after the removal. If there is none, the check
        // marks stay as they are.
        ShowSelectedTreeSet();
    }
    MarkDirty();
}

// Runs the nested dialog on this dialog's working copy, then brings the sets and both lists back
// in line with the extensions it left behind.
void frmOptions::ManageExtensions()
{
    bool changed = false;
    {
        frmOptionExt dialog(this);
        dialog.SetOptionsDialog(this);
        dialog.Load();
        if (DialogRunner)
            DialogRunner(dialog);
        else
            dialog.exec();
        // Read inside the block, because the nested dialog is destroyed at its end.
        changed = dialog.Changed();
    }
    // Sets may still refer to extensions that were just removed, so the model is put in order
    // before the lists are rebuilt from it.
    m_working->Normalize();
    FillAvailableExtensions();
    ShowSelectedTreeSet();
    if (changed)
        MarkDirty();
    else
        ClearDirty();
}

// Starts from the labels and writes back only to them; the options and the application font follow
// in ApplyChanges. Cancelling the font dialog changes nothing.
void frmOptions::SelectFont()
{
    CommonDialog dialog(this);
    dialog.Flags = CommonDialog::CFScreenFonts | CommonDialog::CFLimitSize;
    dialog.Min = kFontSizeMinimum;
    dialog.Max = kFontSizeMaximum;
    dialog.CancelError = true;
    dialog.FontName = m_fontName->text();
    double size = 0;
    // If the label holds no number, the font dialog keeps its own starting size.
    if (OptionsDictionary::ParseNumber(m_fontSize->text(), &size))
        dialog.FontSize = size;
    if (!dialog.ShowFont())
        return;
    m_fontName->setText(dialog.FontName);
    m_fontSize->setText(QString::number(dialog.FontSize));
    MarkDirty();
}

// OK, Cancel and Escape all end here, so position and tab are remembered even when the edits are
// dropped.
void frmOptions::done(int result)
{
    DialogPlacement::Store(this, kSettingsObject);
    if (Manager* m = Controller())
        m->SetParamLong(m->GetSettingsObject(kSettingsObject, true), QStringLiteral("PaneTabIndex"),
                        m_tabs->currentIndex());
    QDialog::done(result);
}

void frmOptions::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        Load();
    QDialog::showEvent(event);
}

void frmOptions::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar keeps the changes, as OK does; a refused
    // value keeps the window open.
    if (!ApplyChanges()) {
        event->ignore();
        return;
    }
    // QDialog's handler rejects the dialog, which runs done as well. The result is therefore
    // Rejected although the values were applied.
    QDialog::closeEvent(event);
}

void frmOptions::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// Returning true ends the event here, so the watched widget never sees the key. Everything not
// handled goes on to QDialog.
bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        // Packs the modifiers into bits: 1 for Shift, 2 for Ctrl, 4 for Alt. Qt reports Shift+Tab
        // as Key_Backtab, hence the second test; Ctrl+Tab gives 2 and Ctrl+Shift+Tab gives 3.
        const int shift = ((mods & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab ? 1 : 0) | 2
                          | (mods & Qt::AltModifier ? 4 : 0);
        // CycleTabs counts tabs from 1 and QTabBar from 0, hence the +1 going in and the -1 coming
        // out.
        const int next = ManagerUtil::CycleTabs(m_tabs->count(), m_tabs->currentIndex() + 1, 9, shift);
        m_tabs->setCurrentIndex(next - 1);
        return true;
    }
    // The cast gives null for anything but a line edit, and null is not in the list. Keys without
    // text, such as the arrows, are passed on.
    if (m_numberBoxes.contains(qobject_cast<QLineEdit*>(watched)) && !key->text().isEmpty()) {
        // The letter a is 97 and is dropped, 5 is 53 and passes. Backspace, 8, and Ctrl+V, 22, are
        // below 32 and pass; what a paste brings in is checked by DigitsOnly.
        const int code = key->text().at(0).unicode();
        // Printable characters other than digits are dropped; editing keys pass.
        if (code >= 32 && ManagerUtil::FilterDigitKey(code) == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
