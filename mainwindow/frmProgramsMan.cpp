/*
 * Lets the user edit a short list of programs through a tree, three text boxes and a few buttons.
 * Load copies the stored entries into a detached fragment, and edits then go to that fragment. The
 * key of a tree item is the id of its entry, which is how a click, a drop or a typed character
 * finds the element to change. Tree and fragment therefore have to change together and keep the
 * same order. OK moves the fragment's content into the stored list through CommitPrograms, while
 * Cancel leaves that list as it was.
 */
#include "mainwindow/frmProgramsMan.h"

#include "core/Controller.h"
#include "core/LogCategories.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "mainwindow/DialogPlacement.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/KeyedTree.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qrx::xml;

namespace {

// Restore and Store must use the same name, or the dialog would not find its saved placement
// again.
const QString kSettingsObject = QStringLiteral("FormProgramsMan");
// A key no entry id takes ("p" + number): the moved tree item holds it for
// a moment.
const QString kMovingKey = QStringLiteral("moving");

// The tag is "c=" plus the number, so 6411 gives c=6411. The buddy takes the focus when the user
// presses the letter marked with & in the text.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int number, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("tag", QStringLiteral("c=") + QString::number(number));
    label->setBuddy(buddy);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int number)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("tag", QStringLiteral("c=") + QString::number(number));
    // Push buttons in a QDialog are auto-default at first and would take over Enter while they
    // have the focus. With this off, Enter stays with OK, which the constructor makes the default.
    button->setAutoDefault(false);
    return button;
}

// Comments, text and other elements fail this test: LoadPrograms copies them along but gives them
// no id and no tree item.
bool IsEntry(const DomNode& n)
{
    return n.nodeType() == DomNodeType::Element && n.nodeName() == QLatin1String("object");
}

} // namespace

frmProgramsMan::frmProgramsMan(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
    , m_programs(new KeyedTree(this))
    , m_caption(new QLineEdit(this))
    , m_program(new QLineEdit(this))
    , m_argument(new QLineEdit(this))
    , m_add(Button(this, "cmdAdd", QStringLiteral("&Add"), 622))
    , m_remove(Button(this, "cmdRemove", QStringLiteral("&Remove"), 611))
    , m_browse(Button(this, "cmdBrowse", QStringLiteral("&Browse"), 6219))
    , m_ok(Button(this, "cmdOk", QStringLiteral("&OK"), 601))
    , m_cancel(Button(this, "cmdCancel", QStringLiteral("&Cancel"), 602))
{
    setObjectName(QStringLiteral("frmProgramsMan"));
    setWindowTitle(QStringLiteral("Programs on Tools Menu"));
    setProperty("tag", QStringLiteral("c=6400"));
    m_programs->setObjectName(QStringLiteral("trePrograms"));
    m_programs->setRootIsDecorated(false);
    m_programs->SetLabelEdit(true);
    m_programs->SetDragAndDrop(true);
    m_caption->setObjectName(QStringLiteral("txtProgramCaption"));
    m_program->setObjectName(QStringLiteral("txtProgram"));
    m_argument->setObjectName(QStringLiteral("txtArgument"));
    m_ok->setDefault(true);

    auto* listLabel = Label(this, "lblPrograms", QStringLiteral("List of Programs on &Menu:"), 6411, m_programs);
    auto* captionLabel = Label(this, "lblProgramCaption", QStringLiteral("Selected Item's Cap&tion:"), 6412, m_caption);
    auto* programLabel = Label(this, "lblPragramDesc", QStringLiteral("Selected Item's &Program:"), 6413, m_program);
    auto* argumentLabel = Label(this, "lblArgument", QStringLiteral("The Program's Ar&gument:"), 6414, m_argument);
    // These make sense only while an entry is selected, so UpdateControls shows or hides them
    // together.
    m_entryControls = {captionLabel, m_caption, programLabel, m_program, argumentLabel, m_argument};

    auto* grid = new QGridLayout(this);
    grid->addWidget(listLabel, 0, 0, 1, 2);
    grid->addWidget(m_programs, 1, 0, 4, 1);
    grid->addWidget(m_add, 1, 1);
    grid->addWidget(m_remove, 2, 1);
    grid->setRowStretch(3, 1);
    grid->addWidget(captionLabel, 5, 0, 1, 2);
    grid->addWidget(m_caption, 6, 0);
    grid->addWidget(programLabel, 7, 0, 1, 2);
    grid->addWidget(m_program, 8, 0);
    grid->addWidget(m_browse, 8, 1);
    grid->addWidget(argumentLabel, 9, 0, 1, 2);
    grid->addWidget(m_argument, 10, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 11, 0, 1, 2);
    // The window follows the size hint of its layout, so it shrinks or grows when UpdateControls
    // hides or shows the entry controls.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    m_programs->setFixedHeight(m_programs->fontMetrics().height() * 10);
    m_programs->setMinimumWidth(m_programs->fontMetrics().averageCharWidth() * 48);

    connect(m_add, &QPushButton::clicked, this, &frmProgramsMan::Add);
    connect(m_remove, &QPushButton::clicked, this, &frmProgramsMan::Remove);
    connect(m_browse, &QPushButton::clicked, this, &frmProgramsMan::Browse);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The list is stored before accept() ends the dialog, so code that reacts to the accepted
        // result already finds the new entries.
        CommitPrograms();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_programs, &KeyedTree::NodeClick, this, &frmProgramsMan::UpdateControls);
    connect(m_programs, &KeyedTree::NodeDrop, this, &frmProgramsMan::DropItem);
    // The edited item need not be the selected one, hence the lookup by its own key.
    m_programs->SetAfterLabelEdit([this](QTreeWidgetItem* item, const QString& newText, bool&) {
        AfterLabelEdit(m_programs->Key(item), newText);
    });

    // Each change of a box goes into the selected entry at once.
    connect(m_caption, &QLineEdit::textChanged, this, [this](const QString& text) {
        // m_filling is set while UpdateControls or AfterLabelEdit put text into the boxes. Such
        // text comes from the entry and must not be written back; typing and Browse leave the flag
        // unset.
        if (m_filling)
            return;
        const DomElement entry = SelectedEntry();
        if (entry.isNull())
            return;
        Controller()->SetExternalProgramCaption(entry, text);
        m_programs->SetText(m_programs->SelectedKey(), text);
    });
    connect(m_program, &QLineEdit::textChanged, this, [this](const QString& text) {
        const DomElement entry = SelectedEntry();
        if (!m_filling && !entry.isNull())
            Controller()->SetExternalProgramPath(entry, text);
    });
    connect(m_argument, &QLineEdit::textChanged, this, [this](const QString& text) {
        const DomElement entry = SelectedEntry();
        if (!m_filling && !entry.isNull())
            Controller()->SetExternalProgramArgument(entry, text);
    });
}

void frmProgramsMan::Load()
{
    // Set even when there is no controller, so showEvent does not try again.
    m_loaded = true;
    Manager* m = Controller();
    if (!m)
        return;
    DialogPlacement::Restore(this, kSettingsObject);
    m->LocalizeForm(this, nullptr, false);
    // A fragment has no place in the document tree, so the stored list stays untouched until OK.
    m_working = m->AppSettings().createDocumentFragment();
    m->ResetExternalProgramIds();
    LoadPrograms();
    UpdateControls();
}

void frmProgramsMan::LoadPrograms()
{
    Manager* m = Controller();
    const DomElement stored = m->ExternalProgramList();
    if (stored.isNull() || m_working.isNull())
        return;
    try {
        for (DomNode c = stored.firstChild(); !c.isNull(); c = c.nextSibling())
            m_working.appendChild(c.cloneNode(true));
        for (DomNode c = m_working.firstChild(); !c.isNull();) {
            // Read ahead, because removeChild() below detaches c, and asking it for its sibling
            // afterwards would end the loop early.
            const DomNode next = c.nextSibling();
            if (IsEntry(c)) {
                const DomElement entry = c.toElement();
                // The id is drawn before the caption is checked, so a dropped entry leaves a gap:
                // the captions A, empty and C end up as p1 and p3.
                const QString id = m->NextExternalProgramId();
                m->SetSettingsObjectName(entry, id);
                QString caption, program, argument;
                m->GetExternalProgram(entry, caption, program, argument);
                if (caption.isEmpty())
                    m_working.removeChild(c);
                else
                    m_programs->Add(QString(), KeyedTree::Last, id, caption);
            }
            c = next;
        }
    } catch (const DomError&) {
        // What was copied so far stays; OK writes nothing else.
    }
    const QStringList keys = m_programs->Children(QString());
    if (!keys.isEmpty())
        m_programs->Select(keys.first());
}

// Gives the element inside the working copy, so changes made through it are what OK will store. It
// is null without a selection or a controller, and callers test for that.
DomElement frmProgramsMan::SelectedEntry() const
{
    const QString key = m_programs->SelectedKey();
    if (key.isEmpty() || !Controller())
        return {};
    return Controller()->GetExternalProgramById(m_working, key);
}

void frmProgramsMan::UpdateControls()
{
    const DomElement entry = SelectedEntry();
    QString caption, program, argument;
    if (!entry.isNull())
        Controller()->GetExternalProgram(entry, caption, program, argument);
    // The three values were read before the first setText(), and the flag keeps the textChanged
    // handlers from storing them again.
    m_filling = true;
    m_caption->setText(caption);
    m_program->setText(program);
    m_argument->setText(argument);
    m_filling = false;
    for (QWidget* w : m_entryControls)
        w->setVisible(!entry.isNull());
    m_browse->setEnabled(!entry.isNull());
    m_remove->setEnabled(!entry.isNull());
    // With eight programs Add is still enabled, with nine it is not. Loading does not cap the
    // list, hence the comparison with "less than" instead of a test for exactly nine.
    m_add->setEnabled(m_programs->Count() < MaxPrograms);
}

void frmProgramsMan::AfterLabelEdit(const QString& key, const QString& newText)
{
    const DomElement entry = Controller() ? Controller()->GetExternalProgramById(m_working, key) : DomElement();
    if (entry.isNull())
        return;
    Controller()->SetExternalProgramCaption(entry, newText);
    if (key == m_programs->SelectedKey()) {
        // Without the flag the caption box would send the same text back to the entry and to the
        // tree item that was just edited.
        m_filling = true;
        m_caption->setText(newText);
        m_filling = false;
    }
}

void frmProgramsMan::Add()
{
    Manager* m = Controller();
    if (!m || m_working.isNull() || m_programs->Count() >= MaxPrograms)
        return;
    const QString caption = QStringLiteral("New Program");
    const DomElement entry = m->AddExternalProgram(m_working, caption, QString(), QString());
    // The new entry already carries its id. Using it as the tree key is what lets SelectedEntry
    // find the entry later.
    const QString id = m->SettingsObjectName(entry);
    if (m_programs->Add(QString(), KeyedTree::Last, id, caption))
        m_programs->Select(id);
    UpdateControls();
}

void frmProgramsMan::Remove()
{
    // Fetched first, since the lookup needs the selected key, which goes away with the tree item.
    DomElement entry = SelectedEntry();
    if (entry.isNull())
        return;
    m_programs->Remove(m_programs->SelectedKey());
    try {
        m_working.removeChild(entry);
    } catch (const DomError& e) {
        qCWarning(lcWindow) << "could not remove a program entry:" << e.description();
    }
    UpdateControls();
}

void frmProgramsMan::Browse()
{
    CommonDialog dialog(this);
    dialog.Filter = QStringLiteral("Programs|*|All Files|*.*");
    dialog.FilterIndex = 1;
    dialog.FileName = m_program->text();
    if (!dialog.ShowOpen())
        return;
    // No separate store is needed: the textChanged handler of the box passes the new path on to
    // the selected entry.
    m_program->setText(QFileInfo(dialog.FileName).absoluteFilePath());
}

void frmProgramsMan::DropItem(const QString& sourceKey, const QString& targetKey, bool copy)
{
    Manager* m = Controller();
    if (!m || sourceKey.isEmpty() || targetKey.isEmpty() || !m_programs->Exists(sourceKey)
        || !m_programs->Exists(targetKey) || !ManagerUtil::IsNotAncestorNode(*m_programs, sourceKey, targetKey))
        return;
    // The menu shows nine programs: a copy beyond them could never be run.
    if (copy && m_programs->Count() >= MaxPrograms)
        return;
    QString selected;
    if (copy) {
        // The fragment is changed first, and an empty id ends the drop before the tree is touched,
        // so the two stay in step. Dropping p3 on p1 puts the copy ahead of p1.
        const QString id = m->MoveOrCopyExternalProgram(m_working, sourceKey, targetKey, false);
        if (id.isEmpty())
            return;
        selected = ManagerUtil::MoveOrCopyTreeNode(*m_programs, sourceKey, targetKey, id, KeyedTree::Previous, false);
    } else {
        // A move keeps the number of entries, so the limit does not apply to it.
        if (m->MoveOrCopyExternalProgram(m_working, sourceKey, targetKey, true).isEmpty())
            return;
        selected =
            ManagerUtil::MoveOrCopyTreeNode(*m_programs, sourceKey, targetKey, kMovingKey, KeyedTree::Previous, true);
    }
    if (!selected.isEmpty())
        m_programs->Select(selected);
    UpdateControls();
}

void frmProgramsMan::CommitPrograms()
{
    Manager* m = Controller();
    // Tested before anything is deleted: a dialog that never got a working copy must not empty the
    // stored list.
    if (!m || m_working.isNull())
        return;
    DomElement stored = m->ExternalProgramList();
    if (stored.isNull())
        return;
    try {
        // The first child is asked for anew on each pass, because the previous one is gone. Call
        // this once per Load: appending the fragment empties it, so a second call would clear the
        // list and have nothing to put back.
        while (!stored.firstChild().isNull())
            stored.removeChild(stored.firstChild());
        // Inserting the fragment moves every entry over in list order.
        stored.appendChild(m_working);
    } catch (const DomError& e) {
        qCWarning(lcWindow) << "could not store the external program list:" << e.description();
    }
}

void frmProgramsMan::done(int result)
{
    // accept() and reject() both end here, so the placement is kept after Cancel too. It is taken
    // before the base class hides the window.
    DialogPlacement::Store(this, kSettingsObject);
    QDialog::done(result);
}

void frmProgramsMan::showEvent(QShowEvent* event)
{
    // Loading comes before the base class handles the event, so placement and texts are set by
    // then. A caller may also have run Load earlier.
    if (!m_loaded)
        Load();
    QDialog::showEvent(event);
}
