#include "opener/GlobalModule.h"

#include "platform/automation/AutomationNames.h"
#include "platform/automation/AutomationSettings.h"

#include <QDir>
#include <QProcess>

#include <utility>

namespace qrx::opener {

using automation::AutomationClient;

GlobalModule::GlobalModule(QStringList arguments, QString programFolder, QString workingFolder)
    : m_paths(PathArguments(arguments, workingFolder))
    , m_programFolder(std::move(programFolder))
{ }

QStringList GlobalModule::PathArguments(const QStringList& arguments, const QString& workingFolder)
{
    QStringList paths;
    const QDir base(workingFolder);
    for (const QString& item : arguments) {
        if (item.startsWith(QLatin1Char('-')))
            continue;
        // The editor runs in another folder: a relative path would name
        // another file there.
        paths << (item.isEmpty() ? item : QDir::cleanPath(base.absoluteFilePath(item)));
    }
    return paths;
}

int GlobalModule::OpenerMain()
{
    if (ConnectToEditor())
        return OpenArguments() ? 0 : 1;
    if (m_connect == AutomationClient::Outcome::Failed)
        return 1; // an editor is there but failed to answer: starting another would be refused
    return StartEditor() ? 0 : 1;
}

bool GlobalModule::ConnectToEditor()
{
    m_connect = m_client.Call(QStringLiteral("FileCommand"), {0, automation::AutomationSettings::HandshakeNumber()});
    if (m_connect != AutomationClient::Outcome::Answered)
        m_error = m_client.LastError();
    return m_connect == AutomationClient::Outcome::Answered;
}

bool GlobalModule::OpenArguments()
{
    for (const QString& path : std::as_const(m_paths)) {
        if (m_client.Call(QStringLiteral("FileOpen"), {path}) != AutomationClient::Outcome::Answered) {
            m_error = m_client.LastError();
            return false;
        }
    }
    return true;
}

bool GlobalModule::StartEditor()
{
    const QString program = QDir(m_programFolder).filePath(QStringLiteral("Quorix"));
    QStringList arguments{QString(automation::AutomationSwitch)};
    arguments << m_paths;
    if (!QProcess::startDetached(program, arguments)) {
        m_error = QStringLiteral("cannot start ") + program;
        return false;
    }
    return true;
}

} // namespace qrx::opener
