/*
 * Wraps four of the engine's page dialogs so that a CloseDeferral::Hold exists while the base
 * class's implementation runs. The hold is a local object in each method, so it ends on return,
 * once the dialog's answer is known.
 */
#include "platform/htmlview/EnginePage.h"

#include "platform/ui/CloseDeferral.h"

namespace qrx::html {

EnginePage::EnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{ }

void EnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    const CloseDeferral::Hold hold;
    QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool EnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    const CloseDeferral::Hold hold;
    // The return expression is evaluated before the local hold is destroyed, so the hold covers
    // the whole dialog.
    return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool EnginePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                  QString* result)
{
    const CloseDeferral::Hold hold;
    return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

QStringList EnginePage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                    const QStringList& acceptedMimeTypes)
{
    const CloseDeferral::Hold hold;
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

} // namespace qrx::html
