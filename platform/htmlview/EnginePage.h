#pragma once

#include <QWebEnginePage>

namespace qrx::html {

// The base of every page the program makes. The engine's own dialogs (alert, confirm, prompt,
// the file choice of a form) wait in a nested loop with the page below them on the stack: they
// hold window closes back until they end, so no window, and no page with it, is freed under them.
class EnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    EnginePage(QWebEngineProfile* profile, QObject* parent);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
};

} // namespace qrx::html
