#pragma once

#include "platform/automation/AutomationObject.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AutomationWindowServices;
class MainWindowServices;
class WaitingCaller;

// The automation object. Scripts reach the controller's instance as "qrx";
// other programs reach the very same object over the session bus. The
// members keep their fixed order (it is the interface's order). Each answers
// with its empty result ("", false or 0) when its gate is closed ("ready":
// the user interface is ready; the automation gate: each bus client opens its
// own with the handshake, scripts share the one the start-up switch or a
// script's handshake opens) and when its arguments are out of range or too
// long; failures inside the editor end as a result, never as an exception.
// Over the bus a text answer too long for the bus becomes an error. No caller
// waits on a box that only tells (WaitingCaller): it stays up for the user.
class ScriptHostCall;

class Application : public qrx::automation::AutomationObject
{
    Q_OBJECT

public:
    explicit Application(QObject* parent = nullptr);

    // The number that opens the automation gate; the opener sends the same.
    static int HandshakeNumber();
    static void SetHandshakeNumber(int number);

    // The main window's routines; null while there is none (every member
    // that needs them then answers with its empty result).
    static void SetWindowServices(AutomationWindowServices* services);
    static AutomationWindowServices* WindowServices();

    // Script variables and script packages belong to the script registry,
    // which installs these; without them the members answer "" (and the
    // write does nothing).
    struct ScriptAccess
    {
        std::function<QString(const QString& nameSpace, const QString& name)> readVariable;
        std::function<void(const QString& nameSpace, const QString& name, const QString& value)> writeVariable;
        // The file of the package with that id; false when there is none.
        std::function<bool(const QString& id, QString& filePath)> packageFile;
    };
    static void SetScriptAccess(ScriptAccess access);
    // True when all three are installed.
    static bool HasScriptAccess();

public Q_SLOTS:
    Q_SCRIPTABLE void alert(const QString& sMessage);
    Q_SCRIPTABLE QString prompt(const QString& sMessage, const QString& sDefault);
    Q_SCRIPTABLE bool confirm(const QString& sMessage);
    // 0: the handshake (opens the automation gate with the right number,
    // closes it with any other; false); 1 open with the dialog, 2 new,
    // 3 new from template (true); 4 save (its result); other: false. Over
    // the bus a failure the window told in a box is an error with its text.
    Q_SCRIPTABLE bool FileCommand(int iCommandType, int iMode);
    // Opens a document once the user interface is ready; before that the path
    // is queued and the answer is false.
    Q_SCRIPTABLE bool FileOpen(const QString& sFilePath);
    // As FileOpen; once the document's view is ready its procedure runs.
    // Before the user interface is ready only the path is queued.
    Q_SCRIPTABLE bool FileOpen2(const QString& sFilePath, const QString& sModuleName, const QString& sFunctionName);
    Q_SCRIPTABLE bool EditCommand(int iCommandType, int iMode);
    Q_SCRIPTABLE void EditInsertNodeUI(int iDomNodeType, int iPosition);
    Q_SCRIPTABLE bool EditInsertNode(int iDomNodeType, int iPosition, const QString& sNodeName,
                                     const QString& sNodeValue);
    Q_SCRIPTABLE bool EditSetXmlDecl(const QString& sVersion, const QString& sEncName, const QString& sStandAlone);
    Q_SCRIPTABLE bool EditSelectNode(int iMode, const QString& sXPath, int iPosition, int iPositionRatio);
    Q_SCRIPTABLE bool EditInsertPalette(int iPosition, const QString& sPaletteName);
    // Over the bus a window that stays open on Close, its reason told in a
    // box, is an error with the box's text.
    Q_SCRIPTABLE bool WindowCommand(int iMode);
    Q_SCRIPTABLE void ClipboardCopy(int iMode);
    Q_SCRIPTABLE void ClipboardSetText(const QString& sText);
    // The DOM node type (1 to 12) of the node; 0 when there is none.
    Q_SCRIPTABLE int GetXmlNodeType(const QString& sXPath, int iAbsolute, int iRelativePosition);
    // A deep copy of the node, null when there is none. Scripts only: a node
    // cannot cross the bus.
    Q_INVOKABLE QJSValue GetXmlNodeClone(const QString& sXPath, int iAbsolute, int iRelativePosition);
    // iName 1 the name, 2 the namespace URI, other values the value.
    Q_SCRIPTABLE QString GetXmlNodeNameValue(const QString& sXPath, int iAbsolute, int iRelativePosition, int iName);
    // Behind the automation gate, as every member that opens files.
    Q_SCRIPTABLE bool NodeExistsInDocument(const QString& sFilePath, const QString& sXPath);
    Q_SCRIPTABLE QString TextFilterRegExp(const QString& sText, const QString& sPattern, const QString& sReplace,
                                          bool fGlobal, bool fIgnoreCase);
    Q_SCRIPTABLE QString TextFilterNarrowWide(const QString& sText, bool fToNarrow, bool fToWide);
    Q_SCRIPTABLE QString TextFilter(const QString& sText, int iMode);
    // Behind the automation gate; false when oXmlNode is not a node. Scripts only.
    Q_INVOKABLE bool AppendNodeToDocument(const QString& sFilePath, const QString& sXPath, int iRelativePosition,
                                          const QJSValue& oXmlNode, int iPosition, bool fShowNode);
    Q_SCRIPTABLE bool SetXmlNodeValue(const QString& sXPath, int iAbsolute, int iRelativePosition,
                                      const QString& sText);
    Q_SCRIPTABLE QString UriResolve(const QString& sBaseUri, const QString& sRelativeUri);
    Q_SCRIPTABLE QString ReadVarString(const QString& sNameSpaceName, const QString& sVarName);
    Q_SCRIPTABLE void WriteVarString(const QString& sNameSpaceName, const QString& sVarName, const QString& sVarValue);
    Q_SCRIPTABLE QString WebOpen(const QString& sUrl, const QString& sBrowserId, const QString& sModuleName,
                                 const QString& sFunctionName, int iType, const QString& sNavigateId);
    Q_SCRIPTABLE QString WebGetProperty(int iMode);
    Q_SCRIPTABLE QString HtmlGet(const QString& sBrowserId, int iGetElementMode, const QString& sElement, int iIndex,
                                 int iGetTextMode, const QString& sAttributeName);
    Q_SCRIPTABLE bool HtmlSet(const QString& sBrowserId, int iGetElementMode, const QString& sElement, int iIndex,
                              const QString& sText);
    Q_SCRIPTABLE bool HtmlMethod(const QString& sBrowserId, int iGetElementMode, const QString& sElement, int iIndex,
                                 int iMethod);
    // 1 the package file, 2 its folder; "" otherwise.
    Q_SCRIPTABLE QString QScriptPackage(const QString& sId, int iMode);
    Q_SCRIPTABLE QString ShowHTMLDialog(const QString& sUrl, const QString& sDialogArguments, const QString& sOption);
    Q_SCRIPTABLE QString Xslt(const QString& sFilePath, const QString& sXPath, int iAbsolute,
                              const QString& sXsltFilePath, const QString& sXsltXpath, int iOutputMode,
                              const QString& sOutputDest);
    // 16 a file exists, 17 a folder exists, 0 to 15 the path kinds; other: false.
    Q_SCRIPTABLE bool PathIs(const QString& sPath, int iType);

    // A queued path has been tried once the user interface became ready: a
    // bus client waiting for it gets its answer now.
    void QueuedFileOpened(const QString& path, bool opened);

private:
    // Behind the automation gate: opens through the window once the user
    // interface is ready, else queues the path (a bus client's call is then
    // answered when the queued path has been tried).
    bool Open(const QString& path, const std::function<bool(MainWindowServices&)>& open,
              std::shared_ptr<const QStringList> told = {});
    // The automation gate of whoever calls.
    bool AutomationGateOpen() const;
    // The text, or "" (over the bus an error) when it is too long to answer.
    QString Answer(const QString& text);
    // While work lets events run, the document (or window) it holds stays
    // still: true, with the caller told (a script's error, the bus's error
    // reply), when a member that changes the active window's document (or
    // the one held) is called meanwhile.
    bool RefusedWhileBusy(const ScriptHostCall& call);
    bool RefusedWhileBusy(const ScriptHostCall& call, bool held);
    // A failure the window told the user in a box that did not wait: a client of the bus gets
    // the box's text as an error, as its answer alone would not say why. A script keeps the
    // member's answer: the box has told the user already, and an exception would add a second
    // box to a job that does not catch it (Ctrl+S, Ctrl+W).
    void ReplyToldFailure(const WaitingCaller& waiting);
    // A client of the bus goes on with the window its call opened or made: the answer waits
    // until that window shows its document, so that the client's next call finds it drawn. A
    // script cannot wait (the window draws from the events that run after it): it is answered
    // at once, as is a call that failed. With `told`, what the boxes of work that ran meanwhile
    // for the call said (a view's script that failed): the answer is then that failure.
    bool AnswerOnceShown(MainWindowServices& window, bool result, std::shared_ptr<const QStringList> told = {});

    // Bus calls waiting for their queued path: path and ticket, in call order.
    QList<QPair<QString, int>> m_waitingOpens;
};
