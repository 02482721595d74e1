// Saving the view's document and the question before its last view closes.
#include "view/frmView.h"

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/DocumentWindowServices.h"

#include <QPointer>

namespace {

// The platform's answers.
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kButtonsYesNoCancel = 3;

} // namespace

bool frmView::SaveDocument()
{
    if (!m_document || !m_document->Save())
        return false;
    RefreshTitle();
    return true;
}

bool frmView::SaveDocumentAs(const QString& path)
{
    if (!m_document || !m_document->SaveAs(path))
        return false;
    RefreshTitle();
    return true;
}

void frmView::RefreshTitle()
{
    if (m_document)
        m_document->UpdateTitle(GlobalModule::Options().Long(QStringLiteral("DocumentWindowTitle"), 0));
}

bool frmView::HasPendingEdit() const
{
    return m_ready && m_edit->IsOpen();
}

bool frmView::CommitPendingEdit()
{
    if (!HasPendingEdit())
        return true;
    // The page's fields hold what was typed: read them before the commit.
    SyncFormValues();
    const bool committed = RunCommit();
    // A commit whose form went meanwhile ends the edit: nothing is pending.
    if (committed || !m_edit->IsOpen())
        return true;
    Manager* manager = GlobalModule::gManager.get();
    if (manager && (manager->StatusOk() || manager->StatusMessage().isEmpty())) {
        manager->SetStatusOk(false);
        manager->SetStatusMessage(manager->GetUiText(UiTextId::TheTextInTheOpenEdit));
    }
    ReportToMainWindow(false);
    return false;
}

bool frmView::QueryUnload()
{
    if (AppIsClosingUrgent || !m_document)
        return true;
    // Work that lets window events through holds this document (a search, a selection, a
    // transform, a sort, a load): it is cancelled, and the close comes again, with its save
    // question, once the work has ended.
    if (DocumentHold::Held(m_document.get()) && DocumentGlobals::gFrmMain) {
        QPointer<QWidget> target = parentWidget() ? parentWidget() : this;
        if (DocumentGlobals::gFrmMain->CancelWorkThen([target] {
                if (target)
                    target->close();
            }))
            return false;
    }
    Manager* manager = GlobalModule::gManager.get();
    MainWindowServices* window = manager ? manager->MainWindow() : nullptr;
    // What an open form holds goes into the document first, so that the
    // question below counts it; text the form refuses keeps the window open
    // with the form and its reason.
    if (!CommitPendingEdit()) {
        if (window && manager)
            window->ShowMessageBox(manager->StatusMessage(), 0, m_document->Title());
        return false;
    }
    if (m_document->Views().size() > 1 || m_document->Unchanged())
        return true;
    // Without a main window there is no one to ask.
    if (!window)
        return true;
    const QString title = m_document->Title();
    // The question names the document: the title alone is easily missed.
    const int answer = window->ShowMessageBox(manager->GetUiText(UiTextId::SaveChanges) + QLatin1Char('\r') + title,
                                              kButtonsYesNoCancel, title);
    if (answer == kAnswerNo)
        return true;
    if (answer != kAnswerYes)
        return false;
    if (!m_document->HasFilePath())
        return DocumentGlobals::gFrmMain && DocumentGlobals::gFrmMain->SaveViewAs(this);
    if (m_document->Save())
        return true;
    // Declined when asked: the window stays open, and there is nothing more to say.
    if (!manager->StatusOk() && manager->StatusCode() == Document::SaveCancelled)
        return false;
    // The reason the save failed goes with the general text.
    QString text = manager->GetUiText(UiTextId::TheDocumentCouldNotBeSaved);
    if (!manager->StatusOk() && !manager->StatusMessage().isEmpty())
        text += QStringLiteral("\r\n") + manager->StatusMessage();
    window->ShowMessageBox(text, 0, title);
    return false;
}
