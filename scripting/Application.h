#pragma once

#include <QObject>
#include <QString>

#include <functional>

class MainWindowServices;

// The automation object: scripts reach the controller's instance as "qrx".
// Members keep their fixed order; each answers with its empty result ("" or
// false) while its gate is closed: "ready" (the user interface is ready) for
// the dialogs, the automation gate for opening files.
class Application : public QObject
{
    Q_OBJECT

public:
    explicit Application(QObject* parent = nullptr);

    // The number that opens the automation gate; the opener sends the same.
    static int HandshakeNumber();
    static void SetHandshakeNumber(int number);

public Q_SLOTS:
    // A message box with the text, OK and the application's title.
    Q_SCRIPTABLE void alert(const QString& sMessage);
    // The entered text; "" when cancelled or not shown.
    Q_SCRIPTABLE QString prompt(const QString& sMessage, const QString& sDefault);
    // True when OK was chosen.
    Q_SCRIPTABLE bool confirm(const QString& sMessage);
    // 0: the handshake (opens the automation gate with the right number,
    // closes it with any other; false). Other commands: false.
    Q_SCRIPTABLE bool FileCommand(int iCommandType, int iMode);
    // Opens a document once the user interface is ready; before that the path
    // is queued and the answer is false.
    Q_SCRIPTABLE bool FileOpen(const QString& sFilePath);
    // As FileOpen; once the document's view is ready its procedure runs.
    // Before the user interface is ready only the path is queued.
    Q_SCRIPTABLE bool FileOpen2(const QString& sFilePath, const QString& sModuleName, const QString& sFunctionName);

private:
    // Behind the automation gate: opens through the window once the user
    // interface is ready, else queues the path.
    static bool Open(const QString& path, const std::function<bool(MainWindowServices&)>& open);
};
