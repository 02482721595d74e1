/*
 * Lets the user edit the shortcut-key table and the list of loaded script files in a dialog of two
 * pages. The constructor builds the controls, restores place and page from the settings and fills
 * the lists from the dispatcher's table and scripts. Presses in the key box go through the event
 * filter into m_recorded, which is joined with the selected job and window kind to make a binding.
 * Edits reach the table at once, but prefix entries and consumed keys follow only in done(). Rows
 * carry ids rather than pointers, since a refill destroys the items.
 */
#include "scripting/frmCustomize.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/QuorixWindowType.h"
#include "core/UiTextNames.h"
#include "platform/ui/AccessKeyGuard.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/xml/DomElement.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "scripting/ShortcutScripts.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The designed English captions of the controls whose text numbers the
// text table does not hold; Delete, Clear and Close come from the table.
const char* const kCaptionForm = "Customize";
const char* const kCaptionKeyboard = "Keyboard";
const char* const kCaptionScriptFile = "Script File";
const char* const kCaptionCurrentKeys = "Curren&t Shortcut Keys Setting";
const char* const kCaptionCommand = "New Shortcut Keys and Related Script";
const char* const kCaptionFunction = "Assign Script:";
const char* const kTipFunction = "Select one function in any scripts to be related with shortcut keys.";
const char* const kCaptionWindow = "&Window :";
const char* const kTipWindow = "The window in which shortcut keys typed are effective.";
const char* const kCaptionShortcutKey = "Shortcut Keys to Assign";
const char* const kCaptionNewKey = "Press Shortcut &Keys :";
const char* const kCaptionAssign = "&Add (or Replace) This Shortcut Key to Setting";
const char* const kCaptionFileList = "List of Loaded Script &Files :";
const char* const kCaptionAddFile = "Add Script &File...";
const char* const kCaptionRemoveFile = "&Remove From Script File List";
const char* const kCaptionReload = "Re&load Script Files";
const char* const kFileLoadedAlready = "Since the script file has been loaded already, the file is not read now.";
const char* const kModuleExists =
    "Can't read script to the module with that name, because the module with that name exists.";
const char* const kModulePrompt = "Module Name?";
const char* const kModuleTitle = "Module Name";
// Qt's filter syntax: patterns in brackets, with two semicolons between one filter and the next.
const char* const kScriptFilter = "JScript or XML (*.js *.xml);;All (*)";

// Minimum and default size in twips.
constexpr int kMinWidth = 7800;
constexpr int kMinHeight = 6400;
constexpr int kDefaultLeft = 1000;
constexpr int kDefaultTop = 1000;
// Must equal the number of pages BuildControls adds; it bounds the stored page index, so 2 admits
// 0 and 1.
constexpr int kTabCount = 2;
constexpr int kKeyTab = 9;

// The item data role that ties a row to its object: the entry Id in the binding list, the public
// id in the file list, and "package.job" in the job tree.
constexpr int kRoleKey = Qt::UserRole;

QString Tr(const char* text)
{
    return QString::fromUtf8(text);
}

// Without a Manager this is a default-constructed element, so callers check for the Manager before
// they read or write through it.
qrx::xml::DomElement SettingsObject()
{
    Manager* m = GlobalModule::gManager.get();
    return m ? m->GetSettingsObject(QStringLiteral("FormCustomize"), true) : qrx::xml::DomElement();
}

} // namespace

// The dispatcher is held by reference and must outlive the dialog. The order of windowTypes
// matters too: a window kind is known here by its position in that list, counted from 1.
frmCustomize::frmCustomize(ShortcutKeyDispatch& keys, QList<QuorixWindowType> windowTypes, Prompts prompts,
                           QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_keys(keys)
    , m_windowTypes(std::move(windowTypes))
    , m_prompts(std::move(prompts))
{
    setWindowTitle(Tr(kCaptionForm));
    setObjectName(QStringLiteral("frmCustomize"));
    // The controls and their layout must exist before the minimum size is computed and before any
    // list is filled.
    BuildControls();
    // The designed minimum, raised to what the controls need in the font and
    // style in use, so that no control is squeezed at the first size.
    const QSize needed = layout()->totalMinimumSize();
    // A twip is 1/1440 inch, so at 96 pixels to the inch 7800 twips are 520 pixels. If the layout
    // needs 560, the minimum width becomes 560.
    setMinimumSize(std::max(Twips::ToPixels(kMinWidth), needed.width()),
                   std::max(Twips::ToPixels(kMinHeight), needed.height()));
    int tab = 0;
    if (Manager* m = GlobalModule::gManager.get()) {
        const qrx::xml::DomElement settings = SettingsObject();
        const QRect twips(m->GetParamLong(settings, QStringLiteral("Left"), kDefaultLeft),
                          m->GetParamLong(settings, QStringLiteral("Top"), kDefaultTop),
                          m->GetParamLong(settings, QStringLiteral("Width"), kMinWidth),
                          m->GetParamLong(settings, QStringLiteral("Height"), kMinHeight));
        QRect pixels = Twips::ToPixels(twips);
        // A stored size may be smaller than the present minimum, for example after a change of
        // font. It is raised in each direction separately, and the stored position stays.
        pixels.setSize(pixels.size().expandedTo(minimumSize()));
        setGeometry(pixels);
        tab = m->GetParamLong(settings, QStringLiteral("PaneTabIndex"), 0);
        m_scriptFolder = m->GetParamString(settings, QStringLiteral("ScriptOpenFileDialogInitialPath"), QString());
    }
    // The stored index may be out of range; anything but 0 or 1 opens the first page.
    if (tab < 0 || tab >= kTabCount)
        tab = 0;
    m_tabs->setCurrentIndex(tab);
    // Called directly because currentChanged is not emitted when the index stays the same: for tab
    // 0 the signal would not come and the second page would stay enabled.
    ShowPage(tab);
    FillWindowList();
    FillLists(true, QString());
    // The first fill need not change any selection, so the buttons get their starting state here
    // and not from a signal.
    UpdateButtons();
}

// Creates both pages, then connects the signals, and installs the event filter last: findChildren
// sees only widgets that exist by then, so a control added after that loop would miss Ctrl+Tab.
void frmCustomize::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabOptions"));
    outer->addWidget(m_tabs);

    // Keyboard page.
    auto* keyboard = new QWidget;
    keyboard->setObjectName(QStringLiteral("picPane0"));
    auto* keyboardLayout = new QVBoxLayout(keyboard);
    auto* current = new QGroupBox(Tr(kCaptionCurrentKeys));
    auto* currentLayout = new QVBoxLayout(current);
    m_bindings = new QTreeWidget;
    m_bindings->setObjectName(QStringLiteral("treShortCutKeys"));
    m_bindings->setHeaderHidden(true);
    m_bindings->setRootIsDecorated(false);
    currentLayout->addWidget(m_bindings);
    m_delete = new QPushButton(UiText(UiTextId::Delete_610));
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    currentLayout->addWidget(m_delete, 0, Qt::AlignHCenter);
    keyboardLayout->addWidget(current, 4);

    auto* command = new QGroupBox(Tr(kCaptionCommand));
    auto* commandLayout = new QVBoxLayout(command);
    auto* functionLabel = new QLabel(Tr(kCaptionFunction));
    functionLabel->setToolTip(Tr(kTipFunction));
    commandLayout->addWidget(functionLabel);
    m_jobs = new QTreeWidget;
    m_jobs->setObjectName(QStringLiteral("treScriptModuleAndProcedureList"));
    m_jobs->setHeaderHidden(true);
    commandLayout->addWidget(m_jobs, 1);
    auto* windowRow = new QHBoxLayout;
    auto* windowLabel = new QLabel(Tr(kCaptionWindow));
    windowLabel->setToolTip(Tr(kTipWindow));
    m_window = new QComboBox;
    m_window->setObjectName(QStringLiteral("cboWindow"));
    windowLabel->setBuddy(m_window);
    windowRow->addWidget(windowLabel);
    windowRow->addWidget(m_window, 3);
    windowRow->addStretch(2);
    commandLayout->addLayout(windowRow);
    auto* keyFrame = new QGroupBox(Tr(kCaptionShortcutKey));
    auto* keyRow = new QHBoxLayout(keyFrame);
    auto* keyLabel = new QLabel(Tr(kCaptionNewKey));
    m_keyBox = new QLineEdit;
    m_keyBox->setObjectName(QStringLiteral("txtShortCutKeyInput"));
    // It records Alt combinations too.
    AccessKeyGuard::LeaveKeys(m_keyBox);
    keyLabel->setBuddy(m_keyBox);
    m_clear = new QPushButton(UiText(UiTextId::Clear_606));
    m_clear->setObjectName(QStringLiteral("cmdResetShortcutKeyCombination"));
    keyRow->addWidget(keyLabel);
    keyRow->addWidget(m_keyBox, 1);
    keyRow->addWidget(m_clear);
    commandLayout->addWidget(keyFrame);
    m_assign = new QPushButton(Tr(kCaptionAssign));
    m_assign->setObjectName(QStringLiteral("cmdAssignShortcutKey"));
    commandLayout->addWidget(m_assign);
    keyboardLayout->addWidget(command, 6);
    m_tabs->addTab(keyboard, Tr(kCaptionKeyboard));

    // Script File page.
    auto* scripts = new QWidget;
    scripts->setObjectName(QStringLiteral("picPane1"));
    auto* scriptsLayout = new QGridLayout(scripts);
    auto* fileLabel = new QLabel(Tr(kCaptionFileList));
    m_files = new QTreeWidget;
    m_files->setObjectName(QStringLiteral("treScriptFiles"));
    m_files->setHeaderHidden(true);
    fileLabel->setBuddy(m_files);
    m_addFile = new QPushButton(Tr(kCaptionAddFile));
    m_addFile->setObjectName(QStringLiteral("cmdAddScriptFile"));
    m_removeFile = new QPushButton(Tr(kCaptionRemoveFile));
    m_removeFile->setObjectName(QStringLiteral("cmdDeleteScriptFile"));
    m_reload = new QPushButton(Tr(kCaptionReload));
    m_reload->setObjectName(QStringLiteral("cmdReloadScripts"));
    scriptsLayout->addWidget(fileLabel, 0, 0);
    scriptsLayout->addWidget(m_files, 1, 0, 4, 1);
    scriptsLayout->addWidget(m_addFile, 1, 1);
    scriptsLayout->addWidget(m_removeFile, 2, 1);
    scriptsLayout->addWidget(m_reload, 3, 1);
    m_tabs->addTab(scripts, Tr(kCaptionScriptFile));

    m_close = new QPushButton(UiText(UiTextId::Close_607));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_close->setAutoDefault(false);
    outer->addWidget(m_close, 0, Qt::AlignRight);

    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { ShowPage(index); });
    connect(m_keyBox, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // activated fires for a choice by the user only; SelectWindowKind and FillWindowList change
    // the box without coming through here.
    connect(m_window, &QComboBox::activated, this, [this] { UpdateButtons(); });
    connect(m_jobs, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_files, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // Only a click loads a binding into the editing controls. SelectBinding moves the current row
    // from code and so leaves the recorded keys and the chosen job alone.
    connect(m_bindings, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { LoadBinding(item->data(0, kRoleKey).toString()); });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        ClearRecordedKeys();
        m_keyBox->setFocus();
    });
    connect(m_assign, &QPushButton::clicked, this, [this] { AssignShortcutKey(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteBinding(); });
    connect(m_addFile, &QPushButton::clicked, this, [this] { AddScriptFile(); });
    connect(m_removeFile, &QPushButton::clicked, this, [this] { RemoveScriptFile(); });
    connect(m_reload, &QPushButton::clicked, this, [this] { ReloadScripts(); });
    connect(m_close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in another
    // control would then click one of them.
    for (QPushButton* b : {m_delete, m_clear, m_assign, m_addFile, m_removeFile, m_reload})
        b->setAutoDefault(false);
    // The form sees every key first: Ctrl+Tab switches pages from any control.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Returning true ends an event here, while false or the base call lets it go on to the control.
// The page switch is tested before the key box, so Ctrl+Tab is not recorded as a shortcut.
bool frmCustomize::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
            // Qt reports Shift+Tab as Key_Backtab, so the lowest bit is set for that key whatever
            // the modifiers say.
            const int shift = KeyCodes::FromQtModifiers(key->modifiers()) | (key->key() == Qt::Key_Backtab ? 1 : 0);
            // CycleTabs counts pages from 1 and the tab widget from 0: index 0 goes in as 1, and a
            // result of 2 selects index 1.
            const int next = ManagerUtil::CycleTabs(m_tabs->count(), m_tabs->currentIndex() + 1, kKeyTab, shift);
            m_tabs->setCurrentIndex(next - 1);
            return true;
        }
        if (watched == m_keyBox)
            return RecorderKeyPress(*key);
    } else if (event->type() == QEvent::KeyRelease && watched == m_keyBox) {
        // Combinations are taken at the press: the order in which the keys
        // come up again does not matter.
        return true;
    } else if (event->type() == QEvent::ShortcutOverride && watched == m_keyBox) {
        // Every key is the box's while it records, even one the window binds.
        event->accept();
        // Once the override is accepted, Qt sends the key on as an ordinary KeyPress instead of
        // firing the shortcut, and that press is what gets recorded.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The result is the event filter's answer: true swallows the key, false passes it on to the line
// edit and from there to the dialog.
bool frmCustomize::RecorderKeyPress(QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab and Shift+Tab move on, so the keyboard is never held here
        // (Ctrl+Tab has switched pages already).
        return false;
    case Qt::Key_Escape:
        // Escape takes back what was recorded; in an empty box it does what
        // it does in the rest of the dialog.
        if (m_recorded.Count() == 0)
            return false;
        ClearRecordedKeys();
        return true;
    case Qt::Key_Space:
        // Space presses buttons everywhere else: it is never bound.
        return true;
    default:
        break;
    }
    // Nothing is typed into the key box: it records the combination pressed,
    // with the modifiers held at that moment.
    int code = 0;
    int modifiers = 0;
    // A key held down counts once, since its repeats are skipped. A press that yields no code
    // records nothing, yet it is swallowed like the rest so that no character lands in the box.
    if (!key.isAutoRepeat() && KeyCodes::FromKeyEvent(key, code, modifiers))
        RecordKey(code, modifiers);
    return true;
}

// Each call adds one step to the sequence: Ctrl+K followed by Ctrl+C leaves two inputs in
// m_recorded. The input is added before the text is set, because textChanged runs UpdateButtons,
// which reads the count.
void frmCustomize::RecordKey(int keyCode, int modifiers)
{
    auto input = std::make_shared<ShortcutKeyInput>();
    input->SetModifiers(modifiers);
    input->SetKeyCode(short(keyCode));
    m_recorded.Add(input);
    m_keyBox->setText(m_recorded.Description());
}

// The sequence is emptied before the text for the same reason: the text's signal must find a count
// of 0 to disable the Add button.
void frmCustomize::ClearRecordedKeys()
{
    m_recorded.Clear();
    m_keyBox->clear();
}

// The page out of view is disabled as a whole, so its controls do not respond until it is shown
// again.
void frmCustomize::ShowPage(int index)
{
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setEnabled(i == index);
}

void frmCustomize::FillWindowList()
{
    m_window->clear();
    // The item data is the position from 1, so that currentData().toInt(), which gives 0 when
    // nothing is selected, cannot be mistaken for the first kind.
    for (int i = 0; i < m_windowTypes.size(); ++i)
        m_window->addItem(m_windowTypes[i].LongName, i + 1);
    m_window->setCurrentIndex(m_windowTypes.isEmpty() ? -1 : 0);
}

// Takes a position from 1; 0 becomes index -1, which leaves the box without a selection.
void frmCustomize::SelectWindowKind(int position)
{
    m_window->setCurrentIndex(position - 1);
}

// Refills the lists from their sources. Pass false when only bindings changed: the job tree then
// keeps its selection, and the same job can be given another key straight away.
void frmCustomize::FillLists(bool withScripts, const QString& selectPath)
{
    if (withScripts) {
        FillScriptFiles(selectPath);
        FillJobTree();
    }
    FillBindingList();
}

void frmCustomize::FillScriptFiles(const QString& selectPath)
{
    m_files->clear();
    ShortcutScripts* scripts = m_keys.Scripts();
    if (!scripts)
        return;
    for (const ShortcutScripts::Package& package : scripts->Packages()) {
        const bool isPackage = package.entryType == 1;
        auto* item = new QTreeWidgetItem(m_files, {isPackage ? package.name : package.moduleName});
        // Only the top row carries the public id. The detail rows below it have no key, which is
        // why RemoveScriptFile climbs to the parent first.
        item->setData(0, kRoleKey, package.publicId);
        new QTreeWidgetItem(item, {QStringLiteral("File Path : ") + package.filePath});
        if (isPackage)
            new QTreeWidgetItem(item, {QStringLiteral("Public Id : ") + package.publicId});
        new QTreeWidgetItem(item, {QStringLiteral("Module : ") + package.moduleName});
        // Selects the file just added. The comparison is exact, so the caller passes the very path
        // it gave to AddScriptFile.
        if (package.filePath == selectPath)
            m_files->setCurrentItem(item);
    }
}

void frmCustomize::FillJobTree()
{
    m_jobs->clear();
    ShortcutScripts* scripts = m_keys.Scripts();
    if (!scripts)
        return;
    for (const ShortcutScripts::Package& package : scripts->Packages()) {
        if (package.jobs.isEmpty())
            continue;
        auto* item = new QTreeWidgetItem(m_jobs, {package.entryType == 1 ? package.name : package.moduleName});
        // A package row is only a heading; a binding needs a job, so just the rows below it can be
        // selected.
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        for (const ShortcutScripts::Job& job : package.jobs) {
            auto* child = new QTreeWidgetItem(item, {job.name});
            // SelectedJob takes this key apart and SelectJob builds it again, so the three must
            // agree on its form.
            child->setData(0, kRoleKey, package.publicId + QLatin1Char('.') + job.id);
        }
        item->setExpanded(true);
    }
}

void frmCustomize::FillBindingList()
{
    m_rows.Clear();
    // The list is kept in a local for the whole loop because the package and job pointers found
    // below point into it.
    const QList<ShortcutScripts::Package> packages =
        m_keys.Scripts() ? m_keys.Scripts()->Packages() : QList<ShortcutScripts::Package>();
    for (const auto& entry : m_keys.ShortcutKeyTable().Entries()) {
        // Prefix entries are derived from the bindings and have no row of their own.
        if (entry->NonTerminal())
            continue;
        const ShortcutScripts::Package* package = ShortcutScripts::FindPackage(packages, entry->PackageId());
        const ShortcutScripts::Job* job = package ? ShortcutScripts::FindJob(*package, entry->JobId()) : nullptr;
        // Bindings of packages that are not loaded stay in the table unlisted.
        if (!job)
            continue;
        // Stays empty when no window type has the entry's short name; the binding is listed all
        // the same.
        QString window;
        for (const QuorixWindowType& type : m_windowTypes) {
            if (type.ShortName == entry->Window) {
                window = type.LongName;
                break;
            }
        }
        m_rows.Add(entry->Id(), window, entry->ShortcutKeyDescription,
                   package->name + QStringLiteral(" - ") + job->name);
    }
    // The tree is filled from the sorted rows, so its order is theirs and not the table's.
    m_rows.Sort();
    m_bindings->clear();
    for (const auto& row : m_rows.Rows()) {
        // A row reads, for example, "Editor  Ctrl+K : Tools - Format": window, two spaces, key,
        // then package and job.
        auto* item = new QTreeWidgetItem(m_bindings, {row->fldWindow + QStringLiteral("  ") + row->fldKey
                                                      + QStringLiteral(" : ") + row->fldFunction});
        item->setData(0, kRoleKey, row->fldId);
    }
}

QTreeWidgetItem* frmCustomize::BindingItem(const QString& id) const
{
    for (int i = 0; i < m_bindings->topLevelItemCount(); ++i) {
        if (m_bindings->topLevelItem(i)->data(0, kRoleKey).toString() == id)
            return m_bindings->topLevelItem(i);
    }
    return nullptr;
}

// False means the binding has no row, which also happens to one that is in the table but whose job
// is not loaded.
bool frmCustomize::SelectBinding(const QString& id)
{
    QTreeWidgetItem* item = BindingItem(id);
    if (!item)
        return false;
    m_bindings->setCurrentItem(item);
    m_bindings->scrollToItem(item);
    return true;
}

bool frmCustomize::SelectedJob(QString& packageId, QString& jobId) const
{
    const QTreeWidgetItem* item = m_jobs->currentItem();
    // A tree keeps its current item after clearSelection, so being current is not enough: the item
    // must also be selected, and be a job and not a package.
    if (!item || !item->isSelected() || !item->parent())
        return false;
    const QString key = item->data(0, kRoleKey).toString();
    // The split is at the first dot, so any later dot stays in the job id: "tools.edit.copy" gives
    // "tools" and "edit.copy".
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    packageId = key.left(dot);
    jobId = key.mid(dot + 1);
    return true;
}

bool frmCustomize::SelectJob(const QString& packageId, const QString& jobId)
{
    const QString key = packageId + QLatin1Char('.') + jobId;
    for (int i = 0; i < m_jobs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* package = m_jobs->topLevelItem(i);
        for (int j = 0; j < package->childCount(); ++j) {
            if (package->child(j)->data(0, kRoleKey).toString() == key) {
                m_jobs->setCurrentItem(package->child(j));
                return true;
            }
        }
    }
    // Dropping the old selection matters: otherwise Add would bind the loaded keys to whichever
    // job was selected before.
    m_jobs->clearSelection();
    return false;
}

void frmCustomize::UpdateButtons()
{
    m_removeFile->setEnabled(m_files->currentItem() != nullptr && m_files->currentItem()->isSelected());
    QString packageId;
    QString jobId;
    // The same two conditions AssignShortcutKey checks again, so the button is enabled only when a
    // job is selected and at least one key is recorded.
    m_assign->setEnabled(SelectedJob(packageId, jobId) && m_recorded.Count() > 0);
    // Delete is left enabled without a selected row; DeleteBinding then returns without a change.
    m_delete->setEnabled(true);
}

// Copies a listed binding into the editing controls, from where Add can store it again under the
// same or another key. The table itself is not changed.
void frmCustomize::LoadBinding(const QString& id)
{
    const ShortcutKeyTable::Entry binding = m_keys.ShortcutKeyTable().Find(id);
    if (!m_rows.Item(id) || !binding)
        return;
    // Works on a clone, so that recording more keys or clearing the box does not touch the inputs
    // of the binding in the table.
    m_recorded = binding->Inputs().Clone();
    m_keyBox->setText(m_recorded.Description());
    SelectJob(binding->PackageId(), binding->JobId());
    // The fallback for a window kind that is not in the list is the last one: with 4 kinds,
    // position 4 selects index 3. An empty list gives 0 and no selection.
    int position = int(m_windowTypes.size());
    for (int i = 0; i < m_windowTypes.size(); ++i) {
        if (m_windowTypes[i].ShortName == binding->Window) {
            position = i + 1;
            break;
        }
    }
    SelectWindowKind(position);
    // Needed even after the calls above, which emit no signal when the text and the selected job
    // are already the same.
    UpdateButtons();
}

void frmCustomize::AssignShortcutKey()
{
    QString packageId;
    QString jobId;
    if (!SelectedJob(packageId, jobId) || m_recorded.Count() == 0)
        return;
    const int position = m_window->currentData().toInt();
    // Position 0 means that no window kind is selected; the test also guards the index position -
    // 1 below.
    if (position < 1 || position > m_windowTypes.size())
        return;
    auto binding = std::make_shared<InputAndCommand>();
    binding->Window = m_windowTypes[position - 1].ShortName;
    binding->SetInputs(m_recorded.Clone());
    binding->SetPackageId(packageId);
    binding->SetJobId(jobId);
    // Refresh comes after the window, inputs and ids are set and before Put, which files the entry
    // by its Id.
    binding->Refresh();
    // An entry with the same Id (a binding or a prefix entry) becomes this
    // binding and keeps its place.
    m_keys.ShortcutKeyTable().Put(binding);
    FillLists(false, QString());
    if (!SelectBinding(binding->Id()))
        m_bindings->clearSelection();
}

// Removes the selected binding and moves the selection to the row that followed it, so that
// several can be deleted in turn. With rows A, B and C, deleting B selects C, and deleting C
// selects none.
void frmCustomize::DeleteBinding()
{
    QTreeWidgetItem* selected = m_bindings->currentItem();
    if (!selected || !selected->isSelected())
        return;
    const int at = m_bindings->indexOfTopLevelItem(selected);
    QTreeWidgetItem* after = m_bindings->topLevelItem(at + 1);
    // The neighbour's id is read now, because FillLists destroys the items and leaves both item
    // pointers dangling.
    const QString next = after ? after->data(0, kRoleKey).toString() : QString();
    m_keys.ShortcutKeyTable().Remove(selected->data(0, kRoleKey).toString());
    FillLists(false, QString());
    if (!next.isEmpty())
        SelectBinding(next);
}

// Asks for a file, then for a module name unless the file is XML, and refills the lists only if
// the registry took the file. A cancelled file dialog changes nothing.
void frmCustomize::AddScriptFile()
{
    ShortcutScripts* scripts = m_keys.Scripts();
    if (!scripts || !m_prompts.openScriptFile)
        return;
    const QString chosen = m_prompts.openScriptFile(m_scriptFolder);
    if (chosen.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, so the next dialog starts there even
    // if this file is then not added.
    m_scriptFolder = QFileInfo(chosen).absolutePath();
    if (Manager* m = GlobalModule::gManager.get())
        m->SetParamString(SettingsObject(), QStringLiteral("ScriptOpenFileDialogInitialPath"), m_scriptFolder);
    const QFileInfo file(chosen);
    if (file.exists()) {
        const QString path = file.absoluteFilePath();
        const auto tell = [this](const char* text) {
            if (m_prompts.message)
                m_prompts.message(Tr(text));
        };
        if (scripts->IsFileLoaded(path)) {
            tell(kFileLoadedAlready);
        } else {
            QString moduleName;
            bool add = true;
            // An XML file goes in with an empty module name, without a prompt and without the
            // check for a module already loaded.
            if (file.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0) {
                QString proposal = file.completeBaseName();
                // Every character other than an ASCII letter, digit or underscore becomes one
                // underscore: "my-tools.v2.js" proposes "my_tools_v2".
                proposal.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
                bool cancelled = false;
                moduleName = m_prompts.inputBox
                                 ? m_prompts.inputBox(Tr(kModuleTitle), Tr(kModulePrompt), proposal, cancelled)
                                 : proposal;
                // Cancel ends the add: the file does not go to the global module.
                if (cancelled) {
                    add = false;
                } else if (scripts->IsModuleLoaded(moduleName)) {
                    tell(kModuleExists);
                    add = false;
                }
            }
            if (add && scripts->AddScriptFile(path, moduleName))
                FillLists(true, path);
        }
    }
    UpdateButtons();
}

void frmCustomize::RemoveScriptFile()
{
    ShortcutScripts* scripts = m_keys.Scripts();
    QTreeWidgetItem* item = m_files->currentItem();
    if (scripts && item && item->isSelected()) {
        if (item->parent())
            item = item->parent();
        // The lists are refilled only after a successful removal; otherwise the rows and the
        // selection stay as they are.
        if (scripts->Remove(item->data(0, kRoleKey).toString()))
            FillLists(true, QString());
    }
    UpdateButtons();
}

void frmCustomize::ReloadScripts()
{
    if (ShortcutScripts* scripts = m_keys.Scripts())
        scripts->ReloadScripts();
    // Done in any case, so the lists show what is loaded now. Bindings whose job is gone lose
    // their row but stay in the table.
    FillLists(true, QString());
}

// Adding and deleting bindings does not derive the prefix entries again, so it is done once for
// all edits. The derivation comes first, so that the keys are published from the finished table.
void frmCustomize::FinishEditing()
{
    m_keys.ShortcutKeyTable().DerivePrefixBindings();
    m_keys.PublishConsumedKeys();
}

void frmCustomize::done(int result)
{
    // A second call must not save and publish again, so the flag is set before the work; the base
    // class is still called each time.
    if (!m_finished) {
        m_finished = true;
        if (Manager* m = GlobalModule::gManager.get()) {
            const qrx::xml::DomElement settings = SettingsObject();
            // A minimized or maximized window does not have its normal geometry, so the place
            // saved earlier is kept. The page index is saved in either case.
            if (!isMinimized() && !isMaximized()) {
                const QRect twips = Twips::FromPixels(geometry(), QRect());
                m->SetParamLong(settings, QStringLiteral("Left"), twips.left());
                m->SetParamLong(settings, QStringLiteral("Top"), twips.top());
                m->SetParamLong(settings, QStringLiteral("Width"), twips.width());
                m->SetParamLong(settings, QStringLiteral("Height"), twips.height());
            }
            m->SetParamLong(settings, QStringLiteral("PaneTabIndex"), m_tabs->currentIndex());
        }
        FinishEditing();
    }
    QDialog::done(result);
}

// The file dialog's function holds the bare owner pointer, so the owner must outlive the prompts.
// The other two look up the main window at each call.
frmCustomize::Prompts frmCustomize::DefaultPrompts(QWidget* owner)
{
    Prompts prompts;
    prompts.openScriptFile = [owner](const QString& folder) {
        return QFileDialog::getOpenFileName(owner, QString(), folder, Tr(kScriptFilter));
    };
    prompts.inputBox = [](const QString& title, const QString& prompt, const QString& text, bool& cancelled) {
        Manager* m = GlobalModule::gManager.get();
        MainWindowServices* window = m ? m->MainWindow() : nullptr;
        if (!window) {
            // Reported as a cancel, so that AddScriptFile stops instead of taking the empty string
            // for a module name.
            cancelled = true;
            return QString();
        }
        return window->InputBox(title, prompt, text, cancelled);
    };
    prompts.message = [](const QString& text) {
        Manager* m = GlobalModule::gManager.get();
        // A window is found only through a Manager, so m is not null in the call below; without a
        // window the message is dropped.
        if (MainWindowServices* window = m ? m->MainWindow() : nullptr)
            window->ShowMessage(text, m->GetUiText(UiTextId::QuorixXMLEditor));
    };
    return prompts;
}
