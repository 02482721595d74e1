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
    bool done = true;
    // With nothing to hand over (only items that name nothing) the editor is not disturbed.
    if (!m_paths.isEmpty() || m_refused.isEmpty()) {
        if (ConnectToEditor()) {
            done = OpenArguments();
        } else if (m_connect == AutomationClient::Outcome::Failed) {
            done = false; // an editor is there but failed to answer: starting another would be refused
        } else {
            m_error.clear(); // no editor is no failure: one is started
            done = StartEditor();
        }
    }
    if (!m_notOpened.isEmpty() && m_error.isEmpty())
        m_error = QStringLiteral("not opened: ") + m_notOpened.join(QStringLiteral(", "));
    if (!done || !m_notOpened.isEmpty())
        return 1;
    if (!m_refused.isEmpty()) {
        m_error = QStringLiteral("no such file: ") + m_refused.join(QStringLiteral(", "));
        return 2;
    }
    return 0;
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

QString GlobalModule::CannotOpen(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return QStringLiteral("no such file");
    if (file.isDir())
        return QStringLiteral("a folder, not a file");
    if (!file.isFile())
        return QStringLiteral("not a regular file");
    if (!file.isReadable())
        return QStringLiteral("not readable");
    return QString();
}

bool GlobalModule::StartEditor()
{
    // No editor is there yet to say why a file cannot open: what can be seen from here is said
    // here, and the editor starts with the rest (with none left, it is not started for nothing).
    QStringList openable;
    for (const QString& path : std::as_const(m_paths)) {
        if (const QString reason = CannotOpen(path); reason.isEmpty())
            openable << path;
        else
            m_notOpened << path + QStringLiteral(" (") + reason + QLatin1Char(')');
    }
    if (openable.isEmpty() && !m_paths.isEmpty())
        return true;
    const QString program = QDir(m_programFolder).filePath(QStringLiteral("Quorix"));
    QStringList arguments{QString(automation::AutomationSwitch)};
    arguments << openable;
    if (!QProcess::startDetached(program, arguments)) {
        m_error = QStringLiteral("cannot start ") + program;
        return false;
    }
    return true;
}

} // namespace qrx::opener
