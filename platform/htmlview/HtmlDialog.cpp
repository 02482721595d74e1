/*
 * Shows a page in a modal dialog and brings back the string it leaves in window.returnValue. An
 * injected script turns each assignment into a marked console message, DialogPage decodes it, and
 * a callback stores the value in the dialog, so nothing has to be asked of the page at closing.
 * run() keeps the dialog on its stack for the modal loop, and show() turns the outcome into a
 * result code and applies the size limit.
 */
#include "platform/htmlview/HtmlDialog.h"

#include "platform/htmlview/BlockingCall.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/EnginePage.h"
#include "platform/ui/CloseDeferral.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>

namespace qrx::html {
namespace {

// Sets reports apart from the page's other console messages; the script gets this same constant
// through its JSON argument, so both ends agree.
const QString kMarker = QStringLiteral("\u0001qrx-dialog-return:");

// Learns every change of returnValue as it happens: once the page has asked to
// close, it can no longer be asked for anything.
class DialogPage : public EnginePage
{
public:
    DialogPage(QWebEngineProfile* profile, QObject* parent, std::function<void(const QVariant&)> report)
        : EnginePage(profile, parent)
        , m_report(std::move(report))
    { }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override
    {
        if (!message.startsWith(kMarker))
            return;
        const QJsonValue v =
            QJsonDocument::fromJson(message.mid(kMarker.size()).toUtf8()).object().value(QStringLiteral("v"));
        // A value that is not a string arrives as JSON null and clears the one stored before.
        m_report(v.isString() ? QVariant(v.toString()) : QVariant());
    }

private:
    std::function<void(const QVariant&)> m_report;
};

// "30em" becomes 30 * 16 = 480 and "12pt" becomes 12 * 96 / 72 = 16; a bare number counts as
// pixels. Zero, negative or unreadable text gives -1, which the constructor takes as not set.
int toPixels(QString v)
{
    v = v.trimmed().toLower();
    double factor = 1;
    if (v.endsWith(QLatin1String("px"))) {
        v.chop(2);
    } else if (v.endsWith(QLatin1String("em"))) {
        v.chop(2);
        factor = 16;
    } else if (v.endsWith(QLatin1String("pt"))) {
        v.chop(2);
        factor = 96.0 / 72.0;
    }
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    return ok && d > 0 ? int(d * factor + 0.5) : -1;
}

bool yes(const QString& v)
{
    const QString s = v.trimmed().toLower();
    return s == QLatin1String("yes") || s == QLatin1String("1") || s == QLatin1String("on");
}

} // namespace

HtmlDialog::Options HtmlDialog::parseOptions(const QString& text)
{
    Options o;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int sep = part.indexOf(QRegularExpression(QStringLiteral("[:=]")));
        // A part with no separator, or with nothing before it, is skipped; a key given twice keeps
        // its last value.
        if (sep <= 0)
            continue;
        const QString key = part.left(sep).trimmed().toLower();
        const QString value = part.mid(sep + 1);
        if (key == QLatin1String("dialogwidth"))
            o.width = toPixels(value);
        else if (key == QLatin1String("dialogheight"))
            o.height = toPixels(value);
        else if (key == QLatin1String("dialogleft"))
            o.left = toPixels(value);
        else if (key == QLatin1String("dialogtop"))
            o.top = toPixels(value);
        else if (key == QLatin1String("center"))
            o.center = yes(value);
        else if (key == QLatin1String("resizable"))
            o.resizable = yes(value);
    }
    return o;
}

HtmlDialog::HtmlDialog(const QUrl& url, const QString& arguments, const QString& options, QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    layout->addWidget(m_view);
    auto* page = new DialogPage(EngineSetup::profile(), m_view, [this](const QVariant& v) { m_returnValue = v; });
    // dialogArguments (read-only) and returnValue, before any page script runs.
    QWebEngineScript s;
    s.setName(QStringLiteral("qrx-dialog"));
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    const QString argJson =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("a"), arguments}, {QStringLiteral("m"), kMarker}})
                              .toJson(QJsonDocument::Compact));
    // The setter keeps the value unchanged in rv, so the page reads back what it set, while the
    // report carries only a string or null.
    s.setSourceCode(QStringLiteral("(function (o) { var rv;"
                                   "Object.defineProperty(window, 'dialogArguments', {value: o.a, writable: false});"
                                   "Object.defineProperty(window, 'returnValue', {get: function () { return rv; },"
                                   " set: function (v) { rv = v; console.debug(o.m + JSON.stringify({v: typeof v === "
                                   "'string' ? v : null})); }});"
                                   "})(")
                    + argJson + QStringLiteral(");"));
    page->scripts().insert(s);
    m_view->setPage(page);
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this] { readReturnValueAndAccept(); });
    connect(page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);

    const Options o = parseOptions(options);
    resize(o.width > 0 ? o.width : 640, o.height > 0 ? o.height : 480);
    // Must follow resize(), because it fixes the size in force at this moment.
    if (!o.resizable)
        setFixedSize(size());
    // A position counts only when centring is turned off and both coordinates were given.
    if (!o.center && o.left >= 0 && o.top >= 0)
        move(o.left, o.top);
    page->load(url);
}

void HtmlDialog::readReturnValueAndAccept()
{
    if (m_closing)
        return;
    // Set before events are processed, because a second close request delivered meanwhile would
    // otherwise start this again.
    m_closing = true;
    // A value report sent just before the close request may still be queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    QDialog::done(Accepted);
}

void HtmlDialog::done(int r)
{
    // Closing by the user still reads what the page left.
    if (!m_closing && r == Rejected) {
        // A close by the user therefore ends as Accepted too; run() goes by the stored value, not
        // by the code exec() returns.
        readReturnValueAndAccept();
        return;
    }
    QDialog::done(r);
}

QVariant HtmlDialog::run(const QUrl& url, const QString& arguments, const QString& options, QWidget* owner)
{
    if (!url.isValid() || url.isRelative())
        return {};
    HtmlDialog dlg(url, arguments, options, owner);
    dlg.setWindowModality(Qt::ApplicationModal);
    // Declared after dlg, so it is released before the dialog's destructor runs.
    const CloseDeferral::Hold hold;
    dlg.exec();
    return dlg.returnValue();
}

int HtmlDialog::show(const QUrl& url, const QString& arguments, const QString& options, QWidget* owner, QString* result,
                     int capacity)
{
    const QVariant v = run(url, arguments, options, owner);
    // An empty string from the page is still a valid QVariant and counts as a result; only a null
    // one fails.
    if (!v.isValid())
        return ResultFailed;
    const QString text = v.toString();
    // A text of exactly capacity UTF-16 units still fits; a longer one leaves *result untouched.
    if (text.size() > capacity)
        return ResultTooLong;
    if (result)
        *result = text;
    return ResultCopied;
}

} // namespace qrx::html
