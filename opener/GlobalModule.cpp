#include "opener/GlobalModule.h"

#include "platform/automation/AutomationNames.h"
#include "platform/automation/AutomationSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <utility>

namespace qrx::opener {

using automation::AutomationClient;

GlobalModule::GlobalModule(QStringList arguments, QString programFolder, QString workingFolder)
    : m_paths(PathArguments(arguments, workingFolder, &m_refused))
    , m_programFolder(std::move(programFolder))
{ }

QStringList GlobalModule::PathArguments(const QStringList& arguments, const QString& workingFolder,
                                        QStringList* refused)
{
    QStringList paths;
    const QDir base(workingFolder);
    bool switchesEnd = false;
    for (const QString& item : arguments) {
        // The editor runs in another folder: a relative path would name
        // another file there.
        const QString path = item.isEmpty() ? item : QDir::cleanPath(base.absoluteFilePath(item));
        if (!switchesEnd && item == QLatin1String("--")) {
            switchesEnd = true;
            continue;
        }
        // The opener has no switches of its own: a "-" item is a file when one
        // of that name exists, and otherwise nothing it can open.
        if (!switchesEnd && item.startsWith(QLatin1Char('-')) && !QFileInfo(path).isFile()) {
            if (refused)
                *refused << item;
            continue;
        }
        paths << path;
    }
    return paths;
}

int GlobalModule::OpenerMain()
{
    int rc = 0;
    if (m_paths.isEmpty() && !m_refused.isEmpty())
        rc = 0; // nothing to hand over: the editor is not disturbed
    else if (ConnectToEditor())
        rc = OpenArguments() && m_notOpened.isEmpty() ? 0 : 1;
    else if (m_connect == AutomationClient::Outcome::Failed)
        rc = 1; // an editor is there but failed to answer: starting another would be refused
    else
        rc = StartEditor() ? 0 : 1;
    if (!m_notOpened.isEmpty() && m_error.isEmpty())
        m_error = QStringLiteral("not opened: ") + m_notOpened.join(QStringLiteral(", "));
    if (rc == 0 && !m_refused.isEmpty()) {
        m_error = QStringLiteral("no such file: ") + m_refused.join(QStringLiteral(", "));
        return 2;
    }
    return rc;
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
        QVariant opened;
        if (m_client.Call(QStringLiteral("FileOpen"), {path}, &opened) != AutomationClient::Outcome::Answered) {
            m_error = m_client.LastError();
            return false;
        }
        // The editor said why (a message box, its status bar); the caller
        // of the opener learns it from the exit status.
        if (!opened.toBool())
            m_notOpened << path;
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
