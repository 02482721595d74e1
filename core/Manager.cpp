/*
 * Sets up the controller, answers lookups in its fixed tables, and holds two pieces of run state:
 * the last-operation status and the queue of files to open. CaptureCommandLine has to fill the
 * queue before QueueFileOpen adds paths behind it; OpenQueuedFiles then drains it through the main
 * window. A counter tells how many entries at the front came from the command line. Display names
 * can be looked up only once FillOperationDisplayNames has run.
 */
#include "core/Manager.h"

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/ScriptServices.h"
#include "core/ShortcutKeyDispatcher.h"
#include "platform/automation/AutomationNames.h"

#include <QCoreApplication>

Manager::Manager(const QString& programFolder)
    : m_programFolder(programFolder)
{
    // Qt needs an application object to find this folder; without one an empty folder stays empty.
    if (m_programFolder.isEmpty() && QCoreApplication::instance())
        m_programFolder = QCoreApplication::applicationDirPath();

    m_windowTypes = {
        {QStringLiteral("g"), QStringLiteral("General"), QString()},
        {QStringLiteral("d"), QStringLiteral("Xml Document"), QStringLiteral("frmView")},
    };
    m_operationKinds = {
        {QStringLiteral("remove"), 0},        {QStringLiteral("copy"), 1},    {QStringLiteral("addElement"), 5},
        {QStringLiteral("setAttribute"), 4},  {QStringLiteral("addText"), 6}, {QStringLiteral("substitute"), 2},
        {QStringLiteral("replaceRegExp"), 3}, {QStringLiteral("case"), 7},    {QStringLiteral("textFilter"), 8},
        {QStringLiteral("break"), 9},
    };
    ConstructStores();
}

Manager::~Manager()
{
    // The script services refer to this controller.
    ScriptServices::Uninstall();
    // Has to run in the destructor body, while the list of temporary files still exists.
    DeleteTempFiles();
}

void Manager::SetAutomationObject(std::unique_ptr<QObject> object)
{
    // The object held before is destroyed here, so pointers taken from AutomationObject() earlier
    // dangle.
    m_automationObject = std::move(object);
}

// ---- last-operation status

int Manager::DispatchShortcutKey(int keyCode, bool shift, bool ctrl, bool alt)
{
    // Nothing is bound until the scripting layer installs its dispatcher.
    constexpr int kNothingBound = 3;
    return m_shortcutKeys ? m_shortcutKeys->DispatchShortcutKey(keyCode, shift, ctrl, alt) : kNothingBound;
}

// The status code is not reset.
void Manager::ClearStatus()
{
    m_statusOk = true;
    m_statusMessage.clear();
}

void Manager::SetInsertErrorStatus(qrx::xml::DomNodeType nodeType)
{
    m_statusOk = false;
    // Needs no initial value: each case sets it, and the default returns before it is read.
    UiTextId id;
    using qrx::xml::DomNodeType;
    switch (nodeType) {
    case DomNodeType::Element:
        id = UiTextId::ElementIsNotAllowedToInsert;
        break;
    case DomNodeType::Attribute:
        id = UiTextId::AttributeNodeCanBeSetOnly;
        break;
    case DomNodeType::Text:
        id = UiTextId::TextNodeCanBeInsertedOr;
        break;
    case DomNodeType::CDataSection:
        id = UiTextId::CDataSectionNodeCanBeInserted;
        break;
    case DomNodeType::EntityReference:
        id = UiTextId::EntityReferenceIsNotAllowedTo;
        break;
    case DomNodeType::Comment:
        id = UiTextId::CommentNodeCanBeInsertedOr;
        break;
    default:
        return; // the message stays as it was
    }
    m_statusMessage = GetUiText(id);
}

// ---- files to open once the user interface is ready

void Manager::CaptureCommandLine(const QStringList& args)
{
    // Replaces the whole queue, so a path queued before this call is lost.
    m_queuedFiles = args;
    m_commandLineQueued = args.size();
}

void Manager::QueueFileOpen(const QString& path)
{
    // Appending keeps the command-line entries at the front, which the counter relies on.
    m_queuedFiles.append(path);
}

void Manager::OpenQueuedFiles()
{
    if (m_mainWindow && !m_queuedFiles.isEmpty())
        m_mainWindow->BeginOpenBatch();
    // Entries are taken one at a time: a path queued while an earlier one is
    // being opened (a message box runs events) is opened in turn, not dropped.
    while (!m_queuedFiles.isEmpty()) {
        // Entry and counter are both updated before the file is opened, so they still agree if
        // events run meanwhile. With "-x" and "a.xml" captured and "-b.xml" queued later, the
        // counter starts at 2: "-x" is skipped, "a.xml" opens, and "-b.xml" is opened as a path
        // because the counter is then 0.
        const QString entry = m_queuedFiles.takeFirst();
        const bool commandLine = m_commandLineQueued > 0;
        if (commandLine)
            --m_commandLineQueued;
        // Tested ahead of the general switch check, which could otherwise skip it without setting
        // the flag.
        if (commandLine && entry == qrx::automation::AutomationSwitch) {
            GlobalModule::gFileOpenAllowed = true;
            continue;
        }
        // Only "-" starts a switch; "/" starts an absolute path.
        if (commandLine && entry.startsWith(QLatin1Char('-')))
            continue;
        // Without a main window the entry is still used up and reported as not opened.
        const bool opened = m_mainWindow && m_mainWindow->OpenFile(entry);
        if (m_queuedFileOpened)
            m_queuedFileOpened(entry, opened);
    }
}

bool Manager::ShowFirstRunHelp()
{
    if (m_firstRun && m_mainWindow)
        m_mainWindow->ShowHelp(HelpFilePath(), qrx::shell::HelpCommand::ByContextId, 3901);
    return true;
}

// ---- fixed tables

int Manager::GetOperationKind(const QString& method) const
{
    // "ADDTEXT" gives 6; 10 lies just past the kinds 0 to 9 of the table.
    for (const auto& p : m_operationKinds) {
        if (p.first.compare(method, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return 10;
}

// Unlike GetOperationKind this compares case, so "ADDTEXT" gives an empty string.
QString Manager::GetOperationDisplayName(const QString& method) const
{
    for (const auto& p : m_operationDisplayNames) {
        if (p.first == method)
            return p.second;
    }
    return QString();
}

void Manager::FillOperationDisplayNames()
{
    static const QPair<const char*, UiTextId> names[] = {
        {"remove", UiTextId::RemoveNode_13101},
        {"copy", UiTextId::CopyNode},
        {"addElement", UiTextId::AddElement_13103},
        {"setAttribute", UiTextId::SetAttribute_13104},
        {"addText", UiTextId::AddText_13105},
        {"substitute", UiTextId::Substitute},
        {"replaceRegExp", UiTextId::ReplaceByRegularExpression_13107},
        {"case", UiTextId::Case_13108},
        {"textFilter", UiTextId::TextFilter},
        {"break", UiTextId::BreakAndContinueNext},
    };
    // Clearing first lets the list be filled again, without duplicates, after the user-interface
    // texts have changed.
    m_operationDisplayNames.clear();
    for (const auto& n : names)
        m_operationDisplayNames.append({QString::fromLatin1(n.first), GetUiText(n.second)});
}
