/*
 * Shows a page in a web view and brings one string back from it. The constructor installs a script
 * that gives the page its argument, Run loads the page and blocks, and finish fetches the return
 * value asynchronously, waits for it in a nested event loop and then ends the modal run. An object
 * serves one run, as the finishing flag is not reset.
 */
#include "helperlib/HelperHtmlDialog.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>

namespace {

// "300px", "300", "20em" (16 px each) → pixels; 0 when unreadable.
int pixels(QString v)
{
    v = v.trimmed().toLower();
    double factor = 1.0;
    if (v.endsWith(QLatin1String("px"))) {
        v.chop(2);
    } else if (v.endsWith(QLatin1String("em"))) {
        v.chop(2);
        factor = 16.0;
    }
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    // Zero also covers negative sizes and tells ApplyOptions to leave that dimension alone.
    return ok && d > 0 ? int(d * factor) : 0;
}

QString jsonString(const QString& s)
{
    // A JSON string literal is a valid JavaScript string literal.
    QByteArray j = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // QJsonDocument takes an array, not a bare string, so the brackets around the single element
    // are cut off again.
    return QString::fromUtf8(j.mid(1, j.size() - 2));
}

} // namespace

HelperHtmlDialog::HelperHtmlDialog(const QString& url, const QString& argument,
                                   const QString& options, QWidget* owner)
    : QDialog(owner)
    , m_view(new QWebEngineView(this))
    , m_url(url)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(400, 300);
    ApplyOptions(options);

    QWebEngineScript script;
    script.setName(QStringLiteral("dialogArguments"));
    // Runs before the page's own scripts, so they find the argument already there; the main world
    // is the one they share.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral("Object.defineProperty(window, 'dialogArguments', "
                                        "{value: %1, writable: false, configurable: false});"
                                        "window.returnValue = undefined;")
                             .arg(jsonString(argument)));
    m_view->page()->scripts().insert(script);
    connect(m_view->page(), &QWebEnginePage::windowCloseRequested, this, &HelperHtmlDialog::finish);
}

void HelperHtmlDialog::ApplyOptions(const QString& options)
{
    int width = 0;
    int height = 0;
    for (const QString& item : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = item.left(colon).trimmed().toLower();
        const QString value = item.mid(colon + 1).trimmed().toLower();
        if (key == QLatin1String("dialogwidth"))
            width = pixels(value);
        else if (key == QLatin1String("dialogheight"))
            height = pixels(value);
        else if (key == QLatin1String("resizable"))
            setSizeGripEnabled(value == QLatin1String("yes") || value == QLatin1String("1")
                               || value == QLatin1String("on"));
    }
    // A missing dimension keeps its current value: a width of 500px alone turns the initial 400 by
    // 300 into 500 by 300.
    if (width > 0 || height > 0)
        resize(width > 0 ? width : this->width(), height > 0 ? height : this->height());
}

std::optional<QString> HelperHtmlDialog::Run()
{
    m_view->load(QUrl(m_url));
    exec();
    return m_result;
}

// Escape and the window's close button arrive here; the dialog stays open until finish has the
// page's answer.
void HelperHtmlDialog::reject() { finish(); }

void HelperHtmlDialog::finish()
{
    // The nested loop below still delivers events, so a second close request can come in while the
    // first is waiting.
    if (m_finishing)
        return;
    m_finishing = true;
    // Read the page's return value before the dialog closes. The answer may
    // come after the wait has given up, so it goes to shared state.
    struct State
    {
        bool answered = false;
        std::optional<QString> value;
        QEventLoop* loop = nullptr;
    };
    auto state = std::make_shared<State>();
    QEventLoop loop;
    state->loop = &loop;
    m_view->page()->runJavaScript(
        QStringLiteral("typeof returnValue === 'string' ? returnValue : null"),
        QWebEngineScript::MainWorld, [state](const QVariant& v) {
            if (v.typeId() == QMetaType::QString)
                state->value = v.toString();
            state->answered = true;
            if (state->loop)
                state->loop->quit();
        });
    // If the answer is already in, quit() came before exec() and would be lost, so the wait is
    // skipped. Otherwise it lasts at most five seconds.
    if (!state->answered) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The loop is a local, so a late answer must not find a pointer to it; it then writes only to
    // the shared state.
    state->loop = nullptr;
    m_result = state->value;
    // Ends exec() in Run, so the result has to be stored before this.
    done(QDialog::Accepted);
}
