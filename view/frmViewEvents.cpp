// The page's mouse and keyboard events: what a click, a double click, a key,
// the pointer and the focus do in the tree and in an open edit form.

#include "view/frmView.h"

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "platform/html/HtmlConsumedKeys.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlEvent.h"
#include "platform/html/HtmlHost.h"
#include "platform/html/HtmlTextRange.h"

#include <QApplication>
#include <QPointer>

using qrx::html::HtmlEvent;
using qrx::html::HtmlEventType;
using qrx::xml::DomNodeType;

namespace {

constexpr int kKeyTab = 9;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;

MainWindowServices* MainWindow()
{
    Manager* manager = GlobalModule::gManager.get();
    return manager ? manager->MainWindow() : nullptr;
}

} // namespace

void frmView::HookPageEvents()
{
    mHtmlBody.on(HtmlEventType::Click, [this](HtmlEvent& ev) { return OnBodyClick(ev); })
        .on(HtmlEventType::DblClick, [this](HtmlEvent& ev) { return OnBodyDblClick(ev); })
        .on(HtmlEventType::KeyDown, [this](HtmlEvent& ev) { return OnBodyKeyDown(ev); })
        .on(HtmlEventType::KeyPress, [this](HtmlEvent& ev) { return OnBodyKeyPress(ev); })
        .on(HtmlEventType::MouseOver, [this](HtmlEvent& ev) { return OnBodyMouseOverOut(ev, true); })
        .on(HtmlEventType::MouseOut, [this](HtmlEvent& ev) { return OnBodyMouseOverOut(ev, false); })
        // The browser's own context menu never shows in the tree.
        .on(HtmlEventType::ContextMenu, [](HtmlEvent&) { return false; })
        .on(HtmlEventType::Copy, [](HtmlEvent&) { return true; })
        .on(HtmlEventType::SelectStart, [this](HtmlEvent& ev) { return OnBodySelectStart(ev); })
        .on(HtmlEventType::Blur, [this](HtmlEvent&) { return OnBodyBlur(); })
        .on(HtmlEventType::Focus, [this](HtmlEvent&) {
            m_tabPressed = false;
            m_tabWithoutCtrl = false;
            return true;
        });
}

void frmView::ReportToMainWindow(bool ok)
{
    if (MainWindowServices* window = MainWindow())
        window->ReportCommandResult(ok);
}

bool frmView::OnBodyClick(HtmlEvent& ev)
{
    if (!m_ready)
        return true;
    HtmlElement* source = ev.srcElement();
    if (!source)
        return true;
    if (source->is("BODY")) {
        // A click beside the tree: the open form comes back into view, the
        // selection goes.
        if (m_edit->IsOpen())
            ScrollToNode(m_edit->FormOnPage());
        ClearSelection();
        return true;
    }
    if (m_edit->IsOpen()) {
        if (!source->is("BUTTON"))
            return true;
        bool ok = true;
        if (source->id() == QLatin1String("editOK")) {
            ok = RunCommit();
        } else if (source->id() == QLatin1String("editCancel")) {
            CancelOpenEdit();
        }
        ReportToMainWindow(ok);
        return ok;
    }
    DomNode node;
    HtmlElement* div = nullptr;
    if (HitTest(source, node, div)) {
        ClearSelection();
        SelectRenderedNode(div, node);
        return true;
    }
    HtmlElement* placeholder = nullptr;
    HtmlElement* anchor = nullptr;
    DomNode hidden;
    if (FindHiddenNodeAt(source, placeholder, hidden, anchor))
        SelectXmlNode(hidden);
    return true;
}

bool frmView::OnBodyDblClick(HtmlEvent& ev)
{
    if (!m_ready)
        return true;
    HtmlElement* source = ev.srcElement();
    if (!source)
        return true;
    if (source->is("BODY")) {
        HtmlElement* edited = m_edit->FormOnPage();
        if (m_edit->IsOpen() && edited)
            edited->scrollIntoView();
        ClearSelection();
        return true;
    }
    if (m_edit->IsOpen()) {
        // A double click in a field selects all of its text.
        if (source->is("TEXTAREA")) {
            qrx::html::HtmlTextRange range = source->createTextRange();
            range.moveToElementText(source);
            range.select();
        } else if (source->is("INPUT")) {
            qrx::html::HtmlTextRange range = source->createTextRange();
            range.expand(QStringLiteral("textedit"));
            range.select();
        }
        return true;
    }
    DomNode node;
    HtmlElement* div = nullptr;
    // Nothing under the pointer: no word of the page gets selected either.
    if (!HitTest(source, node, div))
        return false;
    ClearSelection();
    if (BeginNodeEdit(node, div)) {
        ReportToMainWindow(true);
    } else if (MainWindowServices* window = MainWindow()) {
        window->SetStatusTextById(InPlaceEditSession::FitsForm(node) ? UiTextId::Error : UiTextId::TheValueIsTooLongTo);
    }
    return true;
}

bool frmView::OnBodyKeyDown(HtmlEvent& ev)
{
    if (!m_ready)
        return true;
    m_edit->NoteKeyDown();
    // With a form open the key belongs to the form's field, except that
    // Enter in a one-line field and Ctrl+Enter in any commit the form and
    // Escape cancels it.
    if (m_edit->IsOpen()) {
        const int code = ev.keyCode();
        const bool plain = !ev.shiftKey() && !ev.ctrlKey() && !ev.altKey();
        const bool ctrlOnly = ev.ctrlKey() && !ev.shiftKey() && !ev.altKey();
        HtmlElement* source = ev.srcElement();
        bool ok = false;
        bool cancel = plain && code == kKeyEscape;
        // Enter is the form's OK: a refused value is reported as OK reports it,
        // so the user learns why the form stays open.
        bool commit = code == kKeyReturn && (ctrlOnly || (plain && source && source->is("INPUT")));
        // A key that presses a focused button: the page does it itself unless
        // the key is a shortcut's, whose default the page cancels.
        if (plain && (code == kKeyReturn || code == kKeySpace) && source && source->is("BUTTON")
            && qrx::html::HtmlConsumedKeys::Consumes(QStringLiteral("BUTTON"), code, false, false, false)) {
            commit = source->id() == QLatin1String("editOK");
            cancel = source->id() == QLatin1String("editCancel");
        }
        if (commit) {
            SyncFormValues();
            ok = RunCommit();
        } else if (cancel) {
            // Exactly what the Cancel button does: the selection comes back.
            CancelOpenEdit();
            ok = true;
        } else {
            return true;
        }
        ReportToMainWindow(ok);
        return false;
    }
    m_tabPressed = ev.keyCode() == kKeyTab;
    m_tabWithoutCtrl = m_tabPressed && !ev.ctrlKey();
    Manager* manager = GlobalModule::gManager.get();
    if (!manager)
        return true;
    const int result = manager->DispatchShortcutKey(ev.keyCode(), ev.shiftKey(), ev.ctrlKey(), ev.altKey());
    // A key that begins, continues or completes a shortcut is the
    // shortcut's alone: the page does not act on it too.
    constexpr int kPrefix = 1;
    constexpr int kRan = 2;
    return result != kPrefix && result != kRan;
}

bool frmView::OnBodyKeyPress(HtmlEvent&)
{
    if (!m_ready)
        return false;
    // A shortcut that has just opened a form keeps its character out of it.
    return m_edit->WasOpenAtKeyDown() || !m_edit->IsOpen();
}

bool frmView::OnBodyMouseOverOut(HtmlEvent& ev, bool over)
{
    HtmlElement* source = ev.srcElement();
    if (!m_ready || !source || source->is("BODY") || source->is("TEXTAREA"))
        return true;
    DomNode node;
    HtmlElement* div = nullptr;
    const bool found = HitTest(source, node, div);
    // The pointer may leave an element that a commit took off the page, out
    // of reach of the hit test: the one underlined last is remembered.
    if (m_underlinedDiv && (!over || (found && div != m_underlinedDiv.get()))) {
        m_underlinedDiv->runtimeStyle().setTextDecorationUnderline(false);
        m_underlinedDiv = nullptr;
    }
    // The runtime style: the underline never reaches the page's own markup
    // or copies of it.
    if (found) {
        div->runtimeStyle().setTextDecorationUnderline(over);
        m_underlinedDiv = over ? div : nullptr;
    }
    return true;
}

bool frmView::OnBodySelectStart(HtmlEvent& ev)
{
    HtmlElement* source = ev.srcElement();
    return m_edit->IsOpen() && source && (source->is("TEXTAREA") || source->is("INPUT"));
}

bool frmView::OnBodyBlur()
{
    // Tab in the tree keeps the focus in the view; Ctrl+Tab lets it go.
    if (m_tabPressed) {
        m_tabPressed = false;
        if (m_tabWithoutCtrl) {
            FocusBody();
            m_tabWithoutCtrl = false;
        }
    }
    return true;
}

void frmView::OnBrowserLostFocus()
{
    // The user moved the focus to another control of this view: a pending
    // edit is committed as OK would, and its result goes unreported. A focus
    // taken elsewhere (the please-wait window, a message box, a dialog a
    // client opened, another view drawn again) is the program's doing: the
    // form stays open with its text until its user commits it.
    QWidget* now = QApplication::focusWidget();
    if (!now || !isAncestorOf(now) || CommitWouldInterrupt())
        return;
    CommitEdit();
}
