// The Tools menu: the programs the user put on it, and the dialogs behind it.
#include "mainwindow/frmMain.h"

#include "core/Controller.h"
#include "core/LogCategories.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/OptionsDictionary.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "mainwindow/ExternalProgramCommand.h"
#include "mainwindow/frmOptions.h"
#include "mainwindow/frmProgramsMan.h"
#include "platform/xml/DomError.h"
#include "view/frmView.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace qrx::xml;

namespace {

// The count comes from the programs dialog, so the menu has one fixed item for each entry that the
// dialog's limit allows.
constexpr int kProgramItems = frmProgramsMan::MaxPrograms;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// Lets the loops skip text, comments and other elements between the entries. Both the menu builder
// and RunExternalProgram count with this test, and their numbers agree only while they share it.
bool IsEntry(const DomNode& n)
{
    return n.nodeType() == DomNodeType::Element && n.nodeName() == QLatin1String("object");
}

QString ItemName(int index)
{
    return QStringLiteral("mnuToolsProgram(%1)").arg(index);
}

} // namespace

// Creates the whole fixed set of program items once, disabled, with only item 1 visible as a
// placeholder. BuildToolsProgramsMenu later only changes their text and state, so the connections
// made here last.
void frmMain::BuildToolsMenuItems()
{
    QMenu* programs = Menu(QStringLiteral("mnuToolsPrograms"));
    for (int i = 1; i <= kProgramItems; ++i) {
        QAction* item = programs->addAction(i == 1 ? QStringLiteral("(") + UiText(UiTextId::None) + QStringLiteral(")")
                                                   : QString());
        const QString name = ItemName(i);
        item->setObjectName(name);
        item->setProperty("index", i);
        item->setEnabled(false);
        item->setVisible(i == 1);
        m_items.insert(name, item);
        // The lambda copies i, so each item keeps its own 1-based number, the same one that is in
        // its object name and its "index" property.
        connect(item, &QAction::triggered, this, [this, i] { RunExternalProgram(i); });
    }
    connect(Item(QStringLiteral("mnuToolsProgramsMan")), &QAction::triggered, this, &frmMain::ShowProgramsManager);
    connect(Item(QStringLiteral("mnuToolsOptions")), &QAction::triggered, this, &frmMain::ShowOptions);
}

// Fills the fixed items from the stored list and resets the rest, so it can be run again after
// each change of the list. An entry without a caption is removed from the list itself, not just
// passed over. Entries beyond the last item are neither shown nor examined.
void frmMain::BuildToolsProgramsMenu()
{
    Manager* m = Controller();
    if (!m)
        return;
    DomElement list = m->ExternalProgramList();
    // Names the next free item and moves on only when a caption is shown. With the captions "A",
    // "" and "B", A takes item 1, the empty entry is removed and B takes item 2, which leaves
    // position at 3.
    int position = 1;
    try {
        for (DomNode c = list.isNull() ? DomNode() : list.firstChild(); !c.isNull() && position <= kProgramItems;) {
            // Fetched before the entry can be removed, because a node taken out of its parent no
            // longer leads to its siblings.
            const DomNode next = c.nextSibling();
            if (IsEntry(c)) {
                QString caption, program, argument;
                m->GetExternalProgram(c.toElement(), caption, program, argument);
                if (caption.isEmpty()) {
                    list.removeChild(c);
                } else {
                    QAction* item = Item(ItemName(position++));
                    item->setText(caption);
                    item->setVisible(true);
                    item->setEnabled(true);
                }
            }
            c = next;
        }
    } catch (const DomError& e) {
        // An error while reading is only logged. The items filled so far stay, and the loop below
        // still resets the others from position on.
        qCWarning(lcWindow) << "could not read the external program list:" << e.description();
    }
    // With position at 3, items 3 and up are disabled and hidden. When nothing was shown, position
    // is still 1, and item 1 stays visible but disabled as the placeholder.
    for (int i = position; i <= kProgramItems; ++i) {
        QAction* item = Item(ItemName(i));
        item->setEnabled(false);
        if (i == 1) {
            item->setText(QStringLiteral("(") + UiText(UiTextId::None) + QStringLiteral(")"));
            item->setVisible(true);
        } else {
            item->setVisible(false);
        }
    }
}

// Finds the entry again by counting instead of keeping it from the time the menu was built. The
// index matches because BuildToolsProgramsMenu has removed the entries without a caption; one left
// in front would shift the numbers. An index past the end finds no entry, and nothing runs.
void frmMain::RunExternalProgram(int index)
{
    Manager* m = Controller();
    if (!m || index < 1)
        return;
    const DomElement list = m->ExternalProgramList();
    DomElement entry;
    int n = 0;
    for (DomNode c = list.isNull() ? DomNode() : list.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (IsEntry(c) && ++n == index) {
            entry = c.toElement();
            break;
        }
    }
    if (entry.isNull())
        return;
    QString caption, stored, argument;
    m->GetExternalProgram(entry, caption, stored, argument);
    if (stored.isEmpty())
        return;
    const QString program = ExternalProgramCommand::ProgramPath(stored);
    const QFileInfo file(program);
    // A folder also exists as a path, so it is ruled out separately and gets the same message as a
    // missing file.
    if (!file.exists() || file.isDir()) {
        ShowMessageBox(TextNamingFile(UiText(UiTextId::FileDoesntExist), program), 0,
                       UiText(UiTextId::QuorixXMLEditor));
        return;
    }

    QStringList arguments;
    frmView* view = nullptr;
    // Only an argument with %1 involves the document. Without the mark, or without an active view
    // that has a document, the program starts with no commit of edits and no question about
    // saving.
    if (argument.contains(QLatin1String("%1")) && GetActiveView(view) && view->Document()) {
        // This shared pointer keeps the document alive while the message box and the save below
        // run.
        const std::shared_ptr<Document> document = view->Document();
        // The program reads the file: what an open form holds goes into the
        // document first, so that the question below counts it; a refused
        // text is told and nothing runs.
        if (!document->CommitPendingEdits()) {
            ShowLastError(false, true);
            return;
        }
        if (!document->SavedToFile()) {
            // Yes saves first and gives up if that fails, No goes on without saving, and any other
            // answer starts nothing.
            const int answer = ShowMessageBoxById(UiTextId::TheXMLDocumentFileHasNot, 3, UiTextId::QuorixXMLEditor);
            if (answer == kAnswerYes) {
                if (!SaveBeforeProgram(view))
                    return;
            } else if (answer != kAnswerNo) {
                return;
            }
        }
        // Read only after the save, since saving under a new name can change the path.
        const QString path = document->FilePath();
        arguments = ExternalProgramCommand::Arguments(argument, &path);
    } else {
        arguments = ExternalProgramCommand::Arguments(argument, nullptr);
    }

    QString reason;
    // A starter set in m_processStarter takes the place of the real process start. Either one may
    // fill reason, which is added to the failure message only when it is not empty.
    const bool started = m_processStarter ? m_processStarter(program, arguments, reason)
                                          : ExternalProgramCommand::Start(program, arguments, reason);
    if (!started) {
        QString text = UiText(UiTextId::TheProgramCouldNotBeStarted) + QStringLiteral("\n") + program;
        if (!reason.isEmpty())
            text += QStringLiteral("\n") + reason;
        ShowMessageBox(text, 0, UiText(UiTextId::QuorixXMLEditor));
    }
}

// Returns true only when the save succeeded; on false, RunExternalProgram stops without starting
// the program.
bool frmMain::SaveBeforeProgram(frmView* view)
{
    // Only a document without its file needs a name; the others are saved
    // where they are.
    if (!view->Document()->HasFilePath())
        return SaveViewAs(view);
    // Cleared first, so that a message found after a failed save comes from this save and not from
    // an earlier command.
    Manager* m = Controller();
    if (m)
        m->ClearStatus();
    if (view->SaveDocument())
        return true;
    // The general text is used only if the save left no message of its own, so a more exact reason
    // is not overwritten.
    if (m && m->StatusMessage().isEmpty())
        m->SetStatusMessage(UiText(UiTextId::SavingToAFileFailedIf));
    if (m)
        m->SetStatusOk(false);
    ShowLastError(false, true);
    return false;
}

// The inner block destroys the dialog before the child windows are shown again. The menu is
// rebuilt however the dialog was closed, because its result is not looked at.
void frmMain::ShowProgramsManager()
{
    {
        frmProgramsMan dialog(this);
        dialog.Load();
        RunDialog(dialog);
    }
    ShowHiddenChildWindows();
    BuildToolsProgramsMenu();
}

// The callbacks route the dialog's own nested dialogs and messages through this window, and they
// are set before Load so that they are there from the start. The steps after the block also run
// when the dialog was cancelled.
void frmMain::ShowOptions()
{
    {
        frmOptions dialog(this);
        dialog.DialogRunner = [this](QDialog& nested) { return RunDialog(nested); };
        dialog.MessageBox = [this](const QString& prompt, int buttons, const QString& title) {
            return ShowMessageBox(prompt, buttons, title);
        };
        dialog.Load();
        RunDialog(dialog);
    }
    ShowHiddenChildWindows();
    LayoutFrame();
    ReadRecentListLimits();
    SaveWindowSettings();
}
