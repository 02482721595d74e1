/*
 * Lets the user edit the list of file extensions held in the working settings of the options
 * dialog. Load copies the extensions into a tree, adding and removing change only that tree, and
 * CommitExtensions writes it back on OK or when the window is closed from the title bar. The tree
 * key carries the link between the two: a stored extension keeps its id as key, and a newly typed
 * one has an empty key until it is committed. m_options must be set before Load, or the list stays
 * empty and nothing is written back.
 */
#include "mainwindow/frmOptionExt.h"

#include "core/FileExtSetting.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "mainwindow/DialogPlacement.h"
#include "mainwindow/frmOptions.h"
#include "platform/ui/KeyedTree.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

const QString kSettingsObject = QStringLiteral("FormOptionExt");

// Uses the shared helper when there is one and a temporary one otherwise, so the check also works
// before the globals are set up.
bool IsValidExtension(const QString& text)
{
    if (ManagerUtil* util = GlobalModule::gManagerUtil.get())
        return util->IsValidExtensionName(text);
    ManagerUtil util;
    return util.IsValidExtensionName(text);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int number)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("tag", QStringLiteral("c=") + QString::number(number));
    // Qt would otherwise make a focused button the default one. With this off, Enter goes to OK,
    // which the constructor makes the default.
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmOptionExt::frmOptionExt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
    , m_text(new QLineEdit(this))
    , m_add(Button(this, "cmdExtAdd", QStringLiteral("&Add This"), 3903))
    , m_extensions(new KeyedTree(this))
    , m_remove(Button(this, "cmdExtRemove", QStringLiteral("&Remove"), 611))
    , m_ok(Button(this, "cmdOK", QStringLiteral("&OK"), 601))
    , m_cancel(Button(this, "cmdCancel", QStringLiteral("&Cancel"), 602))
{
    setObjectName(QStringLiteral("frmOptionExt"));
    setWindowTitle(QStringLiteral("Extensions"));
    setProperty("tag", QStringLiteral("c=3901"));
    m_text->setObjectName(QStringLiteral("txtExt"));
    m_extensions->setObjectName(QStringLiteral("treMasterExt"));
    m_extensions->setRootIsDecorated(false);
    // Both buttons start disabled: Add waits for a valid text, and Remove for a current item in
    // the list.
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    m_ok->setDefault(true);

    auto* newLabel = new QLabel(QStringLiteral("&New Extension :"), this);
    newLabel->setProperty("tag", QStringLiteral("c=3902"));
    newLabel->setBuddy(m_text);
    auto* listLabel = new QLabel(QStringLiteral("&Extensions :"), this);
    listLabel->setProperty("tag", QStringLiteral("c=3904"));
    listLabel->setBuddy(m_extensions);

    auto* grid = new QGridLayout(this);
    grid->addWidget(newLabel, 0, 0, 1, 2);
    grid->addWidget(m_text, 1, 0);
    grid->addWidget(m_add, 1, 1);
    grid->addWidget(listLabel, 2, 0, 1, 2);
    grid->addWidget(m_extensions, 3, 0, 2, 1);
    grid->addWidget(m_remove, 3, 1, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    // The dialog is held at the size its layout asks for, so the fixed list height set next,
    // twelve text lines, also decides the height of the dialog.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    m_extensions->setFixedHeight(m_extensions->fontMetrics().height() * 12);

    connect(m_text, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(IsValidExtension(text)); });
    connect(m_add, &QPushButton::clicked, this, &frmOptionExt::AddExtension);
    connect(m_remove, &QPushButton::clicked, this, &frmOptionExt::RemoveExtension);
    connect(m_extensions, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_remove->setEnabled(current != nullptr); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Committed before accept, so the working settings are already up to date when the caller
        // gets control back.
        CommitExtensions();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Cancel leaves the working settings alone, since the edits exist only in the tree, and it
        // takes back the changed mark.
        m_changed = false;
        reject();
    });
}

// Can be called by the owner before showing; m_loaded then stops showEvent from loading a second
// time, which would throw away edits made in between.
void frmOptionExt::Load()
{
    m_loaded = true;
    DialogPlacement::Restore(this, kSettingsObject);
    if (Manager* m = GlobalModule::gManager.get())
        m->LocalizeForm(this, nullptr, false);
    m_extensions->Clear();
    if (m_options) {
        const auto& extensions = m_options->WorkingFileExtSetting()->FileExtensions();
        // The id goes in as the tree key, which is how CommitExtensions later knows a stored
        // extension from a new one.
        for (int i = 0; i < extensions.Count(); ++i)
            m_extensions->Add(QString(), KeyedTree::Last, extensions.ItemAt(i)->Id, extensions.ItemAt(i)->extension);
    }
    m_remove->setEnabled(m_extensions->SelectedItem() != nullptr);
}

void frmOptionExt::AddExtension()
{
    const QString text = m_text->text();
    // Checked again here, so an invalid text is not added even if this is reached without the
    // button's own check.
    if (IsValidExtension(text)) {
        bool present = false;
        // The comparison is case-sensitive, so two spellings that differ only in case count as
        // different extensions.
        for (int i = 0; i < m_extensions->topLevelItemCount() && !present; ++i)
            present = m_extensions->topLevelItem(i)->text(0) == text;
        // The empty key marks the item as new; it gets an id only in CommitExtensions.
        if (!present)
            m_extensions->Add(QString(), KeyedTree::Last, QString(), text);
    }
    m_changed = true;
}

void frmOptionExt::RemoveExtension()
{
    if (QTreeWidgetItem* item = m_extensions->SelectedItem())
        m_extensions->RemoveItem(item);
    m_changed = true;
    // Worked out again from the tree, because removing an item may or may not leave another one
    // selected.
    m_remove->setEnabled(m_extensions->SelectedItem() != nullptr);
}

// Rebuilds the working set from the tree: the old contents are cleared, kept extensions return
// under their old ids, and new ones are added last.
void frmOptionExt::CommitExtensions()
{
    if (!m_options)
        return;
    FileExtSetting& working = *m_options->WorkingFileExtSetting();
    // Has to be found before the set is cleared, since the ids are gone afterwards. With the keys
    // e2 and e7 the result is 7, and a key whose rest is not a number counts as 0.
    qint64 highest = 0;
    for (const QString& id : working.FileExtensions().Keys())
        if (id.startsWith(QLatin1Char('e')))
            highest = std::max(highest, id.mid(1).toLongLong());
    working.ClearExtensions();
    // The id of a removed extension is not given again (here or when the
    // defaults are put back): the sets that named it would silently hold
    // another extension. The numbering restarts, so it is moved past them.
    while (highest > 0 && working.NewExtensionId().mid(1).toLongLong() < highest) {
    }
    // New texts wait here until the kept extensions are back under their ids.
    QStringList added;
    for (int i = 0; i < m_extensions->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_extensions->topLevelItem(i);
        const QString key = m_extensions->Key(item);
        if (key.isEmpty())
            added << item->text(0);
        else
            working.AddExtensionWithId(key, item->text(0));
    }
    for (const QString& text : added)
        working.AddExtension(text);
}

// OK, Cancel and the title bar all end here, so the placement that Load restores is stored each
// time.
void frmOptionExt::done(int result)
{
    DialogPlacement::Store(this, kSettingsObject);
    QDialog::done(result);
}

void frmOptionExt::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        Load();
    QDialog::showEvent(event);
}

void frmOptionExt::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar keeps the edits, as OK does.
    CommitExtensions();
    // The base class ends a visible dialog through reject, so the result code is Rejected although
    // the edits have been committed.
    QDialog::closeEvent(event);
}
