#include "document/Document.h"

#include "core/Controller.h"
#include "core/UiTextNames.h"
#include "document/CommandInterface.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/DocumentViewServices.h"
#include "document/DocumentWindowServices.h"
#include "document/Documents.h"
#include "document/HtmlCompatibleWriter.h"
#include "document/XmlTools.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include "core/GlobalModule.h"
#include "core/ManagerUtil.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "platform/fs/FileReplacer.h"
#include "platform/fs/Fso.h"
#include "platform/shell/ShellPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <cerrno>

using qrx::xml::DomError;

namespace {

qint32 OptionLong(const char* key, qint32 fallback = 0)
{
    const auto& options = GlobalModule::gOptions;
    return options ? options->Long(QString::fromLatin1(key), fallback) : fallback;
}

bool OptionBoolean(const char* key)
{
    const auto& options = GlobalModule::gOptions;
    return options ? options->Boolean(QString::fromLatin1(key), false) : false;
}

void ClearStatus()
{
    if (Manager* m = Controller())
        m->ClearStatus();
}

void SetStatus(bool ok, qint32 code, const QString& message)
{
    if (Manager* m = Controller()) {
        m->SetStatusOk(ok);
        m->SetStatusCode(code);
        m->SetStatusMessage(message);
    }
}

bool IsHtmlFileName(const QString& path)
{
    const QString ext = Fso::GetExtensionName(path);
    return ext.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0
           || ext.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
}

// The error number of a failed system call, as the DOM layer numbers them.
qint32 SystemErrorNumber(int error)
{
    return qint32(0x80070000u | (quint32(error) & 0xFFFFu));
}

} // namespace

Document::Document()
{
    m_dom = DocumentGlobals::Tools().CreateDomDocument(false, false, false);
}

Document::~Document()
{
    // The shared toolkit keeps the last attribute it checked, which may be this document's.
    if (DocumentGlobals::gXmlTools && !m_dom.isNull())
        DocumentGlobals::gXmlTools->ForgetNodesOf(m_dom);
}

// ---- loading and creating ---------------------------------------------------

bool Document::OpenFile(const QString& path, const OpenSteps& steps)
{
    m_filePath = Fso::GetAbsolutePathName(path);
    OfferInterruptedSave(m_filePath);
    // Taken before the file is read: a change made while it loads counts too.
    m_fileStamp = FileStamp::Of(m_filePath);
    m_fileOrigin = FileOrigin::Of(m_filePath);
    // Read before the load: the options may change while it runs.
    const bool replaceEntity = OptionBoolean("replaceEntity");
    if (!LoadFile(m_filePath, m_dom, steps.offThread))
        return false;
    XmlTools& tools = DocumentGlobals::Tools();
    m_title = m_filePath;
    if (replaceEntity) {
        if (!tools.ExpandEntityReferences(m_dom, steps.onProgress))
            return false;
        m_unchanged = false;
        m_savedToFile = false;
    } else {
        m_unchanged = true;
        m_savedToFile = true;
    }
    return true;
}

bool Document::LoadFile(const QString& path, qrx::xml::DomDocument& dom,
                        const std::function<bool(const std::function<bool()>& step)>& offThread)
{
    // Read once, before the load: the options may change while it runs.
    const qint32 retryMode = OptionLong("modifyDoctypeSystemId") != 0 ? 2 : 1;
    return DocumentGlobals::Tools().LoadDocument(path, dom, OptionBoolean("resolveExternals"),
                                                 OptionBoolean("validateOnParse"), OptionBoolean("preserveWhiteSpace"),
                                                 retryMode, offThread);
}

bool Document::OpenTemplate(const QString& path)
{
    const QString absolute = Fso::GetAbsolutePathName(path);
    const bool ok =
        DocumentGlobals::Tools().LoadDocument(absolute, m_dom, false, false, OptionBoolean("preserveWhiteSpace"), 3);
    m_unchanged = true;
    m_savedToFile = false;
    return ok;
}

bool Document::CreateNew(const QString& version, const QString& encoding, const QString& standalone,
                         const QString& rootName, bool withDocumentType, bool publicForm, const QString& publicId,
                         const QString& systemId)
{
    XmlTools& tools = DocumentGlobals::Tools();
    qrx::xml::DomDocument dom;
    if (withDocumentType) {
        dom = tools.CreateDocumentWithDoctype(version, encoding, standalone, rootName, publicForm, publicId, systemId,
                                              QString());
    } else {
        dom = tools.CreateDocumentWithDeclaration(version, encoding, standalone);
        if (dom) {
            try {
                dom.appendChild(dom.createElement(rootName));
            } catch (const DomError& e) {
                tools.RecordDomError(e);
                return false;
            }
        }
    }
    if (dom.isNull())
        return false;
    m_dom = dom;
    return true;
}

// ---- flags, path and title -------------------------------------------------

void Document::MarkModified()
{
    m_unchanged = false;
    m_savedToFile = false;
}

void Document::UpdateTitle(qint32 mode)
{
    if (HasFilePath())
        m_title = mode == 1 ? Fso::GetBaseName(m_filePath) : m_filePath;
    RefreshCaptions();
}

QString Document::DisplayName() const
{
    return HasFilePath() ? m_filePath : m_title;
}

QString Document::Url() const
{
    return m_dom ? m_dom.url() : QString();
}

bool Document::IsSavedFileUnchanged() const
{
    return HasFilePath() && m_unchanged;
}

// ---- saving -------------------------------------------------------------------

QString Document::BackupPath(const QString& path)
{
    const QString ext = Fso::GetExtensionName(path);
    if (ext.isEmpty())
        return path + QStringLiteral(".bak");
    return path.left(path.size() - ext.size()) + QStringLiteral("bak");
}

bool Document::Save()
{
    ClearStatus();
    // Text typed into an open form is part of what the user saves.
    if (!CommitPendingEdits())
        return false;
    // Its questions and the file steps may let events run: nothing changes it meanwhile.
    const DocumentHold hold(weak_from_this().lock());
    ClearStatus();
    if (m_filePath.isEmpty())
        return false;
    // The file the user knows of: the one read or last written, or the one
    // they agreed to replace. It is compared again while the save holds it.
    FileStamp known = m_fileStamp;
    FileReplacer::Checks checks = SaveChecks(m_fileOrigin);
    switch (ClearToReplace(m_filePath, &m_fileStamp, !m_views.isEmpty(), &known, &checks)) {
    case Clearance::Proceed:
        break;
    case Clearance::SaveUnderAnotherName:
        return SaveUnderAnotherName();
    case Clearance::Stop:
        return false;
    }
    // Also when backups are off now: a killed backup copy may be older.
    FileReplacer::RemoveStaleTemporaries(BackupPath(m_filePath));
    FileStamp written;
    if (!WriteAtomically(m_dom, m_filePath, HtmlWriterFor(m_filePath), &known, &written, &checks))
        return false;
    MarkSaved();
    m_fileStamp = written;
    return true;
}

FileReplacer::Checks Document::SaveChecks(const FileOrigin& origin)
{
    FileReplacer::Checks checks;
    checks.origin = origin;
    // Made by the save itself once the file is held and every check has
    // passed: a refused save leaves the earlier backup as it was, and a link
    // planted at the backup's name is replaced, never followed.
    if (OptionLong("XmlSaveBackup") != 0)
        checks.backupName = [](const QString& fileName) { return BackupPath(fileName); };
    return checks;
}

bool Document::SaveDomToFile(const qrx::xml::DomDocument& dom, const QString& path)
{
    ClearStatus();
    if (ClearToReplace(path, nullptr, false) != Clearance::Proceed)
        return false;
    const FileReplacer::Checks checks = SaveChecks(FileOrigin());
    if (!WriteAtomically(dom, path, HtmlWriterFor(path), nullptr, nullptr, &checks))
        return false;
    ClearStatus();
    return true;
}

bool Document::SaveHtmlCompatibleToFile(const qrx::xml::DomDocument& dom, const QString& path,
                                        HtmlCompatibleWriter& writer)
{
    ClearStatus();
    if (ClearToReplace(path, nullptr, false) != Clearance::Proceed)
        return false;
    if (!WriteAtomically(dom, path, &writer))
        return false;
    ClearStatus();
    return true;
}

HtmlCompatibleWriter* Document::HtmlWriterFor(const QString& path)
{
    return OptionLong("XmlSaveHtmlCompatibility") != 0 && IsHtmlFileName(path) ? DocumentGlobals::gHtmlWriter : nullptr;
}

bool Document::SaveAs(const QString& path)
{
    ClearStatus();
    if (!CommitPendingEdits())
        return false;
    const DocumentHold hold(weak_from_this().lock());
    ClearStatus();
    const QString absolute = Fso::GetAbsolutePathName(path);
    // Its own file is simply saved again; another open document's file is
    // never written over.
    if (HasFilePath() && ShellPath::SamePath(m_filePath, absolute))
        return Save();
    const Documents& list = m_list ? *m_list : DocumentGlobals::DocumentList();
    if (list.IsPathOpen(absolute))
        return false;
    // The user chose this file and agreed to replace it: only a read-only one
    // or a missing folder stops the save.
    if (ClearToReplace(absolute, nullptr, false) != Clearance::Proceed)
        return false;
    if (!WriteFile(absolute))
        return false;
    m_filePath = absolute;
    m_fileStamp = FileStamp::Of(m_filePath);
    m_fileOrigin = FileOrigin::Of(m_filePath);
    return true;
}

bool Document::WriteFile(const QString& path)
{
    if (!WriteAtomically(m_dom, path, HtmlWriterFor(path)))
        return false;
    MarkSaved();
    return true;
}

void Document::MarkSaved()
{
    ClearStatus();
    m_unchanged = true;
    m_savedToFile = true;
}

bool Document::WriteCopy(const QString& path) const
{
    if (!WriteAtomically(m_dom, path, HtmlWriterFor(HasFilePath() ? m_filePath : path)))
        return false;
    ClearStatus();
    return true;
}

// Every save that replaces a user's file passes here first. The folder must
// be there; a read-only file is not written over (the user may save under
// another name instead); a file that another program changed since it was
// loaded is replaced only when the user says so. Without a window to ask, the
// answer is no.
Document::Clearance Document::ClearToReplace(const QString& path, const FileStamp* loaded, bool mayOfferSaveAs,
                                             FileStamp* agreed, FileReplacer::Checks* checks)
{
    const QString name = QDir::toNativeSeparators(path);
    if (checks && checks->origin.NowALink(path)) {
        // Yes puts the document in place of the link; the file it points to
        // is never written.
        const QString question = UiText(UiTextId::TheFileHasBeenChangedBy) + QStringLiteral("\r\n")
                                 + QStringLiteral("The name now points to another file: a symbolic link was put in "
                                                  "its place. Yes replaces the link with the document; the file it "
                                                  "points to stays as it is.");
        const Answer answer = Ask(name, question);
        if (answer != Answer::Yes) {
            SetStatus(false, answer == Answer::No ? SaveCancelled : qrx::xml::hr::AccessDenied,
                      name + QStringLiteral("\r\n") + question + QStringLiteral("\r\n")
                          + UiText(UiTextId::TheDocumentWasNotSaved));
            return Clearance::Stop;
        }
        checks->replaceLink = true;
        return Clearance::Proceed;
    }
    if (checks) {
        // Checked again on descriptors while the save holds the file.
        QString changed = checks->origin.Change(path);
        if (!changed.isEmpty()) {
            changed[0] = changed[0].toUpper(); // a sentence of its own here
            SetStatus(false, SystemErrorNumber(ESTALE), name + QStringLiteral("\r\n") + changed);
            return Clearance::Stop;
        }
    }
    const FileReplacer::Target target = FileReplacer::Inspect(path);
    if (target.folderMissing) {
        SetStatus(false, qrx::xml::hr::PathNotFound,
                  name + QStringLiteral("\r\n") + UiText(UiTextId::TheFolderDoesNotExist) + QLatin1Char(' ')
                      + QDir::toNativeSeparators(target.folder));
        return Clearance::Stop;
    }
    if (target.stamp.exists && target.readOnly) {
        const Answer answer = mayOfferSaveAs ? Ask(name, UiTextId::TheFileIsReadOnlySave) : Answer::NotAsked;
        if (answer == Answer::Yes)
            return Clearance::SaveUnderAnotherName;
        SetStatus(false, answer == Answer::No ? SaveCancelled : qrx::xml::hr::AccessDenied,
                  name + QStringLiteral("\r\n") + UiText(UiTextId::TheFileIsReadOnlyIt));
        return Clearance::Stop;
    }
    if (loaded && loaded->exists && target.stamp.exists && target.stamp != *loaded) {
        if (!AgreeToReplaceChanged(name))
            return Clearance::Stop;
        if (agreed)
            *agreed = target.stamp;
    }
    return Clearance::Proceed;
}

bool Document::AgreeToReplaceChanged(const QString& name)
{
    const Answer answer = Ask(name, UiTextId::TheFileHasBeenChangedBy);
    if (answer == Answer::Yes)
        return true;
    SetStatus(false, answer == Answer::No ? SaveCancelled : qrx::xml::hr::AccessDenied,
              name + QStringLiteral("\r\n") + UiText(UiTextId::TheFileHasBeenChangedBy) + QStringLiteral("\r\n")
                  + UiText(UiTextId::TheDocumentWasNotSaved));
    return false;
}

Document::Answer Document::Ask(const QString& name, UiTextId question)
{
    return Ask(name, UiText(question));
}

Document::Answer Document::Ask(const QString& name, const QString& question)
{
    Manager* m = Controller();
    MainWindowServices* window = m ? m->MainWindow() : nullptr;
    // Enter answers No: the file on disk stays as it is unless the user says otherwise.
    constexpr int kYesNoWarningNoDefault = 4 | 48 | 256;
    constexpr int kAnswerYes = 6;
    constexpr int kAnswerNo = 7;
    const int answer = window ? window->ShowMessageBox(name + QStringLiteral("\r\n\r\n") + question,
                                                       kYesNoWarningNoDefault, UiText(UiTextId::Confirmation))
                              : 0;
    return answer == kAnswerYes ? Answer::Yes : answer == kAnswerNo ? Answer::No : Answer::NotAsked;
}

// The copies stay until the user has the whole text back in the file: they
// may be the only whole text there is. Those of a save that in fact finished
// go without a word.
void Document::OfferInterruptedSave(const QString& path)
{
    FileReplacer::RemoveStaleTemporaries(path);
    FileReplacer::RemoveStaleTemporaries(BackupPath(path));
    const FileReplacer::InterruptedSave save = FileReplacer::FindInterruptedSave(path);
    if (!save.Found())
        return;
    if (save.finished) {
        FileReplacer::Discard(save);
        return;
    }
    // The file has had a later text since (another program wrote it): the
    // copies are older, and stay where they are, unoffered.
    if (!save.NewerThanFile())
        return;
    QString text = UiText(UiTextId::ASaveOfThisFileWas);
    if (!save.newText.isEmpty())
        text += QStringLiteral("\r\n") + UiText(UiTextId::TheWholeTextThatWasBeing) + QStringLiteral("\r\n")
                + QDir::toNativeSeparators(save.newText);
    if (!save.oldText.isEmpty())
        text += QStringLiteral("\r\n") + UiText(UiTextId::TheTextTheFileHadBefore) + QStringLiteral("\r\n")
                + QDir::toNativeSeparators(save.oldText);
    const auto when = [](qint64 ns) {
        return QDateTime::fromMSecsSinceEpoch(ns / 1000000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    text += QStringLiteral("\r\n")
            + UiText(UiTextId::TheseCopiesAreNewerThanThe).arg(when(save.copiedNs), when(save.fileNs));
    text += QStringLiteral("\r\n\r\n") + UiText(UiTextId::PutThatWholeTextBackInto);
    if (Ask(QDir::toNativeSeparators(path), text) != Answer::Yes)
        return;
    FsoError error;
    if (FileReplacer::Restore(save, path, &error) == FileReplacer::Result::Replaced)
        return;
    // The file then opens as it is; the copies stay where the question said.
    Manager* m = Controller();
    if (MainWindowServices* window = m ? m->MainWindow() : nullptr)
        window->ShowMessage(QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + error.Description,
                            UiText(UiTextId::Error));
}

bool Document::SaveUnderAnotherName()
{
    if (!m_views.isEmpty() && DocumentGlobals::gFrmMain && DocumentGlobals::gFrmMain->SaveViewAs(m_views.first()))
        return true;
    // A failed Save As has told the user already; one not made needs no box.
    SetStatus(false, SaveCancelled,
              QDir::toNativeSeparators(m_filePath) + QStringLiteral("\r\n") + UiText(UiTextId::TheDocumentWasNotSaved));
    return false;
}

// The text goes to a new file beside the target, which then takes the
// target's place (FileReplacer keeps links, owner and mode). A failure names
// the document, never the temporary file, and says so when the disk is full.
bool Document::WriteAtomically(const qrx::xml::DomDocument& dom, const QString& path, HtmlCompatibleWriter* htmlWriter,
                               const FileStamp* known, FileStamp* written, const FileReplacer::Checks* checks)
{
    const QString name = QDir::toNativeSeparators(path);
    // Such a file is no XML and would not open again: nothing is written.
    if (dom.isNull() || dom.documentElement().isNull()) {
        SetStatus(false, qrx::xml::hr::E_FAIL,
                  name + QStringLiteral("\r\n") + UiText(UiTextId::TheDocumentHasNoRootElement));
        return false;
    }
    QString temporary;
    const auto write = [&](const QString& file) {
        temporary = file;
        if (htmlWriter) {
            if (htmlWriter->SaveHtmlCompatible(dom, file))
                return true;
            SetStatus(htmlWriter->SaveStatus(), htmlWriter->SaveErrorNumber(), htmlWriter->SaveErrorDescription());
            return false;
        }
        XmlTools& tools = DocumentGlobals::Tools();
        qrx::xml::DomDocument document = dom;
        if (tools.SaveDocument(document, file))
            return true;
        SetStatus(tools.LastSucceeded(), tools.LastErrorNumber(), tools.LastErrorDescription());
        return false;
    };
    FsoError error;
    FileReplacer::Result result = FileReplacer::Replace(path, write, &error, known, written, checks);
    // Another program wrote the file while this save was being made: the
    // user decides, as for a change found before the save.
    if (result == FileReplacer::Result::Changed) {
        if (!AgreeToReplaceChanged(name))
            return false;
        result = FileReplacer::Replace(path, write, &error, nullptr, written, checks);
    }
    switch (result) {
    case FileReplacer::Result::Replaced:
        return true;
    case FileReplacer::Result::Changed:
        // Changed again under the second try: said as any failed write.
        error = FsoError{EAGAIN, name + QStringLiteral("\r\n") + UiText(UiTextId::TheFileHasBeenChangedBy)};
        break;
    case FileReplacer::Result::WriterFailed:
        if (Manager* m = Controller()) {
            if (m->StatusCode() == qrx::xml::hr::DiskFull)
                SetStatus(false, qrx::xml::hr::DiskFull,
                          name + QStringLiteral("\r\n") + UiText(UiTextId::ThereIsNotEnoughFreeSpace));
            else
                m->SetStatusMessage(m->StatusMessage().replace(temporary, path));
        }
        return false;
    case FileReplacer::Result::Failed:
        break;
    }
    if (FileReplacer::IsDiskFull(error.Number))
        SetStatus(false, qrx::xml::hr::DiskFull,
                  name + QStringLiteral("\r\n") + UiText(UiTextId::ThereIsNotEnoughFreeSpace));
    else
        SetStatus(false, SystemErrorNumber(error.Number), error.Description);
    return false;
}

// ---- views ----------------------------------------------------------------------

void Document::AddView(DocumentViewServices* view)
{
    if (!view || m_views.contains(view))
        return;
    static qint32 fallbackCounter = 0;
    view->Id = DocumentGlobals::gFrmMain ? DocumentGlobals::gFrmMain->NextViewId()
                                         : QStringLiteral("v") + QString::number(++fallbackCounter);
    m_views.append(view);
    RefreshCaptions();
}

void Document::RemoveView(DocumentViewServices* view)
{
    if (!view)
        return;
    // The list and the view may hold the last references; stay alive to the end.
    const std::shared_ptr<Document> keep = weak_from_this().lock();
    for (qint32 i = 0; i < m_views.size(); ++i) {
        if (m_views[i]->Id == view->Id) {
            m_views.removeAt(i);
            break;
        }
    }
    if (m_views.isEmpty() && m_list)
        m_list->Remove(this);
    RefreshCaptions();
}

qint32 Document::ViewIndex(const DocumentViewServices* view) const
{
    const qint32 i = qint32(m_views.indexOf(const_cast<DocumentViewServices*>(view)));
    return i + 1;
}

bool Document::HasPendingEdits() const
{
    for (const DocumentViewServices* v : m_views)
        if (v->HasPendingEdit())
            return true;
    return false;
}

bool Document::CommitPendingEdits()
{
    // A commit changes the tree, and every view hears of it: the list is
    // walked as it was.
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        if (m_views.contains(v) && !v->CommitPendingEdit())
            return false;
    return true;
}

void Document::RefreshCaptions()
{
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->RefreshCaption();
}

// ---- commands and undo -------------------------------------------------------

void Document::UpdateUndoRedoState()
{
    if (DocumentGlobals::gFrmMain)
        DocumentGlobals::gFrmMain->UpdateUndoRedoState();
}

bool Document::ExecuteCommand(const CommandPtr& command)
{
    if (!command)
        return false;
    command->SetEventListener(this);
    const QScopedValueRollback<qint32> running(m_commandDepth, m_commandDepth + 1);
    bool result = false;
    try {
        result = command->Execute();
    } catch (...) {
        UpdateUndoRedoState();
        throw;
    }
    if (result) {
        m_undoList.resize(size_t(m_undoDepth));
        m_undoList.push_back(command);
        m_unchanged = false;
        m_savedToFile = false;
        ++m_undoDepth;
    }
    UpdateUndoRedoState();
    return result;
}

bool Document::Undo()
{
    bool result = false;
    if (m_undoDepth <= 0) {
        if (Manager* m = Controller())
            m->SetStatusMessage(m->GetUiText(UiTextId::CantUndo));
    } else {
        // The step is fixed before the command runs: what its updates set
        // off cannot move it.
        const qint32 step = m_undoDepth - 1;
        const QScopedValueRollback<qint32> running(m_commandDepth, m_commandDepth + 1);
        result = m_undoList[size_t(step)]->Undo();
        if (result) {
            m_unchanged = false;
            m_savedToFile = false;
            m_undoDepth = step;
        }
    }
    if (Manager* m = Controller())
        m->SetStatusOk(result);
    UpdateUndoRedoState();
    return result;
}

bool Document::Redo()
{
    bool result = false;
    if (m_undoDepth < qint32(m_undoList.size())) {
        const qint32 step = m_undoDepth;
        const QScopedValueRollback<qint32> running(m_commandDepth, m_commandDepth + 1);
        result = m_undoList[size_t(step)]->Execute();
        if (result)
            m_undoDepth = step + 1;
        m_unchanged = false;
        m_savedToFile = false;
    } else if (Manager* m = Controller()) {
        m->SetStatusMessage(m->GetUiText(UiTextId::CantRedo));
    }
    if (Manager* m = Controller())
        m->SetStatusOk(result);
    UpdateUndoRedoState();
    return result;
}

void Document::ClearUndo()
{
    m_undoList.clear();
    m_undoDepth = 0;
}

// ---- notifications ---------------------------------------------------------------
// Each walks a copy of the views, so a view that detaches itself meanwhile
// does not disturb the walk.

namespace {

// The top of the tree the node stands in: a document, or the root of a
// detached subtree.
qrx::xml::DomNode TopOf(qrx::xml::DomNode node)
{
    if (node.nodeType() == qrx::xml::DomNodeType::Attribute)
        node = node.toAttribute().ownerElement();
    while (!node.isNull()) {
        qrx::xml::DomNode parent = node.parentNode();
        if (parent.isNull())
            return node;
        node = parent;
    }
    return node;
}

} // namespace

bool Document::Holds(const DomNode& node) const
{
    return !node.isNull() && !m_dom.isNull() && TopOf(node) == m_dom;
}

bool Document::InOtherDocument(const DomNode& node) const
{
    if (node.isNull())
        return false;
    const DomNode top = TopOf(node);
    return !top.isNull() && top.nodeType() == qrx::xml::DomNodeType::Document && top != m_dom;
}

void Document::NotifyNodeValueChanged(const DomNode& node)
{
    if (InOtherDocument(node))
        return;
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->UpdateNodeValue(node);
}

void Document::NotifyNodeReplaced(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                                  const DomNode& previousSibling, const DomNode& nextSibling)
{
    if (!Holds(parent))
        return;
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->UpdateReplacedNode(oldNode, newNode, parent, previousSibling, nextSibling);
}

void Document::NotifyNodeRemoved(const DomNode& node, const DomNode& formerParent)
{
    // A node that left another document was never shown here. One that left
    // a subtree already detached from this tree may still be.
    if (InOtherDocument(formerParent))
        return;
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->UpdateRemovedNode(node, formerParent);
}

void Document::NotifyNodeInserted(const DomNode& node, const DomNode& parent, const DomNode& reference)
{
    if (!Holds(parent))
        return;
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->UpdateInsertedNode(node, parent, reference);
}

void Document::NotifyNodeMoved(const DomNode& node, const DomNode& formerParent, const DomNode& parent,
                               const DomNode& reference)
{
    // A move across the edge of the tree is a removal or an insertion here.
    if (!Holds(parent)) {
        NotifyNodeRemoved(node, formerParent);
        return;
    }
    if (InOtherDocument(formerParent)) {
        NotifyNodeInserted(node, parent, reference);
        return;
    }
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->UpdateMovedNode(node, formerParent, parent, reference);
}

void Document::NotifyAttributeSet(const DomNode& attribute, const DomNode& element)
{
    if (!Holds(element))
        return;
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->UpdateInsertedAttribute(attribute, element);
}

void Document::NotifyChildrenChanged(const DomNode& element, const DomNode& ignored)
{
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->UpdateChildPlaceholders(element, ignored);
}

void Document::RefreshAllViews()
{
    const auto views = m_views;
    for (DocumentViewServices* v : views)
        v->UpdateWholeDocument();
}
