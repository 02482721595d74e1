#pragma once

#include "platform/htmlview/EngineSetup.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <functional>

// Waits (with a limit: a hang must fail, not stall) until cond holds.
inline bool waitUntil(const std::function<bool()>& cond, int limitMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

inline void settle(int ms = 100)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The widget shows the colour at the point: what the page drew there has
// reached the window, so input aimed at it finds it, as a user's would.
inline bool showsColorAt(QWidget* target, QPoint pos, const QColor& color)
{
    return target->grab().toImage().pixelColor(pos) == color;
}

// Input goes to the engine's render widget, like a user's.
inline void clickAt(QWidget* target, QPoint pos)
{
    const QPointF p(pos);
    const QPointF g = target->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

inline void keyAt(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}
