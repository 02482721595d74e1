// The Edit command routines that the Edit menu, the toolbar and automation
// share: each acts on the active document view and reports on panel 1.
#include "mainwindow/frmMain.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "tools/ManagerTools.h"
#include "view/frmView.h"

#include <QAction>

// Runs the edit commands against the active document view and turns each outcome into a bool and a
// report. Most routines wrap one frmView call in a lambda and hand it to RunOnActiveView, which
// finds the view, lets ViewShownForCommand turn away one that is not ready, runs the operation and
// passes its result to ReportCommandResult. SelectNode takes the same steps itself, while
// ReleaseUndoMemory works on the whole document list. ConnectEditCommands wires menu actions to
// these routines, so a menu click and a direct call take the same path.
bool frmMain::RunOnActiveView(const std::function<bool(frmView&)>& operation)
{
    frmView* view = nullptr;
    // The order matters: view is dereferenced only once GetActiveView has succeeded. With no
    // active view the command returns false without a report; a view that is not ready has already
    // been reported by ViewShownForCommand.
    if (!GetActiveView(view) || !ViewShownForCommand(*view))
        return false;
    // The operation runs to its end before this method returns, which is why callers may capture
    // their arguments by reference.
    const bool ok = operation(*view);
    ReportCommandResult(ok);
    return ok;
}

// Besides testing readiness, this does the whole failure report, so a caller that gets false just
// returns and must not report again.
bool frmMain::ViewShownForCommand(frmView& view)
{
    if (view.IsViewReady())
        return true;
    // Without a Manager there is nowhere to put the reason, but the failure is still reported
    // below.
    if (Manager* m = Controller()) {
        const std::shared_ptr<Document> document = view.Document();
        QString text = UiText(UiTextId::ThisFileIsStillBeingOpened);
        // A document that has no file path yet gets the plain text, without a file name.
        if (document && document->HasFilePath())
            text = TextNamingFile(text, document->FilePath());
        m->SetStatusOk(false);
        m->SetStatusMessage(text);
    }
    ReportCommandResult(false);
    return false;
}

bool frmMain::Undo()
{
    return RunOnActiveView([](frmView& v) { return v.Undo(); });
}

bool frmMain::Redo()
{
    return RunOnActiveView([](frmView& v) { return v.Redo(); });
}

bool frmMain::SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone)
{
    return RunOnActiveView([&](frmView& v) { return v.SetXmlDeclaration(version, encoding, standalone); });
}

// Written out rather than passed to RunOnActiveView because a missing view must be reported here,
// where RunOnActiveView stays silent.
bool frmMain::SelectNode(NavigationCode code, const QString& xpath)
{
    frmView* view = nullptr;
    if (!GetActiveView(view)) {
        // The one routine that reports a missing view.
        ReportCommandResult(false);
        return false;
    }
    if (!ViewShownForCommand(*view))
        return false;
    // ScrollToSelection gives no result to test, so ShowSelection counts as a success once the
    // view is ready; xpath is ignored in that case.
    bool ok = true;
    if (code == NavigationCode::ShowSelection)
        view->ScrollToSelection();
    else
        ok = view->MoveSelection(code, xpath);
    ReportCommandResult(ok);
    return ok;
}

bool frmMain::ShowHiddenChildNodes(int levels)
{
    return RunOnActiveView([levels](frmView& v) { return v.ExpandToLevel(levels); });
}

// The caller gets no result, but a failed refresh still reaches ReportCommandResult through
// RunOnActiveView.
void frmMain::RefreshView()
{
    RunOnActiveView([](frmView& v) { return v.RefreshView(); });
}

bool frmMain::DeleteNode(DeleteMode mode)
{
    return RunOnActiveView([mode](frmView& v) { return v.DeleteSelectedNode(mode); });
}

bool frmMain::MoveOrCopyNode(MoveCode code, bool copy)
{
    return RunOnActiveView([=](frmView& v) { return copy ? v.CopySelectedNode(code) : v.MoveSelectedNode(code); });
}

bool frmMain::InsertCharacterData(qrx::xml::DomNodeType nodeType, const QString& text, InsertPosition position)
{
    return RunOnActiveView([&](frmView& v) { return v.InsertValueNode(nodeType, text, position); });
}

bool frmMain::InsertElement(const QString& qualifiedName, InsertPosition position)
{
    // An empty name is turned away before any view is looked up, so this false comes without a
    // report, even when no view is open.
    if (qualifiedName.isEmpty())
        return false;
    return RunOnActiveView([&](frmView& v) { return v.InsertElementNode(qualifiedName, position); });
}

bool frmMain::InsertAttribute(const QString& qualifiedName, const QString& value)
{
    if (qualifiedName.isEmpty())
        return false;
    return RunOnActiveView([&](frmView& v) { return v.InsertAttributeNode(qualifiedName, value); });
}

// The copy has to come first, since the delete takes the node and its descendants out of the
// document. The result of the delete is not passed on: if it fails, the copy has still been made.
void frmMain::CutToPalette()
{
    // The copy reports its own failure; the node stays where it was then.
    if (CopyToPalette(PaletteCopyMode::NodeTree))
        DeleteNode(DeleteMode::WithDescendants);
}

bool frmMain::ModifyNode(ModifyMode kind)
{
    return RunOnActiveView([kind](frmView& v) { return v.BeginEdit(kind); });
}

// This and the other UI variants below return nothing; whatever the view's Begin call answers is
// seen only through ReportCommandResult.
void frmMain::InsertElementUI(InsertPosition position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertElement(position); });
}

void frmMain::InsertTextUI(InsertPosition position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertText(position); });
}

void frmMain::InsertCdataSectionUI(InsertPosition position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertCdata(position); });
}

void frmMain::InsertCommentUI(InsertPosition position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertComment(position); });
}

void frmMain::InsertProcessingInstructionUI(InsertPosition position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertPi(position); });
}

void frmMain::InsertEntityReferenceUI(InsertPosition position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertEntityReference(position); });
}

void frmMain::InsertAttributeUI()
{
    RunOnActiveView([](frmView& v) { return v.BeginInsertAttribute(); });
}

// Needs no active view, as it clears the undo data of the whole document list. The undo and redo
// state is updated afterwards, so that it reflects the emptied lists.
void frmMain::ReleaseUndoMemory()
{
    DocumentGlobals::DocumentList().ClearAllUndo();
    UpdateUndoRedoState();
}

// Meant to run once per window: connections to lambdas are not merged, so a second call would make
// each click run its command twice.
void frmMain::ConnectEditCommands()
{
    const auto on = [this](const char* name, auto handler) {
        // Passing this as the context object ends the connection when the window is destroyed, so
        // no handler runs on a dead frmMain. The handlers take no arguments, and Qt then drops the
        // signal's checked flag.
        connect(Item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("mnuEditUndo", [this] { Undo(); });
    on("mnuEditRedo", [this] { Redo(); });
    on("mnuEditShowSelection", [this] { SelectNode(NavigationCode::ShowSelection, QString()); });
    on("mnuEditXmlDeclUtf16", [this] { SetXmlDeclaration(QString(), QStringLiteral("UTF-16"), QString()); });
    on("mnuEditXmlDeclUtf8", [this] { SetXmlDeclaration(QString(), QStringLiteral("UTF-8"), QString()); });
    on("mnuEditUndoClear", [this] { ReleaseUndoMemory(); });
    static const std::pair<const char*, DeleteMode> kDeletes[] = {
        {"mnuEditDeleteAll", DeleteMode::WithDescendants},
        {"mnuEditDeleteOnly", DeleteMode::KeepChildren},
        {"mnuEditDeleteLast", DeleteMode::FollowingSiblings},
        {"mnuEditDeleteFirst", DeleteMode::PrecedingSiblings},
    };
    // The init capture copies the value into the handler; a structured binding cannot be captured
    // by its plain name in C++17.
    for (const auto& [name, mode] : kDeletes)
        on(name, [this, mode = mode] { DeleteNode(mode); });
    using M = MoveCode;
    static const std::pair<const char*, MoveCode> kCopies[] = {
        {"mnuEditNodeCopyNext", M::AfterNext}, {"mnuEditNodeCopyFirst", M::First}, {"mnuEditNodeCopyLast", M::Last}};
    for (const auto& [name, code] : kCopies)
        on(name, [this, code = code] { MoveOrCopyNode(code, true); });
    static const std::pair<const char*, MoveCode> kMoves[] = {
        {"mnuEditNodeMovePreviousLast", M::PreviousElementLastChild},
        {"mnuEditNodeMovePreviousFirst", M::PreviousElementFirstChild},
        {"mnuEditNodeMovePrevious", M::BeforePrevious},
        {"mnuEditNodeMoveNext", M::AfterNext},
        {"mnuEditNodeMoveFirst", M::First},
        {"mnuEditNodeMoveLast", M::Last},
        {"mnuEditNodeMoveParentPrevious", M::BeforeParent},
        {"mnuEditNodeMoveParentNext", M::AfterParent},
        {"mnuEditNodeMoveNextLast", M::NextElementLastChild},
        {"mnuEditNodeMoveNextFirst", M::NextElementFirstChild},
        {"mnuEditNodeMoveParentPL", M::ParentPreviousElementLastChild},
        {"mnuEditNodeMoveParentNF", M::ParentNextElementFirstChild},
    };
    // Same routine as the copies above, with false for copy: AfterNext, First and Last appear in
    // both tables and differ only in that flag.
    for (const auto& [name, code] : kMoves)
        on(name, [this, code = code] { MoveOrCopyNode(code, false); });
    on("mnuEditPaletteCut", [this] { CutToPalette(); });
    // Edit > Palette: the copies by mode, then the insertions of the current
    // item by position.
    static const std::pair<const char*, PaletteCopyMode> kPaletteCopies[] = {
        {"mnuEditPaletteCopy", PaletteCopyMode::NodeTree},
        {"mnuEditPaletteCopyOne", PaletteCopyMode::NodeAlone},
        {"mnuEditPaletteCopyAttributes", PaletteCopyMode::Attributes},
        {"mnuEditPaletteCopyChildren", PaletteCopyMode::Children},
        {"mnuEditPaletteCopyWebLink", PaletteCopyMode::WebLink}};
    for (const auto& [name, mode] : kPaletteCopies)
        on(name, [this, mode = mode] { CopyToPalette(mode); });
    static const std::pair<const char*, InsertPosition> kPaletteInserts[] = {
        {"mnuEditPaletteAppendCh", InsertPosition::LastChild},
        {"mnuEditPaletteAppend", InsertPosition::Append},
        {"mnuEditPaletteInsert", InsertPosition::Before}};
    for (const auto& [name, position] : kPaletteInserts)
        on(name, [this, position = position] { InsertPaletteItem(position, QString()); });
    on("mnuEditModifyNode", [this] { ModifyNode(ModifyMode::Node); });
    on("mnuEditModifySrc", [this] { ModifyNode(ModifyMode::Source); });
    on("mnuEditAttribute", [this] { InsertAttributeUI(); });
    // Each submenu's items in the order Append as Child, Append, Insert.
    const struct
    {
        const char* prefix;
        // A pointer to member lets one loop serve all five node kinds; it is called on this when
        // the action fires.
        void (frmMain::*begin)(InsertPosition);
    } inserts[] = {
        {"mnuEditElement", &frmMain::InsertElementUI},          {"mnuEditText", &frmMain::InsertTextUI},
        {"mnuEditComment", &frmMain::InsertCommentUI},          {"mnuEditCdata", &frmMain::InsertCdataSectionUI},
        {"mnuEditPi", &frmMain::InsertProcessingInstructionUI},
    };
    // Five prefixes times three suffixes give fifteen connections. For example, "mnuEditElement"
    // with "AppendCh" makes "mnuEditElementAppendCh", which calls
    // InsertElementUI(InsertPosition::LastChild).
    for (const auto& insert : inserts) {
        const QString prefix = QLatin1String(insert.prefix);
        // Copied out so that the handler holds its own pointer: inserts is a local array, gone
        // long before a menu item is clicked.
        const auto begin = insert.begin;
        const std::pair<const char*, InsertPosition> places[] = {{"AppendCh", InsertPosition::LastChild},
                                                                 {"Append", InsertPosition::Append},
                                                                 {"Insert", InsertPosition::Before}};
        for (const auto& [suffix, position] : places) {
            // Kept in a named variable because constData points into it and on reads those bytes
            // during the call.
            const QByteArray name = (prefix + QLatin1String(suffix)).toLatin1();
            on(name.constData(), [this, begin, position = position] { (this->*begin)(position); });
        }
    }
}
