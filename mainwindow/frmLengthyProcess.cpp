#include "mainwindow/frmLengthyProcess.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Whether the object belongs to a modal window other than the please-wait
// window: a widget of it, its native window, or an item the web engine puts
// under one of its widgets.
bool InModalWindow(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o)->window()->isModal();
        if (o->isWindowType())
            return static_cast<const QWindow*>(o)->modality() != Qt::NonModal;
    }
    return false;
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return true;
    default:
        return false;
    }
}

} // namespace

frmLengthyProcess::frmLengthyProcess(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_message(new QLabel(QStringLiteral("Please Wait..."), this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmLengthyProcess"));
    setWindowTitle(QStringLiteral("Quorix"));
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setProperty("tag", QStringLiteral("c=911"));
    m_message->setAlignment(Qt::AlignCenter);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setText(QStringLiteral("Cancel"));
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &frmLengthyProcess::Cancel);
    m_progress->setObjectName(QStringLiteral("prgProgress"));
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(true);
    m_progress->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_progress);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    FitHeight();
    // The user's own texts only: "Please Wait..." stays unless overridden.
    if (Manager* m = GlobalModule::gManager.get()) {
        m->LocalizeForm(this, nullptr, false);
        m_cancel->setText(m->GetUiText(UiTextId::Cancel_403));
    }
}

frmLengthyProcess::~frmLengthyProcess()
{
    SetInputFilter(false);
}

void frmLengthyProcess::ShowCentredOn(QWidget* owner)
{
    QRect around;
    if (owner && owner->isVisible())
        around = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    if (around.isValid())
        move(around.center() - rect().center());
    // A wait that leaves the main window to the user leaves it the keyboard too.
    const bool inputThrough = !m_waits.empty() && m_waits.back().inputThrough;
    setAttribute(Qt::WA_ShowWithoutActivating, inputThrough);
    show();
    raise();
    if (Cancellable() && !inputThrough)
        activateWindow();
    repaint();
}

int frmLengthyProcess::Begin()
{
    Wait wait;
    wait.id = ++m_lastId;
    m_waits.push_back(std::move(wait));
    ShowInnermost();
    return m_waits.back().id;
}

bool frmLengthyProcess::End(int wait)
{
    const auto it = std::find_if(m_waits.begin(), m_waits.end(), [wait](const Wait& w) { return w.id == wait; });
    if (it != m_waits.end()) {
        m_waits.erase(it);
        ShowInnermost();
    }
    return !m_waits.empty();
}

frmLengthyProcess::Wait* frmLengthyProcess::Find(int wait)
{
    for (Wait& w : m_waits) {
        if (w.id == wait)
            return &w;
    }
    return nullptr;
}

QString frmLengthyProcess::MessageText() const
{
    return m_message->text();
}

void frmLengthyProcess::SetCancellable(std::function<void()> onCancel)
{
    if (m_waits.empty())
        return;
    m_waits.back().onCancel = std::move(onCancel);
    m_waits.back().cancelRequested = false;
    ShowInnermost();
}

bool frmLengthyProcess::AnyCancellable() const
{
    return std::any_of(m_waits.begin(), m_waits.end(), [](const Wait& w) { return bool(w.onCancel); });
}

void frmLengthyProcess::LetInputThrough(int wait)
{
    if (Wait* w = Find(wait)) {
        w->inputThrough = true;
        ShowInnermost();
    }
}

void frmLengthyProcess::ShowInnermost()
{
    const Wait* top = m_waits.empty() ? nullptr : &m_waits.back();
    const bool on = top && top->onCancel;
    if (bool(windowFlags() & Qt::WindowCloseButtonHint) != on) {
        // Changing the flags hides the window.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowCloseButtonHint, on);
        if (shown)
            show();
    }
    m_cancel->setVisible(on);
    m_cancel->setEnabled(on && !top->cancelRequested);
    if (top && top->progressShown) {
        m_progress->setValue(top->progressValue);
        m_progress->setFormat(top->progressFormat);
    }
    m_progress->setVisible(top && top->progressShown);
    FitHeight();
    // Any wait whose work must not see the documents change keeps the input away.
    SetInputFilter(
        std::any_of(m_waits.begin(), m_waits.end(), [](const Wait& w) { return w.onCancel && !w.inputThrough; }));
}

void frmLengthyProcess::SetProgress(int wait, UiTextId format, qint64 done, qint64 total)
{
    Wait* w = Find(wait);
    if (!w)
        return;
    const auto megabytes = [](qint64 bytes) { return QLocale().toString(qRound64(double(bytes) / (1024.0 * 1024.0))); };
    Manager* m = GlobalModule::gManager.get();
    const QString pattern = m ? m->GetUiText(format) : QString();
    const int value = total > 0 ? int(std::clamp(done, qint64(0), total) * 1000 / total) : 0;
    QString text = pattern;
    if (pattern.contains(QLatin1String("%2")))
        text = pattern.arg(megabytes(done), megabytes(total));
    else if (pattern.contains(QLatin1String("%1")))
        text = pattern.arg(QLocale().toString(value / 10));
    w->progressValue = value;
    // The bar replaces %p, %v and %m in its format and shows "%%" as it is: a percent sign
    // followed by anything else reads as written.
    w->progressFormat = text;
    const bool wasShown = w->progressShown;
    w->progressShown = true;
    if (w != &m_waits.back())
        return;
    m_progress->setValue(w->progressValue);
    m_progress->setFormat(w->progressFormat);
    if (!wasShown) {
        m_progress->show();
        FitHeight();
    }
}

QString frmLengthyProcess::ProgressText() const
{
    return m_progress->isHidden() ? QString() : m_progress->text();
}

void frmLengthyProcess::FitHeight()
{
    const int twips = 870 + (m_cancel->isVisibleTo(this) ? 600 : 0) + (m_progress->isVisibleTo(this) ? 400 : 0);
    setFixedSize(Twips::ToPixels(5430), Twips::ToPixels(twips));
}

void frmLengthyProcess::Cancel()
{
    CancelWait(Innermost());
}

void frmLengthyProcess::CancelAll()
{
    std::vector<int> waits;
    for (auto it = m_waits.rbegin(); it != m_waits.rend(); ++it)
        waits.push_back(it->id);
    for (int wait : waits)
        CancelWait(wait);
}

void frmLengthyProcess::CancelWait(int wait)
{
    Wait* w = Find(wait);
    if (!w || !w->onCancel || w->cancelRequested)
        return;
    w->cancelRequested = true;
    if (w == &m_waits.back())
        m_cancel->setEnabled(false);
    // A copy: the cancel may end the wait and replace the function.
    const std::function<void()> onCancel = w->onCancel;
    onCancel();
}

void frmLengthyProcess::closeEvent(QCloseEvent* event)
{
    // Only the work closes this window; the user's close is a cancel.
    event->ignore();
    Cancel();
}

void frmLengthyProcess::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && Cancellable()) {
        Cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmLengthyProcess::SetInputFilter(bool on)
{
    if (on == m_filtering || !QCoreApplication::instance())
        return;
    m_filtering = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

// Every object of the process passes here, the web engine's own items too; they come from a
// library built without type information, which the sanitizer's type check cannot read.
__attribute__((no_sanitize("vptr"))) bool frmLengthyProcess::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_filtering || !IsUserInput(event->type()))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget)))
        return false;
    if (!widget && watched->isWindowType() && watched == windowHandle())
        return false;
    // A dialog or box opened meanwhile (by a client of the bus, a script) is
    // modal and keeps every other window from the user anyway: it takes its
    // input, Escape included, and the work waits for it.
    if (InModalWindow(watched))
        return false;
    // Escape cancels wherever the focus is: the main window may be active.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    return true;
}
