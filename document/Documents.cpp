/*
 * Keeps the open documents in the order they were added and finds them by position, id, path or
 * title. Add and Remove maintain each document's back pointer to the list and have the Transform
 * pane refreshed. Saving all goes through the documents' own commit and save steps, gathers what
 * was not saved in a report and leaves a summary in the controller's status.
 */
#include "document/Documents.h"

#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentWindowServices.h"

#include "core/GlobalModule.h"
#include "core/ManagerUtil.h"
#include "platform/fs/Fso.h"
#include "platform/shell/ShellPath.h"

namespace {

void RefreshTransformPane()
{
    if (DocumentGlobals::gFrmMain)
        DocumentGlobals::gFrmMain->RefreshTransformPane();
}

} // namespace

Documents::~Documents()
{
    // Others may share ownership of a document and keep it alive longer than the list, so its back
    // pointer must not be left pointing here.
    for (const DocumentPtr& d : m_documents)
        d->m_list = nullptr;
}

Documents::DocumentPtr Documents::Item(qint32 position) const
{
    // Positions count from 1: with three documents, 1 to 3 are valid, while 0 and 4 give null.
    if (position < 1 || position > Count())
        return nullptr;
    return m_documents[position - 1];
}

void Documents::Add(const DocumentPtr& document)
{
    if (!document)
        return;
    // Removal does not lower the counter, so an id is not given out again: after "_3" is removed,
    // the next document becomes "_4".
    ++m_counter;
    document->Id = QStringLiteral("_") + QString::number(m_counter);
    document->m_list = this;
    m_documents.append(document);
    RefreshTransformPane();
}

void Documents::Remove(Document* document)
{
    if (!document)
        return;
    for (qint32 i = 0; i < m_documents.size(); ++i) {
        if (m_documents[i]->Id == document->Id) {
            // This copy keeps the document alive after removeAt, even when the list was its last
            // owner, so that the back pointer can still be cleared.
            const DocumentPtr keep = m_documents[i];
            m_documents.removeAt(i);
            keep->m_list = nullptr;
            break;
        }
    }
    RefreshTransformPane();
}

bool Documents::FindByPath(const QString& path, DocumentPtr& document) const
{
    // Cleared first, so the caller gets null, not an old document, whenever the result is false.
    document.reset();
    if (path.isEmpty())
        return false;
    // One file may have many spellings (a link, "..", a relative path); on
    // this file system letter case tells two files apart.
    const QString wanted = ShellPath::ComparablePath(path);
    for (const DocumentPtr& d : m_documents) {
        if (d->HasFilePath() && ShellPath::ComparablePath(d->FilePath()) == wanted) {
            document = d;
            return true;
        }
    }
    return false;
}

bool Documents::IsPathOpen(const QString& path) const
{
    DocumentPtr found;
    return FindByPath(path, found);
}

Documents::DocumentPtr Documents::ItemById(const QString& id) const
{
    for (const DocumentPtr& d : m_documents) {
        if (d->Id == id)
            return d;
    }
    return nullptr;
}

Documents::SaveAllReport Documents::SaveAllModified()
{
    SaveAllReport report;
    // A failure as the status last said it.
    const auto fail = [&report](const DocumentPtr& d) {
        SaveAllReport::Failure failure;
        failure.document = d;
        if (Manager* m = GlobalModule::gManager.get()) {
            failure.errorNumber = m->StatusCode();
            failure.description = m->StatusMessage();
        }
        report.failed.append(failure);
    };
    // Works on a copy, because a save can put a question to the user and the list may change
    // before it returns.
    const auto documents = m_documents;
    for (const DocumentPtr& d : documents) {
        // An open form's text is a change too; a refused one keeps its
        // document from being saved.
        if (!d->CommitPendingEdits()) {
            fail(d);
            continue;
        }
        // Tested only after the commit, since text taken from an open form can turn an unchanged
        // document into a modified one.
        if (d->Unchanged())
            continue;
        if (!d->HasFilePath()) {
            report.skippedUntitled.append(d);
            continue;
        }
        if (d->Save()) {
            ++report.saved;
            continue;
        }
        fail(d);
    }
    // Each failure was recorded as it happened, so the status is now rebuilt for the whole run:
    // failed documents first, then untitled ones, one line each. The code is that of the last
    // failure; with untitled documents alone, no code is set here.
    if (!report.AllSaved()) {
        if (Manager* m = GlobalModule::gManager.get()) {
            QStringList lines;
            for (const auto& f : report.failed)
                lines << f.document->DisplayName() + QStringLiteral(": ") + f.description;
            for (const auto& d : report.skippedUntitled)
                lines << d->DisplayName() + QStringLiteral(": ") + m->GetUiText(UiTextId::ThisDocumentIsNotSavedTo);
            m->SetStatusOk(false);
            if (!report.failed.isEmpty())
                m->SetStatusCode(report.failed.last().errorNumber);
            m->SetStatusMessage(lines.join(QLatin1Char('\n')));
        }
    }
    return report;
}

void Documents::ClearAllUndo()
{
    for (const DocumentPtr& d : m_documents)
        d->ClearUndo();
    if (DocumentGlobals::gFrmMain)
        DocumentGlobals::gFrmMain->UpdateUndoRedoState();
}

void Documents::UpdateAllTitles()
{
    const auto& options = GlobalModule::gOptions;
    // Without options the mode is 0, which shows full paths.
    const qint32 mode = options ? options->Long(QStringLiteral("DocumentWindowTitle"), 0) : 0;
    for (const DocumentPtr& d : m_documents)
        d->UpdateTitle(mode);
}

bool Documents::IsTitleUsed(const QString& title) const
{
    for (const DocumentPtr& d : m_documents) {
        // The comparison is exact, so titles that differ only in letter case count as different.
        if (d->Title() == title)
            return true;
    }
    return false;
}

bool Documents::MakeUniqueTitle(const QString& title, QString& uniqueTitle) const
{
    const QString stem = Fso::GetBaseName(title) + QLatin1Char('_');
    const QString extension = Fso::GetExtensionName(title);
    // Numbering starts at 2: "note.xml" becomes "note_2.xml", or "note_3.xml" when that is taken.
    // The given title itself is not tested, so callers check it first if they want to keep it.
    // When every number up to 10000 is in use, the title comes back as it was, with false.
    for (qint32 i = 2; i <= 10000; ++i) {
        const QString candidate = stem + QString::number(i) + QLatin1Char('.') + extension;
        if (!IsTitleUsed(candidate)) {
            uniqueTitle = candidate;
            return true;
        }
    }
    uniqueTitle = title;
    return false;
}
