/*
 * Stands in for the main window so that tests can check what was requested by comparing text
 * lines. An override that records builds one line from its arguments and hands it to Record, which
 * appends it to calls and gives back answer; overrides returning text, a node or a box result
 * choose their own value after that. Node lookups run against dom, while edits are only written
 * down and leave dom as it was. A test sets answer, boxAnswer, holdShown or activeDocument before
 * the code under test runs, then reads calls in the order the requests came.
 */
#pragma once

#include "core/MainWindowServices.h"
#include "document/Document.h"
#include "document/DocumentHold.h"
#include "platform/xml/DomDocument.h"
#include "scripting/AutomationWindowServices.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The main window as the automation object sees it, both faces: records each
// routine it was asked for, in one list, and answers as told. Nodes come from
// a small document of its own; a bad XPath throws as the DOM does.
class FakeAutomationWindow : public MainWindowServices, public AutomationWindowServices
{
public:
    // The texts are compared literally, so changing a format string below breaks the tests that
    // expect it. Enum arguments appear as their integer values.
    QStringList calls;
    // Shared by the recording overrides that return bool: setting it to false makes them all
    // report failure, though their requests are still listed. InputBox reads it the other way
    // round, as not cancelled.
    bool answer = true;
    // Kept apart from answer, so a test can choose the button of a message box without making
    // other requests fail.
    int boxAnswer = 1;
    qrx::xml::DomDocument dom;

    FakeAutomationWindow()
        : dom(qrx::xml::DomDocument::create())
    {
        // Gives XPath queries an element, an attribute, a text node and a comment to find: /r/a/@x
        // has the value 1, and /r/zz matches nothing.
        dom.loadXML(QStringLiteral("<r><a x=\"1\">text</a><!--c--></r>"));
    }

    // ---- MainWindowServices
    bool OpenFile(const QString& path) override { return Record(QStringLiteral("open ") + path); }
    bool OpenFileAndRunScript(const QString& path, const QString& module, const QString& function) override
    {
        // The three strings go in with one arg call, so a percent sign followed by a digit in a
        // path is not taken for a placeholder.
        return Record(QStringLiteral("open %1 and run %2.%3").arg(path, module, function));
    }
    // Help requests leave no entry, so an empty calls list says nothing about them.
    void ShowHelp(const QString&, qrx::shell::HelpCommand, int) override { }
    void ShowMessage(const QString& text, const QString& title) override { Record(title + QLatin1Char('|') + text); }
    int ShowMessageBox(const QString& text, int buttons, const QString&) override
    {
        Record(QStringLiteral("box %1 ").arg(buttons) + text);
        return boxAnswer;
    }
    QString InputBox(const QString& title, const QString& prompt, const QString& text, bool& cancelled) override
    {
        // The typed text comes back even when answer is false; cancelled is what tells the two
        // cases apart.
        Record(QStringLiteral("input ") + title + QLatin1Char('|') + prompt + QLatin1Char('|') + text);
        cancelled = !answer;
        return QStringLiteral("typed");
    }
    void OpenFileWithDialog() override { Record(QStringLiteral("open dialog")); }
    void NewDocument() override { Record(QStringLiteral("new")); }
    void NewDocumentFromTemplate() override { Record(QStringLiteral("new from template")); }
    bool SaveActiveWindow() override { return Record(QStringLiteral("save")); }
    // With holdShown, the window is still drawing: the calls wait here until a test makes the
    // window show its document.
    bool holdShown = false;
    // Callbacks are kept in request order. Nothing in this class runs or clears them: the test
    // calls them itself, and whatever they captured must still be alive then.
    std::vector<std::function<void()>> waitingForShown;
    void WhenActiveViewShown(std::function<void()> then) override
    {
        // Without the hold, the callback runs before this method returns, so a caller sees its
        // effects at once. The value of holdShown counts at the time of the call; clearing it
        // later does not release callbacks already waiting.
        if (holdShown)
            waitingForShown.push_back(std::move(then));
        else
            then();
    }

    // ---- AutomationWindowServices
    bool ModifyNode(ModifyMode kind) override { return Record(QStringLiteral("modify %1").arg(int(kind))); }
    bool Undo() override { return Record(QStringLiteral("undo")); }
    bool Redo() override { return Record(QStringLiteral("redo")); }
    bool DeleteNode(DeleteMode mode) override { return Record(QStringLiteral("delete %1").arg(int(mode))); }
    bool MoveOrCopyNode(MoveCode code, bool copy) override
    {
        // The first arg fills in the word and the second the number, so a copy with code 2 is
        // listed as "copy 2" and a move as "move 2".
        return Record(
            QStringLiteral("%1 %2").arg(copy ? QStringLiteral("copy") : QStringLiteral("move")).arg(int(code)));
    }
    bool ShowHiddenChildNodes(int levels) override { return Record(QStringLiteral("hidden %1").arg(levels)); }
    bool CopyToPalette(PaletteCopyMode mode) override { return Record(QStringLiteral("to palette %1").arg(int(mode))); }
    bool InsertPaletteItem(InsertPosition position, const QString& name) override
    {
        return Record(QStringLiteral("palette item %1 ").arg(int(position)) + name);
    }
    bool SetXmlDeclaration(const QString& v, const QString& e, const QString& s) override
    {
        return Record(QStringLiteral("decl %1 %2 %3").arg(v, e, s));
    }
    bool SelectNode(NavigationCode code, const QString& xpath) override
    {
        // The XPath is appended after formatting, so percent signs in it stay as they are.
        return Record(QStringLiteral("select %1 ").arg(int(code)) + xpath);
    }
    void InsertElementUI(InsertPosition position) override
    {
        Record(QStringLiteral("element ui %1").arg(int(position)));
    }
    void InsertAttributeUI() override { Record(QStringLiteral("attribute ui")); }
    void InsertTextUI(InsertPosition position) override { Record(QStringLiteral("text ui %1").arg(int(position))); }
    void InsertCdataSectionUI(InsertPosition position) override
    {
        Record(QStringLiteral("cdata ui %1").arg(int(position)));
    }
    void InsertEntityReferenceUI(InsertPosition position) override
    {
        Record(QStringLiteral("entity ui %1").arg(int(position)));
    }
    void InsertProcessingInstructionUI(InsertPosition position) override
    {
        Record(QStringLiteral("pi ui %1").arg(int(position)));
    }
    void InsertCommentUI(InsertPosition position) override
    {
        Record(QStringLiteral("comment ui %1").arg(int(position)));
    }
    bool InsertElement(const QString& name, InsertPosition position) override
    {
        return Record(QStringLiteral("element %1 %2").arg(name).arg(int(position)));
    }
    bool InsertAttribute(const QString& name, const QString& value) override
    {
        return Record(QStringLiteral("attribute %1=%2").arg(name, value));
    }
    bool InsertCharacterData(qrx::xml::DomNodeType type, const QString& text, InsertPosition position) override
    {
        return Record(QStringLiteral("chardata %1 %2 %3").arg(int(type)).arg(text).arg(int(position)));
    }
    void CloseActiveWindow() override { Record(QStringLiteral("close")); }
    void TileHorizontal() override { Record(QStringLiteral("tile h")); }
    void TileVertical() override { Record(QStringLiteral("tile v")); }
    void Cascade() override { Record(QStringLiteral("cascade")); }
    void ArrangeIcons() override { Record(QStringLiteral("arrange")); }
    void RefreshView() override { Record(QStringLiteral("refresh")); }
    void ClipboardCopy(ClipboardCopyCode code) override { Record(QStringLiteral("clipboard %1").arg(code.toInt())); }
    qrx::xml::DomNode GetViewNode(const QString& xpath, bool absolute, RelativeStep position) override
    {
        // The request is listed before the query runs, so an XPath that throws still leaves its
        // entry. The flag and the step are only recorded: the XPath is evaluated from the document
        // whatever they say, and answer has no influence on the node returned.
        Record(QStringLiteral("node %1 %2 %3").arg(xpath).arg(absolute).arg(int(position)));
        return dom.selectSingleNode(xpath);
    }
    // Only the XPath and the new text are recorded; dom keeps its old value, so a later
    // GetViewNode does not see the change.
    bool SetViewNodeValue(const QString& xpath, bool, RelativeStep, const QString& text) override
    {
        return Record(QStringLiteral("set %1 %2").arg(xpath, text));
    }
    bool OpenFileForDom(const QString& path, qrx::xml::DomDocument& out) override
    {
        Record(QStringLiteral("dom ") + path);
        // The path must name an existing file, but its content is never read: the caller gets dom
        // in its place. For a missing file, out is left untouched.
        if (!QFileInfo(path).isFile())
            return false;
        // This is set before answer is returned, so with answer false the caller gets a failure
        // together with a filled document.
        out = dom;
        return answer;
    }
    QString OpenUrlInBrowser(const QString& url, const QString& name, const QString& module, const QString& function,
                             BrowserScriptType type, const QString& navigateId) override
    {
        // The four strings fill %1 to %4 in one pass, leaving %5 for the type and %6 for the id.
        // An empty name leaves two spaces in a row in the entry.
        Record(QStringLiteral("browser %1 %2 %3 %4 %5 %6")
                   .arg(url, name, module, function)
                   .arg(int(type))
                   .arg(navigateId));
        // An unnamed browser window gets the id b1, while a named one is known by its own name.
        return name.isEmpty() ? QStringLiteral("b1") : name;
    }
    QString GetBrowserProperty(BrowserProperty mode) override
    {
        Record(QStringLiteral("property %1").arg(int(mode)));
        // The number is repeated in the result, so mode 3 gives "p3" and a test can tell which
        // property came back.
        return QStringLiteral("p%1").arg(int(mode));
    }
    QString GetBrowserHtml(const QString& name, qrx::html::HtmlElementMode mode, const QString& element, int index,
                           qrx::html::HtmlTextMode textMode, const QString& attribute) override
    {
        // Each arg fills the lowest placeholder still left, so the order of this chain must follow
        // the numbers in the text.
        Record(QStringLiteral("html get %1 %2 %3 %4 %5 %6")
                   .arg(name)
                   .arg(int(mode))
                   .arg(element)
                   .arg(index)
                   .arg(int(textMode))
                   .arg(attribute));
        return QStringLiteral("html");
    }
    bool SetBrowserHtml(const QString& name, qrx::html::HtmlElementMode mode, const QString& element, int index,
                        const QString& text) override
    {
        return Record(
            QStringLiteral("html set %1 %2 %3 %4 %5").arg(name).arg(int(mode)).arg(element).arg(index).arg(text));
    }
    bool InvokeBrowserHtmlMethod(const QString& name, qrx::html::HtmlElementMode mode, const QString& element,
                                 int index, qrx::html::HtmlFormMethod method) override
    {
        return Record(QStringLiteral("html method %1 %2 %3 %4 %5")
                          .arg(name)
                          .arg(int(mode))
                          .arg(element)
                          .arg(index)
                          .arg(int(method)));
    }
    QWidget* Window() override { return nullptr; }
    // The document the active window shows (none: only work over every
    // document holds it).
    std::shared_ptr<Document> activeDocument;
    // With no active document a null pointer is passed on, and Held decides from the holds alone.
    bool ActiveWindowHeld() override { return DocumentHold::Held(activeDocument.get()); }

private:
    // Appends first and answers second, so refused requests are listed too. Overrides without a
    // result simply drop the returned value.
    bool Record(const QString& call)
    {
        calls << call;
        return answer;
    }
};
