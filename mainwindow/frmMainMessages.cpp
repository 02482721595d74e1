// How commands tell the user what happened: panel 1 of the status bar,
// message boxes by text number, and the please-wait window.
#include "mainwindow/frmMain.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/XmlTools.h"
#include "mainwindow/HeldOpenFailures.h"
#include "mainwindow/MessageBoxQueue.h"
#include "mainwindow/frmInputBox.h"
#include "mainwindow/frmLengthyProcess.h"
#include "platform/ui/CloseDeferral.h"
#include "platform/ui/PanelStatusBar.h"
#include "scripting/WaitingCaller.h"
#include "tools/ManagerTools.h"
#include "tools/SearchEngine.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kStatusPanel = 1;
// The bits of a buttons code that choose the buttons; 0 is OK alone.
constexpr int kButtonsMask = 7;
constexpr int kKeySequencePanel = 2;

// The platform's answer values.
enum Answer { AnswerNone = 0, AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

} // namespace

void frmMain::ReportCommandResult(bool ok)
{
    Manager* m = Controller();
    const auto showHeld = [this] {
        SetStatusText(m_heldOpenFailures->Line(UiText(UiTextId::AndMore), UiText(UiTextId::File)));
        m_status->SetPanelToolTip(kStatusPanel, m_heldOpenFailures->Details());
    };
    if (ok) {
        // Empty, unless opens failed that the user has given no command since: a later file of
        // their batch, or the window it brings forward, leaves them on the panel.
        showHeld();
        if (m)
            m->ClearStatus();
        return;
    }
    // A failure with no reason stored still shows something.
    const QString failure = m && !m->StatusOk() ? m->StatusMessage() : UiText(UiTextId::Error);
    // A failed open shows with those of its batch before it.
    if (m_heldOpenFailures->Holds(failure))
        showHeld();
    else
        SetStatusText(failure);
}

void frmMain::SetStatusText(const QString& text)
{
    // The panel has room for one line: a message of several (a reason, then the file, the line
    // and the column) shows whole, its lines joined, and whole again where the mouse rests.
    const QString line = HeldOpenFailures::OneLine(text);
    m_status->SetPanelText(kStatusPanel, line);
    m_status->SetPanelToolTip(kStatusPanel, line);
}

void frmMain::BeginOpenBatch()
{
    m_heldOpenFailures->Clear();
}

void frmMain::SetStatusTextById(UiTextId text)
{
    SetStatusText(UiText(text));
}

void frmMain::SetKeySequenceText(const QString& text)
{
    m_status->SetPanelText(kKeySequencePanel, text);
}

QString frmMain::StatusText() const
{
    return m_status->PanelText(kStatusPanel);
}

QString frmMain::KeySequenceText() const
{
    return m_status->PanelText(kKeySequencePanel);
}

int frmMain::ShowMessageBox(const QString& prompt, int buttons, const QString& title)
{
    // A box that only tells (OK alone) does not hold back the answer a caller of automation
    // waits for: it stays up for the user while the caller learns its text. A question
    // ("Save changes?", "Overwrite?") waits, for its answer decides what the work does.
    if ((buttons & kButtonsMask) == 0 && WaitingCaller::Waiting()) {
        ShowMessageBoxNoWait(prompt, title);
        return m_endingWithoutUser ? AnswerNone : AnswerOk;
    }
    // Whoever asked goes on after the answer: no window closes under it meanwhile.
    const CloseDeferral::Hold hold;
    // Nobody is there to answer while the program ends unattended.
    if (m_endingWithoutUser)
        return AnswerNone;
    const WaitingCaller::UserTurn userTurn;
    if (m_messageHook)
        return m_messageHook(prompt, buttons, title);
    QWidget* owner = QApplication::activeWindow();
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(prompt, buttons, title, owner ? owner : this);
    return MessageBoxAnswer(box->exec());
}

void frmMain::ShowMessageBoxNoWait(const QString& prompt, const QString& title)
{
    if (m_endingWithoutUser)
        return;
    WaitingCaller::NoteTold(prompt);
    if (m_messageHook) {
        m_messageHook(prompt, 0, title);
        return;
    }
    // Owned by this window, not by whatever is active now: a dialog that closes
    // would take the box with it.
    QMessageBox* box = MakeMessageBox(prompt, 0, title, this).release();
    box->setWindowModality(Qt::NonModal);
    m_noWaitBoxes->Show(box);
}

std::unique_ptr<QMessageBox> frmMain::MakeMessageBox(const QString& prompt, int buttons, const QString& title,
                                                     QWidget* owner)
{
    QList<QMessageBox::StandardButton> shown;
    switch (buttons & kButtonsMask) {
    case 1:
        shown = {QMessageBox::Ok, QMessageBox::Cancel};
        break;
    case 3:
        shown = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        break;
    case 4:
        shown = {QMessageBox::Yes, QMessageBox::No};
        break;
    default:
        shown = {QMessageBox::Ok};
        break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (buttons & 0x70) {
    case 16:
        icon = QMessageBox::Critical;
        break;
    case 32:
        icon = QMessageBox::Question;
        break;
    case 48:
        icon = QMessageBox::Warning;
        break;
    case 64:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons all;
    for (const QMessageBox::StandardButton b : shown)
        all |= b;
    auto box = std::make_unique<QMessageBox>(icon, title, prompt, all, owner);
    if (all & QMessageBox::Cancel)
        box->setEscapeButton(QMessageBox::Cancel);
    // The default (Enter) is the first button unless the code names another: a question whose
    // first answer loses data makes the safe one its default.
    const qsizetype defaultIndex =
        qMin(qsizetype((buttons & kDefaultButtonMask) / kSecondButtonDefault), shown.size() - 1);
    box->setDefaultButton(shown.at(defaultIndex));
    return box;
}

int frmMain::MessageBoxAnswer(int button)
{
    switch (QMessageBox::StandardButton(button)) {
    case QMessageBox::Ok:
        return AnswerOk;
    case QMessageBox::Cancel:
        return AnswerCancel;
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    default:
        return AnswerNone;
    }
}

int frmMain::ShowMessageBoxById(UiTextId text, int buttons, std::optional<UiTextId> title)
{
    return ShowMessageBox(UiText(text), buttons, UiText(title.value_or(UiTextId::QuorixXMLEditor)));
}

void frmMain::ShowOkMessageById(UiTextId text, std::optional<UiTextId> title, bool& shown)
{
    shown = ShowMessageBoxById(text, 0, title) != AnswerNone;
}

void frmMain::ShowLastError(bool result, bool reset)
{
    Manager* m = Controller();
    if (!m)
        return;
    // A save the user declined when asked needs no error box after the question.
    if (!m->StatusOk() && m->StatusCode() != Document::SaveCancelled)
        ShowMessageBox(m->StatusMessage(), 0, UiText(UiTextId::QuorixXMLEditor));
    if (result || reset)
        m->ClearStatus();
}

void frmMain::ShowPleaseWait()
{
    BeginPleaseWait();
}

int frmMain::BeginPleaseWait()
{
    // A tool window of this one: it stays above it when the user clicks here.
    if (!m_pleaseWait)
        m_pleaseWait = std::make_unique<frmLengthyProcess>(this);
    const int wait = m_pleaseWait->Begin();
    // Where the user moved it, it stays while waits nest.
    if (m_pleaseWait->Depth() == 1 || !m_pleaseWait->isVisible())
        m_pleaseWait->ShowCentredOn(this);
    else
        m_pleaseWait->raise();
    // Let it paint before the long work starts; the user's input waits, as
    // the work may be half done, and so do closes.
    const CloseDeferral::Hold hold;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return wait;
}

void frmMain::HidePleaseWait()
{
    if (m_pleaseWait)
        EndPleaseWait(m_pleaseWait->Innermost());
}

void frmMain::EndPleaseWait(int wait)
{
    if (!m_pleaseWait || m_pleaseWait->End(wait))
        return;
    m_pleaseWait->hide();
    m_pleaseWait.reset();
}

void frmMain::SetPleaseWaitCancel(std::function<void()> onCancel)
{
    if (!m_pleaseWait)
        return;
    m_pleaseWait->SetCancellable(std::move(onCancel));
    // Its size changes with the button; with it, it takes the focus for Escape.
    if (m_pleaseWait->isVisible())
        m_pleaseWait->ShowCentredOn(this);
}

bool frmMain::WorkRunning() const
{
    return GlobalModule::gSearchRunning || DocumentHold::Any() || (m_pleaseWait && m_pleaseWait->AnyCancellable());
}

bool frmMain::CancelWorkThen(std::function<void()> then)
{
    if (!WorkRunning())
        return false;
    if (m_pleaseWait)
        m_pleaseWait->CancelAll();
    ManagerTools::Shared().Search().CancelSearch();
    if (then)
        m_afterWork << std::move(then);
    // The work runs below this call on the stack: what waits for it runs
    // from the event loop once the work has returned.
    if (!m_afterWorkTimer) {
        m_afterWorkTimer = new QTimer(this);
        m_afterWorkTimer->setInterval(20);
        connect(m_afterWorkTimer, &QTimer::timeout, this, [this] {
            if (WorkRunning())
                return;
            m_afterWorkTimer->stop();
            const QList<std::function<void()>> waiting = std::exchange(m_afterWork, {});
            for (const auto& f : waiting)
                f();
        });
    }
    m_afterWorkTimer->start();
    return true;
}

void frmMain::TakeXmlToolsError()
{
    Manager* m = Controller();
    if (!m)
        return;
    const XmlTools& tools = DocumentGlobals::Tools();
    m->SetStatusOk(tools.LastSucceeded());
    m->SetStatusMessage(tools.LastErrorDescription());
}

int frmMain::RunDialog(QDialog& dialog)
{
    const CloseDeferral::Hold hold;
    if (m_endingWithoutUser)
        return QDialog::Rejected;
    // The dialog's own boxes (a name it refuses) wait above it: the user is answering it.
    const WaitingCaller::UserTurn userTurn;
    if (m_dialogRunner)
        return m_dialogRunner(dialog);
    return dialog.exec();
}

QString frmMain::ShowInputBox(const QString& title, const QString& prompt, const QString& defaultText, bool multiLine,
                              bool* cancelled)
{
    frmInputBox box(this);
    box.Title = title;
    box.Prompt = prompt;
    box.InputTextLet(defaultText);
    box.MultiLine = multiLine;
    box.Load();
    RunDialog(box);
    // Read before the box goes.
    const bool wasCancelled = box.Cancelled();
    const QString text = wasCancelled ? QString() : box.InputTextGet();
    ShowHiddenChildWindows();
    if (cancelled)
        *cancelled = wasCancelled;
    return text;
}

QString frmMain::InputBox(const QString& title, const QString& prompt, const QString& text, bool& cancelled)
{
    return ShowInputBox(title, prompt, text, false, &cancelled);
}
