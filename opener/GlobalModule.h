#pragma once

#include "platform/automation/AutomationClient.h"

#include <QString>
#include <QStringList>

namespace qrx::opener {

// The opener's logic: hand every path on the command line to the running
// editor through its automation object, or start the editor with them.
class GlobalModule
{
public:
    // arguments: the command line without the program; programFolder: where
    // the editor program is; workingFolder: what relative paths are relative to.
    GlobalModule(QStringList arguments, QString programFolder, QString workingFolder);

    // 0 when the running editor opened every path, or the editor was started
    // with them; 1 when it did not open one of them (a missing file, a parse
    // error, a file still opening), one of them cannot be opened before an
    // editor runs (missing, a folder, unreadable), a call failed or the editor
    // could not be started; 2 when some argument named nothing to open (the
    // others are handed over all the same).
    int OpenerMain();
    // Sends the handshake; false when no editor answers and none could be started by the bus.
    bool ConnectToEditor();
    // FileOpen for every path, in order; false when a call failed (the rest
    // are not sent). The paths the editor answered it did not open are kept.
    bool OpenArguments();
    // Starts the editor program with the automation switch and the paths that
    // name a readable file; the others are kept as not opened, with why. With
    // none left the editor is not started. False when it could not be started.
    bool StartEditor();

    // The items that are paths, made absolute against the working folder; ""
    // stays "" for the editor to refuse. Every item after "--" is a path, and
    // so is an item naming an existing file; any other item starting with "-"
    // names nothing to open and goes to refused.
    static QStringList PathArguments(const QStringList& arguments, const QString& workingFolder,
                                     QStringList* refused = nullptr);

    QString LastError() const { return m_error; }

private:
    // Why the path cannot be opened, as far as the opener can tell; "" when it names a readable file.
    static QString CannotOpen(const QString& path);

    QStringList m_refused;
    QStringList m_paths;
    QStringList m_notOpened;
    QString m_programFolder;
    automation::AutomationClient m_client;
    automation::AutomationClient::Outcome m_connect = automation::AutomationClient::Outcome::NoEditor;
    QString m_error;
};

} // namespace qrx::opener
