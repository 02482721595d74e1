/*
 * Finds a topic of a Qt help file by its numeric context id and shows it in a browser window that
 * is kept for the next topic. Each lookup goes through Register first, which opens the file in a
 * collection inside a temporary folder; the id then leads to an address. The browser calls back
 * for the bytes behind that address, so lookups and window share one engine.
 */
#include "platform/ui/HelpViewer.h"

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FolderClaim.h"
#include "platform/fs/Leftovers.h"
#include "platform/fs/OwnNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <fcntl.h>

#include <functional>

namespace qrx::shell {
namespace {

bool ClosesWindow(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) || key.matches(QKeySequence::Close);
}

// A browser that serves the help file's own qthelp: addresses.
class HelpBrowser : public QTextBrowser
{
public:
    HelpBrowser(std::function<QByteArray(const QUrl&)> reader, QWidget* parent)
        : QTextBrowser(parent)
        , m_data(std::move(reader))
    { }

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (name.scheme() == QLatin1String("qthelp"))
            return m_data(name);
        return QTextBrowser::loadResource(type, name);
    }

protected:
    // A window of its own, closed from the keyboard as such windows are;
    // no shortcut of another window takes these keys from it.
    bool event(QEvent* event) override
    {
        // Accepting the override makes Qt deliver the key as an ordinary press, which
        // keyPressEvent then turns into a close.
        if (event->type() == QEvent::ShortcutOverride && ClosesWindow(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QTextBrowser::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (ClosesWindow(*event)) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }

private:
    std::function<QByteArray(const QUrl&)> m_data;
};

} // namespace

HelpViewer::HelpViewer() = default;

HelpViewer::~HelpViewer()
{
    // The window asks this object for its pages: it must not outlive it.
    delete m_window.data();
}

bool HelpViewer::Register(const QString& helpFile)
{
    const QString path = QFileInfo(helpFile).absoluteFilePath();
    if (!QFileInfo::exists(path))
        return false;
    if (m_engine && m_registered == path)
        return true;
    // A fresh collection per help file keeps topics of another language out.
    m_engine.reset();
    // Torn down against the order of creation: the engine works on help.qhc inside the folder, and
    // QTemporaryDir deletes the folder when it goes.
    m_collectionClaim.reset();
    m_collectionDir.reset();
    // What killed editors left: only marked folders of ours that nobody holds.
    const FileDescriptor temp(
        ::open(QFile::encodeName(QDir::tempPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A temporary folder that cannot be opened only skips the clean-up; the registration goes on.
    if (temp.valid())
        Leftovers::Remove(temp.get(), &OwnNames::IsHelpFolder, true, 0, Leftovers::Depth::OwnTree);
    m_collectionDir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + OwnNames::HelpFolderTemplate());
    if (!m_collectionDir->isValid())
        return false;
    m_collectionClaim = std::make_unique<FolderClaim>(m_collectionDir->path(), FolderClaim::Kind::Sole);
    // A claim that fails does not stop the registration; the folder merely stays unmarked.
    if (m_collectionClaim->Held() && m_collectionClaim->StillThere())
        Leftovers::Mark(m_collectionClaim->Fd());
    m_engine = std::make_unique<QHelpEngineCore>(m_collectionDir->filePath(QStringLiteral("help.qhc")));
    // Registering writes to the collection file, so the engine is made writable before setupData
    // opens it.
    m_engine->setReadOnly(false);
    if (!m_engine->setupData())
        return false;
    const QString ns = QHelpEngineCore::namespaceName(path);
    if (ns.isEmpty() || !m_engine->registerDocumentation(path))
        return false;
    m_registered = path;
    return true;
}

QUrl HelpViewer::TopicUrl(const QString& helpFile, int contextId)
{
    if (!Register(helpFile))
        return {};
    // Identifiers are strings in the help file: id 12 is looked up as "12", and the first of
    // several links wins.
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(QString::number(contextId));
    if (links.isEmpty())
        return {};
    return links.first().url;
}

QString HelpViewer::TopicHtml(const QString& helpFile, int contextId)
{
    const QUrl url = TopicUrl(helpFile, contextId);
    if (url.isEmpty())
        return {};
    // A non-empty address means that Register succeeded within TopicUrl, so the engine exists
    // here.
    return QString::fromUtf8(m_engine->fileData(url));
}

bool HelpViewer::Show(QWidget* owner, const QString& helpFile, HelpCommand command, int contextId)
{
    // Commands other than ByContextId ask for the topic with identifier "0"; a help file without
    // one makes them answer false.
    const int id = command == HelpCommand::ByContextId ? contextId : 0;
    const QUrl url = TopicUrl(helpFile, id);
    if (url.isEmpty())
        return false;
    if (!m_window) {
        // The reader looks at m_engine on each call and keeps no pointer to the engine, because
        // Register replaces it when another help file is asked for.
        m_window =
            new HelpBrowser([this](const QUrl& u) { return m_engine ? m_engine->fileData(u) : QByteArray(); }, nullptr);
        // Closing only hides the window, and the next Show uses it again.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->setWindowFlag(Qt::Window, true);
        m_window->resize(720, 560);
    }
    // As a child the window stays with its owner and is deleted with it, after which the test
    // above makes a new one. Without an owner the earlier parent is kept.
    if (owner && m_window->parentWidget() != owner->window()) {
        m_window->setParent(owner->window(), Qt::Window);
    }
    m_window->setSource(url);
    // The title is that of the page just loaded, so it is read after setSource.
    m_window->setWindowTitle(m_window->documentTitle());
    // Needed even for a window already open, since setParent hides it.
    m_window->show();
    m_window->raise();
    return true;
}

QTextBrowser* HelpViewer::Window() const
{
    // Null before the first successful Show, and again once an owner has taken the window down
    // with it.
    return m_window;
}

} // namespace qrx::shell
