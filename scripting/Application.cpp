#include "scripting/Application.h"

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/UiTextNames.h"
#include "core/UrlOrFile.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"
#include "document/SelectionWatch.h"
#include "document/XmlTools.h"
#include "platform/automation/AutomationNames.h"
#include "platform/fs/Fso.h"
#include "platform/regex/VbRegExp.h"
#include "platform/script/ScriptDomFactory.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptHostCall.h"
#include "scripting/AutomationWindowServices.h"
#include "scripting/EditCommandType.h"
#include "scripting/FileCommandType.h"
#include "scripting/PathTest.h"
#include "scripting/ScriptPackagePart.h"
#include "scripting/WaitingCaller.h"
#include "scripting/WindowCommandMode.h"
#include "tools/ManagerTools.h"

#include <QPointer>

#include <climits>
#include <exception>
#include <utility>

namespace {

using qrx::html::HtmlElementMode;
using qrx::html::HtmlElementModeOf;
using qrx::html::HtmlTextMode;
using qrx::html::HtmlTextModeOf;
using qrx::xml::DomNodeType;
using qrx::xml::DomNodeTypeOf;

int g_handshake = qrx::automation::DefaultHandshakeNumber;
AutomationWindowServices* g_window = nullptr;
Application::ScriptAccess g_scripts;

constexpr int kTextFilterEscapeModes = 256;
// "Invalid procedure call or argument", as scripts know it.
constexpr int kInvalidArgument = int(0x800A0005u);
// "Out of string space": a text would grow past what the member may build.
constexpr int kOutOfStringSpace = int(0x800A000Eu);
// "The application is busy": the call may be made again later.
constexpr int kBusy = int(0x8001010Au);
constexpr QLatin1StringView kBusyError{"Quorix.Error.Busy"};
// "Unspecified error", with the reason: the work asked for failed.
constexpr int kFailed = int(0x80004005u);
constexpr QLatin1StringView kFailedError{"org.freedesktop.DBus.Error.Failed"};

// The longest text each kind of argument may be, checked before any work:
// longer ones are refused at once (the member's empty result), so that no
// client can keep the editor busy with a loop over a huge text. A path as
// long as the system allows; a URL as long as the web engine takes; names
// and expressions far beyond any real one; texts a filter works on, whose
// answer (up to nine characters each) must still fit in a reply; values the
// editor keeps (node values, variables, the clipboard).
constexpr qsizetype kMaxPath = PATH_MAX;
constexpr qsizetype kMaxUrl = 2 * 1024 * 1024;
constexpr qsizetype kMaxName = 4096;
constexpr qsizetype kMaxXPath = 64 * 1024;
constexpr qsizetype kMaxFilterText = 1024 * 1024;
constexpr qsizetype kMaxValue = 4 * 1024 * 1024;
// What a message box can show, and what a single-line input box holds:
// longer messages are cut, not refused, so the user still sees them.
constexpr qsizetype kMaxMessage = 8192;
constexpr qsizetype kMaxInputText = 32767;

template <typename... Texts>
bool Within(qsizetype max, const Texts&... texts)
{
    return ((texts.size() <= max) && ...);
}

QString Cut(const QString& text, qsizetype max)
{
    return text.size() <= max ? text : text.left(max - 1) + QChar(0x2026);
}

QString ApplicationTitle()
{
    return GlobalModule::gManager ? GlobalModule::gManager->GetUiText(UiTextId::QuorixXMLEditor) : QString();
}

// The main window, once the user interface is ready.
MainWindowServices* ReadyWindow()
{
    return GlobalModule::gUiReady ? GlobalModule::gFrmMain : nullptr;
}

// A member's work, whose failure inside the editor (a DOM refusal, a missing
// helper library) becomes the member's empty result instead of reaching the
// caller, which may be another program that cannot be shown an exception.
template <typename Result, typename Work>
Result Guarded(const char* member, Result empty, Work&& work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        qWarning("automation: %s failed: %s", member, e.what());
        return empty;
    }
}

} // namespace

Application::Application(QObject* parent)
    : AutomationObject(parent)
{ }

int Application::HandshakeNumber()
{
    return g_handshake;
}
void Application::SetHandshakeNumber(int number)
{
    g_handshake = number;
}
void Application::SetWindowServices(AutomationWindowServices* services)
{
    g_window = services;
}
AutomationWindowServices* Application::WindowServices()
{
    return g_window;
}
void Application::SetScriptAccess(ScriptAccess access)
{
    g_scripts = std::move(access);
}
bool Application::HasScriptAccess()
{
    return g_scripts.readVariable && g_scripts.writeVariable && g_scripts.packageFile;
}

// ---- 1 to 3: dialogs, once the user interface is ready

void Application::alert(const QString& sMessage)
{
    ScriptHostCall call;
    // The message is what the caller asked to show: it waits for its OK, also inside the
    // work of another member (a document's procedure that FileOpen2 runs).
    const WaitingCaller::UserTurn userTurn;
    MainWindowServices* w = ReadyWindow();
    if (!w)
        return;
    w->ShowMessageBox(Cut(sMessage, kMaxMessage), 0, ApplicationTitle());
    w->ShowHiddenChildWindows();
}

QString Application::prompt(const QString& sMessage, const QString& sDefault)
{
    ScriptHostCall call;
    MainWindowServices* w = ReadyWindow();
    if (!w)
        return QString();
    bool cancelled = true;
    const QString text =
        w->InputBox(QStringLiteral("Quorix"), Cut(sMessage, kMaxMessage), Cut(sDefault, kMaxInputText), cancelled);
    w->ShowHiddenChildWindows();
    return cancelled ? QString() : text;
}

bool Application::confirm(const QString& sMessage)
{
    ScriptHostCall call;
    MainWindowServices* w = ReadyWindow();
    if (!w)
        return false;
    const int answer = w->ShowMessageBox(Cut(sMessage, kMaxMessage), 1, ApplicationTitle());
    w->ShowHiddenChildWindows();
    return answer == 1;
}

// ---- 4 to 6: files

bool Application::FileCommand(int iCommandType, int iMode)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    const std::optional<FileCommandType> type = FileCommandTypeOf(iCommandType);
    if (!type)
        return false;
    if (*type == FileCommandType::Handshake) {
        // A bus client opens or closes its own gate only; scripts share one.
        if (!SetCallerGate(iMode == g_handshake))
            GlobalModule::gFileOpenAllowed = iMode == g_handshake;
        return false;
    }
    MainWindowServices* w = ReadyWindow();
    if (!w)
        return false;
    // A save commits the open form and writes the tree: not under work.
    if (*type == FileCommandType::Save && RefusedWhileBusy(call))
        return false;
    bool done = true;
    switch (*type) {
    case FileCommandType::OpenWithDialog:
        w->OpenFileWithDialog();
        break;
    case FileCommandType::New:
        w->NewDocument();
        break;
    case FileCommandType::NewFromTemplate:
        w->NewDocumentFromTemplate();
        break;
    case FileCommandType::Save:
        done = w->SaveActiveWindow();
        break;
    case FileCommandType::Handshake:
        return false;
    }
    // A failed save, a file that did not open, a document that was not made: each told in a box.
    if (!done || *type != FileCommandType::Save)
        ReplyToldFailure(waiting);
    if (*type == FileCommandType::Save || !waiting.Told().isEmpty())
        return done;
    return AnswerOnceShown(*w, done);
}

bool Application::FileOpen(const QString& sFilePath)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    return Open(sFilePath, [&](MainWindowServices& w) { return w.OpenFile(sFilePath); });
}

bool Application::FileOpen2(const QString& sFilePath, const QString& sModuleName, const QString& sFunctionName)
{
    ScriptHostCall call;
    WaitingCaller waiting;
    if (!Within(kMaxName, sModuleName, sFunctionName))
        return false;
    // Over the bus the answer waits until the document is shown, and so for its script, which
    // runs once the page is drawn: a failure that script tells in a box is the answer.
    if (CalledOverBus())
        waiting.AnswerAfterLaterWork();
    const bool opened = Open(
        sFilePath,
        [&](MainWindowServices& w) { return w.OpenFileAndRunScript(sFilePath, sModuleName, sFunctionName); },
        waiting.ToldSoFar());
    if (!opened)
        ReplyToldFailure(waiting);
    return opened;
}

bool Application::AutomationGateOpen() const
{
    return GateOpen(GlobalModule::gFileOpenAllowed);
}

QString Application::Answer(const QString& text)
{
    return ReplyFits(text.size()) ? text : QString();
}

void Application::ReplyToldFailure(const WaitingCaller& waiting)
{
    // In-process the member's answer stands: the box has told the user.
    if (const QString told = waiting.Told(); !told.isEmpty())
        ReplyError(QString(kFailedError), told);
}

bool Application::RefusedWhileBusy(const ScriptHostCall& call)
{
    // Work holds one document (or window) at a time unless it says every
    // one: the members act on the active window, and only its hold counts.
    return RefusedWhileBusy(call, g_window ? g_window->ActiveWindowHeld() : DocumentHold::Any());
}

bool Application::RefusedWhileBusy(const ScriptHostCall& call, bool held)
{
    if (!held)
        return false;
    const QString text = GlobalModule::gManager ? GlobalModule::gManager->GetUiText(UiTextId::OtherWorkIsRunningOnThis)
                                                : QStringLiteral("busy");
    // A caller in-process without a script has only the member's result.
    if (!call.ThrowError(text, kBusy))
        ReplyError(QString(kBusyError), text);
    return true;
}

bool Application::Open(const QString& path, const std::function<bool(MainWindowServices&)>& open,
                       std::shared_ptr<const QStringList> told)
{
    if (!AutomationGateOpen())
        return false;
    // An empty path names no file; queued, it would be refused later anyway.
    // A path longer than the system allows names none either (and the error
    // box would repeat it).
    if (path.isEmpty() || path.size() > kMaxPath)
        return false;
    if (MainWindowServices* w = ReadyWindow())
        return AnswerOnceShown(*w, Guarded("FileOpen", false, [&] { return open(*w); }), std::move(told));
    if (GlobalModule::gManager) {
        GlobalModule::gManager->QueueFileOpen(path);
        // A client of the bus waits for the open, so that it learns whether
        // the file opened; a script cannot wait and is answered at once.
        if (const int ticket = DelayReply())
            m_waitingOpens.append({path, ticket});
    }
    return false;
}

bool Application::AnswerOnceShown(MainWindowServices& window, bool result, std::shared_ptr<const QStringList> told)
{
    if (!result || !CalledOverBus())
        return result;
    const int ticket = DelayReply();
    if (!ticket)
        return result;
    const QPointer<Application> self(this);
    window.WhenActiveViewShown([self, ticket, result, told = std::move(told)] {
        if (!self)
            return;
        if (told && !told->isEmpty())
            self->SendDelayedError(ticket, QString(kFailedError), told->join(QLatin1Char('\n')));
        else
            self->SendDelayedReply(ticket, result);
    });
    return result;
}

void Application::QueuedFileOpened(const QString& path, bool opened)
{
    for (qsizetype i = 0; i < m_waitingOpens.size(); ++i) {
        if (m_waitingOpens[i].first == path) {
            const int ticket = m_waitingOpens.takeAt(i).second;
            // Answered as a FileOpen to a ready window is: once the window
            // shows the document, so the caller's next call finds it drawn.
            MainWindowServices* window = GlobalModule::gFrmMain;
            if (!opened || !window) {
                SendDelayedReply(ticket, opened);
                return;
            }
            const QPointer<Application> self(this);
            window->WhenActiveViewShown([self, ticket] {
                if (self)
                    self->SendDelayedReply(ticket, true);
            });
            return;
        }
    }
}

// ---- 7 to 12: editing the active view

bool Application::EditCommand(int iCommandType, int iMode)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    const std::optional<EditCommandType> type = EditCommandTypeOf(iCommandType);
    if (!g_window || !type)
        return false;
    // Showing hidden nodes and copying to the palette leave the document as it is.
    if (*type != EditCommandType::ShowHidden && *type != EditCommandType::CopyToPalette && RefusedWhileBusy(call))
        return false;
    return Guarded("EditCommand", false, [&] {
        switch (*type) {
        case EditCommandType::Modify:
            return g_window->ModifyNode(ModifyModeOf(iMode));
        case EditCommandType::Undo:
            return g_window->Undo();
        case EditCommandType::Redo:
            return g_window->Redo();
        case EditCommandType::Delete: {
            const std::optional<DeleteMode> mode = DeleteModeOf(iMode);
            return mode && g_window->DeleteNode(*mode);
        }
        case EditCommandType::Move:
        case EditCommandType::Copy: {
            const bool copy = *type == EditCommandType::Copy;
            const std::optional<MoveCode> code = MoveCodeOf(iMode, copy);
            return code && g_window->MoveOrCopyNode(*code, copy);
        }
        case EditCommandType::ShowHidden:
            return g_window->ShowHiddenChildNodes(iMode);
        case EditCommandType::CopyToPalette:
            return g_window->CopyToPalette(PaletteCopyModeOf(iMode));
        }
        return false;
    });
}

void Application::EditInsertNodeUI(int iDomNodeType, int iPosition)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (RefusedWhileBusy(call))
        return;
    if (!g_window)
        return;
    const InsertPosition position = InsertPositionOf(iPosition);
    const std::optional<DomNodeType> type = DomNodeTypeOf(iDomNodeType);
    if (!type)
        return;
    Guarded("EditInsertNodeUI", 0, [&] {
        switch (*type) {
        case DomNodeType::Element:
            g_window->InsertElementUI(position);
            break;
        case DomNodeType::Attribute:
            g_window->InsertAttributeUI();
            break;
        case DomNodeType::Text:
            g_window->InsertTextUI(position);
            break;
        case DomNodeType::CDataSection:
            g_window->InsertCdataSectionUI(position);
            break;
        case DomNodeType::EntityReference:
            g_window->InsertEntityReferenceUI(position);
            break;
        case DomNodeType::ProcessingInstruction:
            g_window->InsertProcessingInstructionUI(position);
            break;
        case DomNodeType::Comment:
            g_window->InsertCommentUI(position);
            break;
        default: // no insert dialog for entities, documents and the like
            break;
        }
        return 0;
    });
}

bool Application::EditInsertNode(int iDomNodeType, int iPosition, const QString& sNodeName, const QString& sNodeValue)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (RefusedWhileBusy(call))
        return false;
    if (!g_window)
        return false;
    const InsertPosition position = InsertPositionOf(iPosition);
    const std::optional<DomNodeType> type = DomNodeTypeOf(iDomNodeType);
    if (!type || !Within(kMaxName, sNodeName) || !Within(kMaxValue, sNodeValue))
        return false;
    return Guarded("EditInsertNode", false, [&] {
        switch (*type) {
        case DomNodeType::Element:
            return g_window->InsertElement(sNodeName, position);
        case DomNodeType::Attribute:
            return g_window->InsertAttribute(sNodeName, sNodeValue);
        case DomNodeType::Text:
        case DomNodeType::CDataSection:
        case DomNodeType::Comment:
            return g_window->InsertCharacterData(*type, sNodeValue, position);
        default:
            return false;
        }
    });
}

bool Application::EditSetXmlDecl(const QString& sVersion, const QString& sEncName, const QString& sStandAlone)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (RefusedWhileBusy(call))
        return false;
    if (!g_window || !Within(kMaxName, sVersion, sEncName, sStandAlone))
        return false;
    return Guarded("EditSetXmlDecl", false,
                   [&] { return g_window->SetXmlDeclaration(sVersion, sEncName, sStandAlone); });
}

bool Application::EditSelectNode(int iMode, const QString& sXPath, int /*iPosition*/, int /*iPositionRatio*/)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!g_window)
        return false;
    const std::optional<NavigationCode> code = NavigationCodeOf(iMode);
    if (!code || !Within(kMaxXPath, sXPath))
        return false;
    return Guarded("EditSelectNode", false, [&] { return g_window->SelectNode(*code, sXPath); });
}

bool Application::EditInsertPalette(int iPosition, const QString& sPaletteName)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (RefusedWhileBusy(call))
        return false;
    const InsertPosition position = InsertPositionOf(iPosition);
    if (!g_window || position == InsertPosition::None || !Within(kMaxName, sPaletteName))
        return false;
    return Guarded("EditInsertPalette", false, [&] { return g_window->InsertPaletteItem(position, sPaletteName); });
}

// ---- 13 to 15: windows and the clipboard

bool Application::WindowCommand(int iMode)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!g_window)
        return false;
    // Any other mode does nothing and still answers true, as it always has.
    const std::optional<WindowCommandMode> mode = WindowCommandModeOf(iMode);
    if (!mode)
        return true;
    // A window that work holds stays until the work ends, and is not drawn
    // again under it; the others are arranged as ever.
    if ((*mode == WindowCommandMode::Close || *mode == WindowCommandMode::Refresh) && RefusedWhileBusy(call))
        return false;
    Guarded("WindowCommand", 0, [&] {
        switch (*mode) {
        case WindowCommandMode::Close:
            g_window->CloseActiveWindow();
            // A window that stays open (its form refused its text, its save failed) says why.
            ReplyToldFailure(waiting);
            break;
        case WindowCommandMode::TileHorizontal:
            g_window->TileHorizontal();
            break;
        case WindowCommandMode::TileVertical:
            g_window->TileVertical();
            break;
        case WindowCommandMode::Cascade:
            g_window->Cascade();
            break;
        case WindowCommandMode::Arrange:
            g_window->ArrangeIcons();
            break;
        case WindowCommandMode::Refresh:
            g_window->RefreshView();
            break;
        }
        return 0;
    });
    return true;
}

void Application::ClipboardCopy(int iMode)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    const std::optional<ClipboardCopyCode> code = ClipboardCopyCodeOf(iMode);
    if (!g_window || !code)
        return;
    Guarded("ClipboardCopy", 0, [&] {
        g_window->ClipboardCopy(*code);
        return 0;
    });
}

void Application::ClipboardSetText(const QString& sText)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!Within(kMaxValue, sText))
        return;
    Guarded("ClipboardSetText", false, [&] { return ManagerUtil::SetClipboardText(sText); });
}

// ---- 16 to 19: nodes

int Application::GetXmlNodeType(const QString& sXPath, int iAbsolute, int iRelativePosition)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!g_window || !Within(kMaxXPath, sXPath))
        return 0;
    return Guarded("GetXmlNodeType", 0, [&] {
        const qrx::xml::DomNode node = g_window->GetViewNode(sXPath, iAbsolute != 0, RelativeStepOf(iRelativePosition));
        return node.isNull() ? 0 : int(node.nodeType());
    });
}

QJSValue Application::GetXmlNodeClone(const QString& sXPath, int iAbsolute, int iRelativePosition)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!g_window || !GlobalModule::gScriptControl || !Within(kMaxXPath, sXPath))
        return QJSValue(QJSValue::NullValue);
    return Guarded("GetXmlNodeClone", QJSValue(QJSValue::NullValue), [&] {
        const qrx::xml::DomNode node = g_window->GetViewNode(sXPath, iAbsolute != 0, RelativeStepOf(iRelativePosition));
        if (node.isNull())
            return QJSValue(QJSValue::NullValue);
        return GlobalModule::gScriptControl->NodeValue(node.cloneNode(true));
    });
}

QString Application::GetXmlNodeNameValue(const QString& sXPath, int iAbsolute, int iRelativePosition, int iName)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!g_window || !Within(kMaxXPath, sXPath))
        return QString();
    // Part codes: 1 name, 2 namespace URI, 0 (every other value) the value.
    const int part = iName == 1 || iName == 2 ? iName : 0;
    return Answer(Guarded("GetXmlNodeNameValue", QString(), [&] {
        const qrx::xml::DomNode node = g_window->GetViewNode(sXPath, iAbsolute != 0, RelativeStepOf(iRelativePosition));
        return node.isNull() ? QString() : XmlTools::GetNodePart(node, part);
    }));
}

bool Application::NodeExistsInDocument(const QString& sFilePath, const QString& sXPath)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    // Opening a file is what the automation gate guards, whichever member opens it.
    if (!AutomationGateOpen() || !g_window || sFilePath.isEmpty() || sXPath.isEmpty() || !Within(kMaxPath, sFilePath)
        || !Within(kMaxXPath, sXPath))
        return false;
    return Guarded("NodeExistsInDocument", false, [&] {
        qrx::xml::DomDocument dom;
        if (!g_window->OpenFileForDom(sFilePath, dom) || dom.isNull())
            return false;
        // A bad expression throws, and ends as false; a costly one shows the please-wait
        // window and may be cancelled, which ends as false too.
        const SelectionWatch watch(dom);
        return !dom.selectSingleNode(sXPath).isNull();
    });
}

// ---- 20 to 22: text filters

QString Application::TextFilterRegExp(const QString& sText, const QString& sPattern, const QString& sReplace,
                                      bool fGlobal, bool fIgnoreCase)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!Within(kMaxFilterText, sText, sPattern, sReplace))
        return QString();
    // The answer is counted as it grows ($` and $' copy the text around each match, so
    // text and replacement alone do not bound it): over the bus it stops where a reply
    // ends, for scripts where their string space does.
    VbRegExp re(sPattern, fGlobal, fIgnoreCase, true);
    re.SetResultLimit(CalledOverBus() ? AutomationObject::MaxReplyChars : VbRegExp::StringSpace);
    const QString out = Guarded("TextFilterRegExp", QString(), [&] { return re.Replace(sText, sReplace); });
    if (re.ResultTooLong()) {
        // Over the bus the error of a reply too long; a script gets an error it may catch;
        // the editor's own calls the empty result, logged.
        if (ReplyFits(re.ResultLimit() + 1) && !call.ThrowError(re.ErrorDescription(), kOutOfStringSpace))
            qWarning("automation: TextFilterRegExp refused: %s", qPrintable(re.ErrorDescription()));
        return QString();
    }
    return re.HasError() ? QString() : Answer(out);
}

QString Application::TextFilterNarrowWide(const QString& sText, bool fToNarrow, bool fToWide)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!Within(kMaxFilterText, sText))
        return QString();
    return Answer(Manager::ConvertNarrowWide(sText, fToNarrow, fToWide));
}

QString Application::TextFilter(const QString& sText, int iMode)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!Within(kMaxFilterText, sText))
        return QString();
    if (iMode < kTextFilterEscapeModes)
        return Answer(Guarded("TextFilter", QString(),
                              [&] { return Manager::PercentEncode(sText, PercentEncodingOf(iMode), false); }));
    const bool quote = iMode & 0x1;
    const bool hexadecimal = iMode & 0x2;
    const bool basic = iMode & 0x4;
    const bool named = iMode & 0x8;
    const int apostrophe = (iMode >> 4) & 0xF;
    return Answer(XmlTools::EscapeText(sText, quote, hexadecimal, basic, named, apostrophe));
}

// ---- 23 to 25

bool Application::AppendNodeToDocument(const QString& sFilePath, const QString& sXPath, int iRelativePosition,
                                       const QJSValue& oXmlNode, int iPosition, bool fShowNode)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    // The document the node goes to, when it is open already; a file still
    // to open waits for whatever work runs (it may be that file's load).
    std::shared_ptr<Document> target;
    const bool open = DocumentGlobals::gDocuments && DocumentGlobals::DocumentList().FindByPath(sFilePath, target);
    if (RefusedWhileBusy(call, open ? DocumentHold::Held(target.get()) : DocumentHold::Any()))
        return false;
    if (!AutomationGateOpen() || !Within(kMaxPath, sFilePath) || !Within(kMaxXPath, sXPath))
        return false;
    const qrx::xml::DomNode node = ScriptDomFactory::Unwrap(oXmlNode);
    if (node.isNull() || sFilePath.isEmpty())
        return false;
    return Guarded("AppendNodeToDocument", false, [&] {
        return ManagerEdits::AppendNodeToDocument(sFilePath, sXPath, RelativeStepOf(iRelativePosition), node,
                                                  InsertPositionOf(iPosition), fShowNode);
    });
}

bool Application::SetXmlNodeValue(const QString& sXPath, int iAbsolute, int iRelativePosition, const QString& sText)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (RefusedWhileBusy(call))
        return false;
    if (!g_window || !Within(kMaxXPath, sXPath) || !Within(kMaxValue, sText))
        return false;
    return Guarded("SetXmlNodeValue", false, [&] {
        return g_window->SetViewNodeValue(sXPath, iAbsolute != 0, RelativeStepOf(iRelativePosition), sText);
    });
}

QString Application::UriResolve(const QString& sBaseUri, const QString& sRelativeUri)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!Within(kMaxUrl, sBaseUri, sRelativeUri))
        return QString();
    return Answer(Guarded("UriResolve", QString(), [&] {
        UrlOrFile url;
        QString combined;
        return url.CombineUrl(sBaseUri, sRelativeUri, combined) ? combined : QString();
    }));
}

// ---- 26 and 27: script variables

QString Application::ReadVarString(const QString& sNameSpaceName, const QString& sVarName)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!g_scripts.readVariable || !Within(kMaxName, sNameSpaceName, sVarName))
        return QString();
    return Answer(
        Guarded("ReadVarString", QString(), [&] { return g_scripts.readVariable(sNameSpaceName, sVarName); }));
}

void Application::WriteVarString(const QString& sNameSpaceName, const QString& sVarName, const QString& sVarValue)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!g_scripts.writeVariable)
        return;
    // Nothing was stored: a script gets an error it may catch, a client of
    // the bus the same text as an error reply.
    const auto refuse = [&call, this](const QString& text) {
        if (!call.ThrowError(text, kInvalidArgument) && !ReplyError(QString(InvalidArgumentError), text))
            qWarning("automation: WriteVarString failed: %s", qPrintable(text));
    };
    // A text too long to keep is refused as a character XML cannot hold is,
    // never dropped with a success.
    if (!Within(kMaxName, sNameSpaceName, sVarName))
        return refuse(QStringLiteral("The namespace or variable name is longer than %1 characters; nothing was stored.")
                          .arg(kMaxName));
    if (!Within(kMaxValue, sVarValue))
        return refuse(QStringLiteral("The value is longer than %1 characters; nothing was stored.").arg(kMaxValue));
    try {
        g_scripts.writeVariable(sNameSpaceName, sVarName, sVarValue);
    } catch (const std::exception& e) {
        refuse(QString::fromUtf8(e.what()));
    }
}

// ---- 28 to 32: browser windows

QString Application::WebOpen(const QString& sUrl, const QString& sBrowserId, const QString& sModuleName,
                             const QString& sFunctionName, int iType, const QString& sNavigateId)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!ReadyWindow() || !AutomationGateOpen() || !g_window || !Within(kMaxUrl, sUrl)
        || !Within(kMaxName, sBrowserId, sModuleName, sFunctionName, sNavigateId))
        return QString();
    return Answer(Guarded("WebOpen", QString(), [&] {
        return g_window->OpenUrlInBrowser(sUrl, sBrowserId, sModuleName, sFunctionName, BrowserScriptTypeOf(iType),
                                          sNavigateId);
    }));
}

QString Application::WebGetProperty(int iMode)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    const std::optional<BrowserProperty> property = BrowserPropertyOf(iMode);
    if (!g_window || !property)
        return QString();
    return Answer(Guarded("WebGetProperty", QString(), [&] { return g_window->GetBrowserProperty(*property); }));
}

QString Application::HtmlGet(const QString& sBrowserId, int iGetElementMode, const QString& sElement, int iIndex,
                             int iGetTextMode, const QString& sAttributeName)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    const std::optional<HtmlElementMode> elementMode = HtmlElementModeOf(iGetElementMode);
    const std::optional<HtmlTextMode> textMode = HtmlTextModeOf(iGetTextMode);
    if (!g_window || !elementMode || !textMode || !Within(kMaxName, sBrowserId, sAttributeName)
        || !Within(kMaxXPath, sElement))
        return QString();
    return Answer(Guarded("HtmlGet", QString(), [&] {
        return g_window->GetBrowserHtml(sBrowserId, *elementMode, sElement, iIndex, *textMode, sAttributeName);
    }));
}

bool Application::HtmlSet(const QString& sBrowserId, int iGetElementMode, const QString& sElement, int iIndex,
                          const QString& sText)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    const std::optional<HtmlElementMode> elementMode = HtmlElementModeOf(iGetElementMode);
    if (!g_window || !elementMode || !Within(kMaxName, sBrowserId) || !Within(kMaxXPath, sElement)
        || !Within(kMaxValue, sText))
        return false;
    return Guarded("HtmlSet", false,
                   [&] { return g_window->SetBrowserHtml(sBrowserId, *elementMode, sElement, iIndex, sText); });
}

bool Application::HtmlMethod(const QString& sBrowserId, int iGetElementMode, const QString& sElement, int iIndex,
                             int iMethod)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    const std::optional<HtmlElementMode> elementMode = HtmlElementModeOf(iGetElementMode);
    if (!AutomationGateOpen() || !g_window || !elementMode || !Within(kMaxName, sBrowserId)
        || !Within(kMaxXPath, sElement))
        return false;
    return Guarded("HtmlMethod", false, [&] {
        return g_window->InvokeBrowserHtmlMethod(sBrowserId, *elementMode, sElement, iIndex,
                                                 qrx::html::HtmlFormMethodOf(iMethod));
    });
}

// ---- 33 to 36

QString Application::QScriptPackage(const QString& sId, int iMode)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    const std::optional<ScriptPackagePart> part = ScriptPackagePartOf(iMode);
    if (!part || sId.isEmpty() || !g_scripts.packageFile || !Within(kMaxName, sId))
        return QString();
    return Answer(Guarded("QScriptPackage", QString(), [&] {
        QString path;
        if (!g_scripts.packageFile(sId, path))
            return QString();
        return *part == ScriptPackagePart::FilePath ? path : Fso::GetParentFolderName(path);
    }));
}

QString Application::ShowHTMLDialog(const QString& sUrl, const QString& sDialogArguments, const QString& sOption)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!g_window || !Within(kMaxUrl, sUrl) || !Within(kMaxValue, sDialogArguments) || !Within(kMaxName, sOption))
        return QString();
    return Answer(Guarded("ShowHTMLDialog", QString(), [&] {
        QString result;
        return ManagerUtil::ShowHtmlDialog(sUrl, sDialogArguments, result, g_window->Window(), sOption) ? result
                                                                                                        : QString();
    }));
}

QString Application::Xslt(const QString& sFilePath, const QString& sXPath, int iAbsolute, const QString& sXsltFilePath,
                          const QString& sXsltXpath, int iOutputMode, const QString& sOutputDest)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!GlobalModule::gManager || !GlobalModule::gManager->StoreLoaders()
        || !Within(kMaxPath, sFilePath, sXsltFilePath, sOutputDest) || !Within(kMaxXPath, sXPath, sXsltXpath))
        return QString();
    Manager& m = *GlobalModule::gManager;
    m.ClearStatus();
    const QString out = Guarded("Xslt", QString(), [&] {
        return ManagerTools::Shared().TransformXslt(qrx::xml::DomNode(), sFilePath, sXPath, iAbsolute, sXsltFilePath,
                                                    sXsltXpath, iOutputMode, sOutputDest, 0);
    });
    if (!m.StatusOk()) {
        // The transform left its reason: never an empty answer that looks like an empty output.
        const QString text = m.StatusMessage();
        if (!call.ThrowError(text, kFailed) && !ReplyError(QString(kFailedError), text))
            qWarning("automation: Xslt failed: %s", qPrintable(text));
        return QString();
    }
    return Answer(out);
}

bool Application::PathIs(const QString& sPath, int iType)
{
    ScriptHostCall call;
    const WaitingCaller waiting;
    if (!Within(kMaxUrl, sPath))
        return false;
    if (const std::optional<PathTest> test = PathTestOf(iType)) {
        // A path longer than the system allows names nothing.
        if (!Within(kMaxPath, sPath))
            return false;
        switch (*test) {
        case PathTest::FileExists:
            return Fso::FileExists(sPath);
        case PathTest::FolderExists:
            return Fso::FolderExists(sPath);
        }
    }
    // The path kinds are UrlOrFile's; the other numbers up to 15 name no kind
    // and are never true.
    const std::optional<UrlOrFile::PathKind> kind = UrlOrFile::PathKindOf(iType);
    return kind && UrlOrFile().IsPathOfKind(sPath, *kind);
}
