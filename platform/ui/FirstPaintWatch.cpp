#include "platform/ui/FirstPaintWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QWidget>

FirstPaintWatch::FirstPaintWatch(QWidget* window, int latestMs)
    : QObject(window)
    , m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
    m_latest.setSingleShot(true);
    connect(&m_latest, &QTimer::timeout, this, &FirstPaintWatch::Fire);
    m_latest.start(latestMs);
}

FirstPaintWatch::~FirstPaintWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool FirstPaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    // A paint before the window is exposed stays in the window's buffer.
    if (event->type() == QEvent::Paint && watched->isWidgetType() && m_window
        && static_cast<QWidget*>(watched)->window() == m_window && m_window->windowHandle()
        && m_window->windowHandle()->isExposed()) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_latest.stop();
        // Queued: the rest of the window is painted first.
        QMetaObject::invokeMethod(this, &FirstPaintWatch::Fire, Qt::QueuedConnection);
    }
    return false;
}

void FirstPaintWatch::Fire()
{
    if (m_fired)
        return;
    m_fired = true;
    QCoreApplication::instance()->removeEventFilter(this);
    m_latest.stop();
    // What was painted reaches the screen before the work that follows holds the thread.
    QGuiApplication::sync();
    emit Painted();
}
