#pragma once

#include "platform/shell/HelpCommand.h"

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

class QWidget;
class QHelpEngineCore;
class FolderClaim;
class QTemporaryDir;

namespace qrx::shell {

// Shows topics of the editor's compressed help files (built by qhelpgenerator)
// by context id, in one modeless window. An unknown id or a help file that
// cannot be registered shows nothing, silently.
class HelpViewer
{
public:
    HelpViewer();
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Opens the topic with the context id in the help window (created on first
    // use, owned by owner's window); Contents shows the contents topic (id 0).
    // False when nothing could be shown.
    bool Show(QWidget* owner, const QString& helpFile, HelpCommand command, int contextId);

    // The topic's address and its HTML, without showing anything; an empty URL
    // or text when the file or the id is unknown.
    QUrl TopicUrl(const QString& helpFile, int contextId);
    QString TopicHtml(const QString& helpFile, int contextId);

    // The help window, once shown (for tests).
    QTextBrowser* Window() const;

private:
    bool Register(const QString& helpFile);

    std::unique_ptr<QTemporaryDir> m_collectionDir;
    // Held alone and marked while the folder lives: a killed editor's folder
    // is then a leftover the next viewer removes, and nobody else's is.
    std::unique_ptr<FolderClaim> m_collectionClaim;
    std::unique_ptr<QHelpEngineCore> m_engine;
    QString m_registered;
    QPointer<QTextBrowser> m_window;
};

} // namespace qrx::shell
