// The File menu's commands: new, new from a template, open (by dialog, by
// path, with a script), close, save, save as, save all, document properties;
// the parse-error box and the overwrite question.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/Documents.h"
#include "document/XmlTools.h"
#include "mainwindow/HeldOpenFailures.h"
#include "mainwindow/frmXmlFileNew.h"
#include "platform/fs/Fso.h"
#include "platform/shell/ShellPath.h"
#include "mainwindow/frmLengthyProcess.h"
#include "platform/ui/CommonDialog.h"
#include "platform/xml/DomError.h"
#include "platform/xml/DomParseError.h"
#include "platform/xml/LoadWatch.h"
#include "platform/xml/ResourceFile.h"
#include "platform/xml/ThreadedLoad.h"
#include "scripting/WaitingCaller.h"
#include "view/frmView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

#include <algorithm>
#include <climits>

using qrx::xml::DomElement;

namespace {

constexpr int kButtonsOk = 0;
constexpr int kButtonsOkCancel = 1;
constexpr int kAnswerOk = 1;

// The loader takes at most this many bytes; a larger file is refused before
// anything of it is read.
constexpr qint64 kLargestLoadableFile = INT_MAX;
// Loads of files from this size on show the please-wait window.
constexpr qint64 kSlowLoadSize = 4 * 1024 * 1024;

// The files whose loads run off the UI thread under the please-wait window.
QStringList g_loadingFiles;

// A caller whose answer waits until the view is shown waits for the view's script too, which
// runs once the page is drawn: the boxes of its failure tell that caller without holding it.
frmView::ViewScriptFrame WaitingCallerFrame()
{
    std::shared_ptr<QStringList> told = WaitingCaller::LaterWorkTold();
    if (!told)
        return {};
    return [told](const std::function<void()>& run) {
        const WaitingCaller again(told);
        run();
    };
}

// The local file a document's external DTD names (its system literal), read from the
// start of the file; empty when it names none or none on this machine. A large DTD makes a
// small file's load long: it is loaded off the UI thread too.
QString ExternalDtdFile(const QString& path)
{
    // Opened as the loader opens it: a named pipe swapped in since the checks
    // is refused at once, never waited on.
    const qrx::xml::ResourceFile::Opened opened = qrx::xml::ResourceFile::open(path, kLargestLoadableFile);
    if (opened.fd < 0)
        return QString();
    QFile file;
    if (!qrx::xml::ResourceFile::adopt(file, opened.fd, QIODevice::ReadOnly))
        return QString();
    // The markup before the DTD's name is ASCII in every encoding the prolog allows but the
    // UTF-16 ones, which are left to load as before.
    const QString head = QString::fromLatin1(file.read(64 * 1024));
    const qsizetype start = head.indexOf(QLatin1String("<!DOCTYPE"));
    if (start < 0)
        return QString();
    qsizetype end = head.indexOf(QLatin1Char('>'), start);
    const qsizetype subset = head.indexOf(QLatin1Char('['), start);
    if (subset >= 0 && (end < 0 || subset < end))
        end = subset;
    if (end < 0)
        return QString();
    const QString declaration = head.mid(start, end - start);
    QStringList literals;
    qsizetype firstQuote = declaration.size();
    for (qsizetype i = 0; i < declaration.size(); ++i) {
        const QChar quote = declaration.at(i);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            continue;
        const qsizetype close = declaration.indexOf(quote, i + 1);
        if (close < 0)
            break;
        firstQuote = std::min(firstQuote, i);
        literals << declaration.mid(i + 1, close - i - 1);
        i = close;
    }
    const QString keywords = declaration.left(firstQuote);
    const QString system = keywords.contains(QLatin1String("PUBLIC"))   ? literals.value(1)
                           : keywords.contains(QLatin1String("SYSTEM")) ? literals.value(0)
                                                                        : QString();
    if (system.isEmpty())
        return QString();
    const QUrl url(system);
    if (url.isLocalFile())
        return url.toLocalFile();
    // Another scheme (http:) names nothing here; one letter is a drive.
    if (url.scheme().size() > 1)
        return QString();
    return QFileInfo(QFileInfo(path).dir(), system).absoluteFilePath();
}

qint32 DocumentWindowTitleMode()
{
    return GlobalModule::Options().Long(QStringLiteral("DocumentWindowTitle"), 0);
}

} // namespace

// ---- small helpers ------------------------------------------------------------

QString frmMain::FileFormText(const QString& param, const QString& defaultValue)
{
    Manager* m = Controller();
    if (!m)
        return defaultValue;
    return m->GetParamString(m->GetSettingsObject(QStringLiteral("FormMain"), true), param, defaultValue);
}

void frmMain::SetFileFormText(const QString& param, const QString& value)
{
    if (Manager* m = Controller())
        m->SetParamString(m->GetSettingsObject(QStringLiteral("FormMain"), true), param, value);
}

void frmMain::ConnectFileCommands()
{
    const auto on = [this](const char* name, auto handler) {
        connect(Item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("mnuFileNew", &frmMain::NewDocument);
    on("mnuFileNewTemplate", &frmMain::NewDocumentFromTemplate);
    on("mnuFileOpen", &frmMain::OpenFileWithDialog);
    on("mnuFileClose", &frmMain::CloseActiveWindow);
    on("mnuFileCloseAll", [this] { CloseAllWindows(true); });
    on("mnuFileSave", [this] { SaveActiveWindow(); });
    on("mnuFileSaveAs", [this] { SaveActiveWindowAs(); });
    on("mnuFileSaveAll", [this] { SaveAll(); });
    on("mnuFileProperties", &frmMain::ShowDocumentProperties);
    on("mnuFilePrintPrint", [this] { PrintActiveWindow(); });
    on("mnuFilePageSetup", &frmMain::PageSetup);
    on("mnuFilePrintPreview", [this] { PrintPreviewActiveWindow(); });
    BuildRecentMenus();
}

// The printer dialog stands in for page set-up; printing starts only after the question.
void frmMain::PageSetup()
{
    CommonDialog dialog(this);
    dialog.DialogTitle = QStringLiteral("Page Setup");
    dialog.CancelError = true;
    if (!dialog.ShowPrinter())
        return;
    if (ShowMessageBoxById(UiTextId::StartPrinting, 1, UiTextId::Confirmation) == 1)
        PrintActiveWindow();
}

// ---- new documents -------------------------------------------------------------

void frmMain::NewDocument()
{
    frmXmlFileNew dialog(this);
    dialog.Load();
    RunDialog(dialog);
    ShowHiddenChildWindows();
    // Read before the dialog goes.
    const bool confirmed = dialog.Confirmed();
    const QString encoding = dialog.Encoding();
    const QString elementName = dialog.DocumentElementName();
    const bool includeDocType = dialog.IncludeDocType();
    const bool isPublic = dialog.IsPublicId();
    const QString publicId = dialog.PublicId();
    const QString systemId = dialog.SystemId();
    dialog.Unload();
    if (!confirmed || elementName.isEmpty())
        return;

    auto document = std::make_shared<Document>();
    document->SetTitle(NextUntitledName());
    if (!document->CreateNew(QString(), encoding, QString(), elementName, includeDocType, isPublic, publicId,
                             systemId)) {
        // The toolkit says what was wrong with the declaration.
        const XmlTools& tools = DocumentGlobals::Tools();
        QString text = UiText(UiTextId::BadXMLDocumentTypeDeclarationIs);
        if (!tools.LastSucceeded() && !tools.LastErrorDescription().isEmpty())
            text += QStringLiteral("\r\n") + tools.LastErrorDescription();
        ShowMessageBox(text, kButtonsOk, UiText(UiTextId::QuorixXMLEditor));
        return;
    }
    DocumentGlobals::DocumentList().Add(document);
    auto* view = new frmView;
    view->AttachDocument(document);
    AddChildWindow(view)->show();
}

void frmMain::NewDocumentFromTemplate()
{
    const QString start = FileFormText(
        QStringLiteral("OpenTemplateFileDialogInitialPath"),
        Fso::BuildPath(Controller() ? Controller()->ProgramFolder() : QString(), QStringLiteral("Schema")));
    QString path;
    if (!ShowOpenFileDialog(start, false, FileFilterKind::XmlOrHtml, 1, false, path))
        return;
    ShowHiddenChildWindows();
    SetFileFormText(QStringLiteral("OpenTemplateFileDialogInitialPath"), Fso::GetParentFolderName(path));
    auto document = std::make_shared<Document>();
    // The number is used up even when the template does not load.
    document->SetTitle(NextUntitledName());
    if (!document->OpenTemplate(path)) {
        bool shown = false;
        ShowOkMessageById(UiTextId::TheTemplateFileCouldNotBe, std::nullopt, shown);
        return;
    }
    DocumentGlobals::DocumentList().Add(document);
    auto* view = new frmView;
    view->AttachDocument(document);
    AddChildWindow(view)->show();
}

// ---- opening -----------------------------------------------------------------------

void frmMain::OpenFileWithDialog()
{
    OpenFileFromFolder(FileFormText(QStringLiteral("OpenFileInitialPath"), QString()));
}

void frmMain::OpenFileFromFolder(const QString& folder)
{
    QString path;
    if (!ShowOpenFileDialog(folder, true, FileFilterKind::None, 1, true, path))
        return;
    ShowHiddenChildWindows();
    SetFileFormText(QStringLiteral("OpenFileInitialPath"), Fso::GetParentFolderName(path));
    frmView* view = nullptr;
    ReportCommandResult(OpenDocumentFile(path, view, QString(), QString()));
}

bool frmMain::OpenFile(const QString& path)
{
    frmView* view = nullptr;
    return OpenFile(path, view);
}

bool frmMain::OpenFile(const QString& path, frmView*& view)
{
    if (path.isEmpty())
        return false;
    return OpenDocumentFile(Fso::GetAbsolutePathName(path), view, QString(), QString());
}

bool frmMain::OpenFileAndRunScript(const QString& path, const QString& moduleName, const QString& functionName)
{
    if (path.isEmpty())
        return false;
    frmView* view = nullptr;
    return OpenDocumentFile(Fso::GetAbsolutePathName(path), view, moduleName, functionName);
}

// Opens a large file with its loads on a thread of their own, under the please-wait window with
// their progress and Cancel, so that the window keeps answering. Its menus and commands run
// meanwhile: nothing of them reaches the document, which no list holds yet. False when the open
// failed or was cancelled (`cancelled`, at whatever stage).
bool frmMain::OpenOffThread(Document& document, const QString& path, bool& cancelled)
{
    qrx::xml::LoadWatch watch;
    struct Waiting
    {
        frmMain& window;
        // Taken once: the file may be renamed or removed meanwhile, and its path then reads
        // otherwise (a link no longer resolved); the same key must leave the list.
        const QString key;
        int wait = 0;
        Waiting(frmMain& w, const QString& file, qrx::xml::LoadWatch& watch)
            : window(w)
            , key(ShellPath::ComparablePath(file))
        {
            g_loadingFiles << key;
            wait = window.BeginPleaseWait();
            if (window.m_pleaseWait)
                window.m_pleaseWait->LetInputThrough(wait);
            window.SetPleaseWaitCancel([&watch] { watch.cancel(); });
        }
        ~Waiting()
        {
            window.EndPleaseWait(wait);
            g_loadingFiles.removeOne(key);
        }
    } waiting(*this, path, watch);
    const auto showProgress = [this, &watch, wait = waiting.wait](UiTextId format, qint64 done, qint64 total) {
        if (m_pleaseWait)
            m_pleaseWait->SetProgress(wait, format, done, total);
    };
    Document::OpenSteps steps;
    // No close deferral: a close of this window meanwhile cancels the open (CancelWorkThen)
    // and comes again once it has returned.
    steps.offThread = [&](const std::function<bool()>& step) {
        if (watch.cancelled())
            return false;
        const bool done = qrx::xml::ThreadedLoad::RunWork(step, watch, [&](bool) {
            using Stage = qrx::xml::LoadWatch::Stage;
            const Stage stage = watch.stage();
            const UiTextId format = stage == Stage::Reading    ? UiTextId::MBOfMBRead
                                    : stage == Stage::Checking ? UiTextId::MBOfMBChecked
                                    : stage == Stage::Copying  ? UiTextId::CopyingTheFileWithTheDTDs
                                                               : UiTextId::MBOfMBParsed;
            showProgress(format, watch.bytesRead(), watch.bytesTotal());
        });
        return done && !watch.cancelled();
    };
    // The expansion of entity references changes the tree through the shared toolkit: it runs
    // here, letting the window's events run between its parts.
    QElapsedTimer sinceEvents;
    steps.onProgress = [&](qint64 done, qint64 total) {
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 50) {
            showProgress(UiTextId::ReplacingEntityReferences, done, total);
            QApplication::processEvents();
            sinceEvents.start();
        }
        return !watch.cancelled();
    };
    const bool loaded = document.OpenFile(path, steps);
    cancelled = watch.cancelled();
    if (cancelled && document.DomDocument().hasChildNodes()) {
        // A cancel after the load (during the expansion, say) leaves a whole tree: it is freed
        // off this thread too, as a cancelled load's partial tree is.
        qrx::xml::DomDocument dom = document.DomDocument();
        qrx::xml::LoadWatch freeing;
        qrx::xml::ThreadedLoad::RunWork(
            [&dom] {
                try {
                    for (qrx::xml::DomNode child = dom.firstChild(); child; child = dom.firstChild())
                        dom.removeChild(child);
                } catch (const qrx::xml::DomError&) {
                    return false; // what is left goes with the document, only later
                }
                return true;
            },
            freeing, {});
    }
    return loaded && !cancelled;
}

bool frmMain::OpenDocumentFile(const QString& path, frmView*& view, const QString& moduleName,
                               const QString& functionName)
{
    Documents& documents = DocumentGlobals::DocumentList();
    std::shared_ptr<Document> open;
    if (documents.FindByPath(path, open)) {
        frmView* active = nullptr;
        GetActiveView(active);
        frmView* shown = nullptr;
        for (DocumentViewServices* v : open->Views()) {
            if (v == active) {
                shown = active;
                break;
            }
        }
        if (!shown && !open->Views().isEmpty())
            shown = dynamic_cast<frmView*>(open->Views().first());
        // The window brought forward takes the keys, its page and its tree,
        // as a document just opened does: the dialog that asked for the file
        // left them nowhere. A jump from the task pane's lists leaves them there.
        if (shown && m_jumpLeavesKeys) {
            BringForwardLeavingKeys(shown);
        } else if (shown) {
            FocusView(shown);
            shown->FocusView();
        }
        view = shown;
        if (shown && !moduleName.isEmpty())
            shown->SetViewScript(true, moduleName, functionName, WaitingCallerFrame());
        return true;
    }

    // Whoever asked for the open (a menu, the command line, a script, another program over the
    // bus) learns of the failure at once: the reason and the file go on the status bar, where
    // they stay after the box is gone and after the later files of the batch (HeldOpenFailures),
    // and the box waits for the user without holding the caller's answer back.
    const auto fail = [&](const QString& text, std::optional<UiTextId> boxTitle) {
        if (Manager* m = Controller()) {
            m->SetStatusOk(false);
            m->SetStatusMessage(text);
        }
        m_heldOpenFailures->Add(text);
        ReportCommandResult(false);
        if (boxTitle)
            ShowMessageBoxNoWait(text, UiText(*boxTitle));
        return false;
    };
    const auto withFile = [&](UiTextId reason) { return TextNamingFile(UiText(reason), path); };
    const QFileInfo info(path);
    // Which file: one of several opened at once, or one from the recent list.
    if (!info.exists())
        return fail(withFile(UiTextId::FileDoesntExist), UiTextId::QuorixXMLEditor);
    // What the loader would report without a position, said plainly. Nothing
    // was parsed: the title is the plain one of errors, not "Parse error".
    const auto refuse = [&](UiTextId reason) { return fail(withFile(reason), UiTextId::Error); };
    if (info.isDir())
        return refuse(UiTextId::ThisIsAFolderNotA);
    if (!info.isFile())
        return refuse(UiTextId::ThisIsNotARegularFile);
    if (!info.isReadable())
        return refuse(UiTextId::TheFileCannotBeRead);
    if (info.size() > kLargestLoadableFile)
        return refuse(UiTextId::TheFileIsLargerThanGB);

    // Its load runs below this call: a second document of the file would come of it.
    if (g_loadingFiles.contains(ShellPath::ComparablePath(path)))
        return fail(withFile(UiTextId::ThisFileIsStillBeingOpened), std::nullopt);
    auto document = std::make_shared<Document>();
    // Loads started meanwhile (from the menus, a script, automation) wait in their own turn
    // under the same please-wait window.
    const bool slow = info.size() >= kSlowLoadSize || QFileInfo(ExternalDtdFile(path)).size() >= kSlowLoadSize;
    bool cancelled = false;
    bool loaded = false;
    {
        // A large file's load lets events run (its repair of the DOCTYPE and entity expansion too).
        const DocumentHold hold(document);
        loaded = slow ? OpenOffThread(*document, path, cancelled) : document->OpenFile(path);
    }
    // The user's own doing: nothing opened, no message box; the status bar says so.
    if (cancelled)
        return fail(withFile(UiTextId::TheOpenWasCancelled), std::nullopt);
    if (!loaded) {
        // Refused when opened (after the checks above): it was never parsed.
        if (document->DomDocument().parseError().errorCode == qrx::xml::hr::AccessDenied)
            return refuse(UiTextId::TheFileCannotBeRead);
        // The box is up before the status bar says it too: neither waits for the user.
        return fail(ShowParseError(document->DomDocument(), path), std::nullopt);
    }
    document->UpdateTitle(DocumentWindowTitleMode());
    documents.Add(document);
    auto* created = new frmView;
    if (!moduleName.isEmpty())
        created->SetViewScript(true, moduleName, functionName, WaitingCallerFrame());
    QMdiSubWindow* child = AddChildWindow(created);
    if (m_jumpLeavesKeys) {
        created->LeaveKeysOnFirstRender();
        BringForwardLeavingKeys(created);
    } else {
        child->show();
    }
    created->AttachDocument(document);
    AddRecentFile(path);
    AddRecentFolder(path);
    view = created;
    return true;
}

QString frmMain::ShowParseError(const qrx::xml::DomDocument& dom, const QString& path)
{
    const qrx::xml::DomParseError& error = dom.parseError();
    QString text = TextNamingFile(error.reason, path);
    // A failure that has no place in the text (an unreadable file, memory)
    // shows none rather than line 0.
    if (error.line > 0)
        text += QLatin1Char('\r') + UiText(UiTextId::Line) + QString::number(error.line) + QLatin1Char('\r')
                + UiText(UiTextId::Column) + QString::number(error.linepos);
    ShowMessageBoxNoWait(text, UiText(UiTextId::ParseError));
    return text;
}

// ---- closing -------------------------------------------------------------------

void frmMain::CloseActiveWindow()
{
    QMdiSubWindow* active = MdiArea()->currentSubWindow();
    if (active && (ViewOf(active) || BrowserOf(active)))
        active->close();
}

// ---- saving ----------------------------------------------------------------------

bool frmMain::SaveActiveWindow()
{
    Manager* m = Controller();
    frmView* view = nullptr;
    if (GetActiveView(view) && view->IsViewReady()) {
        if (m)
            m->ClearStatus();
        if (view->SaveDocument()) {
            ReportCommandResult(true);
            return true;
        }
        // No reason: the document has no file yet.
        if (!m || m->StatusOk())
            return SaveActiveWindowAs();
        ReportCommandResult(false);
        ShowLastError(false, true);
        return false;
    }
    // A cancelled save dialog or a failed save is False.
    BrowserWindowServices* browser = nullptr;
    return GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild) && browser->SavePageAs();
}

bool frmMain::SaveActiveWindowAs()
{
    frmView* view = nullptr;
    if (GetActiveView(view) && view->IsViewReady())
        return SaveViewAs(view);
    // A cancelled save dialog or a failed save is False.
    BrowserWindowServices* browser = nullptr;
    return GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild) && browser->SavePageAs();
}

bool frmMain::SaveViewAs(DocumentViewServices* view)
{
    return SaveViewAs(dynamic_cast<frmView*>(view));
}

bool frmMain::SaveViewAs(frmView* view)
{
    if (!view || !view->Document())
        return false;
    const std::shared_ptr<Document> document = view->Document();
    // A form's refused text is told before a file is asked for.
    if (!document->CommitPendingEdits()) {
        ShowLastError(false, true);
        return false;
    }
    QString path = document->DisplayName();
    if (!ShowSaveFileDialog(FileFormText(QStringLiteral("FileSaveAsDialogInitialPath"), QString()), true,
                            FileFilterKind::None, 1, !document->HasFilePath(), path))
        return false;
    ShowHiddenChildWindows();
    SetFileFormText(QStringLiteral("FileSaveAsDialogInitialPath"), Fso::GetParentFolderName(path));

    // Another document's file is never written over; the document's own file
    // is simply saved again.
    std::shared_ptr<Document> open;
    if (DocumentGlobals::DocumentList().FindByPath(path, open) && open != document) {
        bool shown = false;
        ShowOkMessageById(UiTextId::TheFileIsAlreadyOpenedPlease, std::nullopt, shown);
        return false;
    }
    bool mayWrite = false;
    ConfirmOverwrite(path, mayWrite);
    if (!mayWrite)
        return false;

    Manager* m = Controller();
    if (m)
        m->ClearStatus();
    if (view->SaveDocumentAs(path)) {
        AddRecentFile(path);
        ReportCommandResult(true);
        RefreshTransformPane();
        return true;
    }
    if (!m || m->StatusOk()) {
        SetStatusTextById(UiTextId::TheDocumentCouldNotBeSaved);
        bool shown = false;
        ShowOkMessageById(UiTextId::TheDocumentCouldNotBeSaved, std::nullopt, shown);
        return false;
    }
    ReportCommandResult(false);
    ShowLastError(false, true);
    return false;
}

bool frmMain::SaveAll()
{
    const Documents::SaveAllReport report = DocumentGlobals::DocumentList().SaveAllModified();
    if (report.AllSaved()) {
        SetStatusTextById(UiTextId::AllDocumentsHaveBeenSavedTo);
        return true;
    }
    // The model names every document it could not save and why.
    Manager* m = Controller();
    ReportCommandResult(false);
    if (m)
        ShowMessageBox(m->StatusMessage(), kButtonsOk, UiText(UiTextId::Error));
    return false;
}

void frmMain::ConfirmOverwrite(const QString& path, bool& mayWrite)
{
    // The question names the file: the dialog that chose it is gone by now.
    // Enter answers Cancel: only a deliberate OK writes over a file.
    mayWrite = !QFileInfo::exists(path)
               || ShowMessageBox(QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + UiText(UiTextId::Overwrite),
                                 kButtonsOkCancel | kSecondButtonDefault, UiText(UiTextId::Confirmation))
                      == kAnswerOk;
}

void frmMain::ShowDocumentProperties()
{
    frmView* view = nullptr;
    if (GetActiveView(view) && view->IsViewReady() && view->Document()) {
        const std::shared_ptr<Document> document = view->Document();
        ShowMessageBox(
            UiText(document->SavedToFile() ? UiTextId::ThisDocumentHasBeenSavedTo : UiTextId::ThisDocumentIsNotSavedTo)
                + QStringLiteral("\r\n") + UiText(UiTextId::FilePath) + document->FilePath(),
            kButtonsOk, UiText(UiTextId::QuorixXMLEditor));
        return;
    }
    BrowserWindowServices* browser = nullptr;
    if (GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild))
        ShowMessageBox(browser->PageTitle(), kButtonsOk, UiText(UiTextId::QuorixXMLEditor));
}
