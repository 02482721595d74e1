// The Edit command routines that the Edit menu, the toolbar and automation
// share: each acts on the active document view and reports on panel 1.
#include "mainwindow/frmMain.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "tools/ManagerTools.h"
#include "view/frmView.h"

#include <QAction>

bool frmMain::RunOnActiveView(const std::function<bool(frmView&)>& operation)
{
    frmView* view = nullptr;
    if (!GetActiveView(view))
        return false;
    const bool ok = operation(*view);
    ReportCommandResult(ok);
    return ok;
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

bool frmMain::SelectNode(NavigationCode code, const QString& xpath)
{
    frmView* view = nullptr;
    if (!GetActiveView(view)) {
        // The one routine that reports a missing view.
        ReportCommandResult(false);
        return false;
    }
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

void frmMain::RefreshView()
{
    RunOnActiveView([](frmView& v) { return v.RefreshView(); });
}

bool frmMain::DeleteNode(int mode)
{
    return RunOnActiveView([mode](frmView& v) { return v.DeleteSelectedNode(mode); });
}

bool frmMain::MoveOrCopyNode(int code, bool copy)
{
    return RunOnActiveView([=](frmView& v) { return copy ? v.CopySelectedNode(code) : v.MoveSelectedNode(code); });
}

bool frmMain::InsertCharacterData(int nodeType, const QString& text, int position)
{
    return RunOnActiveView([&](frmView& v) { return v.InsertValueNode(nodeType, text, position); });
}

bool frmMain::InsertElement(const QString& qualifiedName, int position)
{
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

void frmMain::CutToPalette()
{
    // The copy reports its own failure; the node stays where it was then.
    if (CopyToPalette(1))
        DeleteNode(0);
}

bool frmMain::ModifyNode(int mode)
{
    return RunOnActiveView([mode](frmView& v) { return v.BeginEdit(mode); });
}

void frmMain::InsertElementUI(int position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertElement(position); });
}

void frmMain::InsertTextUI(int position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertText(position); });
}

void frmMain::InsertCdataSectionUI(int position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertCdata(position); });
}

void frmMain::InsertCommentUI(int position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertComment(position); });
}

void frmMain::InsertProcessingInstructionUI(int position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertPi(position); });
}

void frmMain::InsertEntityReferenceUI(int position)
{
    RunOnActiveView([position](frmView& v) { return v.BeginInsertEntityReference(position); });
}

void frmMain::InsertAttributeUI()
{
    RunOnActiveView([](frmView& v) { return v.BeginInsertAttribute(); });
}

void frmMain::ReleaseUndoMemory()
{
    DocumentGlobals::DocumentList().ClearAllUndo();
    UpdateUndoRedoState();
}

void frmMain::ConnectEditCommands()
{
    const auto on = [this](const char* name, auto handler) {
        connect(Item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("mnuEditUndo", [this] { Undo(); });
    on("mnuEditRedo", [this] { Redo(); });
    on("mnuEditShowSelection", [this] { SelectNode(NavigationCode::ShowSelection, QString()); });
    on("mnuEditXmlDeclUtf16", [this] { SetXmlDeclaration(QString(), QStringLiteral("UTF-16"), QString()); });
    on("mnuEditXmlDeclUtf8", [this] { SetXmlDeclaration(QString(), QStringLiteral("UTF-8"), QString()); });
    on("mnuEditUndoClear", [this] { ReleaseUndoMemory(); });
    on("mnuEditDeleteAll", [this] { DeleteNode(0); });
    on("mnuEditDeleteOnly", [this] { DeleteNode(1); });
    on("mnuEditDeleteLast", [this] { DeleteNode(2); });
    on("mnuEditDeleteFirst", [this] { DeleteNode(3); });
    on("mnuEditNodeCopyNext", [this] { MoveOrCopyNode(4, true); });
    on("mnuEditNodeCopyFirst", [this] { MoveOrCopyNode(5, true); });
    on("mnuEditNodeCopyLast", [this] { MoveOrCopyNode(6, true); });
    static const std::pair<const char*, int> kMoves[] = {
        {"mnuEditNodeMovePreviousLast", 1},   {"mnuEditNodeMovePreviousFirst", 2}, {"mnuEditNodeMovePrevious", 3},
        {"mnuEditNodeMoveNext", 4},           {"mnuEditNodeMoveFirst", 5},         {"mnuEditNodeMoveLast", 6},
        {"mnuEditNodeMoveParentPrevious", 7}, {"mnuEditNodeMoveParentNext", 8},    {"mnuEditNodeMoveNextLast", 9},
        {"mnuEditNodeMoveNextFirst", 10},     {"mnuEditNodeMoveParentPL", 11},     {"mnuEditNodeMoveParentNF", 12},
    };
    for (const auto& [name, code] : kMoves)
        on(name, [this, code = code] { MoveOrCopyNode(code, false); });
    on("mnuEditPaletteCut", [this] { CutToPalette(); });
    // Edit > Palette: the copies by mode, then the insertions of the current
    // item by position.
    static const std::pair<const char*, int> kPaletteCopies[] = {{"mnuEditPaletteCopy", 1},
                                                                 {"mnuEditPaletteCopyOne", 3},
                                                                 {"mnuEditPaletteCopyAttributes", 2},
                                                                 {"mnuEditPaletteCopyChildren", 4},
                                                                 {"mnuEditPaletteCopyWebLink", 128}};
    for (const auto& [name, mode] : kPaletteCopies)
        on(name, [this, mode = mode] { CopyToPalette(mode); });
    static const std::pair<const char*, int> kPaletteInserts[] = {
        {"mnuEditPaletteAppendCh", 3}, {"mnuEditPaletteAppend", 2}, {"mnuEditPaletteInsert", 1}};
    for (const auto& [name, position] : kPaletteInserts)
        on(name, [this, position = position] { InsertPaletteItem(position, QString()); });
    on("mnuEditModifyNode", [this] { ModifyNode(1); });
    on("mnuEditModifySrc", [this] { ModifyNode(2); });
    on("mnuEditAttribute", [this] { InsertAttributeUI(); });
    // Each submenu's items in the order Append as Child, Append, Insert.
    const struct
    {
        const char* prefix;
        void (frmMain::*begin)(int);
    } inserts[] = {
        {"mnuEditElement", &frmMain::InsertElementUI},          {"mnuEditText", &frmMain::InsertTextUI},
        {"mnuEditComment", &frmMain::InsertCommentUI},          {"mnuEditCdata", &frmMain::InsertCdataSectionUI},
        {"mnuEditPi", &frmMain::InsertProcessingInstructionUI},
    };
    for (const auto& insert : inserts) {
        const QString prefix = QLatin1String(insert.prefix);
        const auto begin = insert.begin;
        const std::pair<const char*, int> places[] = {{"AppendCh", 3}, {"Append", 2}, {"Insert", 1}};
        for (const auto& [suffix, position] : places) {
            const QByteArray name = (prefix + QLatin1String(suffix)).toLatin1();
            on(name.constData(), [this, begin, position = position] { (this->*begin)(position); });
        }
    }
}
